#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/binary_messenger.h"
#include "platform/export.h"

// Plug-ins export one C function taking this opaque handle.
typedef struct PlatformPluginRegistrar* PlatformPluginRegistrarRef;

namespace platform {

class PLATFORM_EXPORT Plugin {
 public:
  virtual ~Plugin();
};

// Handed to a plug-in's registration function: gives the messenger and owns the plug-in.
class PLATFORM_EXPORT PluginRegistrar {
 public:
  PluginRegistrar(std::string name, BinaryMessenger* messenger);
  ~PluginRegistrar();

  const std::string& name() const { return name_; }
  BinaryMessenger* messenger() const { return messenger_; }
  void addPlugin(std::unique_ptr<Plugin> plugin);
  size_t pluginCount() const { return plugins_.size(); }

  PlatformPluginRegistrarRef ref() { return reinterpret_cast<PlatformPluginRegistrarRef>(this); }
  static PluginRegistrar* fromRef(PlatformPluginRegistrarRef ref) {
    return reinterpret_cast<PluginRegistrar*>(ref);
  }

 private:
  std::string name_;
  BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
};

// One registrar per plug-in name; destroying the registry destroys the plug-ins.
class PLATFORM_EXPORT PluginRegistry {
 public:
  explicit PluginRegistry(BinaryMessenger* messenger);
  ~PluginRegistry();

  PluginRegistrar* registrarForPlugin(const std::string& name);
  std::vector<std::string> registeredNames() const;

 private:
  BinaryMessenger* messenger_;
  std::vector<std::unique_ptr<PluginRegistrar>> registrars_;
};

}  // namespace platform
