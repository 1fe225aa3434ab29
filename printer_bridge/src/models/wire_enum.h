// Text form of the package's enumerations: toJson(E) and fromJson<E>(text), which gives none for
// a text outside the value list.
#pragma once

#include <optional>
#include <string_view>

namespace printer_bridge {

template <class E>
std::optional<E> fromJson(std::string_view name);

}  // namespace printer_bridge
