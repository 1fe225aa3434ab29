#include "app/presentation/kit/keypad_keys.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QWidget>

#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

KeypadKeys::KeypadKeys(QWidget* keypad, std::function<bool(const QString&, bool)> onKey,
                       std::function<void(bool)> onRemove)
    : QObject(keypad), keypad_(keypad), onKey_(std::move(onKey)), onRemove_(std::move(onRemove)) {
  // Seen before the focused control: a read-only amount display would take Backspace itself.
  qApp->installEventFilter(this);
}

QWidget* KeypadKeys::scopeOf(const QWidget* keypad) {
  QWidget* screen = nullptr;
  for (QWidget* w = keypad ? keypad->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (dynamic_cast<ModalFrame*>(w)) return w;
    if (!screen && qobject_cast<ScreenBase*>(w)) screen = w;
  }
  return screen;
}

namespace {

inline constexpr char kSelectsWhenFocused[] = "selectsWhenFocused";

// Selects what `holder` shows each time it takes the focus. The focus sits on `holder`, a click
// lands on `line` (the holder itself, or the line inside a spin box).
class FocusSelection : public QObject {
 public:
  FocusSelection(QWidget* holder, QLineEdit* line, std::function<void()> select)
      : QObject(holder), holder_(holder), line_(line), select_(std::move(select)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == holder_ && event->type() == QEvent::FocusIn) {
      // A click places the caret after the focus came: select once the press is handled, and
      // again on its release.
      clicked_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
      selectLater();
    } else if (watched == line_ && event->type() == QEvent::MouseButtonRelease && clicked_) {
      clicked_ = false;
      selectLater();
    } else if (watched == holder_ && event->type() == QEvent::FocusOut) {
      clicked_ = false;
    }
    return false;
  }

 private:
  void selectLater() {
    QTimer::singleShot(0, holder_, [this] {
      if (holder_->window()->focusWidget() == holder_ && !line_->text().isEmpty()) select_();
    });
  }

  QWidget* holder_;
  QLineEdit* line_;
  std::function<void()> select_;
  bool clicked_ = false;
};

}  // namespace

void KeypadKeys::selectsWhenFocused(QLineEdit* field) {
  if (!field || field->property(kSelectsWhenFocused).toBool()) return;
  field->setProperty(kSelectsWhenFocused, true);
  field->installEventFilter(new FocusSelection(field, field, [field] { field->selectAll(); }));
}

void KeypadKeys::selectsWhenFocused(QAbstractSpinBox* box) {
  if (!box || box->property(kSelectsWhenFocused).toBool()) return;
  // The box's own line: the one a click lands on, while the focus stays on the box.
  auto* line = box->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
  if (!line) return;
  box->setProperty(kSelectsWhenFocused, true);
  // The box's selectAll leaves a prefix or suffix such as " min" out of the selection.
  auto* selection = new FocusSelection(box, line, [box] { box->selectAll(); });
  box->installEventFilter(selection);
  line->installEventFilter(selection);
}

void KeypadKeys::setDisplay(QLineEdit* display) {
  display_ = display;
  if (displayTakesFocus()) selectsWhenFocused(display);
}

bool KeypadKeys::displayTakesFocus() const {
  return display_ && display_->focusPolicy() != Qt::NoFocus;
}

bool KeypadKeys::wholeTextSelected() const {
  return display_ && !display_->text().isEmpty() && display_->selectedText() == display_->text();
}

bool KeypadKeys::takeSelection() {
  if (!wholeTextSelected()) return false;
  display_->deselect();
  return true;
}

void KeypadKeys::keyTapped() {
  if (display_) display_->deselect();
}

namespace {

// A control that types text of its own keeps its keys.
bool typesItsOwnText(const QObject* target) {
  if (auto* line = qobject_cast<const QLineEdit*>(target)) return !line->isReadOnly();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(target)) return !text->isReadOnly();
  if (auto* text = qobject_cast<const QTextEdit*>(target)) return !text->isReadOnly();
  return false;
}

}  // namespace

bool KeypadKeys::eventFilter(QObject* watched, QEvent* event) {
  // The type first: this filter sees every event of the application, also those a display
  // sends while it is being destroyed, when it is no longer a line edit to look at.
  const QEvent::Type type = event->type();
  if (type != QEvent::Show && type != QEvent::KeyPress) return false;
  if (type == QEvent::Show && watched == keypad_ && display_ && !displayTakesFocus()) {
    // A display that never has the focus shows the amount selected from the start; after
    // the holder's first fill of this turn.
    QTimer::singleShot(0, display_.data(), [display = display_] {
      if (display && !display->text().isEmpty()) display->selectAll();
    });
    return false;
  }
  if (type != QEvent::KeyPress || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  // The first widget a key reaches is where it is typed; a key taken here goes no further.
  if (!keypad_->isVisible() || !keypad_->isEnabled() || typesItsOwnText(target)) return false;
  QWidget* scope = scopeOf(keypad_);
  if (!scope || !scope->isAncestorOf(target)) return false;
  // A field that can be focused takes keys only while it is: typing elsewhere changes nothing.
  if (displayTakesFocus() && target != display_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (key->key() == Qt::Key_Backspace && onRemove_) {
    onRemove_(takeSelection());
    return true;
  }
  const QString text = key->text();
  if (text.size() != 1 || !(text.front().isDigit() || text == QLatin1String(".")) || !onKey_)
    return false;
  const bool replace = wholeTextSelected();
  if (!onKey_(text, replace)) return false;
  if (replace) display_->deselect();
  return true;
}

}  // namespace zelmora
