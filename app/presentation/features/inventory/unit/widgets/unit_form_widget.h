#pragma once

// The unit form: creates a manual unit or renames one in a bottom sheet. Name and code are
// required; a new unit's code is checked against the server's before the save; the code of a
// stored unit is locked. It saves through the UnitDetailCubit its owner hands in and closes
// itself when the save is accepted.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class FormState;
class SingleTextField;
class TextController;
class ThemedLabel;
class TimerScheduler;
class UnitDetailCubit;
struct SheetOptions;

class UnitFormWidget : public ScreenBase {
  Q_OBJECT

 public:
  // `unit` with an id edits it; none (or one without id) creates.
  UnitFormWidget(std::shared_ptr<UnitDetailCubit> cubit, std::optional<UnitModel> unit,
                 QWidget* parent = nullptr);

  // Opens the form in its sheet over `context`; completes when the sheet closes, saved or not,
  // after closing `cubit`. `timers`: the snack bar's, none for Qt timers.
  static QCoro::Task<> show(QWidget* context, std::shared_ptr<UnitDetailCubit> cubit,
                            std::optional<UnitModel> unit,
                            std::shared_ptr<TimerScheduler> timers = nullptr);
  static SheetOptions sheetOptions();
  void setTimers(std::shared_ptr<TimerScheduler> timers) { timers_ = std::move(timers); }

  bool isEditing() const { return editing_; }
  bool isSaving() const { return saving_; }
  // The button's action: the checks, the code check when creating, then the save.
  void onSave();

  SingleTextField* nameField() const { return name_; }
  SingleTextField* codeField() const { return code_; }
  ButtonContainer* saveButton() const { return save_; }

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  QCoro::Task<> save();
  bool validate();

  std::shared_ptr<UnitDetailCubit> cubit_;
  std::optional<UnitModel> unit_;
  std::shared_ptr<TimerScheduler> timers_;
  bool editing_ = false;
  bool saving_ = false;
  // Set when a submit starts: a second tap during the code check or the save starts nothing.
  bool busy_ = false;
  SubmitChecks checks_;
  std::optional<QString> codeTaken_;
  FormState* form_;
  TextController* nameController_;
  TextController* codeController_;
  ThemedLabel* title_ = nullptr;
  SingleTextField* name_ = nullptr;
  SingleTextField* code_ = nullptr;
  ButtonContainer* save_ = nullptr;
};

}  // namespace zelmora
