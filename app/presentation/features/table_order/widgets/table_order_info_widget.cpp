/*
 * Shows the selected order's details on the table order screen and holds the steps for editing the
 * order and changing its guest count. A change of the order or its loading status switches between
 * placeholder, empty picture and content; the content is built anew each time from rows computed
 * by a free function. Taps on "Edit" and the guest row start coroutines on the host screen. Those
 * steps are free functions too, so other layouts can run them. They copy what they need from the
 * screen's dependencies before waiting and check the host again after each wait.
 */
#include "app/presentation/features/table_order/widgets/table_order_info_widget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/json/number_text.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/screens/table_order_screen.h"
#include "app/presentation/features/table_order/table_order_error_type.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/count_up_time/count_up_time.h"
#include "app/presentation/widgets/order/note_widget.h"
#include "app/presentation/widgets/order/table_card_painter.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::faceUnderWhite;
using table_order_parts::unit;

constexpr QRgb kRowsFace = 0xFFF4F5F5;
constexpr QRgb kToGo = 0xFFEE6227;
constexpr QRgb kDineIn = 0xFF2DAFF9;
constexpr QRgb kEditFace = 0xFFFB7331;
const QString kMissing = u"..."_s;

// The currency is handed to the date formatter along with the time flag, so it can influence how
// the date is written.
QString dateOf(const std::optional<DateTime>& at, std::optional<Currency> currency) {
  if (!at) return kMissing;
  return DateTimeUtils::getDate(*at, {.currency = currency, .isShowHhMM = true});
}

// Text of nothing but spaces counts as absent, so it produces neither a row nor a note.
bool present(const std::optional<QString>& text) {
  return text && !text->trimmed().isEmpty();
}

// The label is returned without a parent; the layout it is added to takes it over.
QLabel* pictureOf(const QString& name) {
  auto* picture = new QLabel;
  picture->setObjectName(name);
  const int side = unit(200);
  picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  return picture;
}

}  // namespace

double averageSpendCents(const Order& order) {
  // At least one guest is assumed, which avoids a division by zero for an order without a count. A
  // total of 10000 gives 3333 for three guests and 10000 for none.
  const double guests = static_cast<double>(std::max<std::int64_t>(1, order.pax));
  return roundHalfAway(order.grandTotal / guests, 0);
}

// The push order is the order on screen. The keys matter beyond naming: `renderContent` recognises
// "seatTime" by its key and builds object names from them all. Rows for guest count, customer
// name, phone and pickup time appear only when they apply; the others are there for any order.
std::vector<TableOrderInfoRow> tableOrderInfoRows(const Order& order, bool countsGuests,
                                                  bool canEdit, std::optional<Currency> currency) {
  const auto& texts = t().tableOrder();
  std::vector<TableOrderInfoRow> rows;
  rows.push_back({u"placeTime"_s, u"assets/icons/ic_clock.svg"_s, texts.placeTime(),
                  dateOf(order.createdAt, currency)});
  // The value stays empty for an order with a creation time, since a running counter takes its
  // place.
  rows.push_back({u"seatTime"_s, u"assets/icons/ic_seat.svg"_s, texts.seatTime(),
                  order.createdAt ? QString() : kMissing});
  rows.push_back({u"lastOrdered"_s, u"assets/icons/ic_clock_outline.svg"_s, texts.lastOrdered(),
                  dateOf(order.updatedAt, currency)});
  // The last field makes the row tappable, so a user who may not edit the order still sees the
  // count.
  if (countsGuests)
    rows.push_back({u"guestCount"_s, u"assets/icons/ic_seat.svg"_s, t().main().paxSheetTitle(),
                    QString::number(order.pax), canEdit});
  if (present(order.customerName))
    rows.push_back(
        {u"guests"_s, u"assets/icons/ic_person.svg"_s, texts.guests(), *order.customerName});
  if (present(order.customerPhone))
    rows.push_back({u"phone"_s, u"assets/icons/ic_phone.svg"_s, t().common().phone(),
                    formatPhoneNumber(*order.customerPhone)});
  if (order.deliveryTime)
    rows.push_back({u"pickupTime"_s, u"assets/icons/ic_delivery_time.svg"_s, texts.pickupTime(),
                    dateOf(order.deliveryTime, currency)});
  rows.push_back({u"averageSpend"_s, u"assets/icons/ic_dollar_circle.svg"_s, texts.averageSpend(),
                  texts.averageSpendValue({.value = formatCurrency(averageSpendCents(order),
                                                                   {.currency = currency})})});
  return rows;
}

QString tableOrderItemCountText(const Order& order) {
  // An order without a quantity is shown as having 0 items.
  return t().common().countItem({.n = order.itemQuantity.value_or(0)});
}

TableOrderInfoWidget::TableOrderInfoWidget(ScreenBase* host, const TableOrderScreenDeps& deps,
                                           QWidget* parent)
    : QWidget(parent), host_(host), deps_(deps) {
  setObjectName(u"tableOrderInfo"_s);
  // Shows one of its three pages at a time; `render` picks which.
  stack_ = new QStackedLayout(this);
  shimmer_ = new Skeleton(100, 100, 16);
  shimmer_->setObjectName(u"tableOrderInfoShimmer"_s);
  shimmer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  empty_ = pictureOf(u"tableOrderInfoEmpty"_s);
  content_ = new RoundedFace(color(AppColors::surface), 12);
  content_->setObjectName(u"tableOrderInfoContent"_s);
  contentColumn_ = new QVBoxLayout(content_);
  contentColumn_->setContentsMargins(unit(16), unit(16), unit(16), unit(16));
  contentColumn_->setSpacing(unit(12));
  stack_->addWidget(shimmer_);
  stack_->addWidget(empty_);
  stack_->addWidget(content_);
  // The part of the state this widget depends on. Comparing the whole order means a change to any
  // compared field of it redraws, while changes elsewhere in the state do not.
  struct Key {
    OrderDetailStatus status;
    std::optional<Order> order;
    bool operator==(const Key&) const = default;
  };
  if (deps_.orders)
    bindSlice(
        this, *deps_.orders,
        [](const TableOrderState& s) {
          return Key{s.orderStatus, s.order};
        },
        [this](const Key&) { render(deps_.orders->state()); });
}

TableOrderInfoWidget::~TableOrderInfoWidget() = default;

std::optional<Currency> TableOrderInfoWidget::currency() const {
  return deps_.currency ? deps_.currency() : std::nullopt;
}

bool TableOrderInfoWidget::countsGuests() const {
  return tableOrderCountsGuests(deps_);
}

bool TableOrderInfoWidget::canEdit(const Order& order) const {
  return tableOrderCanEdit(deps_, order);
}

void TableOrderInfoWidget::render(const TableOrderState& state) {
  // Loading is tested first, so the placeholder also covers an order still held from before.
  if (state.orderStatus == OrderDetailStatus::loading) {
    shown_ = Shown::shimmer;
    stack_->setCurrentWidget(shimmer_);
  } else if (!state.order) {
    shown_ = Shown::empty;
    stack_->setCurrentWidget(empty_);
  } else {
    shown_ = Shown::content;
    // The content is rebuilt before its page is made current, so the previous order does not show
    // through.
    renderContent(*state.order);
    stack_->setCurrentWidget(content_);
  }
  // Rendering replaces the buttons and the list, so whoever chained the old tab stops has to ask
  // for them again.
  emit tabStopsChanged();
}

// Builds a whole new body for the order instead of updating the old one. Only the seat-time
// counter can be carried over, and the widget pointers are reset or reassigned on the way.
void TableOrderInfoWidget::renderContent(const Order& order) {
  const bool editable = canEdit(order);
  const std::optional<Currency> money = currency();
  rows_ = tableOrderInfoRows(order, countsGuests(), editable, money);

  // The count-up is kept while the same order is shown, so a guest change does not restart it.
  const QString orderId = order.id.value_or(QString());
  QPointer<CountUpTime> keptSeat = seatTime_;
  const bool keepSeat = keptSeat && seatTimeFor_ == orderId && order.createdAt;
  // Detached from the old body, which would otherwise destroy the counter along with its other
  // children.
  if (keepSeat) keptSeat->setParent(nullptr);
  if (body_) {
    contentColumn_->removeWidget(body_);
    // Hidden at once because `deleteLater` removes it only when control returns to the event loop.
    // The delay matters: a handler of a widget inside the old body may still be running.
    body_->hide();
    body_->deleteLater();
  }
  // These point into the old body and are set below only in some cases, so without the reset they
  // could dangle. `edit_` and `lines_` need none, as each build assigns them.
  guestRow_ = nullptr;
  seatTime_ = nullptr;
  note_ = nullptr;

  body_ = new QWidget;
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(unit(12));

  // The header: the order's kind and "Edit".
  auto* header = new QHBoxLayout;
  // An order that does not say is treated as dine-in.
  const bool toGo = order.toGo.value_or(false);
  auto* kindFace = new RoundedFace(faceUnderWhite(toGo ? kToGo : kDineIn), 8);
  auto* kindRow = new QHBoxLayout(kindFace);
  kindRow->setContentsMargins(unit(12), unit(6), unit(12), unit(6));
  kind_ = new ThemedLabel(toGo ? t().common().toGo() : t().common().dineIn(), TextRole::labelLarge,
                          color(0xFFFFFFFF));
  kind_->setObjectName(u"orderKind"_s);
  kindRow->addWidget(kind_);
  header->addWidget(kindFace, 0, Qt::AlignVCenter);
  header->addStretch(1);
  auto* editFace = new QWidget;
  auto* editRow = new QHBoxLayout(editFace);
  editRow->setContentsMargins(0, 0, 0, 0);
  editRow->setSpacing(unit(8));
  const QColor editInk = editable ? color(0xFFFFFFFF) : color(AppColors::disabledLabel);
  editRow->addWidget(new SvgIcon(u"assets/icons/ic_pencil.svg"_s,
                                 SvgIcon::Options{.width = 20, .height = 20, .tint = editInk}));
  auto* editLabel = new ThemedLabel(t().common().edit(), TextRole::labelLarge, editInk);
  editRow->addWidget(editLabel);
  ButtonOptions editOptions;
  editOptions.background = faceUnderWhite(kEditFace);
  editOptions.height = 44;
  // The button stays in place when the order may not be edited, disabled and with the grey ink
  // chosen above.
  editOptions.disabled = !editable;
  editOptions.padding = QMargins(unit(16), 0, unit(16), 0);
  editOptions.throttleTag = u"tableOrderEdit"_s;
  edit_ = new ButtonContainer(
      editFace,
      [this] {
        if (host_) host_->run(onEdit(), u"tableOrderEdit"_s);
      },
      editOptions);
  edit_->setObjectName(u"editOrder"_s);
  edit_->setAccessibleName(t().common().edit());
  header->addWidget(edit_);
  column->addLayout(header);

  // Two fifths of rows, three fifths of lines.
  auto* halves = new QHBoxLayout;
  halves->setSpacing(unit(16));
  auto* rowsFace = new RoundedFace(color(kRowsFace), 12);
  rowsFace->setObjectName(u"tableOrderInfoRows"_s);
  auto* rowsColumn = new QVBoxLayout(rowsFace);
  rowsColumn->setContentsMargins(unit(12), unit(12), unit(12), unit(12));
  rowsColumn->setSpacing(unit(12));
  // Darkened against the face of the rows, not the surface around them, because that is what the
  // labels lie on.
  const QColor labelInk = color(TableCardPainter::readableOn(0xFF7A838C, kRowsFace));
  for (const TableOrderInfoRow& row : rows_) {
    auto* item = new QWidget;
    item->setObjectName(u"infoRow_"_s + row.key);
    auto* line = new QHBoxLayout(item);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(unit(8));
    line->addWidget(new SvgIcon(row.icon, SvgIcon::Options{.width = 20, .height = 20}), 0,
                    Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(unit(2));
    auto* label = new ThemedLabel(row.label, TextRole::bodySmall, labelInk);
    label->setObjectName(u"infoLabel"_s);
    texts->addWidget(label);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(unit(6));
    // The counter needs a start time, so an order without a creation time falls to the other
    // branch and shows the missing mark.
    if (row.key == u"seatTime"_s && order.createdAt) {
      seatTime_ = keepSeat ? keptSeat.data() : new CountUpTime(*order.createdAt, deps_.timers);
      seatTime_->setObjectName(u"seatTimeCount"_s);
      // Remembers which order the counter belongs to; the next render compares it before keeping
      // the counter.
      seatTimeFor_ = orderId;
      valueRow->addWidget(seatTime_);
    } else {
      auto* value =
          new ThemedLabel(row.key == u"seatTime"_s ? kMissing : row.value, TextRole::bodyMedium);
      value->setObjectName(u"infoValue"_s);
      value->setWordWrap(true);
      valueRow->addWidget(value, 1);
    }
    if (row.tappable)
      valueRow->addWidget(new SvgIcon(
          u"assets/icons/ic_pencil.svg"_s,
          SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::primary)}));
    valueRow->addStretch(1);
    texts->addLayout(valueRow);
    line->addLayout(texts, 1);
    // The finished row is wrapped as the content of a tap area, and that wrapper goes into the
    // column and the Tab chain in its place.
    if (row.tappable) {
      auto* tap = new InkwellWidget(item, [this] {
        if (host_) host_->run(onGuestCount(), u"tableOrderGuests"_s);
      });
      tap->setObjectName(u"guestCountRow"_s);
      tap->setAccessibleName(row.label);
      guestRow_ = tap;
      rowsColumn->addWidget(tap);
    } else {
      rowsColumn->addWidget(item);
    }
  }
  rowsColumn->addStretch(1);
  halves->addWidget(rowsFace, 2);

  auto* linesHalf = new QWidget;
  auto* linesColumn = new QVBoxLayout(linesHalf);
  linesColumn->setContentsMargins(0, 0, 0, 0);
  linesColumn->setSpacing(unit(8));
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(unit(8));
  countRow->addWidget(
      new SvgIcon(u"assets/icons/ic_food.svg"_s, SvgIcon::Options{.width = 20, .height = 20}));
  itemCount_ = new ThemedLabel(tableOrderItemCountText(order), TextRole::titleSmall);
  itemCount_->setObjectName(u"itemCount"_s);
  countRow->addWidget(itemCount_, 1);
  linesColumn->addLayout(countRow);
  lines_ = new TableOrderProductList;
  lines_->setObjectName(u"tableOrderLines"_s);
  std::vector<TableOrderProductLine> shownLines;
  shownLines.reserve(order.orderItems.size());
  // Each line is a copy of the order's item, so the list does not depend on the state it was built
  // from. The "to go" flag is the order's own and is the same for all lines.
  for (const OrderItem& item : order.orderItems) {
    TableOrderProductLine row;
    row.line = item;
    row.background = line_colors::card;
    row.padding = 12;
    row.nameFlex = 1;
    row.toGo = toGo;
    shownLines.push_back(std::move(row));
  }
  // The painter gets the session and currency before the lines, so they are in place when the
  // lines arrive. Without a session source a default session is used.
  lines_->painter()->setContext(
      {deps_.orderSession ? deps_.orderSession() : OrderSession{}, money});
  lines_->setLines(
      std::make_shared<const std::vector<TableOrderProductLine>>(std::move(shownLines)));
  linesColumn->addWidget(lines_, 1);
  halves->addWidget(linesHalf, 3);
  column->addLayout(halves, 1);

  if (present(order.note)) {
    note_ = new NoteWidget(*order.note);
    note_->setObjectName(u"tableOrderNote"_s);
    column->addWidget(note_);
  }
  // The kept counter has no parent since it was detached. If no row took it back it would leak, so
  // it is deleted here.
  if (keepSeat && !seatTime_) delete keptSeat.data();
  contentColumn_->addWidget(body_);
}

std::vector<QWidget*> TableOrderInfoWidget::tabStops() const {
  std::vector<QWidget*> stops;
  // The pointers still refer to the last content while the placeholder or the empty picture is
  // shown, so the page decides and not the pointers.
  if (shown_ != Shown::content) return stops;
  if (edit_) stops.push_back(edit_);
  if (guestRow_) stops.push_back(guestRow_);
  if (lines_) stops.push_back(lines_);
  return stops;
}

namespace {

// Holds the table order weakly while the edit page is open, so the wait does not keep it alive
// after the screen has closed.
QCoro::Task<> editTableOrderOnPhone(std::weak_ptr<TableOrderCubit> orders) {
  const std::optional<bool> saved = co_await AppNavigate::pushNamed<bool>(RouteName::editOrder);
  // Leaving the page without a result counts the same as false: nothing was saved and no refresh
  // is needed.
  if (saved != true) co_return;
  if (auto o = orders.lock()) o->refreshTable();
}

}  // namespace

QCoro::Task<> TableOrderInfoWidget::onEdit() {
  // The callback below runs later, perhaps after this widget is gone, so it captures these copies
  // and not `this`.
  auto goHome = deps_.goHome;
  QPointer<ScreenBase> host = host_;
  const std::weak_ptr<TableOrderCubit> tableOrders(deps_.orders);
  auto edited = editSelectedTableOrder(host_, deps_, [host, goHome, tableOrders] {
    if (kitIsSmallDevice()) {
      // The phone edits in "/editOrder" over the table order, which a save shows anew.
      if (host) host->run(editTableOrderOnPhone(tableOrders), u"tableOrder.editOnPhone"_s);
      return;
    }
    // The sale screen's cart panel edits the order the edit holder now holds.
    if (goHome)
      goHome();
    else
      AppNavigate::popUtilHome();
  });
  co_await std::move(edited);
}

bool tableOrderCanEdit(const TableOrderScreenDeps& deps, const Order& order) {
  // The same check serves the desktop content, the phone sheet and the guest-count steps, so they
  // agree on who may edit. Without a session source it runs with a default session.
  return order.canEdit(deps.orderSession ? deps.orderSession() : OrderSession{});
}

// Opens the selected order for editing in three steps: permission, a fresh copy of the order, then
// the editor. `onOpened` runs only when the editor reports no error and the host still exists.
QCoro::Task<> editSelectedTableOrder(QPointer<ScreenBase> host, const TableOrderScreenDeps& deps,
                                     std::function<void()> onOpened) {
  if (!deps.orders || !host) co_return;
  // Copied, because `selectOrder` below replaces the state this comes from; its id is needed
  // afterwards for the comparison.
  const std::optional<Order> order = deps.orders->state().order;
  if (!order) co_return;
  // Taken now: `deps` belongs to the screen, which may go while a step waits.
  std::shared_ptr<UserCubit> user = deps.user;
  std::shared_ptr<ManagerPinPrompt> prompt = deps.pinPrompt;
  std::shared_ptr<TableOrderCubit> orders = deps.orders;
  const auto openEdit = deps.openEdit;
  const auto session = deps.orderSession;
  // Checked before the user is asked for anything, so a PIN is not requested for an editor that
  // cannot open.
  if (!user || !prompt || !openEdit) {
    logger().e(u"Table order edit: no session holder, manager check or order editor here"_s);
    co_return;
  }
  // Reads the session at the time of the call, so the check after the waits uses current rights
  // and not those at the tap.
  const auto editable = [session](const Order& o) {
    return o.canEdit(session ? session() : OrderSession{});
  };
  const bool canVoid = user->state().user && user->state().user->canVoidOrder();
  auto asked = user->requireActionPermission(*prompt, canVoid);
  // Three outcomes: no value means permission was not given and the steps end, an empty string
  // means the user's own right suffices, and other text identifies the approver.
  const std::optional<QString> approver = co_await std::move(asked);
  if (!host || !host->mounted() || !approver) co_return;
  // The user's own right carries no approver.
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  // The loader stays up from here through the editor's answer; each path that still has a host
  // hides it again.
  if (!host->loaderVisible()) host->showLoading();
  // The shop may have closed or cancelled the order since it was shown: the editor takes the
  // order as the shop has it now, and only while it is open.
  co_await orders->selectOrder(order->id.value_or(QString()));
  // `orders` is a shared copy and outlives the screen, but without a host there is nothing left to
  // show.
  if (!host) co_return;
  const std::optional<Order> current = orders->state().order;
  // The id is compared because the selection may have moved to another order during the wait, and
  // permission was asked for the first one.
  if (!current || current->id != order->id || !editable(*current)) {
    host->hideLoading();
    ToastContainer::showError(host, msg(OrderEditTypeError::order_invalid),
                              t().common().notification());
    // Brings the screen in line with the shop, since the order it showed is no longer the one to
    // edit.
    orders->refreshTable();
    co_return;
  }
  // The editor answers through a callback, so this coroutine can end before the answer comes. The
  // callback therefore owns its captures and checks the host again.
  openEdit(std::move(approvedById), *current,
           [host, onOpened = std::move(onOpened)](std::optional<QString> error) {
             if (!host) return;
             // Hidden before the outcome is looked at, so neither the error toast nor the next
             // page has the loader over it.
             host->hideLoading();
             if (!error) {
               if (onOpened) onOpened();
               return;
             }
             // A key that is not recognised gives no type, and the general message is shown in
             // place of the raw key.
             const std::optional<OrderEditTypeError> type = orderEditTypeErrorFromKey(*error);
             ToastContainer::showError(host, type ? msg(*type) : t().common().somethingWentWrong(),
                                       t().common().notification());
           });
}

QCoro::Task<> TableOrderInfoWidget::onGuestCount() {
  auto changing = changeSelectedGuestCount(host_, deps_);
  // The result is dropped here, whereas the phone's sheet uses it to decide whether to go back to
  // the table order.
  co_await std::move(changing);
}

bool tableOrderCountsGuests(const TableOrderScreenDeps& deps) {
  // Without a user holder or a current shop the answer is no, so the guest row is left out.
  if (!deps.user) return false;
  const auto& shop = deps.user->state().currentShop;
  return shop && shop->setting.isCountGuest;
}

// Asks for a count, then sends it. True means the update reported success; a closed sheet, a
// missing order, a lack of rights or an error all give false, and only an error shows a toast.
QCoro::Task<bool> changeSelectedGuestCount(QPointer<ScreenBase> host,
                                           const TableOrderScreenDeps& deps) {
  if (!host || !deps.orders || !deps.inputPax) co_return false;
  const std::optional<Order> order = deps.orders->state().order;
  if (!order || !tableOrderCanEdit(deps, *order)) co_return false;
  // `deps` belongs to the screen, which may be gone once the sheet closed.
  std::shared_ptr<TableOrderCubit> orders = deps.orders;
  // Stays empty when the sheet closes without a choice. It is shared so that the callback's copy
  // remains valid however long the sheet holds it.
  auto chosen = std::make_shared<std::optional<std::int64_t>>();
  // The sheet starts at no less than one guest, so an order with a count of 0 opens at 1.
  auto asked = deps.inputPax(host, std::max<std::int64_t>(1, order->pax),
                             [chosen](std::int64_t count) { *chosen = count; });
  co_await std::move(asked);
  // The request starts once the sheet is closed, so its answer never races that close.
  if (!host || !*chosen) co_return false;
  // The two levels differ: an empty outer value means the update never answered, an empty inner
  // one means success, and an inner text is the error.
  auto outcome = std::make_shared<std::optional<std::optional<QString>>>();
  auto changing =
      orders->updatePax(**chosen, [outcome](std::optional<QString> error) { *outcome = error; });
  co_await std::move(changing);
  // An update that never answered is not taken as a success, and the caller is told that nothing
  // changed.
  if (!host || !*outcome) co_return false;
  if (const std::optional<QString>& error = **outcome) {
    ToastContainer::showError(
        host, tableOrderErrorMessage(error).value_or(t().common().somethingWentWrong()),
        t().common().notification());
    co_return false;
  }
  co_return true;
}

}  // namespace zelmora
