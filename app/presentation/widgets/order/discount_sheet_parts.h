#pragma once

// The pieces the discount sheets share: the percent/amount toggle, the row of quick
// percentages, the outlined fields and the keypad that follows the field it edits.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/basekit/numeric_keypad_rules.h"
#include "app/common/utils/currency.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/screen_base.h"

class QLineEdit;
class QVBoxLayout;

namespace zelmora {

class NumericKeyboardController;
class TextController;
class ThemedLabel;

// One square of the toggle: dark with a white label when selected, else transparent.
class DiscountToggleItem : public QWidget {
  Q_OBJECT

 public:
  DiscountToggleItem(QString label, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QString label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString label_;
  std::function<void()> onTap_;
  bool selected_ = false;
};

// "%" and the currency sign side by side. It shows the choice it is given; a tap only reports
// the tapped side (true for percent), also when that side is already selected.
class DiscountToggleSwitcher : public QWidget {
  Q_OBJECT

 public:
  DiscountToggleSwitcher(bool isPercent, Currency currency, std::function<void(bool)> onChanged,
                         QWidget* parent = nullptr);
  void setChoice(bool isPercent);
  DiscountToggleItem* percentItem() const { return percent_; }
  DiscountToggleItem* amountItem() const { return amount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  DiscountToggleItem* percent_;
  DiscountToggleItem* amount_;
};

// The quick percentages of the order sheets.
inline constexpr int kDiscountSuggest[] = {10, 20, 50, 100};

// Four equal buttons "10 %" ... "100 %", named "suggest_10" ...
class DiscountSuggestRow : public QWidget {
  Q_OBJECT

 public:
  explicit DiscountSuggestRow(std::function<void(int)> onTap, QWidget* parent = nullptr);
};

// A field in a rounded outline: orange and 2 wide when highlighted (or while its input holds
// the focus), else grey and 1 wide. A read-only field is typed into by a keypad; it reports
// taps and the focus it takes by Tab.
class DiscountOutlinedField : public QWidget {
  Q_OBJECT

 public:
  struct Options {
    QString label;  // above the outline; none when empty
    QString hint;
    bool readOnly = true;
    QWidget* suffix = nullptr;  // owned
    std::function<void()> onTap;
    double verticalPadding = 8;  // inside the outline, above and below the text (.w)
  };
  // `controller` is not owned.
  DiscountOutlinedField(TextController* controller, Options options, QWidget* parent = nullptr);

  QLineEdit* input() const { return input_; }
  // The outlined box holding the input.
  QWidget* box() const { return box_; }
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }
  void setLabel(const QString& label);
  void setHint(const QString& hint);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect outline() const;

  ThemedLabel* label_;
  QWidget* box_;
  QLineEdit* input_;
  std::function<void()> onTap_;
  bool highlighted_ = false;
};

// The numeric keypad of a sheet, re-bound when the field it edits changes.
class DiscountKeypad : public QWidget {
  Q_OBJECT

 public:
  DiscountKeypad(Currency currency, QWidget* parent = nullptr);
  // `display` shows what `controller` holds; typed digits replace it while it is selected.
  void setTarget(TextController* controller, KeyboardLFnType type, bool isCurrency,
                 QLineEdit* display);
  NumericKeyboardController* keypad() const { return keypad_; }

 private:
  Currency currency_;
  QVBoxLayout* column_;
  TextController* target_ = nullptr;
  NumericKeyboardController* keypad_ = nullptr;
};

// A completion for a holder: the overlay is hidden in any case, `then` runs only while the
// sheet is still shown.
template <typename F>
auto afterLoading(ScreenBase* sheet, F then) {
  return [guardedThen = sheet->guarded(std::move(then))](auto&&... args) {
    LoadingOverlay::instance().hide();
    guardedThen(std::forward<decltype(args)>(args)...);
  };
}

// The sheets' padding: 16.w on small devices, 24.w otherwise.
QVBoxLayout* discountSheetColumn(QWidget* body);

}  // namespace zelmora
