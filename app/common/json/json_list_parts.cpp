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

std::vector<JsonView::ElementIterator> partStarts(const JsonView::Elements& elements) {
  std::vector<JsonView::ElementIterator> starts{elements.begin()};
  const std::size_t n = elements.size();
  if (n < kMinElements || inPart) return starts;
  const unsigned threads = std::min(kMaxThreads, std::thread::hardware_concurrency());
  if (threads < 2) return starts;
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
  for (std::size_t part = next; part < parts; ++part) runOne(part);
  for (std::thread& worker : workers) worker.join();
}

}  // namespace zelmora::json_parts
