#pragma once

// The phone form of the printer station editor, "/createPrinterStation" in the settings
// navigator: one working copy of the station for all its pages and a navigator of its own,
// starting at "/create". Leaving it (close, a save, a delete) pops the settings navigator.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"

namespace zelmora {

class NestedNavigatorPage;
struct RouteSettings;

class PrinterStationNestedScreen : public QWidget, public PrinterStationHost {
  Q_OBJECT

 public:
  static inline const QString kCreate = QStringLiteral("/create");
  static inline const QString kDiscovers = QStringLiteral("/discovers");
  static inline const QString kAdvancedSetup = QStringLiteral("/advancedSetup");
  static inline const QString kProxySetup = QStringLiteral("/proxySetup");
  static inline const QString kEditModel = QStringLiteral("/editModel");
  static inline const QString kEditOption = QStringLiteral("/editOption");

  // `station` none: a new station.
  PrinterStationNestedScreen(PrinterStationDeps deps, std::optional<POSPrinterDevice> station,
                             QWidget* parent = nullptr);
  ~PrinterStationNestedScreen() override;

  const std::shared_ptr<CreatePrinterDeviceCubit>& cubit() const { return cubit_; }
  Navigator* navigator() const;
  bool editing() const { return editing_; }

  // Pushes the page of `name` with its arguments on the editor's navigator.
  void open(const QString& name, std::any arguments = {});
  void openPage(Page page, BillType billType = BillType::customer_receipt) override;
  void popToEditor() override;
  void closeEditor() override;

 private:
  QWidget* page(const RouteSettings& settings);

  PrinterStationDeps deps_;
  bool editing_;
  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  NestedNavigatorPage* nested_;
};

}  // namespace zelmora
