// One row per repository operation that is a single call: what the rig must receive and that
// the server's envelope comes back as it was sent; then the same call against a failing server.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "tests/support/http_test_server.h"
#include "tests/support/task_runner.h"

namespace zelmora_test {

struct OperationRow {
  const char* name;
  QByteArray method;
  QByteArray target;               // path and query as sent, percent-encoded
  std::optional<QByteArray> body;  // none: no body
  QByteArray answer;               // the rig's 200 answer
  std::function<QCoro::Task<std::string>()> call;
};

// The envelope in brief: whether it carries data, "!" when unsuccessful.
template <class Envelope>
std::string brief(const Envelope& answer) {
  return std::string(answer.data ? "data" : "none") + (answer.isSuccess ? "" : "!");
}

template <class Envelope>
QCoro::Task<std::string> briefly(QCoro::Task<Envelope> call) {
  const Envelope answer = co_await std::move(call);
  co_return brief(answer);
}

// The body bytes of a record as the pipeline sends them.
template <class Record>
QByteArray bodyOf(const Record& record) {
  return QByteArray::fromStdString(zelmora::dumpJson(record.toJson()));
}

inline QByteArray pathPart(const QByteArray& target) {
  const auto q = target.indexOf('?');
  return q < 0 ? target : target.left(q);
}

// Every row must give "data" from its answer; with `failuresPass` a 500 answer must then
// reach the caller as an error, else it must not.
inline void runOperationRows(HttpTestServer& server, const std::vector<OperationRow>& rows,
                             bool failuresPass = true) {
  for (const OperationRow& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearRequests();
    server.route(row.method, pathPart(row.target), CannedResponse::json(200, row.answer));
    EXPECT_EQ(runTask(row.call()), "data");
    ASSERT_EQ(server.requests().size(), 1u);
    const RecordedRequest& sent = server.requests().back();
    EXPECT_EQ(sent.method, row.method);
    EXPECT_EQ(sent.target, row.target);
    EXPECT_EQ(sent.body, row.body.value_or(QByteArray()));

    server.route(row.method, pathPart(row.target),
                 CannedResponse::json(500, R"({"message":"down"})"));
    if (failuresPass) {
      EXPECT_THROW(runTask(row.call()), std::exception);
    } else {
      EXPECT_NO_THROW(runTask(row.call()));
    }
  }
}

}  // namespace zelmora_test
