/*
 * Builds the card of a customer's favourite products: a heading with an optional "See all" action
 * above a sideways scrolling row of tiles, or a single line of text when there are no favourites.
 * For each tile the free functions find the matching product among the candidates and work out the
 * amount and the count to show. The card is filled once, in its constructor, so new data needs a
 * new card.
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int favUnits(double value) {
  return Scale::px(Scale::w(value));
}

// Makes ids and names comparable regardless of case and outer spaces; a missing text becomes an
// empty one.
QString folded(const std::optional<QString>& text) {
  return text.value_or(QString()).trimmed().toLower();
}

// A tile: white, rounded, bordered; a tap or Return/Space runs the card's action.
class FavoriteTileWidget : public QWidget {
 public:
  FavoriteTileWidget(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(u"favoriteTile"_s);
    setCursor(Qt::PointingHandCursor);
    // The keyboard path repeats the check of the mouse path, so a tile without an action ignores
    // both.
    activateByKeyboard(this, [this] {
      if (onTap_) onTap_();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintCrmCardFace(this, 12); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
      onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

// Tests each candidate by id and then by name before going on to the next, so the order of the
// list counts for more than the kind of match. For a favourite "P7" named "Latte", an earlier "P1"
// named "latte" is returned ahead of a later "P7". The id test is skipped when the favourite has
// none.
std::optional<Product> matchFavoriteProduct(const std::vector<Product>& candidates,
                                            const CrmFavoriteProduct& favorite) {
  const QString id = folded(favorite.id);
  const QString name = folded(favorite.name);
  for (const Product& candidate : candidates) {
    if (!id.isEmpty() && candidate.id.value_or(QString()).toLower() == id) return candidate;
    if (folded(candidate.name) == name) return candidate;
  }
  return std::nullopt;
}

// The recorded spend comes first; only when it is missing is the amount estimated as price times
// count, with a missing count taken as 1. A price of 45000 and a count of 3 give 135000. Zero or
// less yields nothing, and a recorded 0 is not replaced by the estimate.
std::optional<double> favoriteTileAmount(const CrmFavoriteProduct& favorite,
                                         const std::optional<Product>& match) {
  std::optional<double> amount = favorite.totalSpend;
  if (!amount && match)
    amount = match->price * static_cast<double>(favorite.purchaseCount.value_or(1));
  if (!amount || *amount <= 0) return std::nullopt;
  return amount;
}

// A missing count is shown as 1, in line with the estimate in favoriteTileAmount().
QString favoriteCountChip(const CrmFavoriteProduct& favorite) {
  return QString::number(favorite.purchaseCount.value_or(1)) + u" lần"_s;
}

CustomerFavoriteProductsCard::CustomerFavoriteProductsCard(Options o, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"customerFavoriteProducts"_s);
  auto* column = new QVBoxLayout(this);
  const bool phone = kitIsSmallDevice();
  const int inset = favUnits(phone ? 12 : 16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(favUnits(14));

  auto* header = new QHBoxLayout;
  header->setSpacing(favUnits(10));
  header->addWidget(crmIcon(u"assets/icons/member.svg"_s, 20, QColor(0xC2, 0x5A, 0x5A), this), 0,
                    Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(favUnits(2));
  titles->addWidget(new ThemedLabel(t().crm().favoritesTitle(), TextRole::titleMedium,
                                    color(AppColors::text), this));
  titles->addWidget(new ThemedLabel(t().crm().favoritesSubtitle(), TextRole::bodySmall,
                                    color(AppColors::secondaryLabel), this));
  header->addLayout(titles, 1);
  // An empty function means there is nothing to open, so no action is created at all.
  if (o.onSeeAll) {
    seeAll_ = new CrmSectionAction(t().crm().seeAll(), o.onSeeAll, this);
    header->addWidget(seeAll_, 0, Qt::AlignTop);
  }
  column->addLayout(header);

  if (o.favorites.empty()) {
    empty_ = new ThemedLabel(t().crm().noFavoriteProducts(), TextRole::bodyMedium,
                             color(AppColors::secondaryLabel), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_);
    // Stops here, so neither the scrolling row nor any tile exists for an empty card.
    return;
  }
  row_ = new QScrollArea(this);
  row_->setObjectName(u"favoriteRow"_s);
  row_->setFrameShape(QFrame::NoFrame);
  row_->setWidgetResizable(true);
  row_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* strip = new QWidget;
  auto* line = new QHBoxLayout(strip);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(favUnits(phone ? 8 : 12));
  for (const CrmFavoriteProduct& favorite : o.favorites) {
    auto onTap = o.onTap;
    // The closure takes its own copies of the action and the favourite, because the options and
    // the loop variable are gone by the time of a tap.
    auto* tile = new FavoriteTileWidget(
        [onTap, favorite] {
          if (onTap) onTap(favorite);
        },
        strip);
    // The fixed width keeps tiles from being squeezed to fit: the surplus ones overflow and the
    // row scrolls.
    tile->setFixedWidth(favUnits(phone ? kPhoneTileWidth : kTileWidth));
    tile->setAccessibleName(favorite.name.value_or(QString()));
    auto* lines = new QVBoxLayout(tile);
    lines->setContentsMargins(favUnits(12), favUnits(12), favUnits(12), favUnits(12));
    lines->setSpacing(favUnits(6));
    auto* name = new ElidedLabel(favorite.name.value_or(QString()), TextRole::bodyLarge,
                                 color(AppColors::text), 2, tile);
    name->setObjectName(u"favoriteName"_s);
    lines->addWidget(name);
    auto* chip = new CrmChip(favoriteCountChip(favorite), {}, tile);
    lines->addWidget(chip, 0, Qt::AlignLeft);
    // Pushes the amount to the bottom, so it lines up across tiles whose names take one line or
    // two.
    lines->addStretch(1);
    auto* bottom = new QHBoxLayout;
    auto* amounts = new QVBoxLayout;
    amounts->setSpacing(0);
    amounts->addWidget(new ThemedLabel(t().crm().totalAmount(), TextRole::labelSmall,
                                       color(AppColors::secondaryLabel), tile));
    const auto amount = favoriteTileAmount(favorite, matchFavoriteProduct(o.candidates, favorite));
    // An unknown amount appears as "--" rather than as a zero price.
    auto* total = new ThemedLabel(amount ? formatCurrency(*amount) : u"--"_s, TextRole::titleSmall,
                                  color(AppColors::text), tile);
    total->setObjectName(u"favoriteAmount"_s);
    amounts->addWidget(total);
    bottom->addLayout(amounts, 1);
    bottom->addWidget(crmIcon(u"assets/icons/ic_add.svg"_s, 22, color(AppColors::primary), tile), 0,
                      Qt::AlignBottom);
    lines->addLayout(bottom);
    line->addWidget(tile);
    // Kept in the order of the favourites, so a tile's position matches its entry.
    tiles_.push_back(tile);
  }
  // Takes up the free width, so a few tiles stay at the left instead of spreading out.
  line->addStretch(1);
  // Set after the strip has its layout, as QScrollArea requires; the scroll area then owns the
  // strip and its tiles.
  row_->setWidget(strip);
  row_->setMinimumHeight(favUnits(150));
  column->addWidget(row_);
}

void CustomerFavoriteProductsCard::paintEvent(QPaintEvent*) {
  paintCrmCardFace(this, 12);
}

}  // namespace zelmora
