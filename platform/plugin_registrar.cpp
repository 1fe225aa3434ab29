/*
 * Holds plug-ins by name and controls the order in which they are destroyed. The registry owns the
 * registrars and each registrar owns its plug-ins; the messenger is a plain pointer that neither
 * of them deletes.
 */
#include "platform/plugin_registrar.h"

namespace platform {

Plugin::~Plugin() = default;

PluginRegistrar::PluginRegistrar(std::string name, BinaryMessenger* messenger)
    : name_(std::move(name)), messenger_(messenger) {}

PluginRegistrar::~PluginRegistrar() {
  // Later plug-ins may depend on earlier ones: tear down in reverse order.
  while (!plugins_.empty()) plugins_.pop_back();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
}

PluginRegistry::PluginRegistry(BinaryMessenger* messenger) : messenger_(messenger) {}

// Registrars also go newest first, each taking its plug-ins with it.
PluginRegistry::~PluginRegistry() {
  while (!registrars_.empty()) registrars_.pop_back();
}

PluginRegistrar* PluginRegistry::registrarForPlugin(const std::string& name) {
  for (auto& r : registrars_) {
    if (r->name() == name) return r.get();
  }
  // Held by unique_ptr, so pointers handed out earlier stay valid when the vector grows.
  registrars_.push_back(std::make_unique<PluginRegistrar>(name, messenger_));
  return registrars_.back().get();
}

std::vector<std::string> PluginRegistry::registeredNames() const {
  std::vector<std::string> names;
  for (const auto& r : registrars_) names.push_back(r->name());
  return names;
}

}  // namespace platform
