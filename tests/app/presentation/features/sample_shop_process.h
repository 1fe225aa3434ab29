#pragma once

// The sample shop program on a free loopback port, without its broker, and the session holder
// that signs in to it.

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <chrono>
#include <memory>

#include "app/common/network/dio_client.h"
#include "app/common/network/network_session.h"
#include "app/common/network/platform_device_lookup.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/datasources/remote/auth_api.h"
#include "app/data/datasources/remote/shift_api.h"
#include "app/data/repositories/auth_repository_impl.h"
#include "app/data/repositories/shift_repository_impl.h"
#include "app/env/env.h"
#include "app/presentation/common/user/user_cubit.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_paths.h"

namespace zelmora_test {

// Stopped at the end.
class SampleShopProcess {
 public:
  // `arguments`: more options of the program (its sample data switches).
  explicit SampleShopProcess(const QStringList& arguments = {}) {
    process_.setProgram(zelmora_test::binPath(u"sample_backend"));
    process_.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                      QStringLiteral("--no-broker"), QStringLiteral("--state-dir"),
                                      state_.path()} +
                          arguments);
    process_.start();
  }
  ~SampleShopProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }
  // The base URL once the program says it is ready; empty when it did not within the bound.
  QString waitReady() {
    const QRegularExpression ready(QStringLiteral("ready: (http://127\\.0\\.0\\.1:\\d+)"));
    const QRegularExpression customers(
        QStringLiteral("customer service ready at (http://127\\.0\\.0\\.1:\\d+)"));
    QString out;
    (void)QTest::qWaitFor(
        [&] {
          out += QString::fromUtf8(process_.readAllStandardOutput());
          return ready.match(out).hasMatch() || process_.state() == QProcess::NotRunning;
        },
        20000);
    const auto service = customers.match(out);
    if (service.hasMatch()) customerServiceUrl_ = service.captured(1);
    const auto match = ready.match(out);
    return match.hasMatch() ? match.captured(1) : QString();
  }
  // The customer service's base URL, once ready.
  const QString& customerServiceUrl() const { return customerServiceUrl_; }
  // The program's log lines so far (one per request: "HTTP [crm ]VERB PATH -> STATUS").
  const QStringList& logLines() {
    for (const QString& line : QString::fromUtf8(process_.readAllStandardError()).split(u'\n'))
      if (!line.isEmpty()) log_ << line;
    return log_;
  }

 private:
  QTemporaryDir state_;
  QProcess process_;
  QString customerServiceUrl_;
  QStringList log_;
};

// The real client pipeline over the tokens of `data`, talking to the sample shop at `baseUrl`.
inline std::shared_ptr<zelmora::HttpClient> clientOfSampleShop(
    const QString& baseUrl, const std::shared_ptr<zelmora::DataManagerImpl>& data,
    std::shared_ptr<zelmora::DataManagerTokenStorage>* tokensOut = nullptr) {
  using namespace zelmora;
  auto tokens = std::make_shared<DataManagerTokenStorage>(data);
  runTask(tokens->load());
  if (tokensOut) *tokensOut = tokens;
  return DioClient::setup(
      {.defaultBaseUrl = baseUrl,
       .auth = {.tokens = tokens,
                .device = std::make_shared<PlatformDeviceLookup>(&getVersionName),
                .session = std::make_shared<SessionSignals>(),
                .shared = std::make_shared<AuthSharedState>()},
       .callTimeout = std::chrono::milliseconds(10000)});
}

// The sign-in and shift repositories and the user holder over `data` and `client`.
inline std::shared_ptr<zelmora::UserCubit> userOfSampleShop(
    const std::shared_ptr<zelmora::HttpClient>& client,
    const std::shared_ptr<zelmora::DataManagerImpl>& data,
    const std::shared_ptr<zelmora::DataManagerTokenStorage>& tokens) {
  using namespace zelmora;
  auto auth =
      std::make_shared<AuthRepositoryImpl>(std::make_shared<AuthApiImpl>(client), data, tokens);
  auto shifts = std::make_shared<ShiftRepositoryImpl>(std::make_shared<ShiftApiImpl>(client));
  return std::make_shared<UserCubit>(nullptr, auth, shifts);
}

// The same over a client of its own.
inline std::shared_ptr<zelmora::UserCubit> userOfSampleShop(
    const QString& baseUrl, const std::shared_ptr<zelmora::DataManagerImpl>& data) {
  std::shared_ptr<zelmora::DataManagerTokenStorage> tokens;
  auto client = clientOfSampleShop(baseUrl, data, &tokens);
  return userOfSampleShop(client, data, tokens);
}

// Signs `user` in as the sample manager and chooses `shopId` (the dollar shop by default); false
// when the sign-in or the choice failed.
inline bool signInToSampleShop(zelmora::UserCubit& user,
                               const QString& shopId = QStringLiteral("shop-sf")) {
  std::optional<QString> error = QStringLiteral("no answer");
  runTask(user.login(QStringLiteral("ZELCAFE"), QStringLiteral("0901000001"),
                     QStringLiteral("111111"), [&](std::optional<QString> e) { error = e; }));
  if (error || !user.state().shops) return false;
  for (const zelmora::Shop& s : *user.state().shops)
    if (s.shopId == shopId) runTask(user.selectShop(s));
  return user.state().user.has_value();
}

}  // namespace zelmora_test
