#pragma once

#include <QCoro/QCoroTask>

namespace zelmora {

// Start-up of the hosted analytics/configuration SDK.
class FirebaseService {
 public:
  virtual ~FirebaseService() = default;
  virtual QCoro::Task<> init() = 0;
};

// The SDK does nothing on the desktop: init completes at once.
class FirebaseServiceWindowsImpl final : public FirebaseService {
 public:
  QCoro::Task<> init() override { co_return; }
};

}  // namespace zelmora
