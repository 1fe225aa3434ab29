/*
 * Builds the keypad, turns its taps and the typed keys into edits of one text, and places the
 * strip of quick keys. Taps arrive through press and pressRemove, typed keys through type,
 * typeRemove or the KeypadKeys callbacks. Both ways meet in key and remove, where
 * NumericKeypadRules works out the new text, and apply writes it to the text controller. The text
 * lives only in that controller, so each edit starts from what it holds at that moment. The
 * shortcut strip is independent of this: it follows the input method's rectangle and runs its own
 * actions.
 */
#include "app/presentation/kit/numeric_keyboard.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>

#include "app/basekit/text_controller.h"
#include "app/common/utils/utils_context.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A decoration from the caller is used whole; the default is not merged into it.
BoxDecoration keyFace(const std::optional<BoxDecoration>& given) {
  // Keys read as keys on the white panels they lie on: a field-grey face with an outline.
  return given.value_or(BoxDecoration{.color = color(AppColors::fieldFill),
                                      .borderColor = color(AppColors::outline),
                                      .radius = 12});
}

// A key reports every tap: typing on a keypad must not pass the buttons' shared throttle.
class KeypadKey : public InkwellWidget {
 public:
  KeypadKey(QWidget* face, std::function<void()> onTap, BoxDecoration decoration)
      : InkwellWidget(face, std::move(onTap), {}, decoration.radius), decoration_(decoration) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(decoration_.borderColor
                   ? QPen(*decoration_.borderColor, Scale::w(decoration_.borderWidth))
                   : QPen(Qt::NoPen));
      p.setBrush(decoration_.color);
      p.drawRoundedRect(QRectF(rect()), Scale::r(decoration_.radius), Scale::r(decoration_.radius));
    }
    InkwellWidget::paintEvent(event);
  }

 private:
  BoxDecoration decoration_;
};

}  // namespace

CustomNumericKeyboard::CustomNumericKeyboard(std::function<void(const QString&)> onKeyTap,
                                             std::function<void()> onRemove, KeyboardLFnType type,
                                             std::optional<BoxDecoration> buttonDecoration,
                                             QWidget* parent)
    : QWidget(parent), type_(type) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(Scale::px(Scale::w(10)));
  const BoxDecoration face = keyFace(buttonDecoration);
  const double labelSize = kitIsSmallDevice() ? 24 : 26;
  // Shared, because the eleven label keys all report through this one callback.
  auto tapper = std::make_shared<std::function<void(const QString&)>>(std::move(onKeyTap));

  const auto labelKey = [&](const QString& label, const QString& name) {
    auto* text = new ThemedLabel(label, TextRole::headlineMedium);
    text->setDesignSize(labelSize);
    text->setAlignment(Qt::AlignCenter);
    text->setObjectName(u"label"_s);
    auto* key = new KeypadKey(
        text, [tapper, text] { (*tapper)(text->text()); }, face);
    key->setObjectName(name);
    key->markAsKey();
    return key;
  };
  static constexpr int kDigits[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // Row 1, column 2 holds 6, so that key shows "6" and is named "key_6".
      const QString digit = QString::number(kDigits[r][c]);
      grid->addWidget(labelKey(digit, u"key_"_s + digit), r, c);
    }
  // Its object name stays "key_extra" whatever it shows; only the label changes with the type.
  extra_ = labelKey(keyLabel(type), u"key_extra"_s);
  grid->addWidget(extra_, 3, 0);
  grid->addWidget(labelKey(u"0"_s, u"key_0"_s), 3, 1);
  const double iconSize = kitIsSmallDevice() ? 24 : 32;
  auto* icon =
      new SvgIcon(u"assets/icons/ic_remove_gray.svg"_s, {.width = iconSize, .height = iconSize});
  auto* remove = new KeypadKey(icon, std::move(onRemove), face);
  remove->setObjectName(u"key_remove"_s);
  remove->markAsKey();
  grid->addWidget(remove, 3, 2);
  for (int i = 0; i < 4; ++i) grid->setRowStretch(i, 1);
  for (int i = 0; i < 3; ++i) grid->setColumnStretch(i, 1);
}

// Finds the label by the object name that labelKey gives it; setType relies on the same name.
QString CustomNumericKeyboard::extraLabel() const {
  return extra_->findChild<ThemedLabel*>(u"label"_s)->text();
}

void CustomNumericKeyboard::setType(KeyboardLFnType type) {
  type_ = type;
  extra_->findChild<ThemedLabel*>(u"label"_s)->setText(keyLabel(type));
}

NumericKeyboardController::NumericKeyboardController(TextController* controller,
                                                     KeyboardLFnType type, bool isCurrency,
                                                     std::optional<BoxDecoration> buttonDecoration,
                                                     QWidget* parent)
    : QWidget(parent), controller_(controller), type_(type), isCurrency_(isCurrency) {
  // The callbacks use keys_, which is set further down; they run only on a tap, after the
  // constructor is done.
  keyboard_ = new CustomNumericKeyboard([this](const QString& label) { press(label); },
                                        [this] { pressRemove(); }, type, buttonDecoration, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(keyboard_);
  keys_ = new KeypadKeys(
      this,
      [this](const QString& typed, bool replace) {
        // The point only on a point keypad; the other extra keys ("00", "000") are no key.
        if (typed == QLatin1String(".") && type_ != KeyboardLFnType::dot) return false;
        key(typed, replace);
        return true;
      },
      [this](bool all) { remove(all); });
}

void NumericKeyboardController::setDisplay(QLineEdit* display) {
  keys_->setDisplay(display);
}

// Only later keys follow the new mode; the text already in the controller is left as it is.
void NumericKeyboardController::setMode(KeyboardLFnType type, bool isCurrency) {
  type_ = type;
  isCurrency_ = isCurrency;
  keyboard_->setType(type);
}

void NumericKeyboardController::press(const QString& label) {
  // KeypadKeys hears of the tap before the text changes. A tap then edits the current text and
  // does not replace it, unlike a typed key.
  keys_->keyTapped();
  key(label, false);
}

void NumericKeyboardController::pressRemove() {
  keys_->keyTapped();
  remove(false);
}

void NumericKeyboardController::type(const QString& label) {
  // A refused point returns before takeSelection is called, so it does not touch the selection.
  if (label == QLatin1String(".") && type_ != KeyboardLFnType::dot) return;
  key(label, keys_->takeSelection());
}

void NumericKeyboardController::typeRemove() {
  remove(keys_->takeSelection());
}

// Replacing means starting from an empty text: with "12" selected, a typed 5 is applied to "" and
// not to "12".
void NumericKeyboardController::key(const QString& label, bool replace) {
  apply(NumericKeypadRules::tap(replace ? QString() : controller_->text(), label, mode()));
}

// Clearing everything bypasses the keypad rules but still goes through apply, so accepts_ can
// refuse it.
void NumericKeyboardController::remove(bool all) {
  if (all) {
    apply(QString());
    return;
  }
  apply(NumericKeypadRules::remove(controller_->text(), mode()));
}

KeypadMode NumericKeyboardController::mode() const {
  // Built anew for each edit, so a changed type or currency counts from the next key. value_or
  // evaluates its argument even when currency_ is set, so UtilsContext::current() is called either
  // way.
  return {type_, isCurrency_, currency_.value_or(UtilsContext::current().currency())};
}

void NumericKeyboardController::apply(const QString& text) {
  // accepts_ is asked only about a real change. An unchanged text is still written, which puts the
  // cursor back at the end.
  if (accepts_ && text != controller_->text() && !accepts_(text)) return;
  controller_->setEditingValue(text, static_cast<int>(text.size()));
}

KeyboardShortcutAccessory::KeyboardShortcutAccessory(
    std::vector<KeyboardShortcutAccessoryAction> actions, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), alignment_(alignment) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, Scale::px(Scale::w(4)), 0, Scale::px(Scale::w(4)));
  row_->setSpacing(Scale::px(Scale::w(8)));
  if (QInputMethod* im = QGuiApplication::inputMethod()) {
    const auto follow = [this, im] {
      // The rectangle's height counts only while the keyboard is visible; a hidden one gives 0,
      // which hides the strip.
      setKeyboardInset(im->isVisible() ? qRound(im->keyboardRectangle().height()) : 0);
    };
    connect(im, &QInputMethod::visibleChanged, this, follow);
    connect(im, &QInputMethod::keyboardRectangleChanged, this, follow);
    // Picks up a keyboard that is already open. There are no actions yet, so the strip stays
    // hidden until setActions below places it.
    follow();
  }
  setActions(std::move(actions));
}

void KeyboardShortcutAccessory::setActions(std::vector<KeyboardShortcutAccessoryAction> actions) {
  actions_ = std::move(actions);
  rebuild();
}

void KeyboardShortcutAccessory::setKeyboardInset(int inset) {
  if (inset == inset_) return;
  inset_ = inset;
  place();
}

void KeyboardShortcutAccessory::rebuild() {
  // takeAt hands the item over and the item does not own its widget, so both are deleted. A
  // stretch has no widget, and deleting null does nothing.
  while (QLayoutItem* item = row_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // A stretch before the keys pushes them right, one after them pushes them left, and centring
  // adds both.
  if (alignment_ & (Qt::AlignRight | Qt::AlignHCenter)) row_->addStretch(1);
  int i = 0;
  for (const auto& action : actions_) {
    auto* text = new ThemedLabel(action.label, TextRole::bodyLarge);
    text->setDesignSize(22);
    text->setAlignment(Qt::AlignCenter);
    // The key gets its own copy of onTap, so it does not depend on the entry in actions_.
    auto* key = new KeypadKey(text, action.onTap,
                              keyFace(BoxDecoration{.color = color(AppColors::fieldFill),
                                                    .borderColor = color(AppColors::outline),
                                                    .radius = 8}));
    key->setObjectName(u"shortcut_"_s + QString::number(i++));
    key->setFixedSize(Scale::px(Scale::w(72)), Scale::px(Scale::w(42)));
    row_->addWidget(key);
  }
  if (alignment_ & (Qt::AlignLeft | Qt::AlignHCenter)) row_->addStretch(1);
  // The list may have become empty or gained its first action, so visibility is decided again
  // along with the position.
  place();
}

void KeyboardShortcutAccessory::place() {
  setVisible(showsStrip());
  // Without a parent there is nothing to measure against, so only the visibility is set.
  if (!showsStrip() || !parentWidget()) return;
  // Full width, bottom edge on top of the on-screen keyboard.
  const QWidget* host = parentWidget();
  const int height = sizeHint().height();
  // In a host 800 high with an inset of 300, a strip 50 high starts at 450 and ends at 500, where
  // the keyboard begins.
  setGeometry(0, host->height() - inset_ - height, host->width(), height);
  // Keeps the strip above sibling widgets that share the host.
  raise();
}

}  // namespace zelmora
