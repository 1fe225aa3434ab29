#pragma once

// The text of an input, held apart from the widget that shows it, so that a keypad, a form
// field and a display can all edit and read the same text. Derived controllers rewrite a
// change (masks, money) before any listener sees it: listeners get only the final text.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace zelmora {

class TextController : public QObject {
  Q_OBJECT

 public:
  explicit TextController(const QString& text = {}, QObject* parent = nullptr);

  QString text() const { return text_; }
  // The caret (a collapsed selection); -1 when there is none.
  int cursor() const { return cursor_; }

  // Replaces the text with no selection when it differs; an equal text changes nothing.
  virtual void setText(const QString& text);
  // What an input reports after an edit: the text and where the caret now is.
  void setEditingValue(const QString& text, int cursor);
  void setCursor(int cursor);
  void clear() { setText(QString()); }

 signals:
  // After every change of the text or the caret, once the rewriting is done.
  void changed();

 protected:
  // Runs after the text changed and before listeners are told; a derived controller reshapes
  // the text here through store().
  virtual void rewrite() {}
  void store(const QString& text, int cursor);
  // True while rewrite() runs for a change the user made (typing, pasting, a keypad key),
  // false for a text the program sets.
  bool rewritingAnEdit() const { return editing_; }

 private:
  void apply(const QString& text, int cursor);

  QString text_;
  int cursor_ = -1;
  bool rewriting_ = false;
  bool editing_ = false;
};

}  // namespace zelmora
