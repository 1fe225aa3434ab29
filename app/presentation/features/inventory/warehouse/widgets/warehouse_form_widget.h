#pragma once

// The warehouse form: creates or edits a warehouse in a bottom sheet, read-only for a synced
// one. Name and phone number are required, the code stops at 25 characters, the status is
// "Active" or "Inactive" (another stored status is kept unless one is picked), the address is
// one free text. The fields are checked on submit only. It saves through the
// WarehouseDetailCubit its owner hands in and closes itself when the save is accepted.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class FormState;
class OptionRow;
class SingleTextField;
class TextController;
class ThemedLabel;
class TimerScheduler;
class WarehouseDetailCubit;
struct SheetOptions;

class WarehouseFormWidget : public ScreenBase {
  Q_OBJECT

 public:
  // `warehouse` with an id edits it (read-only when synced); none (or one without id) creates.
  WarehouseFormWidget(std::shared_ptr<WarehouseDetailCubit> cubit,
                      std::optional<WarehouseModel> warehouse, QWidget* parent = nullptr);

  // Opens the form in its sheet over `context`; completes when the sheet closes, saved or not,
  // after closing `cubit`. `timers`: the snack bar's, none for Qt timers.
  static QCoro::Task<> show(QWidget* context, std::shared_ptr<WarehouseDetailCubit> cubit,
                            std::optional<WarehouseModel> warehouse,
                            std::shared_ptr<TimerScheduler> timers = nullptr);
  void setTimers(std::shared_ptr<TimerScheduler> timers) { timers_ = std::move(timers); }

  bool isEditing() const { return editing_; }
  bool isReadOnly() const { return readOnly_; }
  bool isSaving() const { return saving_; }
  const QString& status() const { return status_; }
  void chooseStatus(const QString& status);
  // The button's action: the checks, then the save.
  void onSave();

  SingleTextField* nameField() const { return name_; }
  SingleTextField* codeField() const { return code_; }
  SingleTextField* phoneField() const { return phone_; }
  SingleTextField* addressField() const { return address_; }
  OptionRow* activeOption() const { return active_; }
  OptionRow* inactiveOption() const { return inactive_; }
  ThemedLabel* title() const { return title_; }
  // None when read-only.
  ButtonContainer* saveButton() const { return save_; }

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  QCoro::Task<> save();

  std::shared_ptr<WarehouseDetailCubit> cubit_;
  std::optional<WarehouseModel> warehouse_;
  std::shared_ptr<TimerScheduler> timers_;
  bool editing_ = false;
  bool readOnly_ = false;
  bool saving_ = false;
  QString status_;
  SubmitChecks checks_;
  FormState* form_;
  TextController* nameController_;
  TextController* codeController_;
  TextController* phoneController_;
  TextController* addressController_;
  ThemedLabel* title_ = nullptr;
  ThemedLabel* statusLabel_ = nullptr;
  OptionRow* active_ = nullptr;
  OptionRow* inactive_ = nullptr;
  SingleTextField* name_ = nullptr;
  SingleTextField* code_ = nullptr;
  SingleTextField* phone_ = nullptr;
  SingleTextField* address_ = nullptr;
  ButtonContainer* save_ = nullptr;
};

}  // namespace zelmora
