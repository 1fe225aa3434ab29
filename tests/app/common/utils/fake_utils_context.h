#pragma once

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <stdexcept>

#include "app/common/utils/utils_context.h"

namespace zelmora {

// Installed for its lifetime; records what the helpers log and report.
class FakeUtilsContext : public UtilsContext {
 public:
  FakeUtilsContext() { UtilsContext::setCurrent(this); }
  ~FakeUtilsContext() override { UtilsContext::setCurrent(nullptr); }

  Currency currency() const override { return currency_; }
  QString languageCode() const override { return language_; }
  QString resourceUrl() const override { return resourceUrl_; }
  void captureError(const QString& message) override {
    if (trackingFails_) throw std::runtime_error("tracking service is not registered");
    captured_ << message;
  }
  void logError(const QString& message, const std::optional<QString>& error) override {
    logs_ << (error ? message + QStringLiteral(" | ") + *error : message);
  }

  Currency currency_ = Currency::usd;
  QString language_ = QStringLiteral("en");
  QString resourceUrl_;
  bool trackingFails_ = false;
  QStringList captured_;
  QStringList logs_;
};

// Compares UTF-8 bytes; the expected literal must itself be precomposed (NFC).
inline void expectUtf8(const QString& actual, const char* expected) {
  const QByteArray bytes(expected);
  ASSERT_EQ(QString::fromUtf8(bytes).normalized(QString::NormalizationForm_C).toUtf8(), bytes)
      << "expected text is not NFC: " << expected;
  EXPECT_EQ(actual.toUtf8(), bytes) << "got \"" << actual.toStdString() << "\"";
}

}  // namespace zelmora
