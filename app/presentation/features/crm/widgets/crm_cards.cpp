/*
 * Draws the white cards of the customer view and the small parts they are made of: header action,
 * chip, summary footer and divider. The two list cards work alike: their constructors fill a body
 * column with up to kShown rows, add a footer where the options ask for one, and wrap the body in
 * a CrmCard that paints the face and carries the title. The contents are fixed at construction,
 * except that showReordering updates the loading state of the order rows in place.
 */
#include "app/presentation/features/crm/widgets/crm_cards.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/crm/widgets/crm_order_entries.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The cap on rows in both the orders and the favourites card. Longer lists are cut from the end.
constexpr int kShown = 5;

int cardUnits(double value) {
  return Scale::px(Scale::w(value));
}

QWidget* divider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(u"crmDivider"_s);
  // A plain pixel, not scaled by cardUnits, so the line stays a hairline on large screens too.
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(u"background: #E6E8EA;"_s);
  return line;
}

ThemedLabel* greyLine(const QString& text, QWidget* parent) {
  return new ThemedLabel(text, TextRole::bodyMedium, color(AppColors::secondaryLabel), parent);
}

// The card's body: a column without margins.
QVBoxLayout* bodyColumn(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  return column;
}

// Null without a callback, and CrmCard then leaves the action out of its header. The action has no
// parent yet; the card's layout gives it one.
CrmSectionAction* seeAll(const std::function<void()>& onSeeAll) {
  return onSeeAll ? new CrmSectionAction(t().crm().seeAll(), onSeeAll) : nullptr;
}

}  // namespace

CrmSectionAction::CrmSectionAction(const QString& label, std::function<void()> onTap,
                                   QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setObjectName(u"crmSectionAction"_s);
  setMinimumSize(cardUnits(48), cardUnits(48));
  setCursor(Qt::PointingHandCursor);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(cardUnits(6), 0, cardUnits(6), 0);
  label_ = new ThemedLabel(label, TextRole::labelLarge, QColor::fromRgba(CrmCardColors::accentText),
                           this);
  QFont bold = Theme::font(14, true);
  bold.setWeight(QFont::Bold);
  label_->setFont(bold);
  // Measured in the font set just above, so it has to follow that. The minimum keeps a long card
  // title from squeezing the action's text; a text 50 wide gets 52.
  label_->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(label) + 2);
  label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  line->addWidget(label_, 1);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  setAccessibleName(label);
  activateByKeyboard(this, [this] {
    if (onTap_) onTap_();
  });
}

void CrmSectionAction::mouseReleaseEvent(QMouseEvent* event) {
  // Letting go outside the action cancels the tap, and an empty callback is passed over.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_)
    onTap_();
}

// The card takes over `body` and `action` by adding them to its layouts. Either may be null: the
// header then holds the title alone, or the card the header alone.
CrmCard::CrmCard(const QString& title, QWidget* body, CrmSectionAction* action, QWidget* parent)
    : QWidget(parent), action_(action) {
  setObjectName(u"crmCard"_s);
  auto* column = new QVBoxLayout(this);
  const int inset = cardUnits(16);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(cardUnits(14));
  auto* header = new QHBoxLayout;
  header->setSpacing(cardUnits(12));
  title_ = new ElidedLabel(title, TextRole::titleMedium, color(AppColors::text), 2);
  title_->setObjectName(u"crmCardTitle"_s);
  header->addWidget(title_, 1);
  if (action_) header->addWidget(action_, 0);
  // The header row was filled while unattached. Joining the card's column is what makes the card
  // the parent of the title and the action.
  column->addLayout(header);
  if (body) column->addWidget(body);
}

void paintCrmCardFace(QWidget* widget, double radius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xE6, 0xE8, 0xEA), 1));
  p.setBrush(Qt::white);
  // The pen is 1 wide and centred on its path, so the box is drawn half a pixel in. On a widget
  // 100 wide the path runs from 0.5 to 99.5 and the border fills the outermost pixels instead of
  // being cut at the edge.
  p.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(radius),
                    Scale::r(radius));
}

QWidget* crmIcon(const QString& path, double size, QColor tint, QWidget* parent) {
  SvgIcon::Options options;
  options.width = options.height = size;
  options.tint = tint;
  return new SvgIcon(path, options, parent);
}

void CrmCard::paintEvent(QPaintEvent*) {
  paintCrmCardFace(this);
}

CrmChip::CrmChip(const QString& label, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(u"crmChip"_s);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(cardUnits(10), cardUnits(4), cardUnits(10), cardUnits(4));
  label_ = new ThemedLabel(label, TextRole::labelSmall,
                           QColor::fromRgba(options_.text.value_or(CrmCardColors::chipText)), this);
  QFont bold = Theme::font(11.5, true);
  bold.setWeight(QFont::Bold);
  label_->setFont(bold);
  line->addWidget(label_);
  // A chip without a callback is a plain label: no hand cursor, no keyboard activation, and
  // mouseReleaseEvent ignores it.
  if (options_.onTap) {
    setCursor(Qt::PointingHandCursor);
    activateByKeyboard(this, options_.onTap);
  }
}

// The outline wins over a given background: an outlined chip is white even when
// options_.background is set.
QColor CrmChip::face() const {
  if (options_.outlined) return Qt::white;
  return QColor::fromRgba(options_.background.value_or(CrmCardColors::chipFace));
}

void CrmChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(options_.outlined ? QPen(color(AppColors::outline), 1) : QPen(Qt::NoPen));
  p.setBrush(face());
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // Half the height as radius makes the ends full half circles. A chip 24 high has a box of 23 and
  // a radius of 11.5.
  p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

void CrmChip::mouseReleaseEvent(QMouseEvent* event) {
  if (options_.onTap && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint()))
    options_.onTap();
}

CrmSummaryFooter::CrmSummaryFooter(const QString& text, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmSummaryFooter"_s);
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(cardUnits(12), cardUnits(10), cardUnits(12), cardUnits(10));
  label_ = new ThemedLabel(text, TextRole::bodyMedium, QColor::fromRgba(CrmCardColors::footerText),
                           this);
  QFont semi = Theme::font(13, false);
  semi.setWeight(QFont::DemiBold);
  label_->setFont(semi);
  line->addWidget(label_, 1);
}

void CrmSummaryFooter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(CrmCardColors::footerFace));
  const double radius = Scale::r(10);
  // There is no pen here, so the whole rect is filled without the half-pixel inset that the
  // bordered shapes need.
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

bool CrmNotesCard::hasContent(const CrmCustomerDetail&) {
  return false;
}

CrmNotesCard::CrmNotesCard(const CrmCustomerDetail&, std::function<void()>, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmNotesCard"_s);
  setFixedSize(0, 0);
}

CrmNotesTab::CrmNotesTab(const CrmCustomerDetail& detail, std::function<void()> onEdit,
                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmNotesTab"_s);
  QVBoxLayout* column = bodyColumn(this);
  column->setSpacing(0);
  column->addWidget(new CrmNotesCard(detail, std::move(onEdit), this));
  column->addSpacing(cardUnits(14));
  // Absent notes and an empty list get the same line. The first test also guards the dereference
  // in the second.
  if (!detail.notes || detail.notes->empty()) {
    unavailable_ = greyLine(t().crm().notesUnavailable(), this);
    unavailable_->setObjectName(u"notesUnavailable"_s);
    unavailable_->setWordWrap(true);
    column->addWidget(unavailable_);
  }
}

CrmRecentOrders::CrmRecentOrders(Options o, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmRecentOrders"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  QVBoxLayout* column = bodyColumn(body);
  column->setSpacing(0);
  // With no orders the card holds just the grey line. The early return skips the footer and the
  // action, even when the options ask for them.
  if (o.orders.empty()) {
    empty_ = greyLine(t().crm().noOrders(), body);
    column->addWidget(empty_);
    card_ = new CrmCard(t().crm().recentOrdersTitle(), body, nullptr, this);
    outer->addWidget(card_);
    return;
  }
  // Copies the first rows: 8 orders give 5, 3 give 3. The explicit type brings the int cap and the
  // unsigned size to one signed type, as the iterator offset needs.
  std::vector<CrmOrderSummary> shown(
      o.orders.begin(), o.orders.begin() + std::min<std::ptrdiff_t>(kShown, o.orders.size()));
  auto row = [&](const CrmOrderSummary& order, bool hideDate, bool compact) {
    // For the loading state the predicate, when given, decides and reorderingId is ignored. An
    // order without an id is never loading. The test that reorderingId is set matters, since
    // otherwise two absent ids would compare equal and mark the row.
    return new CrmOrderRow({.order = order,
                            .hideDate = hideDate,
                            .compact = compact,
                            .onReorder = o.onReorder,
                            .reordering = o.isReordering
                                              ? order.id && o.isReordering(*order.id)
                                              : o.reorderingId && order.id == o.reorderingId,
                            .settings = o.settings});
  };
  // The balanced form is a flat list of compact rows, each with its date, and dividers between
  // them: 5 rows, 4 dividers. The other form groups the rows under captions.
  if (o.balancedPreview) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (i > 0) column->addWidget(divider(body));
      column->addWidget(row(shown[i], false, true));
    }
  } else {
    // A divider goes only between two neighbouring rows, and a caption resets the flag. The
    // entries caption, row, row, caption, row give one divider, between the first two rows, and
    // one wide gap, above the second caption.
    bool previousWasRow = false;
    bool first = true;
    for (const auto& entry : buildCrmOrderEntries(shown)) {
      if (const auto* header = std::get_if<CrmOrderHeaderEntry>(&entry)) {
        if (!first) column->addSpacing(cardUnits(10));
        auto* caption = new ThemedLabel(header->caption, TextRole::labelSmall,
                                        color(AppColors::secondaryLabel), body);
        caption->setObjectName(u"orderCaption"_s);
        column->addWidget(caption);
        column->addSpacing(cardUnits(4));
        previousWasRow = false;
      } else {
        const auto& r = std::get<CrmOrderRowEntry>(entry);
        if (previousWasRow) column->addWidget(divider(body));
        column->addWidget(row(r.order, r.hideDate, false));
        previousWasRow = true;
      }
      first = false;
    }
  }
  // The count comes from the options, not from the rows shown, so it may exceed kShown. Without a
  // total the text names the count alone.
  if (o.showTotals && o.orderCount) {
    column->addSpacing(cardUnits(14));
    const QString text = o.totalSpent
                             ? t().crm().ordersSummary(
                                   {.count = *o.orderCount, .total = formatCurrency(*o.totalSpent)})
                             : t().crm().ordersSummaryCountOnly({.count = *o.orderCount});
    footer_ = new CrmSummaryFooter(text, body);
    column->addWidget(footer_);
  }
  card_ = new CrmCard(t().crm().recentOrdersTitle(), body, seeAll(o.onSeeAll), this);
  outer->addWidget(card_);
}

// Changes the buttons of the existing rows without rebuilding the card. Rows that have no button
// are passed over. A row with an empty id is set to not loading and the predicate isn't asked; for
// other rows it is called, so it must not be empty.
void CrmRecentOrders::showReordering(
    const std::function<bool(const QString& orderId)>& isReordering) {
  for (CrmOrderRow* row : findChildren<CrmOrderRow*>())
    if (ButtonContainer* button = row->reorderButton())
      button->setLoading(!row->orderId().isEmpty() && isReordering(row->orderId()));
}

CrmFavoriteProducts::CrmFavoriteProducts(Options o, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmFavoriteProducts"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* body = new QWidget;
  QVBoxLayout* column = bodyColumn(body);
  // In the balanced form the dividers part the rows, so the column adds no spacing of its own.
  column->setSpacing(o.balancedPreview ? 0 : cardUnits(11));
  if (o.products.empty()) {
    empty_ = greyLine(t().crm().noProducts(), body);
    column->addWidget(empty_);
    card_ = new CrmCard(t().crm().favoritesTitle(), body, nullptr, this);
    outer->addWidget(card_);
    return;
  }
  const int count = std::min<int>(kShown, static_cast<int>(o.products.size()));
  for (int i = 0; i < count; ++i) {
    if (o.balancedPreview && i > 0) column->addWidget(divider(body));
    column->addWidget(new CrmFavoriteProductRow(
        {.product = o.products[static_cast<std::size_t>(i)],
         .colors = crmFavoritePair(i),
         .minHeight = o.balancedPreview ? std::optional<double>(64) : std::nullopt,
         .balancedPreview = o.balancedPreview}));
  }
  if (o.balancedPreview) {
    column->addSpacing(cardUnits(14));
    // The summary covers the whole list, not just the rows above it: with 8 products, 5 are shown
    // and the count says 8.
    footer_ = new CrmSummaryFooter(
        t().crm().favoriteProductsSummary({.count = static_cast<std::int64_t>(o.products.size()),
                                           .purchases = crmTotalPurchases(o.products)}),
        body);
    column->addWidget(footer_);
  }
  card_ = new CrmCard(t().crm().favoritesTitle(), body, seeAll(o.onSeeAll), this);
  outer->addWidget(card_);
}

}  // namespace zelmora
