/*
 * Builds the page on which one of the table's other orders is picked and merged into the selected
 * one. The page shares the cubit of the table order screen: each change of the order list or the
 * selection makes MergeOrderList rebuild its cards from mergeCandidates, and the header counts the
 * same candidates. A card's button leads through confirmMergeOrder and its modal to
 * mergeOrderInto, which runs the cubit's merge and, on success, returns to the table order screen.
 * After a rebuild the list emits cardsChanged, and the page links the keyboard focus anew.
 */
#include "app/presentation/features/table_order/screens/merge_order_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/features/table_order/widgets/table_order_panel.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/back_focus.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_panel_parts.h"
#include "app/presentation/widgets/sheets/table_order_modal.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::readable;
using table_order_parts::unit;

constexpr QRgb kMergeGrey = 0xFF7A838C;
constexpr QRgb kMergeEmptyGrey = 0xFFA7ADB2;
constexpr QRgb kMergeOrange = 0xFFFB7331;
constexpr QRgb kMergeRow = 0xFFF4F5F5;
constexpr QRgb kMergeDark = 0xFF22313F;

// Empty when there is no order or when it has no increment id.
QString mergeNumberOf(const std::optional<Order>& order) {
  return order && order->incrementId ? QString::number(*order->incrementId) : QString();
}

}  // namespace

// Compares optional ids. With 12 selected among 12, 15 and 18, the result is 15 and 18. With
// nothing selected, the target is nullopt, so each order that has an id is a candidate and those
// without one drop out. The orders are copied, so the result does not depend on the state staying
// alive.
std::vector<Order> mergeCandidates(const TableOrderState& state) {
  std::vector<Order> candidates;
  const std::optional<QString> target = state.order ? state.order->id : std::nullopt;
  for (const Order& order : *state.orders)
    if (order.id != target) candidates.push_back(order);
  return candidates;
}

// ---- lines ----------------------------------------------------------------------------------

MergeOrderLinesView::MergeOrderLinesView(std::vector<Line> lines, QWidget* parent)
    : MergeOrderLinesView(std::move(lines), Look{}, parent) {}

MergeOrderLinesView::MergeOrderLinesView(std::vector<Line> lines, Look look, QWidget* parent)
    : QWidget(parent), lines_(std::move(lines)), look_(look) {
  setObjectName(u"mergeOrderLines"_s);
  // The height is fixed to what sizeHint derives from the number of lines; only the width follows
  // the parent.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// paintEvent takes its row colours from this function and the two below, so whoever asks them gets
// the colours that are really painted.
QColor MergeOrderLinesView::nameInk(const Look& look) {
  return readable(kMergeDark, look.rowFace);
}
QColor MergeOrderLinesView::priceInk(const Look& look) {
  return readable(kMergeOrange, look.rowFace);
}
QColor MergeOrderLinesView::rowFace(const Look& look) {
  return color(look.rowFace);
}

// Counts n rows and the n - 1 gaps between them. If a row is 60 pixels and a gap 12, three rows
// take 3 * 60 + 2 * 12 = 204. The count is clamped to the lines there are, so asking for 5 of 3
// also gives 204, and zero or less gives 0.
int MergeOrderLinesView::heightOf(int count) const {
  const int n = std::clamp(count, 0, static_cast<int>(lines_.size()));
  return n == 0 ? 0 : n * unit(look_.rowHeight) + (n - 1) * unit(12);
}

QSize MergeOrderLinesView::sizeHint() const {
  return {unit(200), heightOf(static_cast<int>(lines_.size()))};
}

void MergeOrderLinesView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int rowHeight = unit(look_.rowHeight);
  const int pad = unit(12);
  const int square = unit(look_.quantitySide);
  QFont nameFont = Theme::font(TextRole::titleSmall);
  QFont priceFont = Theme::font(TextRole::bodyMedium);
  QFont qtyFont = Theme::font(TextRole::titleSmall);
  const QFontMetrics nameMetrics(nameFont);
  const QRect dirty = event->rect();
  int y = 0;
  for (const Line& line : lines_) {
    const QRectF row(0, y, width(), rowHeight);
    // Moved on before the skip below, so an unpainted row still takes up its place. The gap has to
    // match the one in heightOf, or the last row would not end at the widget's edge.
    y += rowHeight + unit(12);
    // A card of many lines paints only the rows in view.
    if (!dirty.intersects(row.toAlignedRect())) continue;
    QPainterPath face;
    face.addRoundedRect(row, unit(12), unit(12));
    p.fillPath(face, rowFace(look_));
    // The quantity box sits one pad in from the right edge, centred in the row's height.
    const QRectF box(row.right() - pad - square, row.center().y() - square / 2.0, square, square);
    QPainterPath quantityFace;
    quantityFace.addRoundedRect(box, unit(8), unit(8));
    p.fillPath(quantityFace, color(look_.quantityFace));
    p.setFont(qtyFont);
    p.setPen(color(kMergeDark));
    p.drawText(box, Qt::AlignCenter, line.quantity);
    // Leaves one pad on the left and one before the box. In a row 300 wide with a pad of 12 and a
    // square of 32, the box starts at 256 and the text is 232 wide, running from 12 to 244.
    const int textWidth = static_cast<int>(box.left()) - 2 * pad;
    const double half = row.height() / 2;
    p.setFont(nameFont);
    p.setPen(nameInk(look_));
    // The name sits at the bottom of the upper half and the price at the top of the lower half, so
    // the two meet at the row's middle whatever its height.
    p.drawText(QRectF(pad, row.top(), textWidth, half), Qt::AlignLeft | Qt::AlignBottom,
               nameMetrics.elidedText(line.name, Qt::ElideRight, textWidth));
    p.setFont(priceFont);
    p.setPen(priceInk(look_));
    p.drawText(QRectF(pad, row.top() + half, textWidth, half), Qt::AlignLeft | Qt::AlignTop,
               line.price);
  }
}

// ---- what a candidate shows -----------------------------------------------------------------

MergeCandidateTexts mergeCandidateTexts(const Order& candidate, const MergeOrderLook& look) {
  // Either getter in the look may be unset; the currency is then nullopt and the session a default
  // one. Both are read once, so the total and all the lines of a card use the same values.
  const std::optional<Currency> currency = look.currency ? look.currency() : std::nullopt;
  const OrderSession session = look.orderSession ? look.orderSession() : OrderSession{};
  MergeCandidateTexts texts;
  texts.number = t().common().orderNo({.numberOrder = mergeNumberOf(candidate)});
  texts.total = formatCurrency(candidate.grandTotal, {.currency = currency});
  // Lists what remainItems() returns, not the order's whole content. A quantity of 3 shows as
  // "x3", a missing one as "x0", and a missing product name as an empty text.
  for (const OrderItem& item : candidate.remainItems())
    texts.lines.push_back({item.productName.value_or(QString()),
                           formatCurrency(item.totalPrice(session), {.currency = currency}),
                           u"x"_s + QString::number(item.qty.value_or(0))});
  return texts;
}

namespace {

void mergeOrderInto(ScreenBase* page, const std::shared_ptr<TableOrderCubit>& orders,
                    const QString& sourceId) {
  // Taken down again at the start of the callback, before the outcome is looked at, so both an
  // error and a success end the loading display.
  page->showLoading();
  // The callback holds the page as a raw pointer, which is why it goes through guarded() before
  // the cubit gets it.
  auto done = page->guarded([page](std::optional<QString> error) {
    page->hideLoading();
    if (error) return showTableOrderError(page, error);
    // The toast goes to the table order screen, which outlives this page.
    Navigator* navigator = rootNavigatorOf(page);
    // Chosen before popUntil takes this page off the stack; from then on the page is no longer
    // touched. Without a navigator nothing is popped and the toast goes to the window.
    QWidget* context = navigator ? static_cast<QWidget*>(navigator) : page->window();
    // The cubit starts its reload before it calls back, so the table order screen is already
    // refreshing when it comes into view.
    if (navigator) navigator->popUntil(RouteName::tableOrder);
    ToastContainer::showSuccess(context, t().tableOrder().mergeOrderSuccess());
  });
  page->run(orders->mergeOrder(sourceId, std::move(done)), u"mergeOrder"_s);
}

}  // namespace

// Does nothing without a page or a cubit. Otherwise the merge starts only from the modal's confirm
// callback.
void confirmMergeOrder(ScreenBase* page, std::shared_ptr<TableOrderCubit> orders,
                       const Order& candidate) {
  if (!page || !orders) return;
  const QString target = mergeNumberOf(orders->state().order);
  const QString source = mergeNumberOf(candidate);
  // The page may be gone by the time the modal is confirmed, and then nothing is merged. The
  // candidate's id is copied into the callback for a similar reason: the card that owns the order
  // can be replaced by a rebuild.
  QPointer<ScreenBase> self(page);
  auto onConfirm = [self, orders, id = candidate.id.value_or(QString())] {
    if (self) mergeOrderInto(self, orders, id);
  };
  page->run(TableOrderModal::showConfirmMergeOrderModal(page, target, source, onConfirm),
            u"confirmMergeOrder"_s);
}

// ---- card -----------------------------------------------------------------------------------

MergeOrderItemWidget::MergeOrderItemWidget(Order order, MergeOrderScreen* screen, QWidget* parent)
    : QWidget(parent), order_(std::move(order)), screen_(screen) {
  setObjectName(u"mergeOrderItem"_s);
  setAttribute(Qt::WA_StyledBackground, false);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* face = new RoundedBox({.fill = Qt::white, .radius = 16, .allCorners = false});
  column->addWidget(face);
  auto* body = new QVBoxLayout(face);
  const int pad = unit(16);
  body->setContentsMargins(pad, pad, pad, pad);
  body->setSpacing(unit(12));

  // A card without a screen can still be built: it uses a default look, and its select button does
  // nothing.
  MergeCandidateTexts shown =
      mergeCandidateTexts(order_, screen ? screen->look() : MergeOrderLook{});
  auto* header = new QWidget;
  // The same height in each card, so the lines start at the same level all along the row.
  header->setFixedHeight(unit(64));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(0, 0, 0, 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(unit(4));
  auto* number = new ElidedLabel(shown.number, TextRole::titleMedium, 1);
  number->setObjectName(u"mergeOrderNumber"_s);
  texts->addWidget(number);
  auto* totalRow = new QHBoxLayout;
  totalRow->setSpacing(unit(4));
  auto* totalLabel = new ThemedLabel(t().common().total() + u" "_s, TextRole::bodyMedium,
                                     readable(kMergeGrey, 0xFFFFFFFF));
  totalRow->addWidget(totalLabel);
  auto* total =
      new ThemedLabel(shown.total, TextRole::titleSmall, readable(kMergeOrange, 0xFFFFFFFF));
  total->setObjectName(u"mergeOrderTotal"_s);
  totalRow->addWidget(total);
  totalRow->addStretch(1);
  texts->addLayout(totalRow);
  headerRow->addLayout(texts, 1);
  ButtonOptions selectLook;
  selectLook.height = 44;
  selectLook.width = 100;
  selectLook.throttleTag = u"mergeOrderSelect"_s;
  select_ = new ButtonContainer(
      t().tableOrder().select(),
      [this] {
        // Hands over the card's own copy of the order, so the choice is the order shown on the
        // card even if the list in the state has changed.
        if (screen_) confirmMergeOrder(screen_, screen_->orders(), order_);
      },
      selectLook);
  select_->setObjectName(u"mergeOrderSelect"_s);
  headerRow->addWidget(select_, 0, Qt::AlignVCenter);
  body->addWidget(header);

  // A reference into shown: the lines are moved out into the view below and must not be read after
  // that.
  std::vector<MergeOrderLine>& lines = shown.lines;
  // Creates either the empty text or the lines view, never both, so code that uses one of these
  // members has to allow for the other case.
  if (lines.empty()) {
    empty_ = new ThemedLabel(t().tableOrder().orderEmpty(), TextRole::bodyLarge,
                             readable(kMergeEmptyGrey, 0xFFFFFFFF));
    empty_->setObjectName(u"mergeOrderEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body->addWidget(empty_, 1);
  } else {
    lines_ = new MergeOrderLinesView(std::move(lines));
    auto* scroll = new TransparentScrollArea(lines_);
    // Keeps the scroll area out of the focus chain, which runs from one select button to the next.
    scroll->setFocusPolicy(Qt::NoFocus);
    body->addWidget(scroll, 1);
  }
}

// ---- header ---------------------------------------------------------------------------------

MergeOrderHeaderWidget::MergeOrderHeaderWidget(std::shared_ptr<TableOrderCubit> orders,
                                               QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mergeOrderHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, unit(32), 0);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(unit(4));
  title_ = new ThemedLabel({}, TextRole::titleLarge, color(kMergeDark));
  title_->setObjectName(u"mergeOrderTitle"_s);
  texts->addWidget(title_);
  hint_ = new ThemedLabel(t().tableOrder().desMergeOrder(), TextRole::bodyMedium,
                          readable(kMergeGrey, 0xFFFFFFFF));
  hint_->setObjectName(u"mergeOrderHint"_s);
  texts->addWidget(hint_);
  row->addLayout(texts, 1);
  count_ = new ThemedLabel({}, TextRole::titleMedium, readable(kMergeOrange, 0xFFFFFFFF));
  count_->setObjectName(u"mergeOrderCount"_s);
  row->addWidget(count_, 0, Qt::AlignVCenter);
  // Without a cubit only the fixed hint is shown; title and count stay blank.
  if (!orders) return;
  bindState(this, *orders, [this](const TableOrderState& s) {
    // The dots stand in while nothing is selected, as happens during a reload. An order that has
    // no increment id gives an empty number instead.
    const QString number = s.order ? mergeNumberOf(s.order) : u"..."_s;
    title_->setText(t().tableOrder().mergeOrderTitle({.numberOrder = number}));
    // Uses the same filter as the list, so the number matches the cards: four orders with one of
    // them selected give 3.
    count_->setText(t().tableOrder().countTotal(
        {.count = static_cast<std::int64_t>(mergeCandidates(s).size())}));
  });
}

// ---- list -----------------------------------------------------------------------------------

MergeOrderList::MergeOrderList(MergeOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"mergeOrderList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  row_ = new QWidget;
  rowLayout_ = new QHBoxLayout(row_);
  const int pad = unit(16);
  rowLayout_->setContentsMargins(pad, pad, pad, 0);
  rowLayout_->setSpacing(unit(16));
  // The stretch stays last and pushes the cards to the left; rebuild() inserts them in front of
  // it.
  rowLayout_->addStretch(1);
  scroll_ = new TransparentScrollArea(row_);
  scroll_->setObjectName(u"mergeOrderScroll"_s);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  column->addWidget(scroll_, 1);
  auto* picture = new QLabel;
  picture->setObjectName(u"mergeOrderNoCandidate"_s);
  const int side = unit(140);
  picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaledToWidth(side, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  empty_ = picture;
  column->addWidget(empty_, 1);
  // The binding that calls rebuild() is made only past this check, so rebuild() can use the screen
  // and its cubit without testing them.
  if (!screen_ || !screen_->orders()) return;
  bindSlice(
      this, *screen_->orders(),
      [](const TableOrderState& s) {
        // Just the two parts of the state that mergeCandidates reads. A change of status or of
        // isUpdated alone leaves them as they were and gives no reason to replace the cards.
        return std::make_pair(s.orders, s.order ? s.order->id : std::nullopt);
      },
      [this](const auto&) { rebuild(); });
}

// A share of the given width, but never below the minimum. If the share were 0.5 and the minimum
// 300 pixels, a width of 1000 would give 500 and a width of 400 would give 300.
int MergeOrderList::cardWidth(int width) {
  return std::max(static_cast<int>(width * kWidthShare), unit(kMinWidth));
}

void MergeOrderList::rebuild() {
  for (auto* card : cards_) {
    // Taken out of the layout at once, so the new cards can be inserted from index 0. The widget
    // is hidden right away but deleted later, because the rebuild may have been set off while one
    // of its events is still being handled.
    rowLayout_->removeWidget(card);
    card->hide();
    card->deleteLater();
  }
  cards_.clear();
  const std::vector<Order> candidates = mergeCandidates(screen_->orders()->state());
  for (const Order& order : candidates) {
    auto* card = new MergeOrderItemWidget(order, screen_);
    // Installed on the card and, below, on its button, so the arrow keys scroll the row whichever
    // of the two receives them.
    card->installEventFilter(this);
    // The size before the push is the next free index: the first card goes to 0, the second to 1,
    // each ahead of the stretch.
    rowLayout_->insertWidget(static_cast<int>(cards_.size()), card);
    card->selectButton()->installEventFilter(this);
    cards_.push_back(card);
  }
  // Either the row or the picture is visible, never both.
  scroll_->setVisible(!cards_.empty());
  empty_->setVisible(cards_.empty());
  sizeCards();
  // Emitted last, when cards_ is complete, because the page's chainFocus reads the new cards from
  // it.
  emit cardsChanged();
}

// Measures by the page's width and falls back on the list's own when there is no page. It runs
// after each rebuild and each resize, as new cards start without a width.
void MergeOrderList::sizeCards() {
  const int width = cardWidth(screen_ ? screen_->width() : this->width());
  for (auto* card : cards_) card->setFixedWidth(width);
}

void MergeOrderList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  sizeCards();
}

bool MergeOrderList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      QScrollBar* bar = scroll_->horizontalScrollBar();
      // One card plus the gap, so each key press moves the row on by a whole card. With cards of
      // 400 and a gap of 16, Right goes from 0 to 416 and Left goes back to 0. The scroll bar
      // keeps the value in its range, so the ends need no check.
      const int step = cardWidth(screen_ ? screen_->width() : width()) + unit(16);
      bar->setValue(bar->value() + (key == Qt::Key_Right ? step : -step));
      // The key stops here and does not reach the card or the button as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- screen ---------------------------------------------------------------------------------

MergeOrderScreen::MergeOrderScreen(std::shared_ptr<TableOrderCubit> orders, MergeOrderLook look,
                                   QWidget* parent)
    : ScreenBase(parent), orders_(std::move(orders)), look_(std::move(look)) {
  setObjectName(u"mergeOrderScreen"_s);
  // The page below hands its focus on to the back arrow; the first card or panel wins.
  setFirstFocusWinsOnFirstShow(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new MergeOrderHeaderWidget(orders_);
  auto* bar =
      new TabletAppBar(t().common().back(), {.onBack = [this] { leave(); }, .trailing = header_});
  bar->setObjectName(u"mergeOrderAppBar"_s);
  appBar_ = bar;
  column->addWidget(bar);
  // The list reads the cubit, the look and the width from this page while it is being built, so
  // orders_ and look_ have to be set by then, as the initializer list does.
  list_ = new MergeOrderList(this);
  column->addWidget(list_, 1);
  connect(list_, &MergeOrderList::cardsChanged, this, [this] { chainFocus(); });
  // Called once by hand, because cards made in the list's constructor came before the connection
  // above.
  chainFocus();
}

QWidget* MergeOrderScreen::backButton() const {
  return backFocusOf(static_cast<TabletAppBar*>(appBar_));
}

void MergeOrderScreen::leave() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

// The first card's select button if there is a card, otherwise the back arrow.
QWidget* MergeOrderScreen::firstFocus() {
  if (!list_->cards().empty()) return list_->cards().front()->selectButton();
  return backButton();
}

// Links the back arrow and the select buttons in card order: with two cards, back to first and
// first to second. With no cards the chain has one entry and the loop does not run. A rebuild
// replaces the buttons, so the links have to be made again each time.
void MergeOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{backButton()};
  for (auto* card : list_->cards()) chain.push_back(card->selectButton());
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace zelmora
