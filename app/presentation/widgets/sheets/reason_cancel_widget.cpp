/*
 * Collects a short text, shows its length against the limit, and hands it to a callback on
 * confirmation. Each change of the text first passes the limit and then refreshes the counter.
 * Focus changes of the inner field are watched from outside, so that the surrounding frame can
 * show them. Who closes the sheet after confirming depends on the device size.
 */
#include "app/presentation/widgets/sheets/reason_cancel_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/form_container.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ReasonCancelWidget::ReasonCancelWidget(std::function<void(const QString&)> onConfirm,
                                       QWidget* parent)
    : QWidget(parent), onConfirm_(std::move(onConfirm)) {
  setObjectName(u"reasonCancel"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(kitIsSmallDevice() ? 16 : 24));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(4)));

  field_ = new WrappingLineEdit;
  field_->setObjectName(u"reasonInput"_s);
  makeBareInput(field_, kLines);
  field_->setPlaceholderText(kitText("common.reasonHint"));
  field_->setInputMethodHints(Qt::ImhNoPredictiveText);
  // Tab moves on to the next control instead of entering a tab character into the reason.
  field_->setTabChangesFocus(true);
  field_->installEventFilter(this);
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = field_->toPlainText();
    if (text.size() > kMaxLength) {
      // Characters past the limit are not taken, wherever the cursor was.
      QTextCursor cursor = field_->textCursor();
      // With 150 characters, pasting 80 at the end puts the cursor at 230; the text is cut to 200
      // and the cursor clamped to match.
      const int position = std::min(cursor.position(), kMaxLength);
      // Keeps setPlainText from calling this handler again. It also silences the signal for the
      // cut text, which is why the counter is refreshed directly below.
      const QSignalBlocker block(field_);
      field_->setPlainText(text.left(kMaxLength));
      cursor = field_->textCursor();
      cursor.setPosition(position);
      field_->setTextCursor(cursor);
    }
    // Comes after the cut, so the counter does not show more than the limit.
    showCount();
  });
  frame_ = new FormContainer(field_, {});
  frame_->setObjectName(u"reasonField"_s);
  // A tap on the frame around the text puts the cursor in the field too.
  connect(frame_, &FormContainer::tapped, field_,
          [this] { field_->setFocus(Qt::MouseFocusReason); });
  column->addWidget(frame_);

  counter_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryLabel));
  counter_->setObjectName(u"reasonCounter"_s);
  counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(counter_);
  column->addStretch(1);
  column->addSpacing(Scale::px(Scale::w(12)));

  ConfirmationButtonGroupOptions options;
  options.padding = QMargins();
  buttons_ = new ConfirmationButtonGroupWidget([this] { confirm(); }, options);
  buttons_->confirmButton()->setDefaultFor(this);
  column->addWidget(buttons_);
  // No change has been signalled yet, so the counter needs this first call to read "0/200".
  showCount();
}

// Only observes: the event goes on to the base class, so the field still handles its own focus.
bool ReasonCancelWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    frame_->setFocused(event->type() == QEvent::FocusIn);
  return QWidget::eventFilter(watched, event);
}

void ReasonCancelWidget::showCount() {
  counter_->setText(QString::number(field_->toPlainText().size()) + u'/' +
                    QString::number(kMaxLength));
}

void ReasonCancelWidget::confirm() {
  const QString reason = field_->toPlainText();
  // Only a text with no characters is refused; spaces alone pass and are handed over as typed.
  if (reason.isEmpty()) {
    ToastContainer::showError(this, kitText("common.reasonRequired"));
    return;
  }
  // The callback may close the sheet and destroy this widget. The pointer then becomes null and
  // the pop is skipped, so no second route is closed.
  QPointer<ReasonCancelWidget> self(this);
  if (onConfirm_) onConfirm_(reason);
  // The phone layout leaves the sheet to the caller, which closes it once its action succeeded.
  if (self && !kitIsSmallDevice()) Navigator::popOf(self);
}

}  // namespace zelmora
