#pragma once

// "/advanced-setup" of the station editor: the address of a network printer the scan did not
// find, typed by hand. It starts empty each time; "Done" waits for a whole IPv4 address.

#include <memory>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CreatePrinterDeviceCubit;
class CustomTextFormField;
class SimpleAppBarWidget;
class ThemedLabel;

class AdvancedPrinterSetupView : public ScreenBase {
  Q_OBJECT

 public:
  explicit AdvancedPrinterSetupView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                    QWidget* parent = nullptr);
  bool isValidIp() const { return validIp_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void judge();
  void onDone();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  bool validIp_ = false;
  SimpleAppBarWidget* appBar_;
  ThemedLabel* caption_;
  CustomTextFormField* field_;
  ButtonContainer* done_;
};

}  // namespace zelmora
