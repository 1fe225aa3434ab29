#pragma once

// The customer detail's favourite products: a card of fixed-width tiles in a row that scrolls
// sideways, each with the name, how many times it was bought, what that came to and an
// add-to-cart mark; and the rule that finds the catalogue item a favourite stands for.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/crm_records.h"
#include "app/data/models/product.h"

class QScrollArea;

namespace zelmora {

class CrmSectionAction;
class ElidedLabel;
class ThemedLabel;

// The first candidate whose id equals the favourite's (trimmed, lower-cased, not empty), or
// whose name equals the favourite's (both trimmed, lower-cased; an absent name is empty).
std::optional<Product> matchFavoriteProduct(const std::vector<Product>& candidates,
                                            const CrmFavoriteProduct& favorite);
// The tile's amount in cents: the favourite's total spend, else the match's price times the
// count (1 when absent); none when absent, zero or negative.
std::optional<double> favoriteTileAmount(const CrmFavoriteProduct& favorite,
                                         const std::optional<Product>& match);
// "<count> lần" in both languages; the count is 1 when absent.
QString favoriteCountChip(const CrmFavoriteProduct& favorite);

class CustomerFavoriteProductsCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kTileWidth = 176;
  static constexpr double kPhoneTileWidth = 148;  // phones: narrower tiles, closer together

  struct Options {
    std::vector<CrmFavoriteProduct> favorites;
    std::vector<Product> candidates;  // the catalogue's items, then the order's
    std::function<void()> onSeeAll;   // none: no "See all"
    std::function<void(const CrmFavoriteProduct&)> onTap;
  };
  explicit CustomerFavoriteProductsCard(Options options, QWidget* parent = nullptr);

  const std::vector<QWidget*>& tiles() const { return tiles_; }
  ThemedLabel* emptyText() const { return empty_; }
  CrmSectionAction* seeAll() const { return seeAll_; }
  QScrollArea* row() const { return row_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QWidget*> tiles_;
  ThemedLabel* empty_ = nullptr;
  CrmSectionAction* seeAll_ = nullptr;
  QScrollArea* row_ = nullptr;
};

}  // namespace zelmora
