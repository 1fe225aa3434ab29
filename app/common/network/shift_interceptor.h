#pragma once

// Recognises the server's answers that mean the cashier's shift is closed and asks the sign-in
// state to renew the shift. The error always goes on to the caller.

#include <memory>
#include <optional>

#include "app/common/network/http_client.h"
#include "app/common/network/network_session.h"

namespace zelmora {

class ShiftInterceptor : public Interceptor {
 public:
  explicit ShiftInterceptor(std::shared_ptr<SessionSignals> session);

  QCoro::Task<ErrorStep> onError(HttpError error) override;

  // The shift-closed key the text equals exactly, in the order the server's keys are tested.
  static std::optional<QString> detectShiftErrorCode(const QString& text);

 private:
  std::shared_ptr<SessionSignals> session_;
};

}  // namespace zelmora
