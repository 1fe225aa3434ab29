#pragma once

// Frees large plain-data structures on a worker thread. A screen that replaces ten thousand
// records would otherwise spend its next frame in free(): the last reference is handed over
// here and dropped there. Only for data that owns no GUI resource and no QObject (pixmaps,
// fonts and objects must die on their own thread); implicitly shared Qt values are fine, their
// counts are atomic.

#include <memory>
#include <type_traits>
#include <utility>

namespace zelmora::background_release {

// Drops `holder` on the worker; once the process is shutting down, at once on the caller.
void submit(std::shared_ptr<const void> holder);

namespace detail {
template <class T>
inline constexpr bool isSharedPtr = false;
template <class T>
inline constexpr bool isSharedPtr<std::shared_ptr<T>> = true;
}  // namespace detail

// A shared pointer goes over as it is (freed there only if it held the last reference); any
// other value is moved into a holder of its own.
template <class T>
void release(std::shared_ptr<T> value) {
  if (value) submit(std::shared_ptr<const void>(std::move(value)));
}
template <class T>
requires(!std::is_lvalue_reference_v<T> &&
         !detail::isSharedPtr<std::decay_t<T>>) void release(T&& value) {
  submit(std::make_shared<const std::decay_t<T>>(std::forward<T>(value)));
}

// Waits until everything handed over so far has been freed (tests and benchmarks).
void flush();

}  // namespace zelmora::background_release
