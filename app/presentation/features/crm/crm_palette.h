#pragma once

// The customer relationship view's colour pairs. `tier` and `avatar` give the design's pairs;
// painters draw the foreground of `readable(pair)`, the same hue deepened where the design's
// would not reach 4.5:1 (the values are in the theme's CrmColors).

#include <QtCore/QString>
#include <QtGui/QRgb>

#include <optional>

#include "app/data/models/crm_enums.h"

namespace zelmora {

struct CrmColorPair {
  QRgb background;
  QRgb foreground;
  bool operator==(const CrmColorPair&) const = default;
};

struct CrmPalette {
  // The tier's pair; none takes silver's.
  static CrmColorPair tier(std::optional<CrmTier> tier);
  // One of six pairs folded from the trimmed seed's code units; a blank seed takes the first.
  static CrmColorPair avatar(const std::optional<QString>& seed);
  // The index avatar() takes (0 to 5).
  static int avatarIndex(const std::optional<QString>& seed);
  // The pair with its foreground deepened to 4.5:1 where the design's falls short.
  static CrmColorPair readable(CrmColorPair pair);
};

}  // namespace zelmora
