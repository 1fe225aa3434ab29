/*
 * Keeps the process-wide layout flag and lets a scope override it for a while.
 */
#include "app/common/di/app_handler.h"

namespace zelmora {

AppHandler& AppHandler::instance() {
  // Created at the first call and shared from then on.
  static AppHandler handler;
  return handler;
}

// Saves the old flag before setting the new one, so nested scopes restore correctly in reverse
// order.
AppHandler::ScopedSmallDevice::ScopedSmallDevice(bool smallDevice)
    : previous_(AppHandler::instance().isSmallDevice()) {
  AppHandler::instance().smallDevice_ = smallDevice;
}

AppHandler::ScopedSmallDevice::~ScopedSmallDevice() {
  AppHandler::instance().smallDevice_ = previous_;
}

}  // namespace zelmora
