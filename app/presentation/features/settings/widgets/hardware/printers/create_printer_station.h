#pragma once

// The first page of the printer station editor: name, printer, mode and bill types of the
// working station, its test print, and saving or deleting it through the print state holder.

#include <QtCore/QString>

#include <map>
#include <memory>

#include "app/data/models/pos_printer_device.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;

namespace zelmora {

class ButtonContainer;
class CreatePrinterDeviceCubit;
class CustomTextFormField;
class InkwellWidget;
class ItemBillTypeSessionWidget;
class PrinterDeviceBloc;
class PrinterModeWidget;
class PrinterModelItem;
class PrinterScopeCatalogue;
class SimpleAppBarWidget;
class ThemedLabel;

// The bill types a station is saved with: none in label mode, only the kitchen and food runner
// tickets on an impact printer, else all of them in their order.
std::vector<BillType> billTypesToStore(const POSPrinterDevice& station);

// The toast of a save the print state holder refused with `error`.
QString stationSaveFailureMessage(const QString& error);

class CreatePrinterStation : public ScreenBase {
  Q_OBJECT

 public:
  // `catalogue`: what a label station's scope is chosen from; none: an empty one.
  CreatePrinterStation(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                       std::shared_ptr<PrinterDeviceBloc> printers, bool editing,
                       QWidget* parent = nullptr,
                       std::shared_ptr<PrinterScopeCatalogue> catalogue = nullptr);
  ~CreatePrinterStation() override;

  bool editing() const { return editing_; }
  bool printTestBusy() const { return testing_; }
  bool saving() const { return saving_; }
  ItemBillTypeSessionWidget* billTile(BillType type) const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void render();
  void onNameChanged(const QString& text);
  void onBillTypeStatusChanged(BillType type, bool on);
  void openDeviceDiscovers();
  void editModelView();
  void gotoEditOptionView(BillType type);
  void onCreateDevice();
  void onDeleteDevice();
  void onPrintTest();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  std::shared_ptr<PrinterDeviceBloc> printers_;
  bool editing_;
  bool testing_ = false;
  bool saving_ = false;
  SimpleAppBarWidget* appBar_;
  ButtonContainer* printTest_;
  ThemedLabel* printTestText_;
  ThemedLabel* nameLabel_;
  CustomTextFormField* name_;
  ThemedLabel* modelLabel_;
  InkwellWidget* change_;
  ThemedLabel* changeText_;
  InkwellWidget* select_;
  ThemedLabel* selectText_;
  PrinterModelItem* model_;
  ThemedLabel* modeLabel_;
  PrinterModeWidget* mode_;
  ThemedLabel* billTypesHeading_;
  QWidget* billTypes_;
  std::map<BillType, ItemBillTypeSessionWidget*> tiles_;
  QWidget* labelOptions_;
  ButtonContainer* delete_;
  ButtonContainer* complete_;
};

}  // namespace zelmora
