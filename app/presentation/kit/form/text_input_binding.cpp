/*
 * Ties Qt text inputs to a TextController in both directions and strips the inputs of their own
 * decoration. In each binding a `show` closure writes the controller's text and caret into the
 * widget, while the widget's signals carry user edits back through setEditingValue. After an edit
 * `show` runs again, so the widget ends up with what the controller kept. A shared `showing` flag
 * mutes the widget's handlers while `show` writes, which stops the two sides from answering each
 * other endlessly.
 */
#include "app/presentation/kit/form/text_input_binding.h"

#include <QtCore/QPointer>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <algorithm>
#include <memory>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

namespace zelmora {

void bindTextInput(QLineEdit* input, TextController* controller) {
  // An amount is typed anew: the first digit replaces the one shown.
  if (qobject_cast<MoneyMaskedTextController*>(controller)) KeypadKeys::selectsWhenFocused(input);
  // Checked on every call, because a listener to an edit may destroy the controller before the
  // `show` that follows it runs.
  QPointer<TextController> guard(controller);
  // On the heap because each connection holds its own copy of the lambda; all copies must see the
  // same flag.
  auto showing = std::make_shared<bool>(false);
  const auto show = [input, guard, showing] {
    if (!guard) return;
    *showing = true;
    // setText moves the caret to the end and drops selection and undo history, so it runs only
    // when the text really differs.
    if (input->text() != guard->text()) input->setText(guard->text());
    // A negative cursor means the controller has no position to impose; the input then keeps its
    // own.
    if (guard->cursor() >= 0 && input->cursorPosition() != guard->cursor())
      input->setCursorPosition(guard->cursor());
    *showing = false;
  };
  show();
  QObject::connect(controller, &TextController::changed, input, show);
  QObject::connect(input, &QLineEdit::textEdited, controller,
                   [input, guard, showing, show](const QString& text) {
                     if (*showing || !guard) return;
                     guard->setEditingValue(text, input->cursorPosition());
                     show();  // the controller may have reshaped or refused the edit
                   });
  QObject::connect(input, &QLineEdit::cursorPositionChanged, controller,
                   [input, guard, showing](int, int now) {
                     // A caret position means something only against the same text. While the two
                     // texts differ it is skipped, and setEditingValue brings the caret along with
                     // the new text.
                     if (*showing || !guard || input->text() != guard->text()) return;
                     guard->setCursor(now);
                   });
}

void bindTextInput(QPlainTextEdit* input, TextController* controller,
                   std::optional<int> maxLength) {
  QPointer<TextController> guard(controller);
  auto showing = std::make_shared<bool>(false);
  const auto show = [input, guard, showing] {
    if (!guard) return;
    *showing = true;
    if (input->toPlainText() != guard->text()) input->setPlainText(guard->text());
    // Unlike the one-line binding, a negative cursor here puts the caret at the end, since
    // setPlainText leaves it at the start.
    const int wanted = guard->cursor() >= 0 ? guard->cursor() : int(guard->text().size());
    QTextCursor caret = input->textCursor();
    if (caret.position() != wanted) {
      // QTextCursor refuses a position beyond the document, so a cursor of 9 over a text of 5
      // becomes 5. textCursor() returns a copy, which is why it has to be set back.
      caret.setPosition(std::min(wanted, int(guard->text().size())));
      input->setTextCursor(caret);
    }
    *showing = false;
  };
  show();
  QObject::connect(controller, &TextController::changed, input, show);
  // textChanged also fires for setPlainText, so here the flag alone keeps a shown text from being
  // taken for typing.
  QObject::connect(input, &QPlainTextEdit::textChanged, controller,
                   [input, guard, showing, show, maxLength] {
                     if (*showing || !guard) return;
                     QString text = input->toPlainText();
                     int caret = input->textCursor().position();
                     // The cut falls at the end of the text, not at the insertion. With a limit of
                     // 5, typing X after "ab" in "abcde" gives "abXcde", which becomes "abXcd"
                     // with the caret still at 3.
                     if (maxLength && text.size() > *maxLength) {
                       text.truncate(*maxLength);
                       caret = std::min(caret, int(text.size()));
                     }
                     guard->setEditingValue(text, caret);
                     show();
                   });
  QObject::connect(input, &QPlainTextEdit::cursorPositionChanged, controller,
                   [input, guard, showing] {
                     if (*showing || !guard || input->toPlainText() != guard->text()) return;
                     guard->setCursor(input->textCursor().position());
                   });
}

void makeBareInput(QPlainTextEdit* input, int lines, double fontSize) {
  input->setFrameShape(QFrame::NoFrame);
  input->setContentsMargins(0, 0, 0, 0);
  // The document has a margin of its own, apart from the widget's, that would shift the text and
  // eat into the fixed height.
  input->document()->setDocumentMargin(0);
  input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  input->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Tab moves on to the next field as in a one-line input; Enter starts a new line.
  input->setTabChangesFocus(true);
  const auto restyle = [input, lines, fontSize] {
    input->setFont(Theme::font(fontSize, false));
    input->setStyleSheet(QStringLiteral("QPlainTextEdit { border: none; background: transparent; "
                                        "padding: 0px; color: %1; } QPlainTextEdit:disabled { "
                                        "color: %2; }")
                             .arg(color(AppColors::text).name(QColor::HexArgb),
                                  QColor(0, 0, 0, 125).name(QColor::HexArgb)));
    // Measured after setFont so the height follows the new font. A line spacing of 20 gives 62 for
    // three lines; zero or fewer lines count as one, giving 22.
    input->setFixedHeight(input->fontMetrics().lineSpacing() * std::max(lines, 1) + 2);
  };
  restyle();
  followScale(input, restyle);
}

void makeBareInput(QLineEdit* input, double fontSize, const char* extraStyle) {
  input->setFrame(false);
  // `extraStyle` is copied into a QString because the closure outlives this call and the caller's
  // pointer may not.
  const auto restyle = [input, fontSize, extra = QString::fromLatin1(extraStyle)] {
    input->setFont(Theme::font(fontSize, false));
    input->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; "
                                        "padding: 0px; color: %1; %3 } QLineEdit:disabled { "
                                        "color: %2; }")
                             .arg(color(AppColors::text).name(QColor::HexArgb),
                                  QColor(0, 0, 0, 125).name(QColor::HexArgb), extra));
  };
  restyle();
  followScale(input, restyle);
}

}  // namespace zelmora
