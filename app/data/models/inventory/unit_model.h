#pragma once

// A measure unit of the inventory (kilogram, box, bottle, …) and how it came to exist.

#include <QtCore/QString>
#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

enum class TypeUnitEnum { defaultValue, createManual };

template <>
struct EnumWire<TypeUnitEnum> {
  using enum TypeUnitEnum;
  static constexpr WireEntry<TypeUnitEnum> table[] = {{defaultValue, "default"},
                                                      {createManual, "create_manual"}};
};

struct UnitModel {
  std::optional<QString> id;
  std::optional<QString> name;
  std::optional<QString> code;
  std::optional<QString> symbol;
  // None also for a type this build does not know (logged as a warning when read).
  std::optional<TypeUnitEnum> type;
  std::optional<double> conversionFactor;
  std::optional<QString> deletedAt;  // the server's text
  std::optional<bool> canDelete;

  static UnitModel fromJson(JsonView json);
  Json toJson() const;
  bool operator==(const UnitModel&) const = default;
};

}  // namespace zelmora
