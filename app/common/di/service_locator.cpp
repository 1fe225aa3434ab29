/*
 * Stores type-erased entries under a type and a name, and resolves them by kind: a kept instance,
 * one built on first demand, or a new one each time. Wrong registrations and lookups throw an
 * error naming the type.
 */
#include "app/common/di/service_locator.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

namespace zelmora {
namespace {

std::string describe(const std::type_index& type, const QString& name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails. The demangled buffer is malloc'd, hence
  // the free below, which accepts null.
  std::string text = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (!name.isEmpty()) text += " named \"" + name.toStdString() + "\"";
  return text;
}

}  // namespace

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

void ServiceLocator::addEntry(Key key, Entry entry) {
  if (entries_.count(key))
    throw ServiceLocatorError(describe(key.first, key.second) + " is already registered");
  if (entry.kind == Kind::singleton && !entry.instance)
    throw ServiceLocatorError(describe(key.first, key.second) + " registered without an instance");
  entries_.emplace(std::move(key), std::move(entry));
}

std::shared_ptr<void> ServiceLocator::resolve(const Key& key) {
  const auto found = entries_.find(key);
  if (found == entries_.end())
    throw ServiceLocatorError(describe(key.first, key.second) + " is not registered");
  // The reference stays valid while `make` runs, even if that adds entries, because map insertion
  // does not move existing nodes.
  Entry& entry = found->second;
  switch (entry.kind) {
    case Kind::singleton:
      return entry.instance;
    case Kind::factory:
      return entry.make();
    case Kind::lazySingleton:
      if (!entry.instance) {
        // Set only while `make` is running, so meeting it here means the maker asked for its own
        // type and name again.
        if (entry.creating)
          throw ServiceLocatorError(describe(key.first, key.second) + " depends on itself");
        entry.creating = true;
        try {
          entry.instance = entry.make();
        } catch (...) {
          // Cleared on failure so that the next lookup tries again instead of reporting a false
          // cycle.
          entry.creating = false;
          throw;
        }
        entry.creating = false;
      }
      return entry.instance;
  }
  return nullptr;
}

}  // namespace zelmora
