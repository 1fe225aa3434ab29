#pragma once

// The JSON value type by name, for headers that only declare codecs or pass values along;
// the sources that read or write JSON include the codec kit (json_codec.h).

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <utility>

namespace zelmora {

using Json = nlohmann::ordered_json;
// A read-only view of a JSON value (json_view.h).
class JsonView;

// An enum's wire table, declared beside the enum (see json_codec.h).
template <class E>
struct EnumWire;  // specialised once per enum with `static constexpr WireEntry<E> table[]`

template <class E>
using WireEntry = std::pair<E, std::string_view>;

}  // namespace zelmora
