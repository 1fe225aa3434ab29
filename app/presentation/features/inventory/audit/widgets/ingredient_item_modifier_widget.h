#pragma once

// The editor of one counted line: name, SKU and in-stock chip, the unit select and the actual
// quantity field, the difference line and the remove action. It keeps its own working copy,
// taken once from the parent's line, and reports every accepted change with the whole line.
// A typed quantity is reported 300 ms after the last key, at once when the field loses the
// focus, and by flush().

#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/utils/keyed_timers.h"
#include "app/data/models/inventory/audit_models.h"

namespace zelmora {

class ButtonContainer;
class CustomTextFormField;
class DecimalTextInputFormatter;
class SelectBottomSheetWidget;
class ThemedLabel;
class TimerScheduler;

struct IngredientItemModifierOptions {
  IngredientItemModifierDataProps line;
  std::function<void()> onRemove;
  std::function<void(const IngredientItemModifierDataProps&)> onChanged;
  QString key;                             // the parent's key of the line
  std::shared_ptr<TimerScheduler> timers;  // the typing wait; none: Qt timers
};

class IngredientItemModifierWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTypingWaitMs = 300;
  explicit IngredientItemModifierWidget(IngredientItemModifierOptions options,
                                        QWidget* parent = nullptr);
  ~IngredientItemModifierWidget() override;

  const IngredientItemModifierDataProps& data() const { return data_; }
  const QString& key() const { return options_.key; }
  const QString& selectedMeasureUnitCode() const { return selectedUnit_; }
  CustomTextFormField* actualField() const { return actual_; }
  SelectBottomSheetWidget* unitSelect() const { return unit_; }
  ThemedLabel* differenceLine() const { return difference_; }
  ButtonContainer* removeButton() const { return remove_; }

  void onChangeActualQuantity(double value);
  // False (nothing changes, an error toast) when either unit has no ratio above 0.
  bool onChangeMeasureUnit(const QString& code);
  // Applies a typed quantity still waiting for its pause.
  void flush();
  // The field's check: "Please enter value" for a blank field.
  bool validate();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setupData();
  void buildUnitSelect();
  void rebuild();
  void applyTyped();
  QString debounceKey() const;

  IngredientItemModifierOptions options_;
  IngredientItemModifierDataProps data_;
  QString selectedUnit_;
  KeyedDebouncer debouncer_;
  DecimalTextInputFormatter* text_;
  CustomTextFormField* actual_ = nullptr;
  SelectBottomSheetWidget* unit_ = nullptr;
  QWidget* unitSlot_ = nullptr;
  ThemedLabel* stock_ = nullptr;
  ThemedLabel* difference_ = nullptr;
  ButtonContainer* remove_ = nullptr;
};

}  // namespace zelmora
