/*
 * Builds the wide split order screen, where units move between panels by selection and tap or by
 * long press and drag, and holds the row, price, panel and confirmation code that the phone layout
 * uses too. The cubit owns the state: input ends in a cubit call, and the bound callback renders
 * header and panels from the new state. A drag starts in a panel, but the screen tracks it, since
 * only the screen sees all panels. Saving runs through a confirmation dialog, then the cubit's
 * split, and on success closes the page with true.
 */
#include "app/presentation/features/split_order/screens/split_order_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_session_source.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/split_order/bloc/split_order_cubit.h"
#include "app/presentation/features/split_order/screens/mobile_split_order_screen.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/holder_closer.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/table_card_painter.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kSplitOrange = 0xFFFB7331;
constexpr QRgb kSplitDark = 0xFF22313F;
constexpr QRgb kSplitGreyText = 0xFF7A838C;
constexpr QRgb kSplitEmptyText = 0xFFA7ADB2;
constexpr QRgb kSplitPanel = 0xFFF4F5F5;
constexpr QRgb kSplitOffFace = 0xFFE9EAEC;
constexpr QRgb kSplitOffInk = 0xFF4E5A65;
constexpr QRgb kSplitBorder = 0xFFD3D6DA;
// How long the left button must be held on a unit before the press becomes a drag.
constexpr int kLongPressMs = 500;
// One step of the highlight's sweep; at 40 ms it repaints about 25 times a second while it is
// shown.
constexpr int kSweepTickMs = 40;

int su(double n) {
  return Scale::px(Scale::w(n));
}

// Takes the ink together with the face it is drawn on, so the painted colour can differ from the
// constant. Pass the real background, or the adjustment is made for the wrong one.
QColor splitReadable(QRgb ink, QRgb face) {
  return QColor::fromRgba(TableCardPainter::readableOn(ink, face));
}

}  // namespace

// ---- collaborators --------------------------------------------------------------------------

SplitOrderScreenDeps SplitOrderScreenDeps::fromLocator(std::shared_ptr<SplitOrderCubit> split) {
  ServiceLocator& l = ServiceLocator::instance();
  SplitOrderScreenDeps deps;
  deps.split = std::move(split);
  deps.orderSession = liveOrderSession(l.tryGet<DataManager>(), l.tryGet<UserCubit>());
  if (auto setting = l.tryGet<SettingCubit>())
    deps.currency = [weak = std::weak_ptr<SettingCubit>(setting)]() -> std::optional<Currency> {
      auto s = weak.lock();
      return s ? std::optional(s->state().currency) : std::nullopt;
    };
  return deps;
}

// ---- unit cards -----------------------------------------------------------------------------

SplitProductItemDelegate::SplitProductItemDelegate(const SplitUnitModel* model, QObject* parent,
                                                   double rowHeight)
    : QStyledItemDelegate(parent), model_(model), rowHeight_(rowHeight) {}

QColor SplitProductItemDelegate::nameInk() {
  return color(kSplitDark);
}
QColor SplitProductItemDelegate::priceInk() {
  return splitReadable(kSplitOrange, 0xFFFFFFFF);
}

// The height depends on the row height alone and not on the unit, which is what lets the list use
// uniform item sizes. It includes the gap under the card.
QSize SplitProductItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
  return {option.rect.width(), su(rowHeight_)};
}

void SplitProductItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The view can ask for a row that the current vector does not have, so the index is checked
  // before it is used.
  if (!model_->rows() || index.row() >= static_cast<int>(model_->rows()->size())) return;
  const SplitUnitRow& row = (*model_->rows())[static_cast<std::size_t>(index.row())];
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  // Being dragged wins over being disabled: the card left behind fades to 0.35, a disabled one to
  // 0.5.
  if (row.dragged)
    p->setOpacity(0.35);
  else if (!row.enabled)
    p->setOpacity(0.5);
  // The card stops short of the row's bottom, which forms the gap between cards. The gap still
  // belongs to the row, so a click there hits the unit above it.
  const QRectF card = QRectF(option.rect).adjusted(0, 0, 0, -su(8));
  QPainterPath face;
  face.addRoundedRect(card, su(12), su(12));
  p->fillPath(face, Qt::white);
  const bool focused = (option.state & QStyle::State_HasFocus) != 0;
  // One outline serves both states, and selection decides its colour: a selected card with focus
  // stays orange, and the dark outline marks focus on an unselected one.
  if (row.selected || focused) {
    p->setPen(QPen(color(row.selected ? kSplitOrange : kSplitDark), su(2)));
    p->drawPath(face);
  }
  const int pad = su(12);
  const int box = su(20);
  const QRectF check(card.left() + pad, card.top() + pad, box, box);
  if (row.selected) {
    QPainterPath ticked;
    ticked.addRoundedRect(check, su(4), su(4));
    p->fillPath(ticked, color(kSplitOrange));
    QPen mark(Qt::white, su(2.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(mark);
    // The tick is placed in fractions of the box so that it scales with it. For a box of 20 the
    // points lie at about (4.4, 10.4), (8.4, 14.4) and (15.6, 6) from its corner.
    p->drawPolyline(QPolygonF{{check.left() + box * 0.22, check.top() + box * 0.52},
                              {check.left() + box * 0.42, check.top() + box * 0.72},
                              {check.left() + box * 0.78, check.top() + box * 0.3}});
  } else {
    p->setPen(QPen(color(kSplitBorder), su(1.5)));
    p->drawRoundedRect(check, su(4), su(4));
  }
  const double textLeft = check.right() + su(10);
  // What remains between the check box and the right padding. At scale 1 a card 300 wide has its
  // text from 42 to 288, so 246 wide; longer names are cut with an ellipsis.
  const double textWidth = card.right() - pad - textLeft;
  const QFont nameFont = Theme::font(TextRole::titleSmall);
  const QFontMetrics nameMetrics(nameFont);
  p->setFont(nameFont);
  p->setPen(nameInk());
  const QRectF nameRect(textLeft, card.top() + pad - su(2), textWidth, nameMetrics.height());
  p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
              nameMetrics.elidedText(row.name, Qt::ElideRight, static_cast<int>(textWidth)));
  const QFont priceFont = Theme::font(TextRole::bodyMedium);
  const QFontMetrics priceMetrics(priceFont);
  p->setFont(priceFont);
  p->setPen(priceInk());
  const QRectF priceRect(textLeft, nameRect.bottom() + su(2), textWidth, priceMetrics.height());
  p->drawText(priceRect, Qt::AlignLeft | Qt::AlignVCenter, row.price);
  // The phone's rows never carry a seat, so this third line appears only in the wide layout. The
  // pen is still the price's, so the seat has the same ink.
  if (!row.seat.isEmpty()) {
    QFont seatFont = priceFont;
    seatFont.setBold(true);
    seatFont.setItalic(true);
    p->setFont(seatFont);
    p->drawText(
        QRectF(textLeft, priceRect.bottom() + su(2), textWidth, priceMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(seatFont).elidedText(row.seat, Qt::ElideRight, static_cast<int>(textWidth)));
  }
  p->restore();
}

SplitProductDragFeedback::SplitProductDragFeedback(QWidget* parent) : QWidget(parent) {
  setObjectName(u"splitDragFeedback"_s);
  // The card is drawn centred under the cursor during a drag, so it must let mouse events through
  // to what lies below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(su(260), su(72));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(su(16));
  shadow->setOffset(0, su(4));
  shadow->setColor(QColor(0, 0, 0, 40));
  setGraphicsEffect(shadow);
  hide();
}

void SplitProductDragFeedback::setUnit(const QString& name, const QString& price) {
  name_ = name;
  price_ = price;
  update();
}

void SplitProductDragFeedback::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath face;
  face.addRoundedRect(QRectF(rect()), su(12), su(12));
  p.fillPath(face, Qt::white);
  const int pad = su(12);
  const QFont nameFont = Theme::font(TextRole::titleSmall);
  p.setFont(nameFont);
  p.setPen(SplitProductItemDelegate::nameInk());
  // The name sits at the bottom of the upper half and the price at the top of the lower one, so
  // they meet around the middle. With a height of 72 the halves split at 36 and the price starts
  // at 38.
  const int half = height() / 2;
  p.drawText(QRect(pad, 0, width() - 2 * pad, half), Qt::AlignLeft | Qt::AlignBottom,
             QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, width() - 2 * pad));
  p.setFont(Theme::font(TextRole::bodyMedium));
  p.setPen(SplitProductItemDelegate::priceInk());
  p.drawText(QRect(pad, half + su(2), width() - 2 * pad, half - su(2)),
             Qt::AlignLeft | Qt::AlignTop, price_);
}

// ---- highlight ------------------------------------------------------------------------------

SplitOrderHighlight::SplitOrderHighlight(std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent), timers_(std::move(timers)) {
  setObjectName(u"splitHighlight"_s);
  setAccessibleName(t().tableOrder().splitOrderNumber({.numberOrder = QString()}));
  activateByKeyboard(this, [this] { tap(); });
  hide();
}

// The pending timer's callback holds a bare pointer to this widget, so it must not outlive it.
SplitOrderHighlight::~SplitOrderHighlight() {
  next_.cancel();
}

void SplitOrderHighlight::setLook(bool strong) {
  if (strong_ == strong) return;
  strong_ = strong;
  update();
}

// Shared by mouse and keyboard. A highlight shown only for a drag has no handler, and tapping it
// then does nothing.
void SplitOrderHighlight::tap() {
  if (onTap_) onTap_();
}

// Advances the sweep and books the next step itself, so the animation runs until next_ is
// cancelled. The remainder wraps the elapsed time back to the start, which keeps the phase at 0 or
// above and below 1.
void SplitOrderHighlight::tick() {
  elapsed_ = (elapsed_ + kSweepTickMs) % kSweepMs;
  phase_ = static_cast<double>(elapsed_) / kSweepMs;
  update();
  next_ = timers_->callAfter(std::chrono::milliseconds(kSweepTickMs), [this] { tick(); });
}

void SplitOrderHighlight::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Cancelling first ensures that one chain of ticks runs, even if the widget is shown again; the
  // sweep then starts from the left edge.
  next_.cancel();
  elapsed_ = 0;
  phase_ = 0;
  next_ = timers_->callAfter(std::chrono::milliseconds(kSweepTickMs), [this] { tick(); });
}

void SplitOrderHighlight::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Ends the chain of ticks, so a hidden highlight costs no timers or repaints.
  next_.cancel();
}

void SplitOrderHighlight::mousePressEvent(QMouseEvent* event) {
  // Accepting the press makes this widget receive the release as well, and keeps the press from
  // going on to the parent.
  event->accept();
}

void SplitOrderHighlight::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // The release must fall inside, so sliding off the highlight before letting go cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void SplitOrderHighlight::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
  QPainterPath face;
  face.addRoundedRect(area, su(12), su(12));
  QColor tint = color(kSplitOrange);
  tint.setAlphaF(tintAlpha());
  p.fillPath(face, tint);
  // The sweep: a soft band crossing from left to right.
  const double bandWidth = width() * 0.4;
  // The band starts fully outside on the left and leaves fully on the right. With a width of 200
  // the band is 80 wide: x is -80 at phase 0, 60 at 0.5, and nears 200 at the end, so the wrap to
  // the start is not seen as a jump.
  const double x = -bandWidth + (width() + bandWidth) * phase_;
  QLinearGradient band(x, 0, x + bandWidth, 0);
  QColor glow = color(kSplitOrange);
  // The ends use the same orange at zero alpha, so the band fades out in its own hue instead of
  // ending in an edge.
  glow.setAlphaF(0);
  band.setColorAt(0, glow);
  glow.setAlphaF(0.12);
  band.setColorAt(0.5, glow);
  glow.setAlphaF(0);
  band.setColorAt(1, glow);
  p.fillPath(face, band);
  QPen dashes(color(kSplitOrange), su(2), Qt::DashLine);
  p.setPen(dashes);
  p.drawPath(face);
  // Focus gets its own inner ring, because the dashed outline is there with or without it.
  if (hasFocus()) {
    p.setPen(QPen(color(kSplitDark), su(2)));
    p.drawRoundedRect(area.adjusted(su(4), su(4), -su(4), -su(4)), su(10), su(10));
  }
}

// ---- what a panel shows, either layout -------------------------------------------------------

const SplitOrder* splitOrderOf(const SplitOrderState& state, const QString& splitOrderId) {
  for (const auto& split : state.splitOrders)
    if (split.id == splitOrderId) return &split;
  return nullptr;
}

// Turns one split into ready-to-paint rows, in the order of its units. An unknown split gives no
// rows. Missing names and ids become empty strings, and the price is left to the caller's
// function.
std::vector<SplitUnitRow> splitUnitRows(const SplitOrderState& state, const SplitOrderCubit& cubit,
                                        const QString& splitOrderId, bool isFirst,
                                        const std::function<QString(const OrderItem&)>& priceOf,
                                        bool withSeat) {
  std::vector<SplitUnitRow> rows;
  const SplitOrder* mine = splitOrderOf(state, splitOrderId);
  if (!mine) return rows;
  // The selection is a pair of one split's id and its unit ids, so it can mark units in a single
  // panel at a time. Checking the split first also guards the lookups below when there is no
  // selection.
  const bool selectionHere =
      state.selectedOrderItems && state.selectedOrderItems->first == splitOrderId;
  rows.reserve(mine->orderItems.size());
  for (const OrderItem& unit : mine->orderItems) {
    SplitUnitRow row;
    row.splitId = unit.splitId.value_or(QString());
    row.name = unit.productName.value_or(QString());
    row.price = priceOf(unit);
    const QString seat = unit.seat.value_or(QString()).trimmed();
    // The seat is trimmed first, so one made of blanks counts as none and " 4 " ends as the seat
    // label followed by " #4".
    if (withSeat && !seat.isEmpty()) row.seat = t().common().seat() + u" #"_s + seat;
    row.selected =
        selectionHere &&
        std::find(state.selectedOrderItems->second.begin(), state.selectedOrderItems->second.end(),
                  row.splitId) != state.selectedOrderItems->second.end();
    // Units outside the first split are always enabled; those in the first one must also pass the
    // cubit's check, so the cubit decides what may leave it.
    row.enabled = !isFirst || cubit.validateItemSelection(row.splitId);
    row.dragged = state.draggingOrderItem && state.draggingOrderItem->splitId == row.splitId;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The first split can never be deleted, and another only when it holds no units and more than two
// splits exist. With two splits no trash button shows; with three, an empty second or third one
// gets it.
bool splitOrderDeletable(const SplitOrderState& state, int index, const QString& splitOrderId) {
  const SplitOrder* mine = splitOrderOf(state, splitOrderId);
  return index != 0 && (!mine || mine->orderItems.empty()) && state.splitOrders.size() > 2;
}

// True when units are selected in a different split, which makes this one a possible target. A
// selection entry with no units left in it does not count.
bool selectionElsewhere(const SplitOrderState& state, const QString& splitOrderId) {
  return state.selectedOrderItems && state.selectedOrderItems->first != splitOrderId &&
         !state.selectedOrderItems->second.empty();
}

// Session and currency are asked for on each call, so a price built in a later render follows
// their changes. An absent source gives a default session or no currency.
QString splitUnitPrice(const SplitOrderScreenDeps& deps, const OrderItem& unit) {
  const OrderSession session = deps.orderSession ? deps.orderSession() : OrderSession{};
  const std::optional<Currency> currency = deps.currency ? deps.currency() : std::nullopt;
  return formatCurrency(unit.totalPrice(session), {.currency = currency});
}

ButtonContainer* splitTrashButton(std::function<void()> onTap) {
  auto* bin = new SvgIcon(u"assets/icons/ic_delete.svg"_s,
                          {.width = 20, .height = 20, .tint = color(AppColors::error)});
  ButtonOptions look;
  look.background = Qt::white;
  look.disabledColor = Qt::white;
  look.compact = true;
  look.width = 40;
  look.height = 40;
  look.radius = 8;
  look.throttleTag = u"splitOrderTrash"_s;
  auto* trash = new ButtonContainer(bin, std::move(onTap), look);
  trash->setObjectName(u"splitOrderTrash"_s);
  trash->setAccessibleName(t().common().delete_());
  // The header keeps its height whether the button shows or not.
  QSizePolicy keep = trash->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  trash->setSizePolicy(keep);
  return trash;
}

ButtonContainer* addSplitOrderControl(std::function<void()> onTap, QWidget* parent) {
  auto* row = new QHBoxLayout;
  row->setSpacing(su(8));
  row->addStretch(1);
  row->addWidget(new SvgIcon(u"assets/icons/ic_add.svg"_s,
                             {.width = 24, .height = 24, .tint = color(kSplitDark)}));
  auto* label =
      new ThemedLabel(t().tableOrder().addSplitOrder(), TextRole::titleSmall, color(kSplitDark));
  row->addWidget(label);
  row->addStretch(1);
  auto* content = new QWidget;
  content->setLayout(row);
  ButtonOptions look;
  look.background = Qt::white;
  look.radius = 12;
  look.throttleTag = u"addSplitOrder"_s;
  auto* add = new ButtonContainer(content, std::move(onTap), look, nullptr, parent);
  add->setObjectName(u"addSplitOrder"_s);
  add->setAccessibleName(label->text());
  return add;
}

// ---- panel ----------------------------------------------------------------------------------

SplitPanelParts buildSplitPanel(QWidget* panel, const QString& name, bool phone,
                                std::function<void()> onDelete) {
  SplitPanelParts parts;
  panel->setObjectName(name);
  // A plain QWidget subclass paints a style sheet background only with this attribute. The rule
  // below selects by object name, so it stays off the child widgets.
  panel->setAttribute(Qt::WA_StyledBackground, true);
  panel->setStyleSheet(
      u"#%1 { background: #F4F5F5; border-radius: %2px; }"_s.arg(name).arg(su(16)));
  auto* column = new QVBoxLayout(panel);
  const int pad = su(12);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(su(8));
  auto* head = new QHBoxLayout;
  head->setContentsMargins(0, 0, 0, 0);
  parts.title = new ThemedLabel({}, TextRole::titleMedium, color(kSplitDark));
  parts.title->setObjectName(u"splitOrderTitle"_s);
  head->addWidget(parts.title, 1);
  parts.trash = splitTrashButton(std::move(onDelete));
  head->addWidget(parts.trash);
  column->addLayout(head);

  parts.body = new QWidget;
  parts.body->setObjectName(u"splitOrderBody"_s);
  auto* bodyColumn = new QVBoxLayout(parts.body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  // The delegate paints straight from the rows, so changing what these roles return does not
  // change the drawn card. The unit's id serves as the row's key.
  parts.model = new SplitUnitModel(
      [](const SplitUnitRow& r, int role) -> QVariant {
        if (role == TitleRole) return r.name;
        if (role == SubtitleRole) return r.price;
        return {};
      },
      [](const SplitUnitRow& r) { return r.splitId; }, panel);
  QListView* list = new QListView;
  parts.list = list;
  list->setObjectName(u"splitOrderUnits"_s);
  list->setModel(parts.model);
  list->setItemDelegate(new SplitProductItemDelegate(
      parts.model, list,
      phone ? SplitProductItemDelegate::kPhoneRowHeight : SplitProductItemDelegate::kRowHeight));
  list->setUniformItemSizes(true);
  list->setFrameShape(QFrame::NoFrame);
  list->setSelectionMode(QAbstractItemView::NoSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (phone) {
    // The phone's screen scrolls; its units never do by themselves.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  } else {
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  }
  // The list takes focus by Tab and not by click, so picking a unit with the mouse does not move
  // the keyboard focus.
  list->setFocusPolicy(Qt::TabFocus);
  list->setStyleSheet(u"QListView { background: transparent; }"_s);
  list->viewport()->setAutoFillBackground(false);
  const int stretch = phone ? 0 : 1;
  bodyColumn->addWidget(list, stretch);
  // List and empty text share the body, and render() shows one of them at a time.
  parts.empty = new ThemedLabel(t().tableOrder().orderEmpty(), TextRole::bodyLarge,
                                splitReadable(kSplitEmptyText, kSplitPanel));
  parts.empty->setObjectName(u"splitOrderEmpty"_s);
  parts.empty->setAlignment(Qt::AlignCenter);
  if (phone) parts.empty->setMinimumHeight(su(48));
  bodyColumn->addWidget(parts.empty, stretch);
  column->addWidget(parts.body, stretch);
  return parts;
}

// Watches the list for keys and focus, its viewport for the mouse, and the body for resizes. A
// scroll area gets its mouse events on the viewport, so a filter on the list alone would miss
// them.
void watchSplitPanel(const SplitPanelParts& parts, QObject* panel) {
  parts.list->installEventFilter(panel);
  parts.list->viewport()->installEventFilter(panel);
  parts.body->installEventFilter(panel);
}

SplitOrderItemWidget::SplitOrderItemWidget(SplitOrderScreen* screen, QString splitOrderId,
                                           QWidget* parent)
    : QWidget(parent), screen_(screen), id_(std::move(splitOrderId)) {
  const SplitPanelParts parts = buildSplitPanel(this, u"splitOrderItem"_s, false, [this] {
    if (screen_) screen_->cubit()->deleteSplitOrder(id_);
  });
  title_ = parts.title;
  trash_ = parts.trash;
  body_ = parts.body;
  list_ = parts.list;
  model_ = parts.model;
  empty_ = parts.empty;
  highlight_ = new SplitOrderHighlight(screen ? screen->timers() : qtTimerScheduler(), body_);
  // Comes after the highlight exists, since the filter places it when the body is resized.
  watchSplitPanel(parts, this);
}

// Stops a long press that is still being timed when the panel goes away.
SplitOrderItemWidget::~SplitOrderItemWidget() {
  longPress_.cancel();
}

void SplitOrderItemWidget::render(const SplitOrderState& state, int index) {
  index_ = index;
  const bool isFirst = index == 0;
  title_->setText(t().tableOrder().splitOrderNumber({.numberOrder = QString::number(index + 1)}));
  highlight_->setAccessibleName(title_->text());
  const SplitOrder* mine = splitOrderOf(state, id_);
  const bool empty = !mine || mine->orderItems.empty();
  trash_->setVisible(splitOrderDeletable(state, index, id_));
  auto rows = std::make_shared<std::vector<SplitUnitRow>>();
  if (screen_)
    *rows = splitUnitRows(
        state, *screen_->cubit(), id_, isFirst,
        [this](const OrderItem& unit) { return screen_->priceOf(unit); }, true);
  model_->setRows(std::move(rows));
  list_->setVisible(!empty);
  empty_->setVisible(empty);

  selectionElsewhere_ = selectionElsewhere(state, id_);
  dragElsewhere_ = state.draggingOrderItem && state.draggingOrderItem->splitOrderId != id_;
  // With no drag in the state, a hover left from an earlier one is dropped, so the highlight
  // cannot stay lit after the drop.
  if (!state.draggingOrderItem) hover_ = false;
  updateHighlight();
}

void SplitOrderItemWidget::setHover(bool hover) {
  if (hover_ == hover) return;
  hover_ = hover;
  updateHighlight();
}

// Three reasons can show the highlight: a selection elsewhere, a drag from elsewhere, or the
// cursor carrying a unit over this panel. Either drag reason gives the strong look. Only a
// selection makes it tappable, because a drag ends through the mouse release instead.
void SplitOrderItemWidget::updateHighlight() {
  const bool shown = selectionElsewhere_ || dragElsewhere_ || hover_;
  highlight_->setLook(dragElsewhere_ || hover_);
  if (selectionElsewhere_) {
    highlight_->setOnTap([this] {
      if (screen_) screen_->cubit()->onMovedOrderItems(id_);
    });
  } else {
    highlight_->setOnTap({});
  }
  if (shown != highlight_->isVisible()) {
    highlight_->setVisible(shown);
    if (shown) {
      placeHighlight();
      highlight_->raise();
    }
  }
}

void SplitOrderItemWidget::placeHighlight() {
  highlight_->setGeometry(body_->rect());
}

void SplitOrderItemWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeHighlight();
}

// The result points into the model's rows and holds only until they are replaced, so callers use
// it at once and keep the id instead. Empty space below the units gives null.
const SplitUnitRow* SplitOrderItemWidget::rowAt(const QPoint& pos) const {
  const QModelIndex index = list_->indexAt(pos);
  if (!index.isValid() || !model_->rows()) return nullptr;
  return &(*model_->rows())[static_cast<std::size_t>(index.row())];
}

QRect SplitOrderItemWidget::unitRect(const QString& splitId) const {
  if (!model_->rows()) return {};
  for (std::size_t i = 0; i < model_->rows()->size(); ++i)
    if ((*model_->rows())[i].splitId == splitId)
      return list_->visualRect(model_->index(static_cast<int>(i)));
  return {};
}

// Tells three gestures apart. A press starts a timer; if it runs out, the drag begins. A release
// before that is a tap, and moving too far earlier cancels both. Mouse events are consumed here,
// so the view does not act on them itself.
bool SplitOrderItemWidget::handleViewportMouse(QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  const QPoint global = mouse->globalPosition().toPoint();
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (mouse->button() != Qt::LeftButton) return true;
      longPress_.cancel();
      // Forgets an earlier press first, so a press on empty space or on a disabled unit leaves
      // nothing for the release to act on.
      press_.reset();
      const SplitUnitRow* row = rowAt(pos);
      if (!row || !row->enabled || !screen_) return true;
      press_ = Press{row->splitId, pos, global};
      // The panel can be deleted by a render during the wait, so the callback checks a guarded
      // pointer rather than using this directly.
      QPointer<SplitOrderItemWidget> self(this);
      longPress_ = screen_->timers()->callAfter(std::chrono::milliseconds(kLongPressMs), [self] {
        if (!self || !self->press_ || !self->screen_) return;
        self->dragging_ = true;
        self->screen_->beginDrag(self, self->press_->splitId, self->press_->global);
      });
      return true;
    }
    case QEvent::MouseMove: {
      if (dragging_) {
        if (screen_) screen_->dragTo(global);
        return true;
      }
      if (press_) {
        // Small moves are recorded, so a drag that starts later places its card where the cursor
        // is then, not where it was pressed.
        press_->global = global;
        // The distance is horizontal plus vertical. With a start distance of 10, moving 6 across
        // and 5 down makes 11 and ends the press, while 5 and 5 does not.
        if ((pos - press_->pos).manhattanLength() > QApplication::startDragDistance()) {
          // A move before the long press is over is a scroll, not a tap.
          longPress_.cancel();
          press_.reset();
        }
      }
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (mouse->button() != Qt::LeftButton) return true;
      longPress_.cancel();
      // After a drag the release means a drop, so it must be handled before the tap below.
      if (dragging_) {
        dragging_ = false;
        press_.reset();
        if (screen_) screen_->endDrag(global);
        return true;
      }
      if (press_ && screen_) {
        // The id is copied because the next line clears the press that holds it. It is then
        // compared with the unit now under the cursor, so letting go over another unit selects
        // nothing.
        const QString unit = press_->splitId;
        press_.reset();
        if (const SplitUnitRow* row = rowAt(pos); row && row->splitId == unit)
          screen_->cubit()->onSelectOrderItem(unit, id_);
      }
      return true;
    }
    default:
      return false;
  }
}

bool SplitOrderItemWidget::eventFilter(QObject* watched, QEvent* event) {
  // The body can change size while the panel keeps its own, so the panel's resize event alone
  // would leave the highlight in the wrong place. Returning false lets the body handle the event
  // too.
  if (watched == body_ && event->type() == QEvent::Resize) {
    placeHighlight();
    return false;
  }
  if (watched == list_->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
        return handleViewportMouse(event);
      default:
        return false;
    }
  }
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && screen_) {
      QModelIndex current = list_->currentIndex();
      // Space works even when no row is current yet, by taking the first one.
      if (!current.isValid() && model_->rowCount() > 0) current = model_->index(0);
      if (current.isValid() && model_->rows()) {
        const SplitUnitRow& row = (*model_->rows())[static_cast<std::size_t>(current.row())];
        if (row.enabled) screen_->cubit()->onSelectOrderItem(row.splitId, id_);
      }
      return true;
    }
  }
  if (watched == list_ && event->type() == QEvent::FocusIn && !list_->currentIndex().isValid() &&
      model_->rowCount() > 0)
    list_->setCurrentIndex(model_->index(0));
  return QWidget::eventFilter(watched, event);
}

std::vector<QWidget*> SplitOrderItemWidget::tabStops() const {
  std::vector<QWidget*> stops;
  if (list_->isVisibleTo(const_cast<SplitOrderItemWidget*>(this))) stops.push_back(list_);
  if (highlight_->isVisibleTo(const_cast<SplitOrderItemWidget*>(this))) stops.push_back(highlight_);
  if (trash_->isVisibleTo(const_cast<SplitOrderItemWidget*>(this))) stops.push_back(trash_);
  return stops;
}

// ---- grid -----------------------------------------------------------------------------------

SplitOrderList::SplitOrderList(SplitOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"splitOrderList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  grid_ = new QWidget;
  grid_->setObjectName(u"splitOrderGrid"_s);
  scroll_ = new TransparentScrollArea(grid_);
  scroll_->setObjectName(u"splitOrderScroll"_s);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // place() sizes the grid itself from the viewport's height, so the scroll area must not stretch
  // it.
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->installEventFilter(this);
  column->addWidget(scroll_, 1);

  add_ = addSplitOrderControl(
      [this] {
        if (screen_) screen_->cubit()->addSplitOrder();
      },
      grid_);
}

SplitOrderItemWidget* SplitOrderList::panel(const QString& splitOrderId) const {
  for (auto* p : panels_)
    if (p->splitOrderId() == splitOrderId) return p;
  return nullptr;
}

// Two cells and the gap between them fill the height, so only sideways scrolling is needed. A
// viewport 620 high with a gap of 20 gives 300, and one lower than the gap gives 0 instead of a
// negative size.
int SplitOrderList::cellSide() const {
  return std::max(0, (scroll_->viewport()->height() - su(kGap)) / 2);
}

void SplitOrderList::render(const SplitOrderState& state) {
  std::vector<SplitOrderItemWidget*> next;
  for (const SplitOrder& split : state.splitOrders) {
    SplitOrderItemWidget* kept = panel(split.id);
    if (!kept) {
      // A child added to a parent that is already visible stays hidden until it is shown, hence
      // the explicit show().
      kept = new SplitOrderItemWidget(screen_, split.id, grid_);
      kept->show();
    }
    next.push_back(kept);
  }
  // Panels whose split is gone are hidden at once but deleted later, as this render may have been
  // started by a button inside one of them.
  for (auto* old : panels_)
    if (std::find(next.begin(), next.end(), old) == next.end()) {
      old->hide();
      old->deleteLater();
    }
  panels_ = std::move(next);
  for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->render(state, static_cast<int>(i));
  // Placement needs the new set of panels, and the signal comes last so that the focus chain is
  // built from finished panels.
  place();
  emit panelsChanged();
}

// The first panel is a double-height column; the others fill two-high columns from top to bottom.
// Index 1 goes to column 1, row 0; index 2 to column 1, row 1; index 3 to column 2, row 0. It runs
// after each render and when the viewport is resized.
void SplitOrderList::place() {
  const int side = cellSide();
  const int gap = su(kGap);
  const int margin = su(kMargin);
  const int step = side + gap;
  int columns = 1;
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    if (i == 0) {
      panels_[0]->setGeometry(margin, 0, side, 2 * side + gap);
      continue;
    }
    const int col = 1 + static_cast<int>((i - 1) / 2);
    const int row = static_cast<int>((i - 1) % 2);
    panels_[i]->setGeometry(margin + col * step, row * step, side, side);
    columns = std::max(columns, col + 1);
  }
  // The add control takes the cell the next panel would get: with two panels, column 1, row 1.
  // With none, the slot is raised to 1, which keeps the subtraction below from wrapping around in
  // an unsigned type.
  const std::size_t slot = std::max<std::size_t>(panels_.size(), 1);
  const int col = 1 + static_cast<int>((slot - 1) / 2);
  const int row = static_cast<int>((slot - 1) % 2);
  // At least 180 wide, and never narrower than its label needs.
  const int addWidth = std::max({su(180), side / 2, add_->sizeHint().width()});
  add_->setGeometry(margin + col * step, row * step, addWidth, su(80));
  // Panels created after the control would otherwise be stacked above it.
  add_->raise();
  columns = std::max(columns, col + 1);
  // Each column counts a gap, so the last one is taken off again. With a side of 300, a gap of 20,
  // a margin of 30 and two columns the width is 30 + 640 - 20 + 30 = 680.
  grid_->resize(margin + columns * step - gap + margin, 2 * side + gap);
}

bool SplitOrderList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

// ---- header ---------------------------------------------------------------------------------

SplitOrderHeaderWidget::SplitOrderHeaderWidget(SplitOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"splitOrderHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, su(32), 0);
  row->setSpacing(su(24));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(su(4));
  auto* title = new ThemedLabel(t().common().splitOrder(), TextRole::titleLarge, color(kSplitDark));
  title->setObjectName(u"splitOrderHeading"_s);
  texts->addWidget(title);
  auto* hint = new ThemedLabel(t().tableOrder().desSplitOrder(), TextRole::bodyMedium,
                               splitReadable(kSplitGreyText, 0xFFFFFFFF));
  hint->setObjectName(u"splitOrderHint"_s);
  texts->addWidget(hint);
  row->addLayout(texts, 1);
  count_ = new ThemedLabel({}, TextRole::titleMedium, splitReadable(kSplitOrange, 0xFFFFFFFF));
  count_->setObjectName(u"splitOrderCount"_s);
  row->addWidget(count_, 0, Qt::AlignVCenter);

  save_ = new ButtonSaveChangeWidget(
      [this] {
        if (screen_) screen_->onConfirmSplit();
      },
      kSplitOffInk);
  row->addWidget(save_, 0, Qt::AlignVCenter);
}

// The save button follows the cubit's isUpdate(), the same test confirmSplitOrder() makes before
// it opens the dialog.
void SplitOrderHeaderWidget::render(const SplitOrderState& state) {
  count_->setText(t().tableOrder().totalSplitOrdersCount(
      {.count = static_cast<std::int64_t>(state.splitOrders.size())}));
  save_->setOn(screen_ && screen_->cubit()->isUpdate());
}

// ---- "Save change" --------------------------------------------------------------------------

namespace {

// A free function, because the button's base class needs its content before the button's own
// members exist. The constructor finds the icon and label again by their object names, so the
// names must match there.
QWidget* saveChangeContent() {
  auto* content = new QWidget;
  auto* inside = new QHBoxLayout(content);
  inside->setContentsMargins(su(16), 0, su(16), 0);
  inside->setSpacing(su(8));
  inside->addStretch(1);
  auto* icon = new SvgIcon(u"assets/icons/ic_save.svg"_s, {.width = 20, .height = 20});
  icon->setObjectName(u"saveChangeIcon"_s);
  inside->addWidget(icon);
  auto* label = new ThemedLabel(t().common().saveChange(), TextRole::titleSmall, Qt::white);
  label->setObjectName(u"saveChangeLabel"_s);
  inside->addWidget(label);
  inside->addStretch(1);
  return content;
}

ButtonOptions saveChangeLook() {
  ButtonOptions look;
  // The orange of the design deepened until its white label reads.
  look.background = splitReadable(kSplitOrange, 0xFFFFFFFF);
  look.disabledColor = color(kSplitOffFace);
  look.height = 48;
  look.throttleTag = u"splitSaveChange"_s;
  return look;
}

}  // namespace

ButtonSaveChangeWidget::ButtonSaveChangeWidget(std::function<void()> onTap, QRgb offInk,
                                               QWidget* parent)
    : ButtonContainer(saveChangeContent(), std::move(onTap), saveChangeLook(), nullptr, parent),
      offInk_(splitReadable(offInk, kSplitOffFace)) {
  // The off ink was fitted to the off face above, and the button starts switched off until a
  // render turns it on.
  setObjectName(u"splitSaveChange"_s);
  icon_ = findChild<SvgIcon*>(u"saveChangeIcon"_s);
  label_ = findChild<ThemedLabel*>(u"saveChangeLabel"_s);
  setAccessibleName(label_->text());
  setOn(false);
}

// Switches the button and recolours label and icon together, since both lie in the content widget
// and have their own colours.
void ButtonSaveChangeWidget::setOn(bool on) {
  setInactive(!on);
  ink_ = on ? QColor(Qt::white) : offInk_;
  label_->setTextColor(ink_);
  icon_->setTint(ink_);
}

// ---- screen ---------------------------------------------------------------------------------

SplitOrderScreen::SplitOrderScreen(Order order, SplitOrderScreenDeps deps, QWidget* parent)
    : ScreenBase(parent),
      order_(std::move(order)),
      deps_(std::move(deps)),
      timers_(deps_.timers ? deps_.timers : qtTimerScheduler()) {
  setObjectName(u"splitOrderScreen"_s);
  // The page below hands its focus on to the back arrow; the first card or panel wins.
  setFirstFocusWinsOnFirstShow(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Built before the bar, which receives it as its trailing widget.
  header_ = new SplitOrderHeaderWidget(this);
  auto* bar = new TabletAppBar(t().common().back(),
                               {.onBack = [this] { Navigator::popOf(this); }, .trailing = header_});
  bar->setObjectName(u"splitOrderAppBar"_s);
  appBar_ = bar;
  column->addWidget(bar);
  list_ = new SplitOrderList(this);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(0, su(16), 0, su(16));
  body->addWidget(list_, 1);
  column->addLayout(body, 1);
  // Belongs to the screen and to no layout, so a drag can move it freely over header and panels.
  feedback_ = new SplitProductDragFeedback(this);

  connect(list_, &SplitOrderList::panelsChanged, this, [this] { chainFocus(); });
  if (deps_.split) {
    bindState(this, *deps_.split, [this](const SplitOrderState& s) {
      header_->render(s);
      list_->render(s);
    });
    afterFirstLayout(this, [this] {
      // Loading waits for the first layout, when the viewport has a size from which the cells can
      // be computed.
      deps_.split->initSplitOrder(order_);
      // The panels exist only now: the first one's units take the focus from the back arrow.
      QWidget* focused = QApplication::focusWidget();
      // Focus moves only if nobody has it or it rests on the back arrow, so focus placed elsewhere
      // is not taken away. If the first panel has no units, it stays where it is.
      if ((!focused || focused == backButton()) && firstFocus() != backButton())
        firstFocus()->setFocus(Qt::TabFocusReason);
    });
  }
}

SplitOrderScreen::~SplitOrderScreen() = default;

QWidget* SplitOrderScreen::backButton() const {
  // The cast relies on the constructor, which stores a TabletAppBar in appBar_.
  return backFocusOf(static_cast<TabletAppBar*>(appBar_));
}

QString SplitOrderScreen::priceOf(const OrderItem& unit) const {
  return splitUnitPrice(deps_, unit);
}

QWidget* SplitOrderScreen::firstFocus() {
  if (!list_->panels().empty() && list_->panels().front()->list()->isVisibleTo(this))
    return list_->panels().front()->list();
  return backButton();
}

// Rebuilt after each render, since panels and their stops change. The save button sits in the
// header here, so it comes right after the back button and before the panels.
void SplitOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{backButton(), header_->saveButton()};
  for (auto* panel : list_->panels())
    for (QWidget* stop : panel->tabStops()) chain.push_back(stop);
  chain.push_back(list_->addControl());
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

// The viewport is tested first, because a panel scrolled out of sight still has a geometry, and a
// point over the header could fall into it. Only the body counts as a target, not the title row.
SplitOrderItemWidget* SplitOrderScreen::panelAt(QPoint global) const {
  QWidget* viewport = list_->scroller()->viewport();
  if (!viewport->rect().contains(viewport->mapFromGlobal(global))) return nullptr;
  for (auto* panel : list_->panels()) {
    QWidget* body = panel->body();
    if (panel->isVisible() && body->rect().contains(body->mapFromGlobal(global))) return panel;
  }
  return nullptr;
}

// Fills the floating card, records the source and reports the drag to the cubit. The state is read
// before that call, since the call may change it. The final dragTo() places the card and sets the
// hover at once, without waiting for a mouse move.
void SplitOrderScreen::beginDrag(SplitOrderItemWidget* from, const QString& splitId,
                                 QPoint global) {
  if (!from || !deps_.split) return;
  const auto& splits = deps_.split->state().splitOrders;
  for (const auto& split : splits) {
    if (split.id != from->splitOrderId()) continue;
    for (const auto& unit : split.orderItems)
      if (unit.splitId == splitId)
        feedback_->setUnit(unit.productName.value_or(QString()), priceOf(unit));
  }
  dragFrom_ = from->splitOrderId();
  dragUnit_ = splitId;
  deps_.split->startDraggingOrderItem(from->splitOrderId(), splitId);
  feedback_->show();
  feedback_->raise();
  dragTo(global);
}

// Centres the card on the cursor and lights the one panel that would take the drop. It uses the
// same accepts() test as endDrag(), so what is lit and what accepts agree.
void SplitOrderScreen::dragTo(QPoint global) {
  if (!dragFrom_) return;
  const QPoint at = mapFromGlobal(global);
  feedback_->move(at - QPoint(feedback_->width() / 2, feedback_->height() / 2));
  SplitOrderItemWidget* over = panelAt(global);
  for (auto* panel : list_->panels()) panel->setHover(panel == over && panel->accepts(*dragFrom_));
}

void SplitOrderScreen::endDrag(QPoint global) {
  if (!dragFrom_) return;
  // Source and unit are copied and the members cleared before the cubit is called, so a render
  // caused by the move finds no drag in progress on the screen.
  const QString from = *dragFrom_;
  const QString unit = dragUnit_;
  dragFrom_.reset();
  dragUnit_.clear();
  feedback_->hide();
  SplitOrderItemWidget* over = panelAt(global);
  for (auto* panel : list_->panels()) panel->setHover(false);
  if (!deps_.split) return;
  if (over && over->accepts(from))
    deps_.split->moveSingleOrderItem(from, unit, over->splitOrderId());
  // The cubit's drag state is cleared whether or not a panel took the unit. A drop on empty space,
  // or on a panel that does not accept it, leaves the unit where it was.
  deps_.split->clearDraggingOrderItem();
}

void SplitOrderScreen::onConfirmSplit() {
  confirmSplitOrder(this, deps_.split);
}

namespace {

// Shows the loader, runs the split and handles its outcome. An error is logged in detail while the
// user sees a general message, and the page stays open with its splits.
void runSplitOrder(ScreenBase* screen, const std::shared_ptr<SplitOrderCubit>& split) {
  if (!screen->loaderVisible()) screen->showLoading();
  auto done = screen->guarded([screen](std::optional<QString> error) {
    if (screen->loaderVisible()) screen->hideLoading();
    if (error) {
      logger().e(u"Split order: "_s + *error);
      ToastContainer::showError(screen, t().common().somethingWentWrong());
      return;
    }
    Navigator* navigator = Navigator::of(screen);
    if (!navigator) return;
    // First closes whatever lies above the split order page, then the page itself, with true as
    // its result. Without the first step, pop() could close something else that is on top.
    navigator->popUntil(RouteName::splitOrder);
    navigator->pop(true);
  });
  screen->run(split->splitOrder(std::move(done)), u"splitOrder"_s);
}

}  // namespace

void confirmSplitOrder(ScreenBase* screen, std::shared_ptr<SplitOrderCubit> split) {
  // Checked here as well as on the button, so a call from elsewhere cannot open the dialog when
  // there is nothing to save.
  if (!screen || !split || !split->isUpdate()) return;
  // The screen can close while the dialog is open, so the callback holds it weakly; the cubit is
  // held by a shared pointer and stays alive until the callback is released.
  QPointer<ScreenBase> self(screen);
  screen->run(handleSplitOrderDialog(screen,
                                     [self, split] {
                                       if (self) runSplitOrder(self, split);
                                     }),
              u"splitOrderDialog"_s);
}

// Shows the question and finishes when the popup closes. The answer comes through onConfirm and
// not through a result; cancelling just ends the task.
QCoro::Task<> handleSplitOrderDialog(QWidget* context, std::function<void()> onConfirm) {
  auto* content = new QWidget;
  content->setObjectName(u"splitOrderDialog"_s);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(su(24));
  auto* title = new ThemedLabel(t().common().notification(), TextRole::displaySmall);
  title->setObjectName(u"confirmTitle"_s);
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* text =
      new ThemedLabel(t().tableOrder().splitOrderConfirmDescription(), TextRole::titleMedium);
  text->setObjectName(u"confirmMessage"_s);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  ConfirmationButtonGroupOptions buttons;
  buttons.padding = QMargins();
  QPointer<QWidget> self(content);
  auto* group = new ConfirmationButtonGroupWidget(
      [self, onConfirm = std::move(onConfirm)] {
        // Closing the dialog can destroy the button and this lambda with it, so the callback is
        // copied to a local first. The dialog closes before the action runs, which puts the loader
        // over the screen and not under the popup.
        const auto action = onConfirm;
        if (self) Navigator::popOf(self);
        if (action) action();
      },
      buttons);
  group->setObjectName(u"confirmButtons"_s);
  if (auto* cancel = group->cancelButton()) cancel->setProperty("backControl", true);
  column->addWidget(group);
  PopupOptions popup;
  popup.isDismissible = false;
  co_await BasePopup::show<bool>(context, content, popup);
}

void registerSplitOrderRoutes(RouteTable& table) {
  // Gives null, and so no page, when the route carries no SplitOrderArgs or no cubit can be
  // obtained.
  table.setPage(RouteName::splitOrder, [](const RouteSettings& s) -> QWidget* {
    const auto* args = routeArgument<SplitOrderArgs>(s);
    if (!args) return nullptr;
    auto split = ServiceLocator::instance().tryGet<SplitOrderCubit>();
    if (!split) return nullptr;
    SplitOrderScreenDeps deps = SplitOrderScreenDeps::fromLocator(split);
    // The layout is chosen once, when the page is created; both screens get the same order and
    // collaborators.
    QWidget* page = kitIsSmallDevice()
                        ? static_cast<QWidget*>(new MobileSplitOrderScreen(args->order, deps))
                        : new SplitOrderScreen(args->order, deps);
    closeWithPage(std::move(split), page);
    return page;
  });
}

}  // namespace zelmora
