/*
 * Collects a name and a price, has the product created and puts the result into the cart.
 * Confirming, by button or by the return key in the price field, runs onCreate, which validates
 * the form, sends a CreateProductEvent and waits for its callback. pending_ spans that wait, so
 * one form has at most one request running. The price mask and symbol follow the currency in the
 * deps, while the typed text is converted by the currency of UtilsContext.
 */
#include "app/presentation/features/home/widgets/create_quick_sale_widget.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/form_state.h"
#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

double quickSalePriceCents(const QString& typed, Currency stored) {
  bool ok = false;
  // In dollars "1,250.50" is cleaned to 1250.50 and in dong "25.000" to 25000, before the
  // conversion to cents.
  const double amount = cleanTextInputCurrency(typed, stored).toDouble(&ok);
  // Text that does not parse gives 0, which the price validator refuses, so it never reaches a
  // request.
  return ok ? Ex::toCent(amount) : 0;
}

namespace {

// Each word starts with a capital, as the name is typed.
void capitaliseWords(QLineEdit* input) {
  // textEdited fires for the user's typing only, not for setText, so the correction below does not
  // call this handler again.
  QObject::connect(input, &QLineEdit::textEdited, input, [input](const QString& text) {
    QString capitalised = text;
    // "iced tea" becomes "Iced Tea". Letters are only raised, never lowered, so capitals typed
    // inside a word stay.
    for (qsizetype i = 0; i < capitalised.size(); ++i)
      if (i == 0 || capitalised[i - 1].isSpace()) capitalised[i] = capitalised[i].toUpper();
    if (capitalised == text) return;
    // setText moves the cursor to the end, which would disturb typing in the middle of a name. The
    // saved position still fits, as characters are replaced one for one.
    const int cursor = input->cursorPosition();
    input->setText(capitalised);
    input->setCursorPosition(cursor);
  });
}

}  // namespace

CreateQuickSaleWidget::CreateQuickSaleWidget(QuickSaleDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"createQuickSale"_s);
  const bool dong = deps_.currency == Currency::vnd;
  // The mask takes 0 and "." for dong, 2 and "," otherwise. quickSalePriceCents strips these
  // separators again before it parses.
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  form_ = new FormState(this);

  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(16_w));
  if (kitIsSmallDevice()) setFixedHeight(Scale::px(Scale::sh(0.4)));

  const QString notEmpty = kitText("common.fieldNotEmpty");
  // price_ is not made yet at this point. The submit handler reaches it through `this` and reads
  // it only when the name is submitted, after the constructor has finished.
  name_ = new SingleTextField(
      {.name = u"name"_s,
       .label = kitText("main.itemName"),
       .onSubmitted = [this](const QString&) { price_->inputWidget()->setFocus(); },
       .validator = [notEmpty](const std::optional<QString>& value) -> std::optional<QString> {
         if (!value || value->trimmed().isEmpty()) return notEmpty;
         return std::nullopt;
       },
       .form = form_});
  name_->setObjectName(u"quickSaleName"_s);
  name_->input()->setObjectName(u"quickSaleNameInput"_s);
  capitaliseWords(name_->input());
  column->addWidget(name_);

  auto* symbolFace = new RoundedFace(color(AppColors::disabled), 4);
  auto* symbolLayout = new QHBoxLayout(symbolFace);
  symbolLayout->setContentsMargins(Scale::px(8_w), 2, Scale::px(8_w), 2);
  auto* symbol = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::labelLarge);
  symbol->setObjectName(u"currencySymbol"_s);
  symbol->setAlignment(Qt::AlignCenter);
  symbolLayout->addWidget(symbol);
  const QString zeroPrice = kitText("main.quickSalePriceZero");
  // A price of 0 would create a free product on the server; the field starts at 0.
  const Currency stored = UtilsContext::current().currency();
  // Blank text and a zero price get different messages: "0.00" is not empty but converts to 0. The
  // check uses the same conversion as onCreate, so it judges the amount that would be sent.
  price_ = new SingleTextField(
      {.name = u"value"_s,
       .label = kitText("main.itemPrice"),
       .controller = controller_,
       .suffixIcon = symbolFace,
       .validator = [notEmpty, zeroPrice,
                     stored](const std::optional<QString>& value) -> std::optional<QString> {
         if (!value || value->trimmed().isEmpty()) return notEmpty;
         if (quickSalePriceCents(*value, stored) <= 0) return zeroPrice;
         return std::nullopt;
       },
       .form = form_});
  price_->setObjectName(u"quickSalePrice"_s);
  price_->input()->setObjectName(u"quickSalePriceInput"_s);
  price_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  connect(price_->input(), &QLineEdit::returnPressed, this, [this] { onCreate(); });
  column->addWidget(price_);
  // The fields keep their height in a sheet that is taller than the form.
  column->addStretch(1);

  ConfirmationButtonGroupWidget::Options options;
  // The column's margins already frame the form, so the button group gets no padding of its own.
  options.padding = QMargins();
  buttons_ = new ConfirmationButtonGroupWidget([this] { onCreate(); }, options);
  buttons_->setObjectName(u"quickSaleButtons"_s);
  column->addWidget(buttons_);
  // A phone sheet is the window's width; 480 units would run past it.
  if (!kitIsSmallDevice()) setMinimumWidth(Scale::px(480_w));
}

QWidget* CreateQuickSaleWidget::firstFocus() {
  return name_->input();
}

void CreateQuickSaleWidget::onCreate() {
  // The overlay covers the form while a request runs; a second confirm waits for its answer.
  if (pending_ || !form_->validate() || !deps_.products) return;
  CreateProductRequest request;
  request.name = name_->controller().text();
  request.price = quickSalePriceCents(controller_->text(), UtilsContext::current().currency());
  // With no user or no current shop the product is created with a tax of 0.
  double tax = 0;
  if (deps_.user && deps_.user->state().currentShop) tax = deps_.user->state().currentShop->tax;
  // Both are set before the event goes out, so that even an immediate answer finds them set and
  // can clear them.
  pending_ = true;
  showLoading();
  // The callback holds its own shared pointer, which keeps the cart alive until the answer comes.
  auto cart = deps_.cart;
  deps_.products->add(CreateProductEvent{
      std::move(request), tax,
      guarded([this, cart](std::optional<QString> error, std::optional<Product> product) {
        // Cleared on success and failure alike; otherwise a failed request would block the next
        // confirm.
        hideLoading();
        pending_ = false;
        // An answer with neither error nor product counts as a failure too, since there is nothing
        // to put into the cart.
        if (error || !product) {
          ToastContainer::showError(this, kitText("common.networkFailed"),
                                    kitText("common.notification"));
          return;
        }
        // The product goes into the cart first and the pop comes last, since leaving the route can
        // end this form.
        if (cart) cart->add(AddItemEvent{std::move(*product), false});
        if (auto* navigator = Navigator::of(this)) navigator->pop();
      })});
}

}  // namespace zelmora
