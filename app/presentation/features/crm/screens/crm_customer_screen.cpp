/*
 * Shows a searchable, tier-filtered customer list, as a table beside a sidebar or as cards under
 * an app bar on small devices, and registers the route that opens it. The bloc's state is the
 * source of what is shown: bindings set up in the constructor pass it to the totals, chips, search
 * field and list, while user actions go back as events. Rows and cards are painted by delegates,
 * so their edit button is no widget; clicks are mapped by position, and the painted and tested
 * areas must agree. Clicks and keys on a row meet in one handler that opens or edits the customer.
 * Page loads report their outcome to the pull-to-refresh controller, and a finished create or edit
 * reloads page one.
 */
#include "app/presentation/features/crm/screens/crm_customer_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/di/service_locator.h"
#include "app/common/utils/background_release.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/remote/crm_mappers.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/features/crm/sheets/crm_modal.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kListPointsInk = 0xFFBC5625;
constexpr QRgb kListDivider = 0xFFE9EAEC;
constexpr QRgb kListBand = 0xFFF1F2F3;
constexpr QRgb kListMark = 0xFFFB7331;
constexpr double kListRowHeight = 72;
constexpr double kKpiInHeaderWidth = 1000;  // the main area's width that holds title, totals, add

// Keeps the fraction, for painting and hit tests; listPx below gives whole pixels for widget sizes
// and layout margins.
double listUnits(double value) {
  return Scale::w(value);
}
int listPx(double value) {
  return Scale::px(Scale::w(value));
}

// The five columns' shares and the edit button's width, laid out over `row`.
std::vector<QRectF> listColumns(const QRectF& row) {
  // The five shares add up to 8 and split what is left after the edit area and a 16-unit inset on
  // both sides. With one pixel per unit and an edit width of 52, a row of 884 leaves 800: columns
  // of 300, 200, 100, 100 and 100 starting at 16, and the edit area from 832 to 884. The header
  // band in the constructor repeats these shares and insets with a box layout, so a change here
  // has to be made there too.
  const double edit = listUnits(CrmCustomerScreen::kEditWidth);
  const double inset = listUnits(16);
  const double width = row.width() - edit - 2 * inset;
  const double shares[5] = {3, 2, 1, 1, 1};
  std::vector<QRectF> out;
  double left = row.left() + inset;
  for (double share : shares) {
    const double w = width * share / 8;
    out.emplace_back(left, row.top(), w, row.height());
    left += w;
  }
  out.emplace_back(row.right() - edit, row.top(), edit, row.height());
  return out;
}

QColor listGrey() {
  return color(AppColors::secondaryText);
}

// Paints one table row from the shared customer record. It bypasses the model's data() and reads
// the record directly, so texts come from crmCustomerRowText and not from display roles.
class CustomerRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The height is the same for every row, which is what lets the desktop view run with uniform
  // item sizes.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), listPx(kListRowHeight));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The cast holds only while the view is set directly on a RecordListModel of these rows.
    // Putting a proxy model in between would make this pointer wrong.
    const auto* model = static_cast<const RecordListModel<CrmCustomerRow>*>(index.model());
    const CrmCustomer& customer = *(*model->rows())[static_cast<std::size_t>(index.row())];
    const CrmCustomerRowText text = crmCustomerRowText(customer);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row = option.rect;
    p->fillRect(row, Qt::white);
    // The row is tinted when it is the current one and the list has keyboard focus. currentRow
    // gives -1 when the list lacks focus or the option carries no list view, and no valid row
    // equals -1.
    if (option.state & QStyle::State_HasFocus || index.row() == currentRow(option)) {
      p->fillRect(row, QColor(0xF5, 0xF6, 0xF8));
    }
    p->fillRect(QRectF(row.left(), row.bottom(), row.width(), 1), color(kListDivider));
    const auto cols = listColumns(row);

    // Customer: avatar, name over the tier.
    const double avatar = listUnits(40);
    const QRectF face(cols[0].left(), row.center().y() - avatar / 2, avatar, avatar);
    paintCrmAvatar(*p, face, customer.id, customer.name);
    // Of the 20 units taken off the width, 12 are the gap after the avatar and 8 keep the name
    // clear of the contact column.
    const QRectF nameBox(face.right() + listUnits(12), row.top(),
                         cols[0].right() - face.right() - listUnits(20), row.height());
    twoLines(*p, nameBox, text.name, text.tier, Qt::AlignLeft);
    twoLines(*p, cols[1].adjusted(0, 0, -listUnits(8), 0), text.phone, text.email, Qt::AlignLeft);
    oneLine(*p, cols[2], text.points, color(kListPointsInk), true);
    oneLine(*p, cols[3], text.spending, color(AppColors::text), true);
    oneLine(*p, cols[4], text.lastVisit, listGrey(), false);

    // The edit button.
    const QRectF edit = cols[5];
    const double icon = listUnits(20);
    const QSize iconSize(static_cast<int>(icon), static_cast<int>(icon));
    p->drawImage(
        QRectF(edit.center().x() - icon / 2, edit.center().y() - icon / 2, icon, icon),
        SvgIcon::render(u"assets/icons/ic_edit.svg"_s, iconSize, color(AppColors::primary)));
    p->restore();
  }

 private:
  // Asks the view itself for its current row, since the option describes just the item being
  // painted.
  static int currentRow(const QStyleOptionViewItem& option) {
    auto* view = qobject_cast<const QListView*>(option.widget);
    return view && view->hasFocus() ? view->currentIndex().row() : -1;
  }
  // Centres the pair of lines as one block. In a box 72 high with lines of 20 and 16 and a gap of
  // 2, the block starts at (72 - 38) / 2 = 17. With an empty second line its height and the gap
  // count as 0, so the first line alone is centred and starts at 26.
  static void twoLines(QPainter& p, const QRectF& box, const QString& first, const QString& second,
                       Qt::Alignment align) {
    QFont bold = Theme::font(15, true);
    QFont small = Theme::font(13, false);
    const double h1 = QFontMetricsF(bold).height();
    const double h2 = second.isEmpty() ? 0 : QFontMetricsF(small).height();
    const double top = box.top() + (box.height() - h1 - h2 - (h2 > 0 ? listUnits(2) : 0)) / 2;
    p.setFont(bold);
    p.setPen(color(AppColors::text));
    p.drawText(QRectF(box.left(), top, box.width(), h1), align | Qt::AlignVCenter,
               QFontMetricsF(bold).elidedText(first, Qt::ElideRight, box.width()));
    if (second.isEmpty()) return;
    p.setFont(small);
    p.setPen(listGrey());
    p.drawText(QRectF(box.left(), top + h1 + listUnits(2), box.width(), h2),
               align | Qt::AlignVCenter,
               QFontMetricsF(small).elidedText(second, Qt::ElideRight, box.width()));
  }
  // The 8 units at the right are taken off both the drawing box and the eliding width, so
  // shortened text ends exactly where full text does. The header labels carry the same right
  // margin to stay in line with these figures.
  static void oneLine(QPainter& p, const QRectF& box, const QString& text, QColor ink, bool bold) {
    QFont font = Theme::font(14, bold);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(box.adjusted(0, 0, -listUnits(8), 0), Qt::AlignRight | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width() - listUnits(8)));
  }
};

// The gaps lie under a card and belong to its item's height: 12 after a card, 16 after the last
// one. The inset is the empty margin on both sides, which cardControlAt leaves out of the tap
// area.
constexpr double kListCardGap = 12;
constexpr double kListCardEndGap = 16;
constexpr double kListCardInset = 16;

// The card's tier badge: the trimmed name in the pair of the tier it names, at most 160 wide.
class CardTierBadge {
 public:
  static QFont font() { return Theme::font(12, true); }
  // cardHeight adds this same value for the badge and the card's paint steps down by it, so the
  // badge and the space kept for it cannot drift apart.
  static double height() { return QFontMetricsF(font()).height() + listUnits(6); }
  static void paint(QPainter& p, const QPointF& at, const QString& tierName, const QString& label) {
    // Matching ignores case. A name that equals none of the four labels leaves the tier empty, and
    // the palette is then asked for the colours of no tier.
    std::optional<CrmTier> tier;
    const QString lower = tierName.toLower();
    for (const CrmTier each : {CrmTier::silver, CrmTier::gold, CrmTier::platinum, CrmTier::vip})
      if (lower == crmTierLabel(each).toLower()) tier = each;
    const CrmColorPair pair = CrmPalette::readable(CrmPalette::tier(tier));
    const QFontMetricsF metrics(font());
    const double pad = listUnits(8);
    // The pill is as wide as its label plus 8 units of padding per side, up to the limit. A label
    // 50 wide gives 66; one 200 wide would need 216, is held at 160 and gets its text shortened to
    // 144.
    const double width = std::min(listUnits(160), metrics.horizontalAdvance(label) + 2 * pad);
    const QRectF box(at, QSizeF(width, height()));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(pair.background));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(font());
    p.setPen(QColor::fromRgba(pair.foreground));
    p.drawText(box.adjusted(pad, 0, -pad, 0), Qt::AlignCenter,
               metrics.elidedText(label, Qt::ElideRight, box.width() - 2 * pad));
  }
};

// The phone card: the main part opens the customer, the 52-wide side part edits them.
class CustomerCardDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static double lineHeight(bool bold) {
    return QFontMetricsF(Theme::font(bold ? 15 : 13, bold)).height();
  }
  // Adds up the same lines and gaps that paint walks through with its running y; a line added to
  // one must be added to the other, or content runs out of the card. With a bold line of 20 and a
  // small line of 16 at one pixel per unit, the least card is 24 + 20 + 4 + 16 = 64 high, and an
  // email adds 4 + 16 = 20 more.
  static double cardHeight(const CrmCustomerCardText& text) {
    const double gap = listUnits(4);
    double h = 2 * listUnits(12) + lineHeight(true);
    if (text.showTier) h += gap + CardTierBadge::height();
    h += gap + lineHeight(false);
    if (!text.email.isEmpty()) h += gap + lineHeight(false);
    if (text.showBirthday) h += gap + std::max(lineHeight(false), listUnits(14));
    return h;
  }

  // The height varies with the tier, email and birthday a customer has. It is rounded up so that a
  // fractional card height is not cut off at the bottom.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const CrmCustomerCardText text = crmCustomerCardText(customerAt(index));
    const bool last = index.row() + 1 == index.model()->rowCount();
    return QSize(option.rect.width(),
                 static_cast<int>(std::ceil(cardHeight(text) +
                                            listUnits(last ? kListCardEndGap : kListCardGap))));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const CrmCustomer& customer = customerAt(index);
    const CrmCustomerCardText text = crmCustomerCardText(customer);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const double inset = listUnits(kListCardInset);
    // The card takes its height from cardHeight and not from the item's rectangle, so the gap
    // below it stays unpainted and shows the page behind.
    const QRectF card(option.rect.left() + inset, option.rect.top(),
                      option.rect.width() - 2 * inset, cardHeight(text));
    const bool current = option.state & QStyle::State_HasFocus;
    p->setPen(QPen(current ? color(AppColors::primary) : color(0xFFE3E5E8), current ? 2 : 1));
    p->setBrush(Qt::white);
    // The half-pixel inset puts the one-pixel outline on whole pixels, which keeps the straight
    // edges sharp under antialiasing.
    p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), listUnits(12), listUnits(12));
    // The divider and icon are placed with the same edit width that cardControlAt tests against.
    // Changing one without the other would make taps near the divider do the wrong thing.
    const double side = listUnits(CrmCustomerScreen::kEditWidth);
    p->fillRect(QRectF(card.right() - side, card.top() + listUnits(12), 1,
                       card.height() - 2 * listUnits(12)),
                color(kListDivider));
    const double icon = listUnits(20);
    const QSize iconSize(static_cast<int>(icon), static_cast<int>(icon));
    p->drawImage(
        QRectF(card.right() - side / 2 - icon / 2, card.center().y() - icon / 2, icon, icon),
        SvgIcon::render(u"assets/icons/ic_edit.svg"_s, iconSize, listGrey()));

    const QRectF body = card.adjusted(listUnits(12), listUnits(12), -side - listUnits(8), 0);
    const double gap = listUnits(4);
    double y = body.top();
    const QFont bold = Theme::font(15, true);
    const QFont small = Theme::font(13, false);
    const QFontMetricsF boldMetrics(bold), smallMetrics(small);
    // Name, points at the end.
    p->setFont(bold);
    // The points are measured first and shown in full; the name gets what remains less 8 units and
    // is shortened to fit. In a body 250 wide with points 60 wide, the name has 182. The phone and
    // spending line below shares its width in the same way.
    const double pointsWidth = boldMetrics.horizontalAdvance(text.points);
    p->setPen(color(kListPointsInk));
    p->drawText(QRectF(body.left(), y, body.width(), lineHeight(true)),
                Qt::AlignRight | Qt::AlignVCenter, text.points);
    p->setPen(color(AppColors::text));
    p->drawText(QRectF(body.left(), y, body.width() - pointsWidth - listUnits(8), lineHeight(true)),
                Qt::AlignLeft | Qt::AlignVCenter,
                boldMetrics.elidedText(text.name, Qt::ElideRight,
                                       body.width() - pointsWidth - listUnits(8)));
    y += lineHeight(true);
    if (text.showTier) {
      y += gap;
      CardTierBadge::paint(*p, QPointF(body.left(), y), customer.tierName.value_or(QString()),
                           text.tier);
      y += CardTierBadge::height();
    }
    // The phone, the spending at the end.
    y += gap;
    p->setFont(bold);
    const double spendWidth = boldMetrics.horizontalAdvance(text.spending);
    p->setPen(color(AppColors::text));
    p->drawText(QRectF(body.left(), y, body.width(), lineHeight(false)),
                Qt::AlignRight | Qt::AlignVCenter, text.spending);
    p->setFont(small);
    p->setPen(listGrey());
    p->drawText(QRectF(body.left(), y, body.width() - spendWidth - listUnits(8), lineHeight(false)),
                Qt::AlignLeft | Qt::AlignVCenter,
                smallMetrics.elidedText(text.contact, Qt::ElideRight,
                                        body.width() - spendWidth - listUnits(8)));
    y += lineHeight(false);
    if (!text.email.isEmpty()) {
      // The email is drawn with the small font and grey ink still set from the phone line above,
      // so a step placed in between has to restore them.
      y += gap;
      p->drawText(QRectF(body.left(), y, body.width(), lineHeight(false)),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  smallMetrics.elidedText(text.email, Qt::ElideRight, body.width()));
      y += lineHeight(false);
    }
    // showBirthday is set from the same optional date; testing the date here as well guards the
    // dereference below.
    if (text.showBirthday && customer.dob) {
      y += gap;
      const double h = std::max(lineHeight(false), listUnits(14));
      paintBirthdayRow(*p, QRectF(body.left(), y, body.width(), h),
                       birthdayLook(*customer.dob, false));
    }
    p->restore();
  }

 private:
  static const CrmCustomer& customerAt(const QModelIndex& index) {
    const auto* model = static_cast<const RecordListModel<CrmCustomerRow>*>(index.model());
    return *(*model->rows())[static_cast<std::size_t>(index.row())];
  }
};

// A tier chip: dark when selected, white with a hairline otherwise; a Tab stop whose Return and
// Space select it, arrows move to the neighbours.
class TierChip final : public QWidget {
 public:
  // The label and selection are fixed for the chip's life. A change of filter does not update a
  // chip: renderChips throws the row away and builds new ones.
  TierChip(QString label, bool selected, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), label_(std::move(label)), selected_(selected), onTap_(std::move(onTap)) {
    setObjectName(u"crmTierChip"_s);
    setAccessibleName(label_);
    // Lets code that holds the chip as a plain QWidget read its selection.
    setProperty("selected", selected_);
    const QFontMetrics metrics(Theme::font(13, true));
    // The width follows the text plus 28 units of padding but is at least 48, and the height never
    // falls below the touch target, so a very short tier name still gives a chip that can be hit.
    setFixedSize(std::max(metrics.horizontalAdvance(label_) + listPx(28), listPx(48)),
                 std::max(Theme::kMinTouchTarget, listPx(36)));
    setCursor(Qt::PointingHandCursor);
    activateByKeyboard(this, [this] { onTap_(); });
  }
  bool selected() const { return selected_; }
  const QString& label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(selected_ ? Qt::NoPen : QPen(color(0xFFD3D6D9), 1));
    p.setBrush(selected_ ? color(0xFF22313F) : QColor(Qt::white));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(Theme::font(13, true));
    p.setPen(selected_ ? QColor(Qt::white) : listGrey());
    p.drawText(rect(), Qt::AlignCenter, label_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The tap counts on release and only inside the chip, so pressing and then sliding off cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  QString label_;
  bool selected_;
  std::function<void()> onTap_;
};

// The staff's initials in the palette of the name, the name as tooltip.
class StaffAvatar final : public QWidget {
 public:
  StaffAvatar(QString name, QWidget* parent) : QWidget(parent), name_(std::move(name)) {
    setObjectName(u"crmStaffAvatar"_s);
    setToolTip(name_);
    setAccessibleName(name_);
    setFixedSize(listPx(44), listPx(44));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCrmAvatar(p, QRectF(rect()), name_, name_);
  }

 private:
  QString name_;
};

// Fills itself with white in its paint event, so no style sheet is involved that would pass down
// to the child widgets.
class ListPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
  }
};

}  // namespace

// Turns the tier names "new" and "new_sign", in upper or lower case, into the translated word for
// new customers. \"NEW_SIGN\" is translated, \"Gold\" comes back as it is, and a missing name
// gives an empty label.
QString crmTierChipLabel(const std::optional<QString>& name) {
  if (!name) return QString();
  const QString lower = name->toLower();
  if (lower == u"new"_s || lower == u"new_sign"_s) return t().crm().filterNew();
  return *name;
}

// Missing values fall back in two ways: tier and phone become a dash, while name and email become
// empty. The empty email matters to the delegate, which then centres the phone on its own. Missing
// points and spending count as 0.
CrmCustomerRowText crmCustomerRowText(const CrmCustomer& c) {
  const QString none = u"\u2014"_s;
  CrmCustomerRowText out;
  out.name = c.name.value_or(QString());
  out.tier = c.tierName ? *c.tierName : none;
  out.phone = c.phoneNumber ? *c.phoneNumber : none;
  out.email = c.email.value_or(QString());
  out.points = QString::number(c.points.value_or(0));
  out.spending = formatCurrencyShort(c.totalSpent.value_or(0));
  out.lastVisit = CrmFormat::shortDate(c.lastVisitAt);
  out.initials = CrmFormat::initials(c.name);
  return out;
}

// Unlike the table row, the card drops what is missing instead of showing a dash for it: the flags
// and the empty email tell cardHeight and paint to leave the line out. An email of spaces alone
// counts as missing. Without a phone number, contact keeps its default value.
CrmCustomerCardText crmCustomerCardText(const CrmCustomer& c) {
  CrmCustomerCardText out;
  out.name = c.name.value_or(QString());
  out.points = t().crm().pointsValue({.count = static_cast<int>(c.points.value_or(0))});
  out.showTier = c.tierName && !c.tierName->isEmpty();
  if (out.showTier) {
    const QString trimmed = c.tierName->trimmed();
    const QString lower = trimmed.toLower();
    out.tier = lower == u"new"_s || lower == u"new_sign"_s ? t().crm().filterNew() : trimmed;
  }
  if (c.phoneNumber && !c.phoneNumber->isEmpty()) out.contact = formatPhoneNumber(*c.phoneNumber);
  out.spending = formatCurrencyShort(c.totalSpent.value_or(0));
  if (c.email && !c.email->trimmed().isEmpty()) out.email = *c.email;
  out.showBirthday = c.dob.has_value();
  return out;
}

// Supplies a name for display and a spoken summary for screen readers; the visible texts are
// painted by the delegates from the records. The second function gives a row's key, which is empty
// for a customer without an id.
class CrmCustomerScreen::Model final : public RecordListModel<CrmCustomerRow> {
 public:
  explicit Model(QObject* parent)
      : RecordListModel<CrmCustomerRow>(
            [](const CrmCustomerRow& row, int role) -> QVariant {
              const CrmCustomer& c = *row;
              if (role == Qt::DisplayRole || role == TitleRole) return c.name.value_or(QString());
              if (role == Qt::AccessibleTextRole) {
                const CrmCustomerRowText text = crmCustomerRowText(c);
                return QStringList{text.name,   text.tier,     text.phone,
                                   text.points, text.spending, text.lastVisit}
                    .join(u", "_s);
              }
              return {};
            },
            [](const CrmCustomerRow& c) { return c->id.value_or(QString()); }, parent) {}
};

// Tells which part of a table row a point hits, by x alone. For a row from 0 with width 884 and an
// edit width of 52 at one pixel per unit, QRect's right edge is 883, so x from 831 on is \"edit\"
// and anything before is \"open\".
QString CrmCustomerScreen::controlAt(const QRect& row, const QPoint& pos) {
  return pos.x() >= row.right() - listUnits(kEditWidth) ? u"edit"_s : u"open"_s;
}

// The same for a card, where the side margins hit nothing and give an empty name that
// onRowActivated ignores. In a row from 0 with width 400 at one pixel per unit, the card's right
// edge is 383: x from 16 to 330 is \"open\", from 331 to 383 \"edit\", and the rest nothing.
QString CrmCustomerScreen::cardControlAt(const QRect& row, const QPoint& pos) {
  const double right = row.right() - listUnits(kListCardInset);
  if (pos.x() < row.left() + listUnits(kListCardInset) || pos.x() > right) return QString();
  return pos.x() >= right - listUnits(kEditWidth) ? u"edit"_s : u"open"_s;
}

CrmCustomerScreen::CrmCustomerScreen(std::shared_ptr<CrmCustomerListBloc> bloc,
                                     CrmCustomerScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)), deps_(std::move(deps)) {
  setObjectName(u"crmCustomerScreen"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#crmCustomerScreen { background: #F5F6F8; }"_s);
  // Callbacks left unset by the caller get the application's own sheets and navigation here, so
  // later code can call them without checking. The user cubit has no such default and may stay
  // null.
  if (!deps_.createCustomer)
    deps_.createCustomer = [](QWidget* context) { return CrmModal::showCustomerForm(context); };
  if (!deps_.editCustomer)
    deps_.editCustomer = [](QWidget* context, Customer customer) {
      return openSaleCustomerSheet(context, std::move(customer), 0);
    };
  if (!deps_.openCustomer)
    deps_.openCustomer = [](const QString& id) { openCrmCustomerDetail(id); };
  const auto& crm = t().crm();
  // Read once: the screen builds one of the two layouts and does not switch while it lives.
  // Members of the other layout, such as the sidebar and header or the phone's add button, are not
  // created, so code shared by both has to check phone_ or the pointer.
  phone_ = AppHandler::instance().isSmallDevice();

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (!phone_) buildSidebar(row);

  // Main area.
  auto* main = new QWidget(this);
  auto* column = new QVBoxLayout(main);
  // Kept for placeKpi, which moves the totals between the header row and this column.
  column_ = column;
  QVBoxLayout* tools = column;
  if (phone_) {
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    phoneAdd_ = new AppBarIconButton({.icon = u"assets/icons/ic_add.svg"_s,
                                      .onTap = [this] { run(create(), u"crmList.create"_s); }});
    phoneAdd_->setObjectName(u"crmPhoneAdd"_s);
    phoneAdd_->setAccessibleName(crm.addCustomer());
    auto* bar = new MainAppBar(crm.title(), {.trailing = phoneAdd_}, main);
    bar->setObjectName(u"crmPhoneAppBar"_s);
    back_ = bar->backButton();
    column->addWidget(bar);
    kpi_ = new CrmKpiStrip(bloc_->state().kpi, true, main);
    auto* kpiBox = new QVBoxLayout;
    kpiBox->setContentsMargins(listPx(16), listPx(12), 0, 0);
    kpiBox->addWidget(kpi_);
    column->addLayout(kpiBox);
    // The phone's search field and chips get a layout of their own with side margins, as the
    // column has none there so that the app bar can span the full width. On the desktop, tools is
    // the column itself.
    tools = new QVBoxLayout;
    tools->setContentsMargins(listPx(16), listPx(12), listPx(16), listPx(12));
    tools->setSpacing(listPx(8));
    column->addLayout(tools);
  } else {
    const int inset = listPx(24);
    column->setContentsMargins(inset, listPx(20), inset, 0);
    column->setSpacing(listPx(16));
    header_ = new QHBoxLayout;
    header_->setSpacing(listPx(20));
    header_->addWidget(
        new ThemedLabel(crm.title(), TextRole::displaySmall, color(AppColors::text)));
    kpi_ = new CrmKpiStrip(bloc_->state().kpi, true, main);
    // The totals start at index 1 of the header, between title and add button. placeKpi counts on
    // that position, and kpiInHeader_ has to start out agreeing with it.
    header_->addWidget(kpi_, 1);
    add_ = newCrmPrimaryButton(crm.addCustomer(), u"assets/icons/ic_add.svg"_s,
                               [this] { run(create(), u"crmList.create"_s); });
    add_->setObjectName(u"crmAddCustomer"_s);
    header_->addWidget(add_);
    column->addLayout(header_);
  }

  // Typing sends the text to the bloc, and the state's search text is bound back to the field
  // further down, so the field also follows changes made elsewhere.
  search_ = new CustomTextFormField(
      {.hintText = crm.searchHint(),
       .showSearchIcon = true,
       .showClearButton = true,
       .onChanged = [this](const QString& text) { bloc_->add(SetCrmSearchEvent{text}); },
       .border = InputBorder{.color = {}, .width = 0, .radius = 12},
       .fillColor = color(AppColors::fieldFill)},
      main);
  search_->setObjectName(u"crmSearch"_s);
  search_->setFixedHeight(listPx(48));
  tools->addWidget(search_);
  chipRow_ = new QWidget(main);
  chipRow_->setObjectName(u"crmChipRow"_s);
  auto* chipLine = new QHBoxLayout(chipRow_);
  chipLine->setContentsMargins(0, 0, 0, 0);
  chipLine->setSpacing(listPx(8));
  tools->addWidget(chipRow_);

  QWidget* table = phone_ ? new QWidget(main) : new ListPanel(main);
  table->setObjectName(u"crmTable"_s);
  auto* tableColumn = new QVBoxLayout(table);
  tableColumn->setContentsMargins(0, 0, 0, 0);
  tableColumn->setSpacing(0);
  if (!phone_) {
    auto* band = new QWidget(table);
    band->setObjectName(u"crmHeaderRow"_s);
    band->setFixedHeight(listPx(44));
    band->setAutoFillBackground(true);
    QPalette bandFace = band->palette();
    bandFace.setColor(QPalette::Window, color(kListBand));
    band->setPalette(bandFace);
    auto* bandLine = new QHBoxLayout(band);
    bandLine->setContentsMargins(listPx(16), 0, 0, 0);
    bandLine->setSpacing(0);
    const QString heads[5] = {crm.colCustomer(), crm.colContact(), crm.colPoints(), crm.colSpend(),
                              crm.colLast()};
    // The same shares as in listColumns. The 16 at the left and the edit width plus 16 at the end
    // complete the match, so the headings stand over their columns.
    const int shares[5] = {3, 2, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
      auto* head =
          new ThemedLabel(heads[i], TextRole::labelMedium, color(AppColors::secondaryText));
      head->setAlignment((i < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      head->setContentsMargins(0, 0, i < 2 ? 0 : listPx(8), 0);
      bandLine->addWidget(head, shares[i]);
    }
    bandLine->addSpacing(listPx(kEditWidth + 16));
    tableColumn->addWidget(band);
  }

  // The stack holds four pages: placeholder bars, error, empty and rows. The bars are added first
  // and are therefore the page shown until render picks another; body() tells the pages apart by
  // pointer.
  stack_ = new QStackedLayout;
  tableColumn->addLayout(stack_, 1);
  shimmer_ = new QWidget(table);
  shimmer_->setObjectName(u"crmListShimmer"_s);
  // A short phone shows as many bars as fit rather than growing the page.
  if (phone_) shimmer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
  auto* bars = new QVBoxLayout(shimmer_);
  bars->setContentsMargins(listPx(12), listPx(12), listPx(12), listPx(12));
  bars->setSpacing(listPx(12));
  // Six bars of 72 with five gaps of 12 and margins of 12 come to 432 + 60 + 24 = 516 units, more
  // than a short phone can offer, hence the ignored vertical size hint above.
  for (int i = 0; i < 6; ++i)
    bars->addWidget(new basekit::Skeleton(listPx(72), std::nullopt, 12, shimmer_));
  bars->addStretch(1);
  stack_->addWidget(shimmer_);
  error_ = new CrmErrorView(
      [this] {
        bloc_->add(LoadCrmCustomersEvent{1, {}});
      },
      CrmErrorView::Kind::list, table);
  stack_->addWidget(error_);
  empty_ = phone_ ? buildPhoneEmpty(table)
                  : new EmptyWidget(u"assets/images/normal_empty.png"_s, QString(), {}, table);
  empty_->setObjectName(u"crmListEmpty"_s);
  stack_->addWidget(empty_);

  rows_ = new QWidget(table);
  auto* rowsColumn = new QVBoxLayout(rows_);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  table_ = new QListView;
  table_->setObjectName(u"crmCustomerTable"_s);
  table_->setAccessibleName(crm.title());
  table_->setFrameShape(QFrame::NoFrame);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Uniform sizes let the view measure a single row. Cards differ in height with the details a
  // customer has, so on phones the view must ask for each one.
  table_->setUniformItemSizes(!phone_);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setMouseTracking(true);
  model_ = new Model(this);
  table_->setModel(model_);
  if (phone_) {
    table_->setItemDelegate(new CustomerCardDelegate(table_));
    table_->setStyleSheet(u"QListView { background: transparent; }"_s);
  } else {
    table_->setItemDelegate(new CustomerRowDelegate(table_));
  }
  // The list gets the key events and its viewport the mouse and tooltip events, so both need the
  // filter.
  table_->installEventFilter(this);
  table_->viewport()->installEventFilter(this);
  // The first callback runs when the user pulls to refresh, and loadNextPage when more rows are
  // wanted. Both only start a load; its result reaches the controller later through the event's
  // callback.
  pull_ = new PullToRefresh(
      table_, [this] { run(onRefresh(), u"crmList.refresh"_s); }, {}, rows_);
  pull_->setOnLoad([this] { loadNextPage(); });
  pull_->loadFooter()->setObjectName(u"crmListFooter"_s);
  rowsColumn->addWidget(pull_, 1);
  stack_->addWidget(rows_);
  column->addWidget(table, 1);
  row->addWidget(main, 1);

  bindSlice(
      kpi_, *bloc_, [](const CrmCustomerListState& s) { return s.kpi; },
      [this](const std::optional<CrmKpi>& kpi) { kpi_->setKpi(kpi); });
  // The slice pairs the tiers with the chosen id because either one changes how the chips look.
  // The pair itself is not used; renderChips reads the current state.
  bindSlice(
      chipRow_, *bloc_,
      [](const CrmCustomerListState& s) { return std::make_pair(s.tiers, s.tierId); },
      [this](const auto&) { renderChips(bloc_->state()); });
  bindSlice(
      search_, *bloc_, [](const CrmCustomerListState& s) { return s.search; },
      [this](const QString& text) {
        // Text typed by the user comes back here through the state. Setting it again would move
        // the cursor while typing, so equal text is left alone; text from elsewhere is set with
        // the cursor at its end.
        if (search_->controller().text() == text) return;
        search_->controller().setText(text);
        if (QLineEdit* input = search_->input()) input->setCursorPosition(int(text.size()));
      });
  // Bound after the stack, model and pull area exist, since render uses all three.
  bindState(this, *bloc_, [this](const CrmCustomerListState& s) { render(s); });
  // The foot exists in the desktop sidebar only, and without a user cubit it stays empty.
  if (deps_.user && sidebarFoot_)
    bindState(sidebarFoot_, *deps_.user, [this](const UserState&) { renderSidebarFoot(); });
  QWidget* addControl =
      phone_ ? static_cast<QWidget*>(phoneAdd_->tapArea()) : static_cast<QWidget*>(add_);
  // Focus goes from back to add to search; renderChips continues the chain through the chips to
  // the list. back_ is set by the sidebar or by the phone's app bar, so it must be built before
  // this point.
  QWidget::setTabOrder(back_, addControl);
  if (search_->input()) QWidget::setTabOrder(addControl, search_->input());
}

CrmCustomerScreen::~CrmCustomerScreen() = default;

// Builds the desktop's side column and sets back_, sidebar_ and sidebarFoot_, which the
// constructor, resizeEvent and renderSidebarFoot rely on. The foot is created empty here and
// filled from the user state.
void CrmCustomerScreen::buildSidebar(QHBoxLayout* row) {
  const auto& crm = t().crm();
  sidebar_ = new ListPanel(this);
  sidebar_->setObjectName(u"crmSidebar"_s);
  sidebar_->setFixedWidth(listPx(kSidebarWidth));
  auto* side = new QVBoxLayout(sidebar_);
  side->setContentsMargins(listPx(8), listPx(12), listPx(8), listPx(16));
  side->setSpacing(listPx(16));
  ButtonOptions backFace;
  backFace.background = color(AppColors::fieldFill);
  backFace.compact = true;
  backFace.padding = QMargins(6, 8, 6, 8);
  backFace.height = 76;  // the arrow over two lines of words
  auto* backBody = new QWidget;
  auto* backColumn = new QVBoxLayout(backBody);
  backColumn->setContentsMargins(0, 0, 0, 0);
  backColumn->setSpacing(listPx(4));
  backColumn->addWidget(new SvgIcon(u"assets/icons/arrow_left_24.svg"_s,
                                    {.width = 20, .height = 20, .tint = color(AppColors::text)}),
                        0, Qt::AlignHCenter);
  auto* backText =
      new ThemedLabel(crm.backToMainApp(), TextRole::labelSmall, color(AppColors::text));
  backText->setAlignment(Qt::AlignCenter);
  backText->setWordWrap(true);
  // Reserves two lines for the wrapped caption, so a short translation takes the same space as one
  // that wraps.
  backText->setMinimumHeight(backText->fontMetrics().lineSpacing() * 2);
  backColumn->addWidget(backText);
  auto* back = new ButtonContainer(
      backBody,
      [this] {
        // Does nothing when there is no page to go back to.
        if (auto* navigator = Navigator::of(this); navigator && navigator->canPop())
          navigator->pop();
      },
      backFace);
  back->setObjectName(u"crmBackToMainApp"_s);
  back->setAccessibleName(crm.backToMainApp());
  back->setProperty("backControl", true);
  back_ = back;
  side->addWidget(back);
  auto* mark = new QWidget(sidebar_);
  mark->setFixedSize(listPx(52), listPx(52));
  mark->setStyleSheet(
      u"background: %1; border-radius: %2px;"_s.arg(color(kListMark).name()).arg(listPx(12)));
  auto* markLine = new QHBoxLayout(mark);
  markLine->setContentsMargins(0, 0, 0, 0);
  markLine->addWidget(crmIcon(u"assets/icons/ic_person.svg"_s, 24, QColor(Qt::white), mark), 0,
                      Qt::AlignCenter);
  side->addWidget(mark, 0, Qt::AlignHCenter);
  auto* sectionTitle = new ThemedLabel(crm.title(), TextRole::labelMedium, color(AppColors::text));
  sectionTitle->setAlignment(Qt::AlignCenter);
  side->addWidget(sectionTitle);
  side->addStretch(1);
  sidebarFoot_ = new QWidget(sidebar_);
  auto* footColumn = new QVBoxLayout(sidebarFoot_);
  footColumn->setContentsMargins(0, 0, 0, 0);
  side->addWidget(sidebarFoot_);
  row->addWidget(sidebar_);
}

QWidget* CrmCustomerScreen::buildPhoneEmpty(QWidget* parent) {
  auto* empty = new QWidget(parent);
  empty->setObjectName(u"crmListEmpty"_s);
  auto* column = new QVBoxLayout(empty);
  column->setContentsMargins(listPx(16), listPx(16), listPx(16), listPx(16));
  column->setSpacing(listPx(12));
  column->addStretch(1);
  column->addWidget(
      new EmptyWidget(u"assets/images/normal_empty.png"_s, t().crm().noData(), {}, empty));
  auto* add = newCrmPrimaryButton(t().crm().addCustomer(), u"assets/icons/ic_add.svg"_s,
                                  [this] { run(create(), u"crmList.create"_s); });
  add->setObjectName(u"crmEmptyAdd"_s);
  // Stays null on the desktop, which has no such button; render checks for that before showing or
  // hiding it.
  emptyAdd_ = add;
  column->addWidget(add, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return empty;
}

LoadMoreFooter* CrmCustomerScreen::footer() const {
  return pull_->loadFooter();
}

QAbstractItemModel* CrmCustomerScreen::model() const {
  return model_;
}

QString CrmCustomerScreen::body() const {
  QWidget* shown = stack_->currentWidget();
  if (shown == shimmer_) return u"shimmer"_s;
  if (shown == error_) return u"error"_s;
  if (shown == empty_) return u"empty"_s;
  return u"rows"_s;
}

// Chooses the page for the state, testing loading, error and empty in that order. These three
// return early and leave the model's earlier rows in place behind the page shown.
void CrmCustomerScreen::render(const CrmCustomerListState& s) {
  if (s.isInitialLoading()) {
    stack_->setCurrentWidget(shimmer_);
    return;
  }
  if (s.isInitialError()) {
    stack_->setCurrentWidget(error_);
    return;
  }
  if (s.isEmpty()) {
    // The button offers to add a customer only when a search came up empty; text of spaces alone
    // does not count as a search.
    if (emptyAdd_) emptyAdd_->setVisible(!s.search.trimmed().isEmpty());
    stack_->setCurrentWidget(empty_);
    return;
  }
  // A first page (a reload, a new search or tier) opens the end again.
  if (s.page <= 1) pull_->controller()->clearAllLoaded();
  // A page-1 reload replaces every customer held: they are freed on the worker, not in this
  // frame.
  auto replaced = model_->rows();
  model_->setRows(s.items);
  background_release::release(std::move(replaced));
  stack_->setCurrentWidget(rows_);
  // Makes the first row current when none is, so Return and F2 have a row to act on as soon as the
  // list gets focus. A current row that is still valid is kept.
  if (!table_->currentIndex().isValid() && model_->rowCount() > 0)
    table_->setCurrentIndex(model_->index(0, 0));
}

// Rebuilds the whole chip row and carries keyboard focus over to the new chips. The focused
// position has to be read first, because hiding the old chips takes their focus away.
void CrmCustomerScreen::renderChips(const CrmCustomerListState& s) {
  const bool hadFocus = chipRow_->isAncestorOf(QApplication::focusWidget());
  const int focusedAt = [&] {
    for (std::size_t i = 0; i < chips_.size(); ++i)
      if (chips_[i]->hasFocus()) return static_cast<int>(i);
    return -1;
  }();
  for (QWidget* chip : chips_) {
    chip->hide();
    chip->setParent(nullptr);  // out of child look-ups until it goes
    // Deleted later and not at once, because the rebuild may have been set off by a tap that is
    // still running inside one of these chips.
    chip->deleteLater();
  }
  chips_.clear();
  auto* line = static_cast<QHBoxLayout*>(chipRow_->layout());
  while (QLayoutItem* item = line->takeAt(0)) delete item;
  chipRow_->setVisible(!s.tiers.empty());
  // Without tiers there is nothing to choose from, so the row stays hidden and not even the chip
  // for all customers is made.
  if (s.tiers.empty()) return;
  auto addChip = [&](const QString& label, bool selected, std::optional<QString> tierId) {
    // The chip holds its own copy of the id. No id, as in the first chip, clears the filter.
    auto* chip = new TierChip(
        label, selected, [this, tierId] { bloc_->add(SetCrmTierFilterEvent{tierId}); }, chipRow_);
    chip->installEventFilter(this);
    line->addWidget(chip);
    chips_.push_back(chip);
  };
  addChip(t().crm().filterAll(), !s.tierId, std::nullopt);
  for (const CrmTierInfo& tier : s.tiers)
    addChip(crmTierChipLabel(tier.name), s.tierId && tier.id == s.tierId, tier.id);
  line->addStretch(1);
  // New chips start at the end of the focus chain, so they are linked in again between the search
  // field and the list after every rebuild.
  QWidget* previous = search_->input() ? static_cast<QWidget*>(search_->input()) : search_;
  for (QWidget* chip : chips_) {
    QWidget::setTabOrder(previous, chip);
    previous = chip;
  }
  QWidget::setTabOrder(previous, table_);
  // Focus returns to the same position, or to the last chip if there are now fewer: position 3 in
  // a new row of 3 chips becomes min(3, 2) = 2. The list cannot be empty here, as the first chip
  // was added above.
  if (hadFocus && focusedAt >= 0)
    chips_[std::min<std::size_t>(focusedAt, chips_.size() - 1)]->setFocus(Qt::OtherFocusReason);
}

// Needs the user cubit; the constructor binds it only when there is one.
void CrmCustomerScreen::renderSidebarFoot() {
  const UserState& s = deps_.user->state();
  const QString shop = s.currentShop ? s.currentShop->shopName.value_or(QString()) : QString();
  const QString staff = s.user ? s.user->name().trimmed() : QString();
  // User states can change in ways that do not show here. The foot is rebuilt only when the shop
  // or staff name differs from the last one drawn; the key is unset at first, so the first call
  // always builds.
  if (sidebarKey_ && sidebarKey_->first == shop && sidebarKey_->second == staff) return;
  sidebarKey_ = std::make_pair(shop, staff);
  auto* column = static_cast<QVBoxLayout*>(sidebarFoot_->layout());
  // Taking an item out of a layout frees neither the item nor its widget, so both are dealt with
  // here.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* gone = item->widget()) {
      gone->hide();
      gone->setParent(nullptr);
      gone->deleteLater();
    }
    delete item;
  }
  if (!shop.isEmpty()) {
    auto* box = new QWidget(sidebarFoot_);
    box->setObjectName(u"crmBranchBox"_s);
    box->setStyleSheet(u"#crmBranchBox { border: 1px solid #E3E5E8; border-radius: 8px; }"_s);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(listPx(6), listPx(6), listPx(6), listPx(6));
    auto* caption = new ThemedLabel(t().crm().branch(), TextRole::labelSmall, listGrey(), box);
    caption->setAlignment(Qt::AlignCenter);
    lines->addWidget(caption);
    auto* name = new ElidedLabel(shop, TextRole::labelMedium, color(AppColors::text), 2, box);
    name->setObjectName(u"crmBranchName"_s);
    name->setFont(Theme::font(12, true));
    name->setAlignment(Qt::AlignCenter);
    lines->addWidget(name);
    column->addWidget(box);
  }
  if (!staff.isEmpty())
    column->addWidget(new StaffAvatar(staff, sidebarFoot_), 0, Qt::AlignHCenter);
}

// Asks for more rows, or closes the list's end at once when the bloc already knows there are none.
void CrmCustomerScreen::loadNextPage() {
  RefreshController* paging = pull_->controller();
  if (bloc_->state().hasReachMax) {
    paging->setAllLoaded();
    return;
  }
  QPointer<CrmCustomerScreen> self(this);
  // No page number is given, unlike the reloads, which ask for page 1. The answer may come after
  // the screen is gone, hence the guarded pointer. Each outcome makes one call on the controller
  // to end the footer's wait. A load replaced by a newer one is not reported as a failure, and
  // hasReachMax is read again because this load may have changed it.
  bloc_->add(LoadCrmCustomersEvent{std::nullopt, [self](std::optional<QString> error) {
                                     if (!self) return;
                                     RefreshController* paging = self->pull_->controller();
                                     if (error && *error == QString::fromUtf16(kCrmLoadSuperseded))
                                       paging->loadAbandoned();
                                     else if (error)
                                       paging->loadFailed();
                                     else if (self->bloc_->state().hasReachMax)
                                       paging->setAllLoaded();
                                     else
                                       paging->loadCompleted();
                                   }});
}

// The task ends as soon as the event is sent, not when the data is there; the refresh indicator is
// closed by the callback through the controller. A load replaced by a newer one resets the
// indicator instead of showing an error.
QCoro::Task<> CrmCustomerScreen::onRefresh() {
  QPointer<CrmCustomerScreen> self(this);
  QPointer<PullToRefresh> pull(pull_);
  bloc_->add(LoadCrmCustomersEvent{1, [self, pull](std::optional<QString> error) {
                                     if (!self || !pull) return;
                                     if (error && *error == QString::fromUtf16(kCrmLoadSuperseded))
                                       pull->controller()->reset();
                                     else if (error)
                                       pull->controller()->refreshFailed();
                                     else
                                       pull->controller()->refreshCompleted();
                                   }});
  co_return;
}

// Clears the end-of-list mark straight away, while render does so only when a state for page one
// arrives. No callback is passed, so the controller hears nothing of the outcome.
void CrmCustomerScreen::reloadFirstPage() {
  pull_->controller()->clearAllLoaded();
  bloc_->add(LoadCrmCustomersEvent{1, {}});
}

// Shows the form and, only if it returns a customer, reloads and confirms. The screen may be
// destroyed while the form is open, so nothing of it is touched after the wait until the guarded
// pointer has been checked.
QCoro::Task<> CrmCustomerScreen::create() {
  QPointer<CrmCustomerScreen> self(this);
  // A copy kept in the coroutine's frame. If the callback is itself a coroutine lambda, its
  // captures live in the function object, and they must outlast the wait even when deps_ goes away
  // with the screen.
  auto make = deps_.createCustomer;
  const std::optional<CrmCustomer> made = co_await make(this);
  if (!self || !made) co_return;
  reloadFirstPage();
  ToastContainer::showSuccess(this, t().crm().customerAdded());
}

// The customer is taken by value so that it stays valid across the wait. The sheet reports no
// result, so the first page is reloaded whenever it closes, with or without a change.
QCoro::Task<> CrmCustomerScreen::editCustomer(CrmCustomer customer) {
  QPointer<CrmCustomerScreen> self(this);
  auto edit = deps_.editCustomer;
  co_await edit(this, CrmCustomerToCustomerMapper::toCustomer(customer));
  if (!self || !mounted()) co_return;
  reloadFirstPage();
}

void CrmCustomerScreen::openCustomer(const QString& id) {
  // A customer without an id cannot be opened, so the tap is ignored.
  if (!id.isEmpty()) deps_.openCustomer(id);
}

// The one place where clicks and keys on a row take effect. The row is checked against the bloc's
// current list, which may have become shorter than the one on screen; a row outside it, or an
// empty control name, does nothing.
void CrmCustomerScreen::onRowActivated(int row, const QString& control) {
  const auto items = bloc_->state().items;
  if (row < 0 || row >= static_cast<int>(items->size())) return;
  // Copied because the edit flow goes on after this call, when a reload may already have replaced
  // the list.
  const CrmCustomer customer = *(*items)[static_cast<std::size_t>(row)];
  if (control == u"edit"_s)
    run(editCustomer(customer), u"crmList.edit"_s);
  else if (control == u"open"_s)
    openCustomer(customer.id.value_or(QString()));
}

void CrmCustomerScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  // The phone layout has neither sidebar nor header, which the step below needs. On the desktop,
  // with one pixel per unit and a sidebar 100 wide, a window of 1100 leaves exactly 1000 and keeps
  // the totals in the header; at 1090 they move below it.
  if (phone_) return;
  // The totals share the title's row while each card keeps room for its words; narrower, they
  // take a row of their own under it.
  placeKpi(width() - sidebar_->width() >= listPx(kKpiInHeaderWidth));
}

// The header has three items: title, then the totals or a stretch in their place, then the add
// button. The stretch keeps the button at the right edge while the totals are away.
void CrmCustomerScreen::placeKpi(bool inHeader) {
  // Besides saving work on each resize, this keeps the index steps below valid: a second move into
  // the header would remove the totals' own layout item in place of the stretch.
  if (inHeader == kpiInHeader_) return;
  kpiInHeader_ = inHeader;
  if (inHeader) {
    column_->removeWidget(kpi_);
    delete header_->takeAt(1);  // the stretch
    header_->insertWidget(1, kpi_, 1);
  } else {
    header_->removeWidget(kpi_);
    header_->insertStretch(1, 1);
    // Index 1 is just under the header row and above the search field.
    column_->insertWidget(1, kpi_);
  }
}

// Handles clicks and tooltips on the viewport, keys on the list and arrow keys on the chips; what
// it does not handle goes on to the base class.
bool CrmCustomerScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_->viewport() && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = table_->indexAt(at);
    // A release that ends a pull is no tap, and one below the last row has no valid index.
    if (mouse->button() == Qt::LeftButton && index.isValid() && !pull_->isDragging())
      onRowActivated(index.row(), phone_ ? cardControlAt(table_->visualRect(index), at)
                                         : controlAt(table_->visualRect(index), at));
    // Not consumed, so the view still does its own handling of the release, such as ending its
    // pressed state.
    return false;
  }
  if (watched == table_->viewport() && event->type() == QEvent::ToolTip) {
    // The position is relative to the viewport, the widget being watched, and so fits indexAt
    // directly. The event is consumed in both cases, which keeps the view from showing a tooltip
    // of its own.
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = table_->indexAt(help->pos());
    if (index.isValid() && controlAt(table_->visualRect(index), help->pos()) == u"edit"_s) {
      QToolTip::showText(help->globalPos(), t().crm().edit(), table_);
      return true;
    }
    QToolTip::hideText();
    return true;
  }
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QModelIndex current = table_->currentIndex();
    // Return opens and F2 edits the current row, which gives the keyboard both painted controls.
    // Consuming the keys keeps the view's own handling of them from running as well.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()) {
      onRowActivated(current.row(), u"open"_s);
      return true;
    }
    if (key->key() == Qt::Key_F2 && current.isValid()) {
      onRowActivated(current.row(), u"edit"_s);
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress) {
    // The watched object is looked up among the current chips to find its position; other widgets
    // are not found and fall through.
    const auto at = std::find(chips_.begin(), chips_.end(), watched);
    if (at != chips_.end()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      const auto i = at - chips_.begin();
      // The arrows stop at the ends: with three chips, Right on position 2 and Left on position 0
      // move nothing and go to the base class.
      if (key == Qt::Key_Right && i + 1 < static_cast<std::ptrdiff_t>(chips_.size())) {
        chips_[static_cast<std::size_t>(i + 1)]->setFocus(Qt::TabFocusReason);
        return true;
      }
      if (key == Qt::Key_Left && i > 0) {
        chips_[static_cast<std::size_t>(i - 1)]->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
  }
  return ScreenBase::eventFilter(watched, event);
}

// Registers the page with two replaceable parts: the test for access and the source of the bloc.
// Both run each time the route is opened and not at registration, so services may be set up later
// and a changed permission takes effect at the next opening.
void registerCrmListRoute(RouteTable& table, std::function<bool()> entryEnabled,
                          std::function<std::shared_ptr<CrmCustomerListBloc>()> makeList) {
  if (!entryEnabled)
    entryEnabled = [] {
      auto user = ServiceLocator::instance().tryGet<UserCubit>();
      // Without a user cubit the answer is no, and an unset configuration flag counts as off.
      return user && crmEntryEnabled(user->state(), Config::crmEnabled().value_or(false));
    };
  if (!makeList) makeList = [] { return ServiceLocator::instance().tryGet<CrmCustomerListBloc>(); };
  table.setPage(RouteName::crm, [entryEnabled, makeList](const RouteSettings&) -> QWidget* {
    // A null page is returned when entry is not allowed or no bloc can be had, and nothing has
    // been built by then.
    if (!entryEnabled()) return nullptr;
    auto bloc = makeList();
    if (!bloc) return nullptr;
    CrmCustomerScreenDeps deps;
    deps.user = ServiceLocator::instance().tryGet<UserCubit>();
    auto* page = new CrmCustomerScreen(bloc, std::move(deps));
    // The signal is sent from QObject's destructor, when the screen's own members are already
    // gone. The lambda therefore holds its own reference, which also keeps the bloc alive until it
    // is closed.
    QObject::connect(page, &QObject::destroyed, [bloc] { bloc->close(); });
    // Sent after the screen is built, so its bindings are in place when the first customers and
    // tiers arrive. The two loads are separate events, and the chip row stays hidden while there
    // are no tiers.
    bloc->add(LoadCrmCustomersEvent{1, {}});
    bloc->add(LoadCrmTiersEvent{});
    return page;
  });
}

}  // namespace zelmora
