/*
 * Splits a long list into contiguous parts run on up to eight threads, the caller's included. A
 * thread-local flag keeps work inside a part from splitting again. What ranges throw is held until
 * all threads have joined.
 */
#include "app/common/json/json_list_parts.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace zelmora::json_parts {

namespace {

constexpr unsigned kMaxThreads = 8;

thread_local bool inPart = false;

class PartScope {
 public:
  PartScope() : outer_(inPart) { inPart = true; }
  // Restored because part 0 runs on the caller's thread, which may split later lists.
  ~PartScope() { inPart = outer_; }
  PartScope(const PartScope&) = delete;
  PartScope& operator=(const PartScope&) = delete;

 private:
  bool outer_;
};

}  // namespace

bool insidePart() {
  return inPart;
}

std::size_t partCount(std::size_t n) {
  if (n < kMinElements || inPart) return 1;
  // hardware_concurrency() may return 0 when the number is unknown; the outer max makes that one
  // part.
  return std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
}

std::vector<JsonView::ElementIterator> partStarts(const JsonView::Elements& elements) {
  std::vector<JsonView::ElementIterator> starts{elements.begin()};
  const std::size_t n = elements.size();
  const std::size_t threads = partCount(n);
  if (threads < 2) return starts;
  // Rounded up so that no more than `threads` parts arise: 2049 elements on 8 threads make seven
  // parts of 257 and one of 250.
  const std::size_t perPart = (n + threads - 1) / threads;
  // One walk from element to element: a fast document reaches the next element in one step.
  JsonView::ElementIterator it = elements.begin();
  for (std::size_t i = 1; i < n; ++i) {
    ++it;
    if (i % perPart == 0) starts.push_back(it);
  }
  return starts;
}

void runParts(std::size_t parts, const std::function<void(std::size_t)>& run) {
  // `run` must not throw: an exception leaving a worker thread ends the program.
  const auto runOne = [&run](std::size_t part) {
    PartScope scope;
    run(part);
  };
  std::vector<std::thread> workers;
  std::size_t next = 1;
  try {
    for (; next < parts; ++next) workers.emplace_back(runOne, next);
  } catch (const std::system_error&) {
    // No more threads to be had: this one runs what is left.
  }
  runOne(0);
  // A failed start leaves `next` at the part that got no thread, so that part runs here too.
  for (std::size_t part = next; part < parts; ++part) runOne(part);
  for (std::thread& worker : workers) worker.join();
}

void runRanges(std::size_t n, const std::function<void(std::size_t, std::size_t)>& run) {
  const std::size_t parts = partCount(n);
  if (parts < 2) return run(0, n);
  const std::size_t perPart = (n + parts - 1) / parts;
  std::vector<std::exception_ptr> errors(parts);
  runParts(parts, [&](std::size_t part) {
    const std::size_t begin = std::min(n, part * perPart);
    const std::size_t end = std::min(n, (part + 1) * perPart);
    if (begin == end) return;
    try {
      run(begin, end);
    } catch (...) {
      errors[part] = std::current_exception();
    }
  });
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace zelmora::json_parts
