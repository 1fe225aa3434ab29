#pragma once

#include <optional>

#include "printer_bridge/src/esc_pos/enums.h"

namespace printer_bridge {

// reverse and turn90 never reach the printer; copyWith always clears them.
struct PosStyles {
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool turn90 = false;
  PosAlign align = PosAlign::left;
  PosTextSize height = 1;
  PosTextSize width = 1;
  PosFontType fontType = PosFontType::fontA;
  PosColor color = PosColor::black;

  bool operator==(const PosStyles&) const = default;

  struct Changes {
    std::optional<PosAlign> align;
    std::optional<bool> bold;
    std::optional<PosColor> color;
    std::optional<PosTextSize> height;
    std::optional<PosTextSize> width;
    std::optional<PosFontType> fontType;
    std::optional<bool> reverse;
    std::optional<bool> turn90;
    std::optional<bool> underline;
  };

  // Keeps align, bold, color, height, width and underline from `changes`; the other fields go
  // back to their defaults whatever is passed.
  PosStyles copyWith(const Changes& changes) const {
    PosStyles out;
    out.align = changes.align.value_or(align);
    out.bold = changes.bold.value_or(bold);
    out.color = changes.color.value_or(color);
    out.height = changes.height.value_or(height);
    out.width = changes.width.value_or(width);
    out.underline = changes.underline.value_or(underline);
    return out;
  }

  static const PosStyles& defaults() {
    static const PosStyles style;
    return style;
  }
  static const PosStyles& centered() {
    static const PosStyles style = [] {
      PosStyles s;
      s.align = PosAlign::center;
      return s;
    }();
    return style;
  }
};

}  // namespace printer_bridge
