/*
 * Builds the sheet where a cashier picks discounts or a coupon for the cart or the order being
 * edited. The sheet decides once, on opening, which of the two it works on and hands that choice
 * to both of its pages. Each page rereads its target from the bloc state when it draws or sends a
 * request, so nothing of the target is cached here. User actions leave as bloc events, and the
 * results come back through state bindings that redraw the page; a coupon lookup also reports its
 * error through a callback. The free functions hold the rules for the starting tab, the listing
 * order, the sections and the error texts, apart from any widget.
 */
#include "app/presentation/features/cart/widgets/discount_bottom_sheet.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/common/utils/keyed_timers.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/discount/discount_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/discount_item_entry.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/coupon_bottom_sheet.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Each edit of the search field is debounced under this one key, so edits share a single pending
// request slot.
const QString kSearchKey = u"search-discount"_s;

// Ids are compared as optionals, so two discounts that both lack an id count as the same one. An
// empty list contains nothing.
bool containsId(const std::vector<Discount>& list, const std::optional<QString>& id) {
  return std::any_of(list.begin(), list.end(), [&](const Discount& d) { return d.id == id; });
}

// Gives an empty string when there is no user cubit, no current shop or a shop without an id, so
// callers can assign the result without a check.
QString shopIdOf(const std::shared_ptr<UserCubit>& user) {
  if (!user) return {};
  const auto& shop = user->state().currentShop;
  return shop && shop->shopId ? *shop->shopId : QString();
}

// Asked once, in the constructor of DiscountBottomSheet. The pages get the answer as a bool, so
// they keep the same target even if the order state changes while the sheet is open.
bool isOrderEditNow(const CartViewDeps& deps) {
  return deps.order && deps.order->state().order.has_value();
}

// Takes a fresh snapshot on each call. Without the matching bloc the result is an empty target: no
// discounts, no coupon, no phone.
DiscountTarget targetOf(const CartViewDeps& deps, bool isOrderEdit) {
  if (isOrderEdit)
    return deps.order ? DiscountTarget::ofOrder(deps.order->state()) : DiscountTarget{};
  return deps.cart ? DiscountTarget::ofCart(deps.cart->state()) : DiscountTarget{};
}

// A tab of the sheet: dark with white text when selected, light grey with dark text otherwise.
class DiscountTabButton final : public QAbstractButton {
 public:
  DiscountTabButton(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(text);
    // A click does not change the look by itself. DiscountTabWidget::setSelected sets it, so the
    // highlight follows the sheet's current tab and not the last press.
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const double height = kitIsSmallDevice() ? Theme::kIconButtonSmallSize : Theme::kIconButtonSize;
    // The scaled height has a floor of kMinTouchTarget, so a small scale factor cannot shrink the
    // tab below a usable touch size.
    setFixedHeight(std::max(Scale::px(Scale::w(height)), int(Theme::kMinTouchTarget)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setSelectedLook(bool selected) {
    selected_ = selected;
    update();
  }
  bool selectedLook() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(selected_ ? AppColors::text : AppColors::disabled));
    p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
    p.setPen(selected_ ? QColor(Qt::white) : color(AppColors::text));
    p.setFont(Theme::font(TextRole::titleMedium));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
  // Return and Enter click at once on key press. Other keys, Space included, go to the base class,
  // which has its own press and release handling.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      event->accept();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  bool selected_ = false;
};

}  // namespace

// ---- rules ----------------------------------------------------------------------------------

DiscountTarget DiscountTarget::ofCart(const CartState& state) {
  const Cart& cart = state.activeCart();
  DiscountTarget target;
  // Copies the list out of its shared holder, so later state changes do not reach this target. The
  // holder is dereferenced unchecked and must therefore hold a list.
  target.selected = *cart.discountsSelected;
  target.coupon = cart.coupon;
  if (cart.customer) target.customerPhone = cart.customer->phoneNumber;
  return target;
}

DiscountTarget DiscountTarget::ofOrder(const OrderState& state) {
  DiscountTarget target;
  target.isOrderEdit = true;
  target.selected = *state.discountsSelected;
  target.coupon = state.coupon;
  if (state.metadata.customer) target.customerPhone = state.metadata.customer->phoneNumber;
  // Reached with no phone both when the metadata has no customer and when that customer has no
  // number. Either way the order's own phone fills the gap.
  if (!target.customerPhone && state.order) target.customerPhone = state.order->customerPhone;
  return target;
}

OrderDiscountTypeEnum startingDiscountTab(const DiscountTarget& target) {
  return target.coupon && target.selected.empty() ? OrderDiscountTypeEnum::coupon
                                                  : OrderDiscountTypeEnum::discount;
}

// Works on a copy and puts each addition at the front, so the discount selected last ends up on
// top. With a shop list of A, B, a manual discount M, selected A, C, D and no search, M gives M,
// A, B; A is skipped as present; C and D then give D, C, M, A, B.
std::vector<Discount> discountList(const DiscountState& state,
                                   const std::vector<Discount>& selected, const QString& search) {
  std::vector<Discount> list = *state.discounts;
  if (state.manualDiscount && !containsId(list, state.manualDiscount->id))
    list.insert(list.begin(), *state.manualDiscount);
  for (const Discount& chosen : selected) {
    if (containsId(list, chosen.id)) continue;
    // The search is applied here to selected discounts missing from the list; the shop's entries
    // and the manual discount are not filtered. A discount without a name counts as having an
    // empty one, so a non-empty search drops it.
    if (!search.isEmpty() && !chosen.name.value_or(QString()).contains(search, Qt::CaseInsensitive))
      continue;
    list.insert(list.begin(), chosen);
  }
  return list;
}

// Keeps the order of the input within each section. A discount whose customer flag is unset goes
// to the others.
DiscountSections splitDiscounts(const std::vector<Discount>& list) {
  DiscountSections sections;
  for (const Discount& d : list)
    (d.isCustomerDiscount.value_or(false) ? sections.customer : sections.others).push_back(d);
  return sections;
}

// Known codes are matched exactly and first, then the prefixes of transport errors. So
// "coupon_expire" gives the payment text, "HttpError [500]" or a string of blanks the network
// text, and an unlisted code such as "abc" falls through to the not-found text.
QString couponFailureText(const QString& error) {
  if (error == u"error"_s || error == u"coupon_not_found"_s)
    return kitText("common.couponCodeNotFound");
  // The shop's code for a coupon past its dates: the same words the payment screen shows.
  if (error == u"coupon_expire"_s) return kitText("payment.couponInvalid");
  // A transport failure or an answer that could not be read: nothing the cashier can act on.
  if (error.startsWith(u"HttpError ["_s) || error.startsWith(u"the answer of "_s) ||
      error.trimmed().isEmpty())
    return kitText("common.networkFailed");
  // Anything else (a code the shop answers with but this build does not know, or a refusal of
  // the code before it was sent) is no text for a cashier: the look-up found no coupon.
  return kitText("common.couponCodeNotFound");
}

// ---- small views ----------------------------------------------------------------------------

DiscountItemShimmer::DiscountItemShimmer(QWidget* parent) : QWidget(parent) {
  setObjectName(u"discountItemShimmer"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* skeleton = new basekit::Skeleton(100, std::nullopt, 8);
  layout->addWidget(skeleton);
  // The height is pinned to the skeleton's own hint while the width is left to the grid, so a
  // change of column width is what makes resizeEvent cut a new shape.
  setFixedHeight(skeleton->sizeHint().height());
}

void DiscountItemShimmer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QPainterPath clip = TicketClipper::scaled().getClip(QSizeF(size()));
  // A widget mask does not scale with the widget, so it has to be rebuilt for the new size. It
  // works in whole pixels, hence the conversion from the clip path to an integer polygon.
  setMask(QRegion(clip.toFillPolygon().toPolygon()));
}

DiscountTabWidget::DiscountTabWidget(OrderDiscountTypeEnum selected,
                                     std::function<void(OrderDiscountTypeEnum)> onTap,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"discountTabs"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24)));
  // The order of this list matters: button() expects the discount tab at index 0 and the coupon
  // tab at index 1.
  for (const auto type : {OrderDiscountTypeEnum::discount, OrderDiscountTypeEnum::coupon}) {
    auto* button = new DiscountTabButton(toName(type));
    button->setObjectName(type == OrderDiscountTypeEnum::discount ? u"discountTab"_s
                                                                  : u"couponTab"_s);
    // The type is captured by value, since the loop variable is gone by the time of the click. A
    // tap only reports; the owner has to call setSelected to move the highlight.
    connect(button, &QAbstractButton::clicked, this, [onTap, type] {
      if (onTap) onTap(type);
    });
    row->addWidget(button, 1);
    buttons_.push_back(button);
  }
  setSelected(selected);
}

// Tells the buttons apart by object name, so renaming "discountTab" in the constructor would break
// the highlight. The cast holds because the constructor puts nothing but DiscountTabButton objects
// into buttons_. With the coupon tab selected, the discount button compares true with false and
// goes light, while the coupon button compares false with false and goes dark.
void DiscountTabWidget::setSelected(OrderDiscountTypeEnum selected) {
  for (auto* button : buttons_) {
    const bool isDiscount = button->objectName() == u"discountTab"_s;
    static_cast<DiscountTabButton*>(button)->setSelectedLook(
        isDiscount == (selected == OrderDiscountTypeEnum::discount));
  }
}

QAbstractButton* DiscountTabWidget::button(OrderDiscountTypeEnum type) const {
  return buttons_[type == OrderDiscountTypeEnum::discount ? 0 : 1];
}

// ---- the discount tab -----------------------------------------------------------------------

DiscountListWidget::DiscountListWidget(DiscountSheetDeps deps, bool isOrderEdit, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      isOrderEdit_(isOrderEdit),
      debouncer_(std::make_unique<KeyedDebouncer>(deps_.timers)) {
  setObjectName(u"discountList"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* top = new QHBoxLayout;
  top->setSpacing(Scale::px(Scale::w(12)));
  CustomTextFormField::Options options;
  options.showSearchIcon = true;
  options.onChanged = [this](const QString& text) { onSearch(text); };
  search_ = new CustomTextFormField(options);
  search_->setObjectName(u"discountSearch"_s);
  top->addWidget(search_, 1);
  ButtonOptions createOptions;
  createOptions.height = kitIsSmallDevice() ? Theme::kIconButtonSmallSize : Theme::kIconButtonSize;
  createOptions.width = 140;
  // The permission check is a coroutine that is started and not awaited. It gets its own copy of
  // the dependencies because it may outlast this widget.
  create_ = new ButtonContainer(
      kitText("main.create"), [this] { unawaited(handleDiscountPermission(this, deps_)); },
      createOptions);
  create_->setObjectName(u"createDiscount"_s);
  top->addWidget(create_);
  column->addLayout(top);

  content_ = std::make_unique<SheetContent>(column);

  if (deps_.views.discount)
    bindState(this, *deps_.views.discount, [this](const DiscountState&) { render(); });
  // Binds just the target that selected() reads, and of it just the chosen discounts, because the
  // tiles depend on these. The customer's phone is not watched here; it is read when a request is
  // built.
  if (isOrderEdit_ && deps_.views.order) {
    bindSlice(
        this, *deps_.views.order, [](const OrderState& s) { return s.discountsSelected; },
        [this](const SharedList<Discount>&) { render(); });
  } else if (!isOrderEdit_ && deps_.views.cart) {
    bindSlice(
        this, *deps_.views.cart,
        [](const CartState& s) { return s.activeCart().discountsSelected; },
        [this](const SharedList<Discount>&) { render(); });
  }
}

// Defined here because the header only forward-declares KeyedDebouncer and SheetContent, and a
// unique_ptr needs the complete type to delete its object.
DiscountListWidget::~DiscountListWidget() = default;

std::optional<QString> DiscountListWidget::customerPhone() const {
  return targetOf(deps_.views, isOrderEdit_).customerPhone;
}

std::vector<Discount> DiscountListWidget::selected() const {
  return targetOf(deps_.views, isOrderEdit_).selected;
}

// Rebuilds the whole content from the current state, the selection and searchText_. It sends no
// request, so a binding or onSearch can call it at any time without starting a load.
void DiscountListWidget::render() {
  if (!deps_.views.discount) return;
  const DiscountState& s = deps_.views.discount->state();
  const bool loading = s.status == DiscountStatus::loading;
  const std::vector<Discount> list = discountList(s, selected(), searchText_);
  const DiscountSections sections = splitDiscounts(list);

  QVBoxLayout* column = content_->begin(u"discountContent"_s);
  // Cleared together with the tiles so that shown_ matches what is on screen. While loading it
  // stays empty, since placeholders stand for no discount.
  shown_.clear();

  const auto section = [&](const QString& heading, const char* name,
                           const std::vector<Discount>& tiles, int placeholders) {
    auto* title = new ThemedLabel(heading, TextRole::titleMedium);
    title->setObjectName(QString::fromLatin1(name));
    column->addWidget(title);
    QGridLayout* grid = sheetTileGrid();
    if (loading) {
      for (int i = 0; i < placeholders; ++i) addSheetTile(grid, new DiscountItemShimmer);
    } else {
      for (const Discount& discount : tiles) {
        addSheetTile(grid, new DiscountItemEntry(deps_.views, discount, isOrderEdit_));
        shown_.push_back(discount);
      }
    }
    closeSheetGrid(grid);
    column->addLayout(grid);
  };

  // While loading, a section is drawn even for an empty list, so the placeholders appear instead
  // of the empty picture.
  if (loading || !list.empty()) {
    // The split depends on whether a customer discount is listed. One customer discount and two
    // others give two headings with one and two tiles; three others alone give a single heading
    // with the count 3. In the split case the second heading appears even when it has no tiles.
    const bool split = !sections.customer.empty();
    if (split)
      section(kitText("main.customerDiscount"), "customerDiscountHeading", sections.customer, 2);
    section(split ? kitText("main.otherDiscount")
                  : t().main().discountCount({.value = static_cast<long long>(list.size())}),
            "otherDiscountHeading", split ? sections.others : list, 5);
  } else {
    column->addWidget(sheetEmptyPicture(u"discountEmpty"_s));
  }
  content_->finish();
}

// Works in two steps: the redraw at once refilters the selected discounts that the shop's list
// lacks, and the request after the delay fetches the shop's matches. Typing a trailing blank skips
// the redraw, as the trimmed text is the same, but still schedules a request.
void DiscountListWidget::onSearch(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed != searchText_) {
    searchText_ = trimmed;
    render();
  }
  // The timers may belong to a scheduler that outlives this widget, so the delayed call checks
  // that the widget still exists before it reads a member.
  QPointer<DiscountListWidget> self(this);
  debouncer_->debounce(kSearchKey, std::chrono::milliseconds(kSearchDelayMs), [self] {
    if (!self || !self->deps_.views.discount) return;
    // The event is filled when the delay has run out, not at the keystroke, so it carries the
    // latest text, shop and customer. An empty search leaves the filter unset.
    GetDiscountEvent event;
    event.shopId = shopIdOf(self->deps_.views.user);
    if (!self->searchText_.isEmpty()) event.filter = self->searchText_;
    event.customerPhone = self->customerPhone();
    self->deps_.views.discount->add(std::move(event));
  });
}

// Static, with a guarded pointer and dependencies held by value: the sheet can be closed while the
// PIN prompt is open, and after the wait only what the coroutine frame itself holds can be relied
// on.
QCoro::Task<> DiscountListWidget::handleDiscountPermission(QPointer<DiscountListWidget> self,
                                                           DiscountSheetDeps deps) {
  if (!self || !deps.views.user || !deps.views.pinPrompt) co_return;
  const std::optional<UserInfo>& user = deps.views.user->state().user;
  // Without a logged-in user this is false, so the request goes to requireActionPermission as one
  // lacking the right.
  const bool canDiscount = user && user->canDiscount();
  auto asked = deps.views.user->requireActionPermission(*deps.views.pinPrompt, canDiscount);
  const std::optional<QString> approver = co_await std::move(asked);
  // None: refused or dismissed. Empty: the user's own right sufficed.
  if (!approver || !self || !deps.showCreateDiscount) co_return;
  // Stays unset when the user's own right sufficed, so the create dialog gets either a real
  // approver id or none, not an empty string.
  std::optional<QString> approvedById;
  if (!approver->isEmpty()) approvedById = *approver;
  auto shown = deps.showCreateDiscount(self, approvedById);
  co_await std::move(shown);
}

// ---- the coupon tab -------------------------------------------------------------------------

CouponTabWidget::CouponTabWidget(CartViewDeps deps, bool isOrderEdit, ScreenBase* sheet,
                                 QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), isOrderEdit_(isOrderEdit), sheet_(sheet) {
  setObjectName(u"couponTabPage"_s);
  CouponBottomSheet::Callbacks callbacks;
  callbacks.onApply = [this](const QString& code) { onAddCoupon(code); };
  callbacks.onRemove = [this] { onRemoveCoupon(); };
  callbacks.onSelect = [this](const Coupon& coupon) {
    // The coupon's own phone wins over the target's. A coupon without a code becomes an empty
    // string, which onAddCoupon drops without a lookup.
    std::optional<QString> phone = coupon.customerPhone;
    if (!phone) phone = target().customerPhone;
    onAddCoupon(coupon.couponCode.value_or(QString()), phone);
  };
  coupons_ = new CouponBottomSheet(std::nullopt, {}, false, std::move(callbacks));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(coupons_);

  if (deps_.discount) bindState(this, *deps_.discount, [this](const DiscountState&) { render(); });
  if (isOrderEdit_ && deps_.order) {
    bindSlice(
        this, *deps_.order, [](const OrderState& s) { return s.coupon; },
        [this](const std::optional<Coupon>&) { render(); });
  } else if (!isOrderEdit_ && deps_.cart) {
    // Watches the active cart as a whole, because render() needs both its coupon and its
    // customer's phone.
    bindSlice(
        this, *deps_.cart, [](const CartState& s) { return s.activeCart(); },
        [this](const Cart&) { render(); });
  }
}

DiscountTarget CouponTabWidget::target() const {
  return targetOf(deps_, isOrderEdit_);
}

void CouponTabWidget::render() {
  const DiscountTarget now = target();
  // A copy for display; the coupon in the bloc state is left alone. When the target has a phone,
  // copyWith gets it only if the coupon carries none, and nullopt otherwise. Without a target
  // phone the coupon is shown as it is.
  std::optional<Coupon> applied = now.coupon;
  if (applied && now.customerPhone)
    applied = applied->copyWith(applied->customerPhone ? std::nullopt : now.customerPhone,
                                applied->isCustomerCoupon ? std::nullopt : std::optional(true));
  std::vector<Coupon> offered;
  bool loading = false;
  if (deps_.discount) {
    offered = *deps_.discount->state().coupons;
    loading = deps_.discount->state().couponsStatus == DiscountStatus::loading;
  }
  coupons_->setData(std::move(applied), std::move(offered), loading);
}

void CouponTabWidget::onAddCoupon(const QString& code, std::optional<QString> customerPhone) {
  // A blank code returns before the overlay is shown, so no callback is needed to take it down.
  if (code.trimmed().isEmpty()) return;
  // An explicit phone takes precedence; otherwise the target's phone is read now, at the time of
  // the request.
  const std::optional<QString> phone = customerPhone ? customerPhone : target().customerPhone;
  QPointer<CouponTabWidget> self(this);
  // The overlay goes whatever the answer, also once the sheet has closed.
  Completion callback = [self](std::optional<QString> error) {
    LoadingOverlay::instance().hide();
    if (self) self->callbackGetCoupon(error);
  };
  sheet_->showLoading();
  if (isOrderEdit_) {
    if (deps_.order) deps_.order->add(OrderGetCouponEvent{std::move(callback), code, phone});
  } else if (deps_.cart) {
    deps_.cart->add(CartGetCouponEvent{std::move(callback), code, phone});
  }
}

void CouponTabWidget::callbackGetCoupon(const std::optional<QString>& error) {
  LoadingOverlay::instance().hide();
  // No error means success, which gets no toast: an applied coupon shows up when the bound state
  // changes and render() runs.
  if (error)
    ToastContainer::showError(this, couponFailureText(*error), kitText("common.notification"));
}

// Needs neither overlay nor callback; the view follows from the change of the bound coupon.
void CouponTabWidget::onRemoveCoupon() {
  if (isOrderEdit_) {
    if (deps_.order) deps_.order->add(OrderRemoveCouponEvent{});
  } else if (deps_.cart) {
    deps_.cart->add(CartRemoveCouponEvent{});
  }
}

// ---- the sheet ------------------------------------------------------------------------------

DiscountBottomSheet::DiscountBottomSheet(DiscountSheetDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), isOrderEdit_(isOrderEditNow(deps_.views)) {
  // The initialisers read deps_, not the moved-from parameter, and this relies on deps_ being
  // declared before isOrderEdit_ in the class.
  setObjectName(u"discountBottomSheet"_s);
  tab_ = startingDiscountTab(targetOf(deps_.views, isOrderEdit_));
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));
  tabs_ = new DiscountTabWidget(tab_, [this](OrderDiscountTypeEnum tab) { selectTab(tab); });
  column->addWidget(tabs_);

  // The pages get their parent first: a stacked layout shows its current page at once, and a
  // page without a parent would open as a window of its own.
  auto* pagesHost = new QWidget(this);
  pages_ = new QStackedLayout(pagesHost);
  pages_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(pagesHost, 1);
  discounts_ = new DiscountListWidget(deps_, isOrderEdit_, pagesHost);
  coupons_ = new CouponTabWidget(deps_.views, isOrderEdit_, this, pagesHost);
  // The order of adding fixes the page indices: 0 for discounts, 1 for coupons. The line below and
  // selectTab both count on it.
  pages_->addWidget(discounts_);
  pages_->addWidget(coupons_);
  pages_->setCurrentIndex(tab_ == OrderDiscountTypeEnum::discount ? 0 : 1);

  QPointer<DiscountBottomSheet> self(this);
  // Sends the first request once, whichever tab the sheet opens on, and without a filter since
  // nothing has been typed. The guard covers a sheet that is closed before its first layout.
  afterFirstLayout(this, [self] {
    if (!self || !self->deps_.views.discount) return;
    GetDiscountEvent event;
    event.shopId = shopIdOf(self->deps_.views.user);
    event.customerPhone = targetOf(self->deps_.views, self->isOrderEdit_).customerPhone;
    self->deps_.views.discount->add(std::move(event));
  });
}

// Keeps the stored tab, the highlight and the visible page in step, so a tab change should go
// through here. Switching loads nothing, and tapping the current tab sets the same values again.
void DiscountBottomSheet::selectTab(OrderDiscountTypeEnum tab) {
  tab_ = tab;
  tabs_->setSelected(tab);
  pages_->setCurrentIndex(tab == OrderDiscountTypeEnum::discount ? 0 : 1);
}

}  // namespace zelmora
