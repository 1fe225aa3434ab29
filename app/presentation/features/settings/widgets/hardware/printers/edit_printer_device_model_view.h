#pragma once

// "/edit-model" of the station editor: the device type and paper size of a printer whose model
// is not recognised, on a copy of the working station that "Complete" hands back.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

#include "app/data/models/pos_printer_device.h"
#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ButtonContainer;
class CreatePrinterDeviceCubit;
class OptionRow;
class SimpleAppBarWidget;
class ThemedLabel;

// A required choice: its title with " *", then one radio per value, wrapping. A tap on a
// value, also the one chosen, reports it.
class PrinterChoiceGroup : public QWidget {
  Q_OBJECT

 public:
  PrinterChoiceGroup(const QString& name, std::vector<QString> optionNames,
                     std::function<void(int)> onChoose, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setLabels(const std::vector<QString>& labels);
  void setChosen(int index);
  OptionRow* option(int index) const { return options_[static_cast<std::size_t>(index)]; }

 private:
  ThemedLabel* title_;
  std::vector<OptionRow*> options_;
};

class EditPrinterDeviceModelView : public ScreenBase {
  Q_OBJECT

 public:
  explicit EditPrinterDeviceModelView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                      QWidget* parent = nullptr);
  const POSPrinterDevice& workingCopy() const { return device_; }

 protected:
  void retranslate() override;

 private:
  void render();
  void onConfirm();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  POSPrinterDevice device_;
  SimpleAppBarWidget* appBar_;
  PrinterChoiceGroup* deviceType_;
  PrinterChoiceGroup* paperSize_;
  ButtonContainer* complete_;
};

}  // namespace zelmora
