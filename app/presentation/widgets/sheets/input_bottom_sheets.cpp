/*
 * Builds three small forms that share their padding and the way they close their route, and two of
 * them the confirm button. They differ in how the answer leaves. The note travels as the route's
 * result; the ticket number goes to a callback that is left to close the sheet; the customer goes
 * to a callback after the sheet has been closed. Input is limited or checked here, before anything
 * is handed over.
 */
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/common/utils/phone/phone_validator.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/digit_keypad.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Creating the layout with the body as parent installs it there, so call this once per body,
// before adding widgets.
QVBoxLayout* paddedColumn(QWidget* body) {
  auto* column = new QVBoxLayout(body);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  return column;
}

ButtonContainer* confirmButton(std::function<void()> onTap) {
  ButtonOptions options;
  options.height = Theme::kIconButtonSize;
  auto* button = new ButtonContainer(kitText("common.confirm"), std::move(onTap), options);
  button->setObjectName(u"confirmButton"_s);
  return button;
}

// Does nothing when the body has no navigator above it. Without a result the route closes with an
// empty std::any.
void closeRoute(QWidget* body, std::any result = {}) {
  if (auto* navigator = Navigator::of(body)) navigator->pop(std::move(result));
}

}  // namespace

// --- note ----------------------------------------------------------------------------------

NoteBottomSheet::NoteBottomSheet(const QString& note, QWidget* parent) : ScreenBase(parent) {
  setObjectName(u"noteBottomSheet"_s);
  auto* column = paddedColumn(this);
  // A longer stored note is cut here because the limit handler is connected later and does not see
  // the initial text.
  editor_ = new QPlainTextEdit(note.left(kMaxLength));
  editor_->setObjectName(u"note"_s);
  editor_->setPlaceholderText(kitText("common.noteHint"));
  editor_->setInputMethodHints(Qt::ImhNoPredictiveText);
  // Room for six lines, the document margin above and below, and 4 pixels more: with a line
  // spacing of 20 and a margin of 4 that is 120 + 8 + 4 = 132.
  editor_->setMaximumHeight(editor_->fontMetrics().lineSpacing() * 6 +
                            2 * static_cast<int>(editor_->document()->documentMargin()) + 4);
  // Enforces the limit after the change has happened, so typing, pasting and dropping are covered
  // alike. The cut is made at the end: five characters inserted in the middle of a full note push
  // out its last five.
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = editor_->toPlainText();
    if (text.size() <= kMaxLength) return;
    // Characters past the limit are not taken, wherever the cursor was.
    QTextCursor cursor = editor_->textCursor();
    // Read before the text is replaced, since setPlainText sends the cursor back to the start.
    // Pasting 20 characters at the end of 495 puts it at 515, which is clamped to 500 because a
    // position past the end is invalid.
    const int position = std::min(cursor.position(), kMaxLength);
    // Without this, setPlainText would emit textChanged and enter this handler again.
    const QSignalBlocker block(editor_);
    editor_->setPlainText(text.left(kMaxLength));
    // The old cursor belongs to the replaced content, so a new one is taken; textCursor() returns
    // a copy, which has to be set back to take effect.
    cursor = editor_->textCursor();
    cursor.setPosition(position);
    editor_->setTextCursor(cursor);
  });
  column->addWidget(editor_, 1);
  column->addSpacing(Scale::px(Scale::w(16)));
  // An emptied note still closes with a NoteResult, so the caller can tell it from a route closed
  // without a result.
  column->addWidget(
      confirmButton([this] { closeRoute(this, NoteResult{editor_->toPlainText()}); }));
}

// --- ticket --------------------------------------------------------------------------------

qint64 InputTicketBottomSheet::parseTicket(const QString& text) {
  // "007" gives 7, while "12a", an empty text or a number too large for 64 bits gives 0. A result
  // of 0 therefore does not show whether the text was a real zero.
  bool ok = false;
  const qint64 number = text.toLongLong(&ok, 10);
  return ok ? number : 0;
}

InputTicketBottomSheet::InputTicketBottomSheet(std::optional<qint64> ticketNumber,
                                               std::function<void(qint64)> onSelected,
                                               std::function<void()> onRemoved,
                                               std::function<bool()> requiresTicket,
                                               QWidget* parent)
    : ScreenBase(parent),
      onSelected_(std::move(onSelected)),
      onRemoved_(std::move(onRemoved)),
      requiresTicket_(std::move(requiresTicket)) {
  setObjectName(u"inputTicketBottomSheet"_s);
  auto* column = paddedColumn(this);
  // Tests for presence, not value, so a ticket number of 0 is shown as "0". The display and the
  // keypad share this controller, which is also what confirming reads.
  ticket_ = new TextController(ticketNumber ? QString::number(*ticketNumber) : QString(), this);
  display_ = new CustomTextField(ticket_);
  display_->input()->setObjectName(u"ticketNumber"_s);
  column->addWidget(display_);
  column->addSpacing(Scale::px(Scale::w(12)));
  column->addWidget(new DigitKeypad(ticket_, display_->input()), 1);
  column->addSpacing(Scale::px(Scale::w(12)));
  auto* confirm = confirmButton([this] { onSelectTicket(); });
  confirm->setDefaultFor(this);
  column->addWidget(confirm);
}

QLineEdit* InputTicketBottomSheet::field() const {
  return display_->input();
}

// Any text goes to onSelected_ and the sheet stays open. With no text, either the number is
// required and a toast says so, or the ticket is removed and the sheet closes.
void InputTicketBottomSheet::onSelectTicket() {
  const QString text = ticket_->text();
  if (!text.isEmpty()) {
    if (onSelected_) onSelected_(parseTicket(text));
    return;
  }
  // Asked at the moment of confirming, not when the sheet opens; a missing function counts as not
  // required.
  if (requiresTicket_ && requiresTicket_()) {
    ToastContainer::showError(this, kitText("common.ticketNumberRequired"),
                              kitText("common.notification"));
    return;
  }
  // Runs while the sheet is still open. The next line uses the sheet, so this callback must not
  // destroy it.
  if (onRemoved_) onRemoved_();
  closeRoute(this);
}

// --- customer ------------------------------------------------------------------------------

std::optional<Customer> InputCustomerInfoBottomSheet::customerOf(const QString& name,
                                                                 const QString& phone) {
  // One filled field is enough for a customer; the other is then left as an empty string.
  if (name.isEmpty() && phone.isEmpty()) return std::nullopt;
  Customer customer;
  customer.fullName = name;
  customer.phoneNumber = phone;
  return customer;
}

InputCustomerInfoBottomSheet::InputCustomerInfoBottomSheet(
    std::function<void(std::optional<Customer>)> onEntered, QWidget* parent)
    : ScreenBase(parent), onEntered_(std::move(onEntered)) {
  setObjectName(u"inputCustomerInfoBottomSheet"_s);
  auto* column = paddedColumn(this);
  if (kitIsSmallDevice()) setFixedHeight(Scale::px(Scale::sh(0.4)));

  column->addWidget(new ThemedLabel(kitText("common.customerName"), TextRole::labelLarge));
  name_ = new QLineEdit;
  name_->setObjectName(u"name"_s);
  name_->setPlaceholderText(kitText("common.customerNameHint"));
  column->addWidget(name_);
  column->addSpacing(Scale::px(Scale::w(16)));
  column->addWidget(new ThemedLabel(kitText("common.customerPhone"), TextRole::labelLarge));
  phone_ = new QLineEdit;
  phone_->setObjectName(u"phone"_s);
  phone_->setPlaceholderText(u"(___)-___-____"_s);
  phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  column->addWidget(phone_);
  phoneError_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::error));
  phoneError_->setObjectName(u"phoneError"_s);
  phoneError_->hide();
  column->addWidget(phoneError_);
  column->addStretch(1);

  // Each word starts with a capital, as the name is typed.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
    QString capitalised = text;
    // Only first letters are raised and the rest is kept: "anna McKay" becomes "Anna McKay". Each
    // character is replaced by exactly one, so the length does not change.
    for (qsizetype i = 0; i < capitalised.size(); ++i)
      if (i == 0 || capitalised[i - 1].isSpace()) capitalised[i] = capitalised[i].toUpper();
    if (capitalised != text) {
      // setText moves the cursor to the end, so its place is saved and restored; the equal length
      // keeps it valid.
      const int cursor = name_->cursorPosition();
      name_->setText(capitalised);
      name_->setCursorPosition(cursor);
    }
  });
  connect(name_, &QLineEdit::returnPressed, phone_, [this] { phone_->setFocus(); });

  ConfirmationButtonGroupWidget::Options options;
  options.padding = QMargins();
  column->addWidget(new ConfirmationButtonGroupWidget([this] { onCreate(); }, options));
}

void InputCustomerInfoBottomSheet::onCreate() {
  const QString typed = phone_->text().trimmed();
  // An empty phone stays empty instead of being joined to a country code, so customerOf can still
  // recognise a form with nothing filled in.
  const QString international =
      typed.isEmpty() ? QString() : joinE164(resolveDefaultIsoCode(), typed);
  // Checks the joined international form, the same text that is handed over. On an error the sheet
  // stays open with both fields intact.
  if (auto error = phoneNumberValidator(true)(typed.isEmpty() ? typed : international)) {
    phoneError_->setText(*error);
    phoneError_->show();
    return;
  }
  // Clears the message left by an earlier failed attempt.
  phoneError_->hide();
  auto customer = customerOf(name_->text().trimmed(), international);
  // Closing may destroy this body, so the callback is copied and the fields are read beforehand;
  // nothing after closeRoute may touch a member.
  auto onEntered = onEntered_;
  closeRoute(this);
  if (onEntered) onEntered(std::move(customer));
}

}  // namespace zelmora
