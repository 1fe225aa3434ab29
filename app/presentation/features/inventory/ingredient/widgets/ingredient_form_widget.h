#pragma once

// The material form: creates a material or edits one in a bottom sheet, with its purchase unit,
// its recipe measures (further units with their ratio to the purchase unit), the money field of
// the shop currency and the SKU test against the server. It saves through the
// IngredientDetailCubit its owner hands in and closes itself when the save is accepted.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/inventory/ingredient_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/kit/screen_base.h"

class QGridLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class FormContainer;
class FormState;
class IngredientDetailCubit;
class InkwellWidget;
class MoneyMaskedTextController;
class SelectBottomSheetWidget;
class SingleTextField;
class SwitchWidget;
class TextController;
class ThemedLabel;
class TimerScheduler;
struct SelectOption;
struct SheetOptions;

// The units a material can be measured in: the given ones in order, the first of each code;
// units without a code are left out.
std::vector<UnitModel> uniqueIngredientUnits(const std::vector<UnitModel>& units);
// A code one of `offered` has; empty and unknown codes count as none.
bool validMeasureCode(const std::vector<UnitModel>& offered, const std::optional<QString>& code);
// "Kilogram (kg)", the name alone, or the code alone (trimmed).
QString unitDisplayName(const UnitModel& unit);
// A decimal number as typed: digits with an optional point and sign, nothing else.
std::optional<double> parseTypedDecimal(const QString& text);

class IngredientFormWidget : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr double kMaxHeightShare = 0.85;
  static constexpr int kSkuMaxLength = 25;

  // One recipe measure row. The ratio text is shared by the copies of one row.
  struct RecipeMeasureEntry {
    std::optional<QString> unitCode;
    std::optional<double> ratio;  // the ratio the row started with
    bool editable = true;
    std::shared_ptr<TextController> ratioController;
    std::optional<QString> unitError;
    // A new unit (none keeps the old one); ratio, flag and text stay.
    RecipeMeasureEntry copyWith(std::optional<QString> nextUnit) const;
  };

  // `ingredient` with an id edits it; none (or one without id) creates.
  IngredientFormWidget(std::shared_ptr<IngredientDetailCubit> cubit,
                       std::optional<IngredientModel> ingredient, std::vector<UnitModel> units,
                       QWidget* parent = nullptr);
  ~IngredientFormWidget() override;

  // Opens the form in its sheet over `context`; completes when the sheet closes, saved or not,
  // after closing `cubit`. `timers`: the snack bar's, none for Qt timers.
  static QCoro::Task<> show(QWidget* context, std::shared_ptr<IngredientDetailCubit> cubit,
                            std::optional<IngredientModel> ingredient, std::vector<UnitModel> units,
                            std::shared_ptr<TimerScheduler> timers = nullptr);
  static SheetOptions sheetOptions();

  void setTimers(std::shared_ptr<TimerScheduler> timers) { timers_ = std::move(timers); }

  bool isEditing() const { return editing_; }
  bool isSaving() const { return saving_; }
  const std::vector<UnitModel>& offeredUnits() const { return units_; }
  const std::optional<QString>& purchaseUnit() const { return purchaseUnit_; }
  const std::vector<RecipeMeasureEntry>& recipeMeasures() const { return recipeMeasures_; }

  // The save button's action: checks, the SKU test when creating, then the save.
  void onSave();
  void onPurchaseMeasureChanged(const QString& code);
  void addRecipeMeasure();
  // Any row but the first.
  void removeRecipeMeasure(int index);
  void chooseRecipeUnit(int index, const QString& code);

  SingleTextField* nameField() const { return name_; }
  SingleTextField* costField() const { return cost_; }
  SingleTextField* warningStockField() const { return warningStock_; }
  SingleTextField* skuField() const { return sku_; }
  SwitchWidget* activeSwitch() const { return active_; }
  SelectBottomSheetWidget* purchaseSelect() const { return purchaseSelect_; }
  FormContainer* purchaseFrame() const { return purchaseFrame_; }
  QWidget* recipeSection() const { return recipeSection_; }
  ButtonContainer* saveButton() const { return save_; }
  MoneyMaskedTextController* costController() const { return costController_; }

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  QCoro::Task<> save();
  bool validate();
  void buildPurchaseSelect();
  void buildRecipeRows();
  void orderTabs();
  std::vector<SelectOption> unitOptions(int rowIndex) const;
  QString purchaseError() const;

  std::shared_ptr<IngredientDetailCubit> cubit_;
  std::optional<IngredientModel> ingredient_;
  std::vector<UnitModel> units_;
  std::shared_ptr<TimerScheduler> timers_;
  bool editing_ = false;
  bool saving_ = false;
  // Set at the first tap: a second one during the SKU test or the save starts nothing.
  bool busy_ = false;
  bool purchaseChecked_ = false;
  bool built_ = false;
  SubmitChecks checks_;
  // Ratio texts of rows taken away, kept while their fields may still be on their way out.
  std::vector<std::shared_ptr<TextController>> retired_;
  std::optional<QString> skuError_;
  std::optional<QString> purchaseUnit_;
  std::vector<RecipeMeasureEntry> recipeMeasures_;

  FormState* form_;
  TextController* nameController_;
  MoneyMaskedTextController* costController_;
  TextController* warningStockController_;
  TextController* skuController_;
  ThemedLabel* title_ = nullptr;
  SingleTextField* name_ = nullptr;
  SingleTextField* cost_ = nullptr;
  SingleTextField* warningStock_ = nullptr;
  SingleTextField* sku_ = nullptr;
  FormContainer* purchaseFrame_ = nullptr;
  QVBoxLayout* purchaseHolder_ = nullptr;
  SelectBottomSheetWidget* purchaseSelect_ = nullptr;
  ThemedLabel* activeLabel_ = nullptr;
  SwitchWidget* active_ = nullptr;
  QWidget* recipeSection_ = nullptr;
  ThemedLabel* recipeTitle_ = nullptr;
  InkwellWidget* addRecipe_ = nullptr;
  ThemedLabel* addRecipeText_ = nullptr;
  QWidget* recipeRows_ = nullptr;
  ButtonContainer* save_ = nullptr;
};

}  // namespace zelmora
