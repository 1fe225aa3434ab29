#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <optional>

namespace zelmora {

// Crash and exception reporting.
class TrackingService {
 public:
  virtual ~TrackingService() = default;
  virtual QCoro::Task<> captureException(const QString& error,
                                         const std::optional<QString>& stack = std::nullopt) = 0;
};

// Reporting is off in this build: completes at once and sends nothing.
class SentryTrackingServiceImpl final : public TrackingService {
 public:
  QCoro::Task<> captureException(const QString&, const std::optional<QString>&) override {
    co_return;
  }
};

}  // namespace zelmora
