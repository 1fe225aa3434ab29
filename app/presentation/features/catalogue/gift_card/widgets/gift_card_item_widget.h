#pragma once

// The wide gift-card grid's cards, painted: the picture part (picture, the darkening gradient,
// the value badge, the validity badge, name and expiry in white) over the price row (price,
// the struck value when it differs, the "+" control). Painted controls are hit-tested by name:
// "add" for the "+", "card" for the rest of the card.
//
// Phones paint another card, one a row, 190 units high, 8 apart: the picture fills it under the
// gradient, the validity badge at its top end, and at its bottom the name, the price in green
// (with the struck value and "Save …" when discounted), the expiry with its time, and "+".

#include <QtCore/QRectF>
#include <QtWidgets/QStyledItemDelegate>

#include <optional>

#include "app/data/models/gift_card.h"
#include "app/presentation/features/catalogue/widgets/product_tile_delegate.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/theme/gift_card_colors.h"

namespace zelmora {

// The value badge's and the "+" control's faces, and the darkest the gradient gets under the
// white texts (the theme's pairs hold them to 4.5:1).
inline constexpr QRgb kGiftCardBadgeFace = GiftCardColors::badgeFace;
inline constexpr QRgb kGiftCardOrange = GiftCardColors::orange;
inline constexpr double kGiftCardShadeAlpha = GiftCardColors::shadeAlpha;

// One grid row: a card as listed, and its occurrence among equal ids (pages are appended
// without de-duplication).
struct GiftCardRow {
  GiftCard card;
  int occurrence = 0;
  bool operator==(const GiftCardRow&) const = default;
};
using GiftCardListModel = RecordListModel<GiftCardRow>;

// What a card says; the expiry is that of a card sold now.
struct GiftCardItemTexts {
  QString balanceBadge;
  std::optional<QString> validity;
  QString name;
  std::optional<QString> expiry;  // "Expiration date: " and the date
  QString price;
  std::optional<QString> struckBalance;
  static GiftCardItemTexts of(const GiftCard& card);
};

// What a phone card says.
struct GiftCardMobileTexts {
  QString name;
  QString price;                         // price × quantity
  std::optional<QString> struckBalance;  // when discounted
  std::optional<QString> saving;         // "Save " and balance − price, when discounted
  std::optional<QString> expiry;         // "Expiration date: " and the date with its time
  std::optional<QString> validity;       // whenever the period's unit is set
  static GiftCardMobileTexts of(const GiftCard& card);
};

struct GiftCardItemGeometry {
  QRectF card;
  QRectF picture;
  QRectF badge;
  QRectF validity;
  QRectF name;
  QRectF expiry;
  QRectF price;
  QRectF struck;
  QRectF add;
  static GiftCardItemGeometry of(const QRectF& cell, double gap);
};

class GiftCardItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit GiftCardItemDelegate(const GiftCardListModel* model, QObject* parent = nullptr);

  void setCellSize(QSize size) { cell_ = size; }
  static constexpr double kPhoneCardHeight = 190;  // .w
  static constexpr double kPhoneGap = 8;           // .w, under every phone card

  void setCanAdd(bool canAdd) { canAdd_ = canAdd; }
  void setPhoneCards(bool on) { phone_ = on; }
  bool phoneCards() const { return phone_; }
  bool canAdd() const { return canAdd_; }
  double gap() const;
  TileImages& images() { return images_; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  const GiftCard* cardAt(const QModelIndex& index) const;
  // "add", "card", or the empty text outside the card.
  QString hitTest(const QRectF& cell, QPointF at) const;
  // The painted controls' rectangles in `cell`, by name.
  QRectF controlRect(const QRectF& cell, const QString& name) const;

 private:
  void paintPhone(QPainter& p, const QRectF& cell, const GiftCard& card, bool focused) const;

  const GiftCardListModel* model_;
  mutable TileImages images_;
  QSize cell_{200, 182};
  bool canAdd_ = true;
  bool phone_ = false;
};

}  // namespace zelmora
