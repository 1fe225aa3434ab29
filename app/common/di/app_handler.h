#pragma once

// The window and layout service's one flag: the phone (small-device) layout or the desktop one.
// The entry point decides it once from the command line, before the scale, the theme and the
// root are built; every reader asks here. A resize never changes it: screens built for one
// layout would be left half converted.

namespace zelmora {

class AppHandler {
 public:
  static AppHandler& instance();

  bool isSmallDevice() const { return smallDevice_; }

  // The entry point's decision for the run.
  void decideLayout(bool smallDevice) { smallDevice_ = smallDevice; }

  // Tests: the flag for one scope, put back as it was at its end.
  class ScopedSmallDevice {
   public:
    explicit ScopedSmallDevice(bool smallDevice);
    ~ScopedSmallDevice();
    ScopedSmallDevice(const ScopedSmallDevice&) = delete;
    ScopedSmallDevice& operator=(const ScopedSmallDevice&) = delete;

   private:
    bool previous_;
  };

 private:
  AppHandler() = default;
  bool smallDevice_ = false;
};

}  // namespace zelmora
