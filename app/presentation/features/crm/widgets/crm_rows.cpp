/*
 * Builds the widgets for a past order and for a favourite product, along with the texts and
 * colours they show. An order row picks its phone or tablet layout once, in its constructor, and
 * the chosen builder fills the same label pointers either way. Parts without data or without an
 * action are not created, so their pointers stay null and the accessors return null. A favourite
 * row puts its purchase count under the name or at the end of the line, depending on the options.
 * The options are read during construction, so a change in the data needs a new row.
 */
#include "app/presentation/features/crm/widgets/crm_rows.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/app_handler.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

const QString kReplayIcon = u"assets/icons/ic_refresh.svg"_s;
const QString kCupIcon = u"assets/icons/ic_food.svg"_s;
constexpr double kReorderChipHeight = 36;  // .w

// Turns a design measure into whole pixels by the width scale, since Qt's margins, spacings and
// fixed sizes take integers.
int rowUnits(double value) {
  return Scale::px(Scale::w(value));
}

QColor grey() {
  return color(AppColors::secondaryLabel);
}

QFont boldFont(double size) {
  QFont font = Theme::font(size, true);
  font.setWeight(QFont::Bold);
  return font;
}

// The share bar: green on light grey, round ends, filled to the share.
class ShareBar : public QWidget {
 public:
  ShareBar(int percent, QWidget* parent) : QWidget(parent), percent_(percent) {
    setObjectName(u"shareBar"_s);
    setFixedHeight(rowUnits(6));
  }
  // The filled part as a fraction: 25 gives 0.25, while anything above 100 stays at 1.0 and a
  // negative share at 0.0, so the bar never runs past its track.
  double fill() const { return std::clamp(percent_ / 100.0, 0.0, 1.0); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF all(rect());
    const double radius = all.height() / 2;
    p.setBrush(QColor::fromRgba(CrmRowColors::shareTrack));
    p.drawRoundedRect(all, radius, radius);
    // Without a share only the track is drawn.
    if (fill() <= 0) return;
    p.setBrush(QColor::fromRgba(CrmRowColors::shareBar));
    // At 25 percent a bar 96 pixels wide is filled for 24. The fill has the track's height and
    // radius, so their left ends coincide.
    p.drawRoundedRect(QRectF(0, 0, all.width() * fill(), all.height()), radius, radius);
  }

 private:
  int percent_;
};

// The tile: a rounded square in the pair's background with a cup in its foreground.
class FavoriteTile : public QWidget {
 public:
  // The background is needed at every repaint, so the pair is kept; the foreground is used once,
  // as the icon's tint.
  FavoriteTile(CrmColorPair colors, QWidget* parent) : QWidget(parent), colors_(colors) {
    setObjectName(u"favoriteTile"_s);
    setFixedSize(rowUnits(40), rowUnits(40));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    SvgIcon::Options icon;
    icon.width = icon.height = 20;
    icon.tint = QColor::fromRgba(colors.foreground);
    line->addWidget(new SvgIcon(kCupIcon, icon, this), 0, Qt::AlignCenter);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colors_.background));
    const double radius = Scale::r(9);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }

 private:
  CrmColorPair colors_;
};

// Puts the icon and label on a plain face widget and hands that to the button. The caller must
// check that `onReorder` is set, because the click handler calls it without a test.
ButtonContainer* newReorderButton(const CrmOrderRow::Options& o, QWidget* parent) {
  const QColor text = QColor::fromRgba(CrmRowColors::reorderText);
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(rowUnits(6));
  SvgIcon::Options icon;
  icon.width = icon.height = 16;
  icon.tint = text;
  row->addWidget(new SvgIcon(kReplayIcon, icon));
  auto* label = new ThemedLabel(t().crm().reorder(), TextRole::labelLarge, text);
  label->setFont(boldFont(14));
  // Measured after the bold font is set, as bold text is wider; the 2 extra pixels leave a little
  // room for rounding.
  label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2);
  row->addWidget(label);
  ButtonOptions options;
  options.background = QColor::fromRgba(CrmRowColors::reorderFace);
  options.radius = 8;
  // A chip as tall as its line and padding (a button's default height is a form's), never below
  // a finger's target nor squeezed narrower than its label.
  options.height = kReorderChipHeight;
  options.padding = QMargins(rowUnits(12), rowUnits(8), rowUnits(12), rowUnits(8));
  options.loading = o.reordering;
  // The click comes long after the constructor's options are gone, so the handler keeps its own
  // copies of the order and the callback.
  const CrmOrderSummary order = o.order;
  auto onReorder = o.onReorder;
  auto* button = new ButtonContainer(
      face, [onReorder, order] { onReorder(order); }, options, nullptr, parent);
  button->setObjectName(u"reorder"_s);
  button->setAccessibleName(t().crm().reorder());
  return button;
}

}  // namespace

CrmColorPair crmFavoritePair(int position) {
  static constexpr CrmColorPair pairs[] = {
      {0xFFEFE7DE, 0xFF8A6A4A}, {0xFFF3E4D0, 0xFFB07A2A}, {0xFFF6DEDE, 0xFFC25A5A}};
  // Adding 3 before the second remainder keeps the index in 0 to 2 for negative positions too: 4
  // gives 1, and -1 gives 2, where C++'s own remainder would be -1.
  return pairs[((position % 3) + 3) % 3];
}

QString crmOrderMeta(const CrmOrderSummary& order, bool hideDate) {
  QStringList parts;
  if (!hideDate) parts << CrmFormat::shortDate(order.createdAt);
  parts << CrmFormat::timeOfDay(order.createdAt);
  if (order.itemCount) parts << t().crm().orderItemCount({.count = *order.itemCount});
  // Dropping the placeholders before the join avoids stray separators. The result is empty when
  // nothing is left, and the row builders then create no meta label.
  parts.removeIf([](const QString& part) { return part.isEmpty() || part == u"—"_s; });
  return parts.join(u" · "_s);
}

QString crmOrderTotal(const CrmOrderSummary& order) {
  // The test is for a missing total, not for zero: an order of 0 is still shown as an amount.
  return order.total ? formatCurrency(*order.total) : u"—"_s;
}

bool crmOrderRowPhoneForm() {
  return AppHandler::instance().isSmallDevice();
}

// An order without an id gets an empty `orderId_`, so callers that look rows up by id cannot tell
// such rows apart.
CrmOrderRow::CrmOrderRow(Options o, QWidget* parent)
    : QWidget(parent), orderId_(o.order.id.value_or(QString())) {
  setObjectName(u"crmOrderRow"_s);
  auto* column = new QVBoxLayout(this);
  const int inset = rowUnits(o.compact ? 14 : 20);
  column->setContentsMargins(0, inset, 0, inset);
  column->setSpacing(rowUnits(3));

  // The form is fixed here, and a later change of the device flag does not rearrange the row. The
  // builder has to run before the compact height is worked out, because that reads the minimum
  // size of the filled column.
  phone_ = crmOrderRowPhoneForm();
  if (phone_)
    buildMobileOrderHeader(o, column);
  else
    buildTabletOrderHeader(o, column);
  // A minimum set on the row itself would replace its layout's: a scroll area short of room
  // then squeezed the chip to a line of dashes.
  if (o.compact) setMinimumHeight(std::max(rowUnits(64), column->minimumSize().height()));
}

void CrmOrderRow::buildTabletOrderHeader(const Options& o, QVBoxLayout* column) {
  auto* first = new QHBoxLayout;
  first->setSpacing(0);
  code_ = new ThemedLabel(u"#"_s + o.order.code.value_or(QString()), TextRole::titleSmall,
                          color(AppColors::text));
  code_->setObjectName(u"orderCode"_s);
  code_->setFont(boldFont(15));
  // Keeps the layout from cutting the order number when the line is short of room.
  code_->setMinimumWidth(QFontMetrics(code_->font()).horizontalAdvance(code_->text()) + 2);
  first->addWidget(code_, 0);
  const QString method = CrmFormat::paymentMethod(o.order.paymentMethod, o.settings);
  // The separator is part of this label's text, so leaving out the label also leaves out the dot.
  if (!method.isEmpty()) {
    payment_ = new ThemedLabel(u" · "_s + method, TextRole::bodyMedium, grey());
    payment_->setObjectName(u"orderPayment"_s);
    first->addWidget(payment_, 0);
  }
  first->addStretch(1);
  // The stretch above can shrink to nothing; this fixed gap still separates the total from the
  // text on its left.
  first->addSpacing(rowUnits(12));
  total_ = new ThemedLabel(crmOrderTotal(o.order), TextRole::titleSmall, color(AppColors::text));
  total_->setObjectName(u"orderTotal"_s);
  total_->setFont(boldFont(15));
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  first->addWidget(total_, 0);
  if (o.onReorder) {
    first->addSpacing(rowUnits(10));
    reorder_ = newReorderButton(o, this);
    first->addWidget(reorder_, 0);
  }
  // The labels were made without a parent. Joining this line to the row's column lets Qt reparent
  // them to the row, which then owns them.
  column->addLayout(first);

  const QString meta = crmOrderMeta(o.order, o.hideDate);
  if (!meta.isEmpty()) {
    meta_ = new ThemedLabel(meta, TextRole::bodySmall, grey());
    meta_->setObjectName(u"orderMeta"_s);
    column->addWidget(meta_);
  }
}

void CrmOrderRow::buildMobileOrderHeader(const Options& o, QVBoxLayout* column) {
  // Replaces the spacing of 3 set by the constructor.
  column->setSpacing(rowUnits(4));
  auto* first = new QHBoxLayout;
  first->setSpacing(0);
  code_ = new ThemedLabel(u"#"_s + o.order.code.value_or(QString()), TextRole::titleSmall,
                          color(AppColors::text));
  code_->setObjectName(u"orderCode"_s);
  code_->setFont(boldFont(15));
  // The stretch factor gives the number all spare width, which pushes the button to the right
  // edge.
  first->addWidget(code_, 1);
  if (o.onReorder) {
    first->addSpacing(rowUnits(8));
    reorder_ = newReorderButton(o, this);
    first->addWidget(reorder_, 0);
  }
  column->addLayout(first);
  total_ = new ThemedLabel(crmOrderTotal(o.order), TextRole::titleSmall, color(AppColors::text));
  total_->setObjectName(u"orderTotal"_s);
  total_->setFont(boldFont(15));
  column->addWidget(total_);
  const QString method = CrmFormat::paymentMethod(o.order.paymentMethod, o.settings);
  if (!method.isEmpty()) {
    auto* chip = new QWidget(this);
    chip->setObjectName(u"orderPaymentChip"_s);
    // A plain QWidget needs this attribute to paint the background and border of its style sheet.
    // The rule selects by object name, so the name set above must match it, and the icon and label
    // inside do not inherit the frame.
    chip->setAttribute(Qt::WA_StyledBackground);
    chip->setStyleSheet(
        u"#orderPaymentChip { background: #F5F6F8; border: 1px solid #E3E5E8; "
        "border-radius: %1px; }"_s.arg(rowUnits(8)));
    auto* line = new QHBoxLayout(chip);
    line->setContentsMargins(rowUnits(8), rowUnits(3), rowUnits(8), rowUnits(3));
    line->setSpacing(rowUnits(4));
    line->addWidget(new SvgIcon(u"assets/icons/ic_credit.svg"_s,
                                {.width = 14, .height = 14, .tint = grey()}, chip));
    payment_ = new ThemedLabel(method, TextRole::bodySmall, grey(), chip);
    payment_->setObjectName(u"orderPayment"_s);
    line->addWidget(payment_);
    // Left alignment keeps the chip at its own width; without it the column would stretch it
    // across the row.
    column->addWidget(chip, 0, Qt::AlignLeft);
  }
  const QString meta = crmOrderMeta(o.order, o.hideDate);
  if (!meta.isEmpty()) {
    meta_ = new ThemedLabel(meta, TextRole::bodySmall, grey());
    meta_->setObjectName(u"orderMeta"_s);
    column->addWidget(meta_);
  }
}

// Lays out tile, texts and an optional share block from left to right, with the texts taking the
// spare width.
CrmFavoriteProductRow::CrmFavoriteProductRow(Options o, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmFavoriteRow"_s);
  if (o.minHeight) setMinimumHeight(rowUnits(*o.minHeight));
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(rowUnits(12));
  line->addWidget(new FavoriteTile(o.colors, this), 0, Qt::AlignVCenter);

  const QString count = t().crm().purchaseCount({.count = o.product.purchaseCount.value_or(0)});
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(rowUnits(2));
  name_ = new ElidedLabel(o.product.name.value_or(QString()), TextRole::bodyLarge,
                          color(AppColors::text));
  name_->setObjectName(u"favoriteName"_s);
  QFont medium = Theme::font(15, false);
  medium.setWeight(QFont::Medium);
  name_->setFont(medium);
  texts->addWidget(name_);
  // A row with a share has the count under the name and the bar at the end. A balanced preview
  // without a share also has it under the name, with nothing at the end. Otherwise the count
  // itself goes at the end.
  const bool countUnder = o.share || o.balancedPreview;
  if (countUnder) {
    count_ = new ThemedLabel(count, TextRole::bodySmall, grey());
    texts->addWidget(count_);
  }
  // Equal stretches above and below centre the texts vertically, whether there are one or two
  // lines.
  texts->insertStretch(0, 1);
  texts->addStretch(1);
  line->addLayout(texts, 1);

  // Tests whether a share was given, not its value, so 0 percent still shows its text and an empty
  // track.
  if (o.share) {
    auto* block = new QWidget(this);
    block->setObjectName(u"favoriteShare"_s);
    block->setMinimumWidth(rowUnits(96));
    auto* blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(rowUnits(4));
    shareText_ = new ThemedLabel(t().crm().ofPurchases({.percent = *o.share}), TextRole::bodySmall,
                                 grey(), block);
    shareText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    blockColumn->addWidget(shareText_);
    bar_ = new ShareBar(*o.share, block);
    // The fixed width and right alignment give bars in different rows the same length, even where
    // the text above makes a block wider.
    bar_->setFixedWidth(rowUnits(96));
    blockColumn->addWidget(bar_, 0, Qt::AlignRight);
    line->addWidget(block, 0, Qt::AlignVCenter);
  } else if (!o.balancedPreview) {
    count_ = new ThemedLabel(count, TextRole::bodyMedium, grey());
    line->addWidget(count_, 0, Qt::AlignVCenter);
  }
  // Both positions share one name, so the count is found the same way wherever it was placed.
  if (count_) count_->setObjectName(u"favoriteCount"_s);
}

}  // namespace zelmora
