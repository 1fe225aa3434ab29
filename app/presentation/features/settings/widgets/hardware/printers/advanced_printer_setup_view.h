#pragma once

// "/advanced-setup" of the station editor: the address of a network printer the scan did not
// find, typed by hand: an IPv4 address, with its port after a colon or in the port field (the
// station's own port, else 9100). The address starts empty each time; "Done" waits for a whole
// address and a port from 1 to 65535, and a wrong one says why under its field.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <utility>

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
  CustomTextFormField* addressField() const { return field_; }
  CustomTextFormField* portField() const { return port_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  // The address and port typed; none while either is wrong.
  std::optional<std::pair<QString, quint16>> typed() const;
  void judge();
  void onDone();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  bool validIp_ = false;
  SimpleAppBarWidget* appBar_;
  ThemedLabel* caption_;
  CustomTextFormField* field_;
  ThemedLabel* portCaption_;
  CustomTextFormField* port_;
  ButtonContainer* done_;
};

}  // namespace zelmora
