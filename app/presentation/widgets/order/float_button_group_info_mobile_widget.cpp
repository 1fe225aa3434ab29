/*
 * Builds a row of chips for an order's customer, note and information, and turns taps into sheets
 * and cart events. rebuild() makes the chips afresh from the parameters, the scale and the
 * language, and follow() then picks where the customer text comes from. Taps that open a sheet
 * pass through runOnce(), which starts a coroutine under one flag shared by the chips. The
 * coroutines hold their own copies of what they need, so they can finish after the chips, or the
 * group itself, are gone.
 */
#include "app/presentation/widgets/order/float_button_group_info_mobile_widget.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kChipShadow = 0xFFE8EAEB;

// The chip's row, inside the pill's 12 x 8 margins.
QHBoxLayout* chipRowOf(ChipWidget* chip) {
  auto* row = new QHBoxLayout(chip);
  // The chip's margins move to the layout. Left on the chip as well, they would be applied twice,
  // since a layout works inside its widget's contents rectangle.
  row->setContentsMargins(chip->contentsMargins());
  chip->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(8)));
  auto* shadow = new QGraphicsDropShadowEffect(chip);
  shadow->setBlurRadius(Scale::w(8));
  shadow->setOffset(0, 0);
  shadow->setColor(color(kChipShadow));
  chip->setGraphicsEffect(shadow);
  return row;
}

// Clears the flag from its destructor, so it falls back to false on every way out of the
// coroutine, an early co_return or an exception included.
struct ClearWhenDone {
  std::shared_ptr<bool> flag;
  ~ClearWhenDone() { *flag = false; }
};

// Both parameters are taken by value and so live in the coroutine's frame. The flag can then be
// cleared even if the group was destroyed while the sheet was open, and the action's captures last
// until the sheet has closed.
QCoro::Task<> runGuarded(std::shared_ptr<bool> open, FloatButtonGroupInfoMobileWidget::Action act) {
  *open = true;
  const ClearWhenDone clear{open};
  auto running = act();
  co_await std::move(running);
}

// The chips' own actions: each reads the cart before its sheet opens and sends to that same
// cart once it closes, whatever became of the chips meanwhile.
QCoro::Task<> pickCartCustomer(QPointer<QWidget> context, std::shared_ptr<CartBloc> cart,
                               ChipSheets sheets) {
  // Ending early here still passes through runGuarded(), so a missing cart or sheet leaves the
  // chips usable for the next tap.
  if (!context || !cart || !sheets.customer) co_return;
  const std::optional<Customer> current = cart->customer();
  auto shown = sheets.customer(context, current ? current->id : std::nullopt);
  const std::optional<Customer> picked = co_await std::move(shown);
  if (!picked) co_return;
  // The cart drops a customer sent again: picking the one it holds keeps it.
  if (cart->customer() == picked) co_return;
  cart->add(UpdateCustomerCartEvent{picked});
}

QCoro::Task<> editCartNote(QPointer<QWidget> context, std::shared_ptr<CartBloc> cart,
                           ChipSheets sheets) {
  if (!context || !cart || !sheets.note) co_return;
  auto shown = sheets.note(context, cart->note());
  const std::optional<QString> note = co_await std::move(shown);
  // Only a dismissed sheet gives none. A note the user emptied comes back as an empty string and
  // is sent, which is how a note gets cleared.
  if (note) cart->add(UpdateNoteEvent{*note});
}

QCoro::Task<> showCartInformation(QPointer<QWidget> context, std::shared_ptr<CartBloc> cart,
                                  ChipSheets sheets) {
  if (!context || !cart || !sheets.information) co_return;
  // The figures are taken once, before the sheet opens; later cart changes are not passed on to
  // it.
  auto shown = sheets.information(context, cartInformation(*cart));
  co_await std::move(shown);
}

}  // namespace

FloatButtonGroupInfoMobileWidget::FloatButtonGroupInfoMobileWidget(Deps deps, Params params,
                                                                   QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), params_(std::move(params)) {
  setObjectName(u"floatButtonGroupInfoMobile"_s);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout has to be in place by now, because rebuild() adds the new content to it.
  rebuild();
  connect(&Scale::instance(), &Scale::changed, this, [this] { rebuild(); });
}

void FloatButtonGroupInfoMobileWidget::setParams(Params params) {
  params_ = std::move(params);
  rebuild();
}

void FloatButtonGroupInfoMobileWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

// Replaces the whole row instead of updating it, so pointers handed out by the chip accessors go
// stale with each call. The sheet flag belongs to the group and not to the chips, so a rebuild
// under an open sheet does not let a second one open.
void FloatButtonGroupInfoMobileWidget::rebuild() {
  // The old chips may be running the tap that asked for this rebuild.
  if (content_) {
    // Deletion waits for the event loop. Hiding the old row at once keeps it from showing, or
    // taking room in the layout, beside the new one.
    content_->hide();
    content_->deleteLater();
  }
  // The old binding goes before the labels are replaced: its callback writes through
  // customerName_, which is about to point at the new label.
  binding_.drop();
  // These two chips are optional, so without the reset their accessors could return chips of the
  // discarded row.
  noteChip_ = infoChip_ = nullptr;

  const auto& texts = t().common();
  const int gap = Scale::px(Scale::w(8));
  content_ = new QWidget(this);
  auto* row = new QHBoxLayout(content_);
  const int side = Scale::px(Scale::w(16));
  // Room for the chips' shadows above and below.
  row->setContentsMargins(side, gap, side, gap);
  row->setSpacing(gap);
  // The stretch comes first and takes the spare width, which pushes the chips to the right.
  row->addStretch(1);

  customerChip_ = new ChipWidget([this] { addCustomer(); });
  customerChip_->setObjectName(u"customerChip"_s);
  auto* customerRow = chipRowOf(customerChip_);
  customerRow->addWidget(new SvgIcon(u"assets/icons/member.svg"_s, {.width = 20, .height = 20}));
  customerName_ = new ElidedLabel(texts.customer(), TextRole::titleSmall, 1);
  customerName_->setObjectName(u"customerName"_s);
  // As wide as the name needs, up to what the other chips leave; then cut.
  customerName_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  customerRow->addWidget(customerName_, 1);
  customerClose_ =
      new InkwellWidget(new SvgIcon(u"assets/icons/ic_close.svg"_s, {.width = 16, .height = 16}),
                        [this] { removeCustomer(); });
  customerClose_->setObjectName(u"customerRemove"_s);
  customerClose_->setAccessibleName(texts.close());
  customerRow->addWidget(customerClose_);
  // Maximum lets the chip shrink below its hint when the row is tight but never grow past it, so a
  // short name gives a short chip.
  customerChip_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  row->addWidget(customerChip_);

  if (params_.showNote) {
    noteChip_ = new ChipWidget([this] { addNote(); });
    noteChip_->setObjectName(u"noteChip"_s);
    auto* l = chipRowOf(noteChip_);
    l->addWidget(new SvgIcon(u"assets/icons/note.svg"_s, {.width = 20, .height = 20}));
    l->addWidget(new ThemedLabel(texts.note(), TextRole::titleSmall));
    row->addWidget(noteChip_);
  }
  if (params_.showInfo) {
    infoChip_ = new ChipWidget([this] { showInfo(); });
    infoChip_->setObjectName(u"infoChip"_s);
    infoChip_->setAccessibleName(t().main().information());
    auto* l = chipRowOf(infoChip_);
    l->addWidget(new SvgIcon(u"assets/icons/ic_info_circle.svg"_s, {.width = 20, .height = 20}));
    row->addWidget(infoChip_);
  }
  layout()->addWidget(content_);
  // Comes after the chips are built, since showCustomer() writes to the name label and the close
  // icon.
  follow();
  // A child made after its parent was shown starts hidden. During construction the group is not
  // visible yet, and its own show brings the row up.
  if (isVisible()) content_->show();
}

// The first match wins: a given name, then the gift-card cart, then the sale cart. A given name
// counts even when empty and reads as no customer. In gift-card mode a missing gift-card cart also
// reads as no customer; it does not fall back to the sale cart.
void FloatButtonGroupInfoMobileWidget::follow() {
  if (params_.customerName) {
    showCustomer(*params_.customerName);
    return;
  }
  if (params_.isGiftCard) {
    if (!deps_.gcCart) {
      showCustomer({});
      return;
    }
    binding_ = bindSlice(
        content_, *deps_.gcCart,
        [](const GCCartState& s) { return s.customer ? s.customer->info() : QString(); },
        [this](const QString& text) { showCustomer(text); });
    return;
  }
  if (!deps_.cart) {
    showCustomer({});
    return;
  }
  binding_ = bindSlice(
      content_, *deps_.cart,
      [](const CartState& s) {
        const auto& customer = s.activeCart().customer;
        return customer ? customer->info() : QString();
      },
      [this](const QString& text) { showCustomer(text); });
}

// Empty text is the sign for no customer, so a customer whose info() is empty is shown the same
// way, without the close icon.
void FloatButtonGroupInfoMobileWidget::showCustomer(const QString& text) {
  followed_ = text;
  const bool has = !text.isEmpty();
  customerName_->setFullText(has ? text : t().common().customer());
  // The chip's own word is never cut; a name is, up to what the row leaves it.
  customerName_->setWhole(!has);
  customerClose_->setVisible(has);
}

QString FloatButtonGroupInfoMobileWidget::customerText() const {
  return customerName_->fullText();
}

// A tap while a sheet is open is dropped, not queued. The flag is shared with the coroutine, which
// sets it before the action runs and clears it when the action ends.
void FloatButtonGroupInfoMobileWidget::runOnce(Action action) {
  if (!action || *sheetOpen_) return;
  unawaited(runGuarded(sheetOpen_, std::move(action)));
}

void FloatButtonGroupInfoMobileWidget::addCustomer() {
  if (params_.onAddCustomer) {
    runOnce(params_.onAddCustomer);
    return;
  }
  // Captures copies and a guarded pointer instead of this, because the coroutine may resume after
  // the group is destroyed.
  runOnce([context = QPointer<QWidget>(this), cart = deps_.cart, sheets = deps_.sheets] {
    return pickCartCustomer(context, cart, sheets);
  });
}

// Opens no sheet, so it bypasses runOnce() and works at once. The caller's action replaces the
// cart event; the two never both run.
void FloatButtonGroupInfoMobileWidget::removeCustomer() {
  if (params_.onRemoveCustomer) {
    params_.onRemoveCustomer();
    return;
  }
  if (deps_.cart) deps_.cart->add(UpdateCustomerCartEvent{std::nullopt});
}

void FloatButtonGroupInfoMobileWidget::addNote() {
  runOnce([context = QPointer<QWidget>(this), cart = deps_.cart, sheets = deps_.sheets] {
    return editCartNote(context, cart, sheets);
  });
}

void FloatButtonGroupInfoMobileWidget::showInfo() {
  if (params_.onShowInfo) {
    runOnce(params_.onShowInfo);
    return;
  }
  runOnce([context = QPointer<QWidget>(this), cart = deps_.cart, sheets = deps_.sheets] {
    return showCartInformation(context, cart, sheets);
  });
}

OrderInfoBottomSheet::Params cartInformation(const CartBloc& cart) {
  // The summary is read once and its rows copied, so the discount, fee, tax and totals all
  // describe the same moment.
  const OrderSummaryRows rows = cart.summaryRows();
  const std::optional<Customer> customer = cart.customer();
  OrderInfoBottomSheet::Params p;
  p.customer = customer ? customer->name() : QString();
  p.note = cart.note();
  p.discountAmount = rows.discount;
  p.extraFee = rows.extraFee;
  p.itemDiscountAmount = cart.itemDiscountAmount();
  p.subTotal = rows.subTotal;
  p.taxAmount = rows.tax;
  p.totalAmount = rows.total;
  p.taxIncluded = rows.taxIncluded;
  return p;
}

}  // namespace zelmora
