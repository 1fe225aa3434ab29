#pragma once

// The on-screen numeric keypad. CustomNumericKeyboard draws the 4 x 3 keys and reports them;
// NumericKeyboardController binds it to a text controller that the screen also shows, with
// the editing rules of NumericKeypadRules, and takes the digits typed on the keyboard too
// (KeypadKeys); KeyboardShortcutAccessory is the strip of quick keys above the system's
// on-screen keyboard.

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/basekit/numeric_keypad_rules.h"
#include "app/presentation/kit/buttons.h"

class QGridLayout;
class QHBoxLayout;
class QLineEdit;

namespace zelmora {

class KeypadKeys;
class TextController;

class CustomNumericKeyboard : public QWidget {
  Q_OBJECT

 public:
  // Keys are named "key_0" ... "key_9", "key_extra" and "key_remove".
  CustomNumericKeyboard(std::function<void(const QString&)> onKeyTap,
                        std::function<void()> onRemove, KeyboardLFnType type,
                        std::optional<BoxDecoration> buttonDecoration = std::nullopt,
                        QWidget* parent = nullptr);

  void setType(KeyboardLFnType type);
  KeyboardLFnType type() const { return type_; }
  QString extraLabel() const;

 private:
  KeyboardLFnType type_;
  QWidget* extra_ = nullptr;
};

class NumericKeyboardController : public QWidget {
  Q_OBJECT

 public:
  // `controller` is not owned. `currency` none: the shop's stored currency at each key.
  NumericKeyboardController(TextController* controller, KeyboardLFnType type, bool isCurrency,
                            std::optional<BoxDecoration> buttonDecoration = std::nullopt,
                            QWidget* parent = nullptr);

  // The discount sheets switch between amount and percent entry at any time.
  void setMode(KeyboardLFnType type, bool isCurrency);
  void setCurrency(std::optional<Currency> currency) { currency_ = currency; }
  // A panel with several fields types into the active one.
  void setController(TextController* controller) { controller_ = controller; }
  TextController* controller() const { return controller_; }
  // A key tapped on the keypad: it continues the amount.
  void press(const QString& label);
  void pressRemove();
  // A key typed on the keyboard into the field the keypad serves: it replaces what the
  // display shows selected (KeypadKeys has the rule).
  void type(const QString& label);
  void typeRemove();
  // The line that shows the amount; the active one where the keypad serves several fields.
  void setDisplay(QLineEdit* display);
  // Asked with the text a key would make: false refuses the key, the text stays.
  void setAccepts(std::function<bool(const QString&)> accepts) { accepts_ = std::move(accepts); }
  CustomNumericKeyboard* keyboard() const { return keyboard_; }

 private:
  KeypadMode mode() const;
  void apply(const QString& text);
  void key(const QString& label, bool replace);
  void remove(bool all);

  TextController* controller_;
  KeypadKeys* keys_;
  std::function<bool(const QString&)> accepts_;
  KeyboardLFnType type_;
  bool isCurrency_;
  std::optional<Currency> currency_;
  CustomNumericKeyboard* keyboard_;
};

struct KeyboardShortcutAccessoryAction {
  QString label;
  std::function<void()> onTap;
};

class KeyboardShortcutAccessory : public QWidget {
  Q_OBJECT

 public:
  explicit KeyboardShortcutAccessory(std::vector<KeyboardShortcutAccessoryAction> actions,
                                     Qt::Alignment alignment = Qt::AlignRight,
                                     QWidget* parent = nullptr);

  void setActions(std::vector<KeyboardShortcutAccessoryAction> actions);
  // Height of the system's on-screen keyboard; 0 or less: it is closed. Follows the input
  // method by default.
  void setKeyboardInset(int inset);
  int keyboardInset() const { return inset_; }
  // Shows a strip only while the on-screen keyboard is open and there are actions.
  bool showsStrip() const { return inset_ > 0 && !actions_.empty(); }

 private:
  void rebuild();
  void place();

  std::vector<KeyboardShortcutAccessoryAction> actions_;
  Qt::Alignment alignment_;
  QHBoxLayout* row_;
  int inset_ = 0;
};

}  // namespace zelmora
