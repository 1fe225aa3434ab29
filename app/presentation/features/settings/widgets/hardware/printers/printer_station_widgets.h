#pragma once

// The pieces of the printer station editor page: the card of the picked printer, the printer
// mode choice, the bill-type tiles with their On/Off control and the relay tag. They show what
// they are given and report every change; the editor page applies it.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/data/models/pos_printer_device.h"
#include "app/presentation/kit/buttons.h"

class QMenu;
class QStackedWidget;

namespace zelmora {

class CreatePrinterDeviceCubit;
class ElidedLabel;
class OptionRow;
class SvgIcon;
class ThemedLabel;

// The tile icon of a bill type; empty for unknown.
QString billTypeIcon(BillType type);

// Whether the model card offers "Edit": a station of its own printer whose model series is not
// recognised.
bool isEditablePrinterModel(const POSPrinterDevice& station);

// "Via POS" after the name of a station that prints through another POS station.
class ProxyPrinterTag : public QWidget {
  Q_OBJECT

 public:
  explicit ProxyPrinterTag(QWidget* parent = nullptr);
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ThemedLabel* label_;
};

// The card of the printer a station uses: picture, model name, connection label and the three
// property lines; "Edit" and taps only for an editable model.
class PrinterModelItem : public InkwellWidget {
  Q_OBJECT

 public:
  PrinterModelItem(std::function<void()> onTap, QWidget* parent = nullptr);
  void setStation(const POSPrinterDevice& station);
  bool editable() const { return editable_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  POSPrinterDevice station_;
  bool editable_ = false;
  ElidedLabel* modelName_;
  ThemedLabel* connection_;
  ThemedLabel* deviceType_;
  ThemedLabel* paperType_;
  ThemedLabel* paperSize_;
  ThemedLabel* host_ = nullptr;  // phone only: the relay's station and printer
  ThemedLabel* edit_;
};

// Receipt or Label for the working station; a relayed station takes its mode from the other
// station's printer, so its choice is dimmed and ignores taps.
class PrinterModeWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterModeWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                             QWidget* parent = nullptr);
  OptionRow* option(DevicePrinterMode mode) const;
  void retranslate();

 protected:
  // `phone`: the phone's measures.
  PrinterModeWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit, bool phone, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;

 private:
  void onChangedMode(DevicePrinterMode mode);
  void render(const POSPrinterDevice& station);

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  double radius_;
  OptionRow* receipt_;
  OptionRow* label_;
};

// The phone's mode choice: the same choice in the phone's sizes.
class PrinterModeMobileWidget : public PrinterModeWidget {
  Q_OBJECT

 public:
  explicit PrinterModeMobileWidget(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                   QWidget* parent = nullptr);
};

// "On" or "Off" with a menu to change it, or "Unsupported".
class BillTypeStatusWidget : public QWidget {
  Q_OBJECT

 public:
  // `fillHeight`: the On/Off button takes the whole height of its tile (the phone's).
  explicit BillTypeStatusWidget(std::function<void(bool)> onStatus, QWidget* parent = nullptr,
                                bool fillHeight = false);
  void setState(bool status, bool supported);
  bool status() const { return status_; }
  InkwellWidget* button() const { return button_; }
  // The open On/Off menu; none while closed.
  QMenu* menu() const;
  void openMenu();
  void retranslate();

 private:
  std::function<void(bool)> onStatus_;
  bool status_ = false;
  bool supported_ = true;
  QStackedWidget* faces_;
  InkwellWidget* button_;
  ThemedLabel* value_;
  ThemedLabel* unsupported_;
};

// One bill type of the editor: icon, name and status; a tap elsewhere opens its options. A
// type the printer cannot print is dimmed and ignores the pointer.
class ItemBillTypeSessionWidget : public InkwellWidget {
  Q_OBJECT

 public:
  ItemBillTypeSessionWidget(const QString& title, std::function<void()> onTap, const QString& icon,
                            std::function<void(bool)> onStatus, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  void setState(bool status, bool supported);
  bool supported() const { return supported_; }
  BillTypeStatusWidget* statusWidget() const { return status_; }

 protected:
  // `phone`: the phone's tile, one button high with smaller corners.
  ItemBillTypeSessionWidget(const QString& title, std::function<void()> onTap, const QString& icon,
                            std::function<void(bool)> onStatus, bool phone, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;

 private:
  bool supported_ = true;
  double radius_;
  ThemedLabel* title_;
  BillTypeStatusWidget* status_;
};

// The phone's bill-type tile: the height of a phone button, corners of 8, the status control
// as high as the tile.
class ItemBillTypeSessionMobileWidget : public ItemBillTypeSessionWidget {
  Q_OBJECT

 public:
  ItemBillTypeSessionMobileWidget(const QString& title, std::function<void()> onTap,
                                  const QString& icon, std::function<void(bool)> onStatus,
                                  QWidget* parent = nullptr);
};

}  // namespace zelmora
