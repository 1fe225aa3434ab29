#pragma once

// Long lists decoded in parts on several threads: a shop's catalogue or an order history page is
// one list of thousands of records, each decoded on its own, so the records of a part never
// touch those of another.
//
//   std::vector<Part> parts = decodeListInParts<Part>(elements, [&](auto first, std::size_t end) {
//     Part part;
//     for (auto it = first; it.index() < end; ++it) part.items.push_back(decode(*it));
//     return part;
//   });
//
// `decodePart` is called once per part, with the first element and the index past the last, from
// several threads at once: it must only read what it shares. Parts come back in list order. A
// short list, or a list inside an element of a part, is one part decoded on the calling thread.
// What a part throws is thrown here, the earliest part's first.

#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "app/common/json/json_view.h"

namespace zelmora {

namespace json_parts {

// Lists at least this long are split.
inline constexpr std::size_t kMinElements = 2048;

// How many parts a list of `n` elements is split into: one for a short list, or inside a part.
std::size_t partCount(std::size_t n);

// The first element of each part, or just the list's first when it is not split.
std::vector<JsonView::ElementIterator> partStarts(const JsonView::Elements& elements);

// Runs run(part) for each of `parts`, part 0 on this thread and the others on threads of their
// own where the system gives them (this thread runs the rest). Calls made inside run(part) see
// themselves inside a part (insidePart()).
void runParts(std::size_t parts, const std::function<void(std::size_t)>& run);

bool insidePart();

// Runs run(begin, end) over the indices 0 to `n` in up to partCount(n) ranges of
// ceil(n / partCount(n)) indices, as runParts does (no empty range), and then throws what a
// range threw, the earliest range's first.
void runRanges(std::size_t n, const std::function<void(std::size_t, std::size_t)>& run);

}  // namespace json_parts

template <class Part, class DecodePart>
std::vector<Part> decodeListInParts(const JsonView::Elements& elements, DecodePart&& decodePart) {
  const std::vector<JsonView::ElementIterator> starts = json_parts::partStarts(elements);
  const auto endOf = [&](std::size_t part) {
    return part + 1 < starts.size() ? starts[part + 1].index() : elements.size();
  };
  if (starts.size() == 1) {
    std::vector<Part> one;
    one.push_back(decodePart(starts.front(), endOf(0)));
    return one;
  }
  std::vector<std::optional<Part>> made(starts.size());
  std::vector<std::exception_ptr> errors(starts.size());
  json_parts::runParts(starts.size(), [&](std::size_t part) {
    try {
      made[part].emplace(decodePart(starts[part], endOf(part)));
    } catch (...) {
      errors[part] = std::current_exception();
    }
  });
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
  std::vector<Part> out;
  out.reserve(made.size());
  for (std::optional<Part>& part : made) out.push_back(std::move(*part));
  return out;
}

}  // namespace zelmora
