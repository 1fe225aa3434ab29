/*
 * Lets staff set the number of guests by typing, by a quick-count button or on a keypad. All three
 * write to one text controller, and nothing is checked until Confirm, when onEditNumberOfPeople()
 * parses the text. A valid count is delivered to the callback or the cart and the sheet is popped;
 * an invalid one raises a toast and leaves the text as it is.
 */
#include "app/presentation/features/cart/widgets/edit_order_member_widget.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <limits>

#include "app/basekit/text_controller.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/suggest_button.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// Surrounding spaces are accepted, so " 12 " gives 12, while an empty text, "2.5", "0" and "-3"
// give none.
std::optional<std::int64_t> EditOrderMemberWidget::parseCount(const QString& text) {
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok, 10);
  // Parsing in 64 bits lets the upper bound be tested as a plain comparison: 2147483647 passes and
  // 2147483648 is refused.
  if (!ok || value <= 0 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int64_t>(value);
}

EditOrderMemberWidget::EditOrderMemberWidget(std::int64_t count,
                                             std::function<void(std::int64_t)> onConfirm,
                                             std::shared_ptr<CartBloc> cart, QWidget* parent)
    : ScreenBase(parent), onConfirm_(std::move(onConfirm)), cart_(std::move(cart)) {
  setObjectName(u"editOrderMemberWidget"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(12)));

  // Parented to the sheet, which therefore owns it; the field, the quick buttons and the keypad
  // all use this one object.
  count_ = new TextController(QString::number(count), this);
  field_ = new CustomTextField(count_);
  field_->input()->setObjectName(u"paxField"_s);
  field_->input()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(field_);

  auto* quick = new QHBoxLayout;
  quick->setSpacing(Scale::px(Scale::w(8)));
  for (int value : MEMBER_SUGGEST) {
    quick->addWidget(
        new SuggestButtonWidget(SuggestValue::guestCount(value),
                                [this, value] { count_->setText(QString::number(value)); }),
        1);
  }
  column->addLayout(quick);

  auto* keypad = new NumericKeyboardController(count_, KeyboardLFnType::decimal, false);
  keypad->setDisplay(field_->input());
  column->addWidget(keypad, 1);

  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { onEditNumberOfPeople(); }, options);
  confirm_->setObjectName(u"confirmButton"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  // A tap outside does not close the sheet on this layout; Escape still leaves it, without a
  // result.
  auto* leave = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits Escape to when the focus is in this sheet or one of its children.
  leave->setContext(Qt::WidgetWithChildrenShortcut);
  connect(leave, &QShortcut::activated, this, [this] { Navigator::popOf(this); });
}

void EditOrderMemberWidget::onEditNumberOfPeople() {
  const auto count = parseCount(count_->text());
  if (!count) {
    ToastContainer::showError(this, kitText("main.paxSheetInvalid"),
                              kitText("common.notification"));
    return;
  }
  // The callback may close what opened this sheet: take what is needed first.
  auto onConfirm = onConfirm_;
  // Copies, not references: if the callback destroys this widget, its members go with it, while
  // these locals and the parsed count stay valid.
  auto cart = cart_;
  Navigator* navigator = Navigator::of(this);
  // The callback has precedence; the cart gets the event only when there is no callback, so the
  // count is never delivered twice.
  if (onConfirm)
    onConfirm(*count);
  else if (cart)
    cart->add(EditNumOfPeopleEvent{*count});
  // Uses the pointer found before the callback ran, since looking it up now would need this widget
  // to be still alive.
  if (navigator) navigator->pop(kitIsSmallDevice());
}

}  // namespace zelmora
