/*
 * Lays out twelve on-screen keys and sends both their taps and the typing reported by KeypadKeys
 * through one function that rewrites the target controller's text. The rule for the new text is
 * the static apply(), which keeps no state.
 */
#include "app/presentation/widgets/digit_keypad.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <algorithm>

#include "app/basekit/text_controller.h"

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
constexpr QRgb kPanel = AppColors::disabled;
const QString kDelete = u"delete"_s;
}  // namespace

// A key goes in whole or not at all: at 11 characters "00" would make 13, over the limit of 12, so
// the text stays, while "0" still fits. Delete on empty text leaves it empty, since
// QString::left() returns the whole string for a negative count.
QString DigitKeypad::apply(const QString& text, const QString& key) {
  if (key == kDelete) return text.left(text.size() - 1);
  if (text.size() + key.size() > kMaxLength) return text;
  return text + key;
}

DigitKeypad::DigitKeypad(TextController* target, QLineEdit* display, QWidget* parent)
    : QWidget(parent), target_(target) {
  setObjectName(u"digitKeypad"_s);
  auto* grid = new QGridLayout(this);
  const int gap = Scale::px(Scale::w(8));
  grid->setContentsMargins(gap, gap, gap, gap);
  grid->setSpacing(gap);
  const QString keys[] = {u"1"_s, u"2"_s, u"3"_s, u"4"_s,  u"5"_s, u"6"_s,
                          u"7"_s, u"8"_s, u"9"_s, u"00"_s, u"0"_s, kDelete};
  // With replace set the edit starts from an empty string, so a typed 5 leaves just "5" and a
  // delete leaves nothing.
  const auto type = [this](const QString& key, bool replace) {
    if (!target_) return;
    const QString next = apply(replace ? QString() : target_->text(), key);
    target_->setEditingValue(next, static_cast<int>(next.size()));
  };
  int index = 0;
  for (const QString& key : keys) {
    auto* label = new ThemedLabel(key == kDelete ? u"\u232B"_s : key, TextRole::headlineMedium);
    label->setAlignment(Qt::AlignCenter);
    auto* button = new InkwellWidget(
        label,
        [this, type, key] {
          // typed_ is set after this loop; the lambda reads the member at tap time.
          if (typed_) typed_->keyTapped();
          type(key, false);
        },
        {}, Scale::r(8));
    button->setObjectName(u"key_"_s + key);
    button->markAsKey();
    button->setMinimumHeight(std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(48))));
    // Three keys to a row: index 9, "00", lands in row 3, column 0.
    grid->addWidget(button, index / 3, index % 3);
    ++index;
  }
  typed_ = new KeypadKeys(
      this,
      [type](const QString& key, bool replace) {
        if (!key.front().isDigit()) return false;
        type(key, replace);
        return true;
      },
      [type](bool all) { type(kDelete, all); });
  typed_->setDisplay(display);
}

void DigitKeypad::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(kPanel));
  p.drawRoundedRect(rect(), Scale::r(12), Scale::r(12));
}

}  // namespace zelmora
