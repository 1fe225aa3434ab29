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
  // The shift-closed key of a failure that renews the shift (a 400 or 404 whose body's message,
  // else its error key, is one); none for any other failure.
  static std::optional<QString> shiftClosedCode(const HttpError& error);

 private:
  std::shared_ptr<SessionSignals> session_;
};

}  // namespace zelmora
