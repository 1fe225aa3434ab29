#pragma once

// The vendor form: creates or edits a vendor in a bottom sheet. Name and phone number are
// required; the code stops at 25 characters; the address is one free text. The fields are
// checked on submit only. It saves through the VendorDetailCubit its owner hands in and closes
// itself when the save is accepted.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <memory>
#include <optional>

#include "app/data/models/inventory/vendor_model.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class FormState;
class SingleTextField;
class TextController;
class ThemedLabel;
class TimerScheduler;
class VendorDetailCubit;
struct SheetOptions;

class VendorFormWidget : public ScreenBase {
  Q_OBJECT

 public:
  // `vendor` with an id edits it; none (or one without id) creates.
  VendorFormWidget(std::shared_ptr<VendorDetailCubit> cubit, std::optional<VendorModel> vendor,
                   QWidget* parent = nullptr);

  // Opens the form in its sheet over `context`; completes when the sheet closes, saved or not,
  // after closing `cubit`. `timers`: the snack bar's, none for Qt timers.
  static QCoro::Task<> show(QWidget* context, std::shared_ptr<VendorDetailCubit> cubit,
                            std::optional<VendorModel> vendor,
                            std::shared_ptr<TimerScheduler> timers = nullptr);
  static SheetOptions sheetOptions();
  void setTimers(std::shared_ptr<TimerScheduler> timers) { timers_ = std::move(timers); }

  bool isEditing() const { return editing_; }
  bool isSaving() const { return saving_; }
  // The button's action: the checks, then the save.
  void onSave();

  SingleTextField* nameField() const { return name_; }
  SingleTextField* codeField() const { return code_; }
  SingleTextField* phoneField() const { return phone_; }
  SingleTextField* addressField() const { return address_; }
  ThemedLabel* codeCounter() const { return counter_; }
  ThemedLabel* title() const { return title_; }
  ButtonContainer* saveButton() const { return save_; }

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  QCoro::Task<> save();
  void showCount();

  std::shared_ptr<VendorDetailCubit> cubit_;
  std::optional<VendorModel> vendor_;
  std::shared_ptr<TimerScheduler> timers_;
  bool editing_ = false;
  bool saving_ = false;
  SubmitChecks checks_;
  FormState* form_;
  TextController* nameController_;
  TextController* codeController_;
  TextController* phoneController_;
  TextController* addressController_;
  ThemedLabel* title_ = nullptr;
  SingleTextField* name_ = nullptr;
  SingleTextField* code_ = nullptr;
  ThemedLabel* counter_ = nullptr;
  SingleTextField* phone_ = nullptr;
  SingleTextField* address_ = nullptr;
  ButtonContainer* save_ = nullptr;
};

}  // namespace zelmora
