/*
 * Collects, per thread, the list elements that failed to decode, and converts the server's error
 * body to and from JSON. Collectors nest: the newest open one receives the reports, and closing it
 * puts the previous one back. Its entries are not passed outward, so they must be read before it
 * closes.
 */
#include "app/common/network/base_response.h"

#include "app/common/utils/logger.h"

namespace zelmora {
namespace {

thread_local SkippedElements* currentSkipped = nullptr;

}  // namespace

SkippedElements::SkippedElements() : outer_(currentSkipped) {
  currentSkipped = this;
}
// Collectors must close in reverse order of opening, on the thread that opened them, or
// currentSkipped is left pointing at a destroyed one.
SkippedElements::~SkippedElements() {
  currentSkipped = outer_;
}

std::size_t SkippedElements::mark() {
  return currentSkipped ? currentSkipped->entries_.size() : 0;
}

void SkippedElements::prependKey(std::string_view key, std::size_t since) {
  if (!currentSkipped) return;
  auto& entries = currentSkipped->entries_;
  // With mark() at 2 and four entries now, only entries 2 and 3 gain the key; earlier paths stay
  // as they were.
  for (std::size_t i = since; i < entries.size(); ++i) entries[i].error.prependKey(key);
}

void SkippedElements::report(std::size_t index, JsonError error) {
  if (currentSkipped) {
    currentSkipped->entries_.push_back({index, std::move(error)});
    return;
  }
  logger().w(QStringLiteral("skipped list element %1 that cannot be decoded at %2")
                 .arg(QString::number(index), QString::fromStdString(error.path())));
}

NetworkError NetworkError::fromJson(const Json& json) {
  const JsonReader r(json);
  NetworkError e;
  e.code = r.opt<std::int64_t>("code");
  e.timestamp = r.opt<DateTime>("timestamp");
  e.path = r.opt<QString>("path");
  e.method = r.opt<QString>("method");
  e.error = r.opt<QString>("error");
  e.message = r.opt<QString>("message");
  e.response = r.opt<Json>("response");
  return e;
}

Json NetworkError::toJson() const {
  return JsonWriter()
      .put("code", code)
      .put("timestamp", timestamp)
      .put("path", path)
      .put("method", method)
      .put("error", error)
      .put("message", message)
      .put("response", response)
      .take();
}

// Out of line: the defaulted comparison of JSON values is costly to compile in every unit.
bool NetworkError::operator==(const NetworkError&) const = default;

}  // namespace zelmora
