#pragma once

// What the HTTP pipeline needs from the rest of the application, behind small interfaces so
// that the pipeline depends on neither the preferences store nor the sign-in state.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmora {

// The stored tokens and the device's id (read afresh for every request).
class TokenStorage {
 public:
  virtual ~TokenStorage() = default;
  virtual std::optional<QString> readAccessToken() = 0;
  virtual std::optional<QString> readRefreshToken() = 0;
  virtual QCoro::Task<> writeAccessToken(const QString& token) = 0;
  virtual QCoro::Task<> writeRefreshToken(const QString& token) = 0;
  // The uuid of the stored device information; empty when none is stored.
  virtual QString deviceId() = 0;
};

// Platform facts sent as headers. None: not known (yet); the pipeline asks again next time.
class DeviceLookup {
 public:
  virtual ~DeviceLookup() = default;
  virtual QCoro::Task<std::optional<QString>> wifiIp() = 0;
  // Version and build number joined by ".".
  virtual QCoro::Task<std::optional<QString>> appVersion() = 0;
};

// The two ways the pipeline reaches back into the sign-in state: the session could not be
// renewed (sign out), and the server says the cashier's shift is closed (renew the shift).
// Listeners are called in the order they connected; the sign-in state connects at start.
class SessionSignals {
 public:
  using LogoutListener = std::function<void()>;
  using RenewShiftListener = std::function<void(const QString& code)>;

  void onLogout(LogoutListener listener) { logoutListeners_.push_back(std::move(listener)); }
  void onRenewShift(RenewShiftListener listener) {
    renewShiftListeners_.push_back(std::move(listener));
  }

  void logout() const {
    for (const auto& listener : logoutListeners_) listener();
  }
  void renewShift(const QString& code) const {
    for (const auto& listener : renewShiftListeners_) listener(code);
  }

 private:
  std::vector<LogoutListener> logoutListeners_;
  std::vector<RenewShiftListener> renewShiftListeners_;
};

}  // namespace zelmora
