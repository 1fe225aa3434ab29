/*
 * Both setters go through apply(), which stores the new text, lets the derived class reshape it
 * and emits changed() when the outcome differs from what was there before.
 */
#include "app/basekit/text_controller.h"

namespace zelmora {

TextController::TextController(const QString& text, QObject* parent)
    : QObject(parent), text_(text) {}

void TextController::setText(const QString& text) {
  if (text == text_) return;
  apply(text, -1);
}

void TextController::setEditingValue(const QString& text, int cursor) {
  if (text == text_ && cursor == cursor_) return;
  const bool outer = editing_;
  editing_ = true;
  apply(text, cursor);
  editing_ = outer;
}

void TextController::setCursor(int cursor) {
  cursor = qBound(-1, cursor, static_cast<int>(text_.size()));
  if (cursor == cursor_) return;
  cursor_ = cursor;
  emit changed();
}

void TextController::store(const QString& text, int cursor) {
  text_ = text;
  // Bounded by the new text, so text_ is assigned first: with "123" a cursor of 9 becomes 3.
  cursor_ = qBound(-1, cursor, static_cast<int>(text_.size()));
}

void TextController::apply(const QString& text, int cursor) {
  const QString before = text_;
  const int caretBefore = cursor_;
  store(text, cursor);
  if (!rewriting_) {
    // A rewrite that stores again must not recurse into itself.
    rewriting_ = true;
    rewrite();
    rewriting_ = false;
  }
  // Compared after rewrite(), so an edit that is turned back into the old text and caret emits
  // nothing.
  if (text_ != before || cursor_ != caretBefore) emit changed();
}

}  // namespace zelmora
