#pragma once

// The process-wide registry of services, API clients, repositories, interactors and state
// holders, filled once by Injection::inject. Only the composition root and screens look
// things up; everything below them receives its collaborators through its constructor.

#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>

namespace zelmora {

// A registration or lookup that cannot be right: an unknown or twice-registered type, or a
// lazy singleton that needs itself.
class ServiceLocatorError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceLocator {
 public:
  static ServiceLocator& instance();

  ServiceLocator() = default;
  ServiceLocator(const ServiceLocator&) = delete;
  ServiceLocator& operator=(const ServiceLocator&) = delete;

  // singleton: built by the caller while its module runs; every lookup returns it.
  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, const QString& name = {}) {
    add<T>(name, Entry{Kind::singleton, std::move(instance), {}});
  }

  // lazy singleton: built at the first lookup, then kept.
  template <typename T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> make, const QString& name = {}) {
    add<T>(name, Entry{Kind::lazySingleton, nullptr, erase(std::move(make))});
  }

  // factory: every lookup builds a new instance.
  template <typename T>
  void registerFactory(std::function<std::shared_ptr<T>()> make, const QString& name = {}) {
    add<T>(name, Entry{Kind::factory, nullptr, erase(std::move(make))});
  }

  // The instance registered for T (under `name`); throws ServiceLocatorError when none is.
  template <typename T>
  std::shared_ptr<T> get(const QString& name = {}) {
    return std::static_pointer_cast<T>(resolve(Key{std::type_index(typeid(T)), name}));
  }

  // The instance registered for T (under `name`); none when nothing is registered.
  template <typename T>
  std::shared_ptr<T> tryGet(const QString& name = {}) {
    return isRegistered<T>(name) ? get<T>(name) : nullptr;
  }

  template <typename T>
  bool isRegistered(const QString& name = {}) const {
    return entries_.count(Key{std::type_index(typeid(T)), name}) > 0;
  }

 private:
  enum class Kind { singleton, lazySingleton, factory };
  using Key = std::pair<std::type_index, QString>;
  struct Entry {
    Kind kind;
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> make;
    bool creating = false;
  };

  template <typename T>
  static std::function<std::shared_ptr<void>()> erase(std::function<std::shared_ptr<T>()> make) {
    return [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
  }

  template <typename T>
  void add(const QString& name, Entry entry) {
    addEntry(Key{std::type_index(typeid(T)), name}, std::move(entry));
  }

  void addEntry(Key key, Entry entry);
  std::shared_ptr<void> resolve(const Key& key);

  std::map<Key, Entry> entries_;
};

// The process-wide locator.
inline ServiceLocator& serviceLocator() {
  return ServiceLocator::instance();
}

}  // namespace zelmora
