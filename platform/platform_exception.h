#pragma once

#include <stdexcept>
#include <string>

#include "platform/export.h"

namespace platform {

// An error a platform service reports (a plug-in's error reply): a code and a message.
class PLATFORM_EXPORT PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace platform
