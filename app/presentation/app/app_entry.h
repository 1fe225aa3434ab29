#pragma once

class QWidget;
namespace platform {
class BinaryMessenger;
}

#define ZELMORA_APP_EXPORT __attribute__((visibility("default")))

// The one entry point the host resolves in the application library. It receives the command
// line without the program name, the messenger for plug-in channels and the window's content
// area, runs the application's start-up and returns 0, or non-zero when start-up failed.
extern "C" ZELMORA_APP_EXPORT int zelmoraAppMain(int argc, const char* const* argv,
                                                 platform::BinaryMessenger* messenger,
                                                 QWidget* content);

// The name the host looks up.
inline constexpr const char* kZelmoraAppEntryName = "zelmoraAppMain";
