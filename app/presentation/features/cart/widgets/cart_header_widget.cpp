/*
 * Builds the wide header row with type segments, a table or ticket button and a guest count, in
 * one variant for the cart and one for an edited order. Both derive from HeaderRow: their bindings
 * write into its shown_ record and call render(), which passes the fields down to the part
 * widgets. Taps travel the other way, through callbacks given at construction, and end as events
 * or modals. The rest are the handlers for the outcome of a ticket check and two small pieces, a
 * strip with the order's number and an item for one open cart.
 */
#include "app/presentation/features/cart/widgets/cart_header_widget.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/order/order_edit_type_error.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/fit_label.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace cart_header_parts {

namespace {

constexpr double kMinTextSize = 12;  // labels shrink to fit, never below the readable floor

int optionHeight() {
  return Scale::px(Scale::w(HeaderRow::kOptionHeight));
}

// The shared label of the buttons here. It ignores the mouse so that a press on the text reaches
// the button under it, and takes plain text so that markup in a table name is not interpreted.
FitLabel* fitLabel(TextRole role, QColor textColor) {
  auto* label = new FitLabel(QString(), role, textColor, kMinTextSize);
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

}  // namespace

// One segment of the type selector. Selected: dark with white text; else light grey with dark
// text; disabled: half opacity and inert.
class CartTypeItemWidget : public FocusTapTarget {
 public:
  CartTypeItemWidget(std::function<void()> onTap, QWidget* parent = nullptr)
      : FocusTapTarget(std::move(onTap), Options{.radius = 8}, parent) {
    label_ = fitLabel(TextRole::headlineSmall, color(AppColors::text));
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(8)), 0);
    layout->addWidget(label_);
    // The half opacity is set once and the effect only switched on and off; while it is off the
    // segment paints as if it had none.
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(0.5);
    opacity_->setEnabled(false);
    setGraphicsEffect(opacity_);
  }

  // shown_ lets the first call through even when its values match the defaults, since the fill and
  // colours have not been set until then. A change of language arrives as a different label and so
  // passes too.
  void setState(const QString& label, bool selected, bool disabled) {
    // Restyling a label is not free: the header renders on every cart state.
    if (shown_ && selected == selected_ && disabled == disabled_ && label == label_->fullText())
      return;
    shown_ = true;
    selected_ = selected;
    disabled_ = disabled;
    label_->setFullText(label);
    label_->setTextColor(selected ? QColor(Qt::white) : color(AppColors::text));
    setFill(selected ? color(AppColors::text) : color(AppColors::disabled));
    opacity_->setEnabled(disabled);
    // The fading alone would leave the segment live; this stops the taps.
    setTapEnabled(!disabled);
  }

  bool isSelected() const { return selected_; }
  bool isDisabled() const { return disabled_; }
  FitLabel* label() const { return label_; }

 private:
  FitLabel* label_;
  QGraphicsOpacityEffect* opacity_;
  bool shown_ = false;
  bool selected_ = false;
  bool disabled_ = false;
};

// Holds the segments in items_ side by side with their types in types_: the same index means the
// same type, and both setState() and onTap() rely on it. The two are only changed together, in
// setState().
class TypeTabWidget : public QWidget {
 public:
  using OnChange = std::function<void(CartType)>;

  explicit TypeTabWidget(OnChange onChange, QWidget* parent = nullptr)
      : QWidget(parent), onChange_(std::move(onChange)) {
    setObjectName(u"cartTypeTabs"_s);
    row_ = new QHBoxLayout(this);
    const int pad = Scale::px(Scale::w(2));
    row_->setContentsMargins(pad, pad, pad, pad);
    row_->setSpacing(pad);
    setFixedHeight(optionHeight());
  }

  void setState(const std::vector<CartType>& types, CartType current, bool hasBillableItem) {
    // Segments are remade only when the list differs, so an ordinary state keeps the widgets and
    // with them the keyboard focus. Deleting a widget also takes it out of its parent and its
    // layout, so row_ needs no clearing.
    if (types != types_) {
      // The list of types changed: one segment per type, in that order.
      for (auto* item : items_) delete item;
      items_.clear();
      types_ = types;
      for (CartType type : types_) {
        // Captures the type and not its index, so that onTap() looks the place up in the current
        // list.
        auto* item = new CartTypeItemWidget([this, type] { onTap(type); }, this);
        // Keeps the part after the dot: "CartType.toGo" names the segment "cartType_toGo".
        item->setObjectName(u"cartType_"_s + logText(type).section(u'.', 1));
        row_->addWidget(item, 1);
        if (!items_.empty()) setTabOrder(items_.back(), item);
        items_.push_back(item);
      }
    }
    current_ = current;
    // Runs on every call, also with an unchanged list; each segment returns early if nothing about
    // it changed.
    for (std::size_t i = 0; i < types_.size(); ++i) {
      const CartType type = types_[i];
      items_[i]->setState(toName(type), type == current, type == CartType::toGo && hasBillableItem);
    }
  }

  const std::vector<CartTypeItemWidget*>& items() const { return items_; }
  QWidget* lastItem() const { return items_.empty() ? nullptr : items_.back(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()), Scale::r(10), Scale::r(10));
  }

 private:
  void onTap(CartType type) {
    // The selected segment and a disabled one send nothing.
    const auto it = std::find(types_.begin(), types_.end(), type);
    // A type that has left the list since the segment was made is ignored.
    if (it == types_.end()) return;
    const auto* item = items_[static_cast<std::size_t>(it - types_.begin())];
    if (item->isSelected() || item->isDisabled()) return;
    if (onChange_) onChange_(type);
  }

  OnChange onChange_;
  QHBoxLayout* row_;
  std::vector<CartType> types_;
  std::vector<CartTypeItemWidget*> items_;
  CartType current_ = CartType::dineIn;
};

// A white button of the header's height and the fixed width: a label that fits and a down
// arrow (the table button and the ticket button).
class ChoiceButton : public FocusTapTarget {
 public:
  explicit ChoiceButton(std::function<void()> onTap, QWidget* parent = nullptr)
      : FocusTapTarget(std::move(onTap), Options{.fill = QColor(Qt::white), .radius = 10}, parent) {
    label_ = fitLabel(TextRole::headlineSmall, color(AppColors::text));
    auto* layout = new QHBoxLayout(this);
    const int pad = Scale::px(Scale::w(8));
    layout->setContentsMargins(pad, 0, pad, 0);
    layout->setSpacing(Scale::px(Scale::w(4)));
    layout->addWidget(label_, 1);
    layout->addWidget(
        SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 16, color(AppColors::text)));
    // The fixed width keeps the row from shifting when the table and ticket buttons swap or a name
    // gets longer; a long label has to shrink to fit.
    setFixedSize(Scale::px(Scale::w(HeaderRow::kMaxWidth)), optionHeight());
  }
  void setLabel(const QString& text) { label_->setFullText(text); }
  FitLabel* label() const { return label_; }

 private:
  FitLabel* label_;
};

// Holds both buttons for good and shows the one the type calls for, so a change of type makes no
// new widgets.
class TypeActionWidget : public QWidget {
 public:
  TypeActionWidget(std::function<void()> onChooseTable, std::function<void()> onChooseTicket,
                   QWidget* parent = nullptr)
      : QWidget(parent) {
    table_ = new ChoiceButton(std::move(onChooseTable), this);
    table_->setObjectName(u"chooseTable"_s);
    ticket_ = new ChoiceButton(std::move(onChooseTicket), this);
    ticket_->setObjectName(u"chooseTicket"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_);
    layout->addWidget(ticket_);
    setTabOrder(table_, ticket_);
  }

  // The hidden button may be an end of the tab chain too: Qt passes over hidden widgets when Tab
  // moves the focus.
  QWidget* lastButton() const { return ticket_; }
  QWidget* firstButton() const { return table_; }

  // Dine-in shows the table button, to-go the ticket button.
  void setState(CartType type, const std::optional<QString>& tableName,
                const std::optional<std::int64_t>& ticketNumber) {
    const auto& main = t().main();
    table_->setVisible(type == CartType::dineIn);
    ticket_->setVisible(type == CartType::toGo);
    // A table without a name or with an empty one shows the invitation to choose, like no table at
    // all.
    table_->setLabel(tableName && !tableName->isEmpty() ? *tableName : main.chooseTable());
    ticket_->setLabel(ticketNumber ? t().common().ticketNumber({.value = *ticketNumber})
                                   : main.chooseTicket());
    // For any other type the whole widget hides, so the row leaves no gap for it.
    setVisible(type == CartType::dineIn || type == CartType::toGo);
  }

 private:
  ChoiceButton* table_;
  ChoiceButton* ticket_;
};

class GuestCountEditButton : public FocusTapTarget {
 public:
  explicit GuestCountEditButton(std::function<void()> onTap, QWidget* parent = nullptr)
      : FocusTapTarget(std::move(onTap), Options{.fill = QColor(Qt::white), .radius = 10}, parent) {
    setObjectName(u"guestCount"_s);
    count_ = fitLabel(TextRole::headlineSmall, color(AppColors::text));
    count_->setObjectName(u"guestCountText"_s);
    auto* layout = new QHBoxLayout(this);
    const int pad = Scale::px(Scale::w(10));
    layout->setContentsMargins(pad, 0, pad, 0);
    layout->setSpacing(Scale::px(Scale::w(6)));
    layout->addWidget(SvgIcon::passive(u"assets/icons/ic_seat.svg"_s, 20, color(AppColors::text)));
    layout->addWidget(count_);
    setFixedHeight(optionHeight());
    // At least as wide as it is high, so a single digit does not make it narrower than a square.
    setMinimumWidth(optionHeight());
  }
  void setCount(std::int64_t count) {
    count_->setFullText(QString::number(count));
    // Reserves the width of the number plus 2 pixels, so the label is not squeezed into shrinking:
    // a text 18 pixels wide gets at least 20. It must follow setFullText(), whose text it
    // measures.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance(count_->fullText()) + 2);
  }

 private:
  FitLabel* count_;
};

// Takes its four callbacks from the subclass and passes each to the part that fires it. The
// segments stretch over the free width, the other parts keep their own.
HeaderRow::HeaderRow(std::function<void(CartType)> onType, std::function<void()> onChooseTable,
                     std::function<void()> onChooseTicket, std::function<void()> onGuests,
                     QWidget* parent)
    : QWidget(parent) {
  types_ = new TypeTabWidget(std::move(onType), this);
  action_ = new TypeActionWidget(std::move(onChooseTable), std::move(onChooseTicket), this);
  guests_ = new GuestCountEditButton(std::move(onGuests), this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(types_, 1);
  row->addWidget(action_);
  row->addWidget(guests_);
}

// With no user nothing is bound and isCountGuest keeps its initial value. Having no current shop
// reads as false.
void HeaderRow::followGuestSetting(const std::shared_ptr<UserCubit>& user) {
  if (!user) return;
  bindSlice(
      this, *user,
      [](const UserState& s) { return s.currentShop && s.currentShop->setting.isCountGuest; },
      [this](bool countGuest) {
        shown_.isCountGuest = countGuest;
        render();
      });
}

// Appends the control after the guest button, where the layout makes it a child of the row.
// trailing_ holds one control, the last one added, for the tab order.
void HeaderRow::addTrailing(QWidget* control) {
  trailing_ = control;
  layout()->addWidget(control);
  keepReadingOrder();
}

// Pushes the whole of shown_ down on every call, with no comparison at this level; the segments
// check for themselves whether they changed.
void HeaderRow::render() {
  types_->setState(shown_.types, shown_.type, shown_.hasBillableItem);
  // Right after the segments, which setState() may just have replaced: new widgets join the end of
  // Qt's focus chain.
  keepReadingOrder();
  action_->setState(shown_.type, shown_.tableName, shown_.ticketNumber);
  guests_->setCount(shown_.numOfPeople);
  // The count appears only when the shop counts guests, the type is dine-in and a table is set.
  guests_->setVisible(shown_.isCountGuest && shown_.type == CartType::dineIn &&
                      shown_.tableName.has_value());
}

// Segments are made anew when the shop's types change, after the buttons: Tab follows the
// reading order again (also once the header sits in its window).
void HeaderRow::keepReadingOrder() {
  // Links neighbours in pairs from left to right: with two segments the chain is segment 1,
  // segment 2, table, ticket, guests, then the trailing control if there is one. With no segments
  // it starts at the table button.
  QWidget* previous = nullptr;
  for (QWidget* item : types_->items()) {
    if (previous) setTabOrder(previous, item);
    previous = item;
  }
  if (previous) setTabOrder(previous, action_->firstButton());
  setTabOrder(action_->firstButton(), action_->lastButton());
  setTabOrder(action_->lastButton(), guests_);
  if (trailing_) setTabOrder(guests_, trailing_);
}

void HeaderRow::showEvent(QShowEvent* event) {
  // Qt keeps the tab order per window, so an order set while the row had no final window may not
  // hold; by now it has one.
  QWidget::showEvent(event);
  keepReadingOrder();
}

void HeaderRow::changeEvent(QEvent* event) {
  // Needed because the titles are looked up during render() and not stored in shown_.
  if (event->type() == QEvent::LanguageChange) render();
  QWidget::changeEvent(event);
}

// Maps three cases: "error" means the ticket number is taken, an empty string a network failure,
// and any other text is shown as it came.
QString ticketCheckFailureText(const QString& error) {
  // The holders answer a refusal with the bare key "error".
  if (error == u"error"_s) return kitText("common.ticketNumberExist");
  return error.isEmpty() ? kitText("common.networkFailed") : error;
}

// Makes the callback that finishes a ticket check: no value means accepted, a value is the error.
// It captures `modals` by shared_ptr and uses it unchecked, so a null one must not be passed.
std::function<void(std::optional<QString>)> ticketCheckOutcome(ScreenBase* screen,
                                                               std::shared_ptr<SaleModals> modals,
                                                               std::function<void()> onAccepted) {
  return screen->guarded([screen, modals = std::move(modals),
                          onAccepted = std::move(onAccepted)](std::optional<QString> error) {
    // Comes first because both outcomes end the wait.
    screen->hideLoading();
    if (error) {
      ToastContainer::showError(screen, ticketCheckFailureText(*error),
                                kitText("common.notification"));
      // The sheet stays open on a refusal, so another number can be tried, and onAccepted is not
      // called.
      return;
    }
    // The sheet goes before onAccepted runs, so whatever that opens does not meet the old sheet.
    modals->closeSheet(screen);
    if (onAccepted) onAccepted();
  });
}

}  // namespace cart_header_parts

using namespace cart_header_parts;

// The lambdas go to the base before deps_ is initialised. That works because they capture `this`
// and read deps_ only on a tap, after construction; the base constructor must not call them.
CartHeaderInfoWidget::CartHeaderInfoWidget(CartViewDeps deps, std::function<void()> onChooseTable,
                                           std::function<void()> onChooseTicket, QWidget* parent)
    : HeaderRow(
          [this](CartType type) {
            if (deps_.cart) deps_.cart->add(UpdateCartTypeEvent{type});
          },
          std::move(onChooseTable), std::move(onChooseTicket),
          [this] {
            if (!deps_.modals) return;
            // The last argument is left empty here, where the order-edit header passes a callback
            // that sends the count to its order.
            unawaited(deps_.modals->showInputPaxModal(this, shown_.numOfPeople, {}));
          },
          parent),
      deps_(std::move(deps)) {
  setObjectName(u"cartHeader"_s);
  if (deps_.cart) {
    // Writes every field but isCountGuest, which followGuestSetting() owns. A cart state with no
    // types is shown as dine-in alone.
    bindState(this, *deps_.cart, [this](const CartState& s) {
      const Cart& cart = s.activeCart();
      shown_.types = s.types.empty() ? std::vector<CartType>{CartType::dineIn} : s.types;
      shown_.type = cart.type;
      shown_.hasBillableItem = s.hasBillableItem();
      shown_.tableName = cart.selectedTable ? cart.selectedTable->name : std::nullopt;
      shown_.ticketNumber = cart.ticketNumber;
      shown_.numOfPeople = cart.numOfPeople;
      render();
    });
  }
  followGuestSetting(deps_.user);
  // Draws the row from the initial record when there is neither a cart nor a user to follow.
  render();
}

// Same row over an edited order, with a cancel button at its end. As in the cart header, the
// callbacks reach deps_ only when tapped, after it is initialised.
OrderEditHeaderWidget::OrderEditHeaderWidget(CartViewDeps deps, std::function<void()> onChooseTable,
                                             std::function<void()> onChooseTicket, QWidget* parent)
    : HeaderRow([this](CartType type) { onType(type); }, std::move(onChooseTable),
                std::move(onChooseTicket), [this] { onGuests(); }, parent),
      deps_(std::move(deps)) {
  setObjectName(u"orderEditHeader"_s);
  // Leaving the edit is a local reset: nothing to confirm, nothing that can fail.
  cancel_ = new FocusTapTarget(
      [this] {
        if (deps_.order) deps_.order->add(ResetOrderEvent{});
      },
      FocusTapTarget::Options{.fill = color(AppColors::error), .radius = 10}, this);
  cancel_->setObjectName(u"cancelOrderEdit"_s);
  cancelLabel_ = new ThemedLabel(QString(), TextRole::headlineSmall, QColor(Qt::white));
  cancelLabel_->setObjectName(u"cancelOrderEditText"_s);
  cancelLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  cancelLabel_->setAlignment(Qt::AlignCenter);
  auto* inner = new QHBoxLayout(cancel_);
  const int pad = Scale::px(Scale::w(16));
  inner->setContentsMargins(pad, 0, pad, 0);
  inner->addWidget(cancelLabel_);
  cancel_->setFixedHeight(optionHeight());
  // Joins the row and the tab order before the bindings below start to render.
  addTrailing(cancel_);

  if (deps_.cart) {
    // The cart gives only the list of types, so changes to its lines or table leave this header
    // alone.
    bindSlice(
        this, *deps_.cart, [](const CartState& s) { return s.types; },
        [this](const std::vector<CartType>& types) {
          shown_.types = types.empty() ? std::vector<CartType>{CartType::dineIn} : types;
          render();
        });
  }
  if (deps_.order) {
    // Each order state rewrites everything except the types and the guest setting. An empty table
    // name becomes no name, which also hides the guest count, and without an order the number of
    // guests falls back to 1.
    bindState(this, *deps_.order, [this](const OrderState& s) {
      const EditOrderMetadata& m = s.metadata;
      shown_.type = m.toGo ? CartType::toGo : CartType::dineIn;
      shown_.hasBillableItem = OrderStateExt::hasBillableItem(s, deps_.order->pricing());
      shown_.tableName =
          m.tableName && !m.tableName->isEmpty() ? m.tableName : std::optional<QString>();
      shown_.ticketNumber = m.ticketNumber;
      shown_.numOfPeople = s.order ? s.order->pax : 1;
      render();
    });
  }
  followGuestSetting(deps_.user);
  // The label was made empty; its text is set here and again on a change of language.
  cancelLabel_->setText(t().common().cancel());
  render();
}

// HeaderRow::render() does not know the cancel label, so it is translated here before the base
// handles the rest.
void OrderEditHeaderWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) cancelLabel_->setText(t().common().cancel());
  HeaderRow::changeEvent(event);
}

void OrderEditHeaderWidget::onType(CartType type) {
  if (!deps_.order) return;
  // Only the type changes: the table name, ticket and customer stay with the order.
  EditOrderMetadata metadata = deps_.order->state().metadata;
  // A copy of the current metadata goes back with one flag changed. Any type but to-go clears it,
  // since the order knows just the two.
  metadata.toGo = type == CartType::toGo;
  deps_.order->add(UpdateOrderMetadataEvent{metadata});
}

// Opens the guest modal with the count now shown and sends the confirmed number to the order.
void OrderEditHeaderWidget::onGuests() {
  if (!deps_.modals || !deps_.order) return;
  // The confirm and error callbacks may run after the header is gone. They hold the order by
  // shared_ptr, so the change is still sent, and the header by QPointer, so that its absence is
  // noticed.
  QPointer<OrderEditHeaderWidget> self(this);
  const std::shared_ptr<OrderBloc> order = deps_.order;
  auto onConfirm = [self, order](std::int64_t pax) {
    order->add(OrderUpdatePaxEvent{
        pax, [self](std::optional<QString> error) {
          // No error means the change went through and nothing needs saying; a failure with the
          // header gone has no widget to show the toast on.
          if (!error || !self) return;
          ToastContainer::showError(self,
                                    orderEditErrorMessage(*error, OrderEditAction::headerUpdate),
                                    t().common().notification());
        }});
  };
  unawaited(deps_.modals->showInputPaxModal(this, shown_.numOfPeople, std::move(onConfirm)));
}

// Shows a number handed in once: "12" reads "#12".
OrderEditTabHeaderWidget::OrderEditTabHeaderWidget(const QString& number, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"orderEditTabHeader"_s);
  auto* chip = new QWidget(this);
  chip->setObjectName(u"orderNumberChip"_s);
  auto* person =
      new SvgIcon(u"assets/icons/ic_person_filled.svg"_s,
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::text)});
  number_ = new ThemedLabel(u"#"_s + number, TextRole::headlineSmall, color(AppColors::text));
  number_->setObjectName(u"orderNumber"_s);
  number_->setTextFormat(Qt::PlainText);
  auto* inner = new QHBoxLayout(chip);
  const int pad = Scale::px(Scale::w(8));
  inner->setContentsMargins(pad, 0, pad, 0);
  inner->setSpacing(Scale::px(Scale::w(4)));
  inner->addWidget(person);
  inner->addWidget(number_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::px(Scale::w(12)), 0, Scale::px(Scale::w(12)), 0);
  row->addWidget(chip);
  // Pushes the chip to the left edge instead of letting it spread over the strip.
  row->addStretch(1);
  setFixedHeight(Scale::px(Scale::w(kHeight)));
}

void OrderEditTabHeaderWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
}

// The icon, text style and colours are all picked here from `selected`, which is also set as a
// property on the widget.
CartClientItemWidget::CartClientItemWidget(int number, bool selected, bool removable,
                                           std::function<void()> onRemove,
                                           std::function<void()> onTap, QWidget* parent)
    : FocusTapTarget(std::move(onTap), Options{.radius = 8}, parent), selected_(selected) {
  setObjectName(u"cartClient"_s);
  setProperty("selected", selected);
  auto* person = new SvgIcon(
      selected ? u"assets/icons/ic_person_filled.svg"_s : u"assets/icons/ic_person.svg"_s,
      SvgIcon::Options{
          .width = 20,
          .height = 20,
          .tint = selected ? color(AppColors::text) : color(AppColors::disabledLabel)});
  // The icon and the number let the mouse through, so a press on either one counts as a tap on the
  // item.
  person->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* label = new ThemedLabel(
      QString::number(number), selected ? TextRole::headlineSmall : TextRole::titleSmall,
      selected ? color(AppColors::text) : color(AppColors::disabledLabel));
  label->setObjectName(u"cartClientNumber"_s);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  number_ = label;
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(person);
  row->addWidget(label);
  if (removable) {
    // A tap target of its own inside the item, with its own callback; it is made only for a
    // removable cart.
    remove_ = new FocusTapTarget(std::move(onRemove), Options{.radius = 12}, this);
    remove_->setObjectName(u"cartClientRemove"_s);
    auto* close = new SvgIcon(
        u"assets/icons/ic_close.svg"_s,
        SvgIcon::Options{.width = 12, .height = 12, .tint = color(AppColors::disabledLabel)});
    close->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* inner = new QHBoxLayout(remove_);
    // The icon of 12 with 6 on each side makes 24 design units, twice the radius of 12, which
    // gives the target a round outline.
    const int gap = Scale::px(Scale::w(6));
    inner->setContentsMargins(gap, gap, gap, gap);
    inner->addWidget(close);
    row->addWidget(remove_);
  }
  setFixedHeight(Scale::px(Scale::w(HeaderRow::kOptionHeight)));
}

}  // namespace zelmora
