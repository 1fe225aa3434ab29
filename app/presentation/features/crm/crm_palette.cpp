/*
 * Picks colour pairs for tiers and avatars from the theme's table, and swaps a known pair's
 * foreground for its drawn one. The avatar choice depends only on the seed's text, so the same
 * seed gets the same colours each time.
 */
#include "app/presentation/features/crm/crm_palette.h"

#include <cstdint>

#include "app/presentation/theme/crm_colors.h"

namespace zelmora {
namespace {

CrmColorPair designOf(const CrmColors::Pair& pair) {
  return {pair.background, pair.foreground};
}

}  // namespace

CrmColorPair CrmPalette::tier(std::optional<CrmTier> tier) {
  switch (tier.value_or(CrmTier::silver)) {
    case CrmTier::gold:
      return designOf(CrmColors::gold);
    case CrmTier::vip:
      return designOf(CrmColors::vip);
    case CrmTier::platinum:
      return designOf(CrmColors::platinum);
    case CrmTier::silver:
      break;
  }
  return designOf(CrmColors::silver);
}

int CrmPalette::avatarIndex(const std::optional<QString>& seed) {
  const QString text = seed.value_or(QString()).trimmed();
  if (text.isEmpty()) return 0;
  // Unsigned, so the product wraps; the mask keeps the low 31 bits either way.
  std::uint32_t h = 0;
  // Each step multiplies by 31 and adds the code unit: "Ab" gives 65, then 65 * 31 + 98 = 2113,
  // and 2113 % 6 = 1.
  for (const QChar unit : text) h = (h * 31 + unit.unicode()) & 0x7FFFFFFF;
  return static_cast<int>(h % 6);
}

CrmColorPair CrmPalette::avatar(const std::optional<QString>& seed) {
  return designOf(CrmColors::avatars[avatarIndex(seed)]);
}

CrmColorPair CrmPalette::readable(CrmColorPair pair) {
  // A pair matches only if background and foreground are both equal; an unknown pair comes back
  // unchanged.
  for (const CrmColors::Pair& known :
       {CrmColors::gold, CrmColors::silver, CrmColors::vip, CrmColors::platinum,
        CrmColors::avatars[0], CrmColors::avatars[1], CrmColors::avatars[2], CrmColors::avatars[3],
        CrmColors::avatars[4], CrmColors::avatars[5]})
    if (designOf(known) == pair) return {pair.background, known.drawn};
  return pair;
}

}  // namespace zelmora
