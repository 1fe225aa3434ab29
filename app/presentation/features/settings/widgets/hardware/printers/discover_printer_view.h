/*
 * Declares the page that scans for printers and the row it shows for each one found. Rows are
 * built from the cubit's models and keep their own copy of one, so a row can be compared with the
 * working station and redrawn in another language without the cubit. The page decides which row is
 * checked; a row only reports its tap.
 */
#pragma once

// "/discovers" of the station editor: scans for printers once the page shows, lists what the
// editor's last scan found, and points the working station at the printer picked.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/screen_base.h"
#include "printer_bridge/src/models/device_info.h"

class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace zelmora {

class CreatePrinterDeviceCubit;
class ElidedLabel;
class RadioMark;
class SimpleAppBarWidget;
class ThemedLabel;
class TimerScheduler;
struct CreatePrinterDeviceState;

// One found printer: icon, name, connection label, the three detail lines and its radio.
class DiscoverPrinterItemWidget : public InkwellWidget {
  Q_OBJECT

 public:
  DiscoverPrinterItemWidget(const printer_bridge::DeviceInfoModel& model,
                            std::function<void()> onTap, QWidget* parent = nullptr);
  const printer_bridge::DeviceInfoModel& model() const { return model_; }
  void setChecked(bool checked);
  bool isChecked() const;
  // The keyboard stop of the row, which the page uses to chain the tab order.
  InkwellWidget* radio() const { return radio_; }
  QStringList shownLines() const;
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  printer_bridge::DeviceInfoModel model_;
  ElidedLabel* name_;
  ThemedLabel* connection_;
  ThemedLabel* deviceType_;
  ThemedLabel* paper_;
  ThemedLabel* paperSize_;
  RadioMark* mark_;
  InkwellWidget* radio_;
};

class DiscoverPrinterView : public ScreenBase {
  Q_OBJECT

 public:
  // The wait between showing the page and starting the scan, and the length of one pass of the
  // fading text.
  static constexpr int kScanDelayMs = 1500;
  static constexpr int kDetectingFadeMs = 1200;

  DiscoverPrinterView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                      PrinterAccessRequest requestAccess,
                      std::shared_ptr<TimerScheduler> timers = {}, QWidget* parent = nullptr);
  ~DiscoverPrinterView() override;

  bool isDetecting() const { return detecting_; }
  // The page is the top route of its navigator.
  bool isOpen() const;
  const std::vector<DiscoverPrinterItemWidget*>& rows() const { return rows_; }

 protected:
  void retranslate() override;

 private:
  void deviceDiscovers();
  QCoro::Task<> scan();
  QCoro::Task<> onSelectedDeviceModel(printer_bridge::DeviceInfoModel model);
  void showState(const CreatePrinterDeviceState& state);
  void rebuildRows(const std::vector<printer_bridge::DeviceInfoModel>& models);
  void render();

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  // May be empty, in which case a pick goes ahead without asking.
  PrinterAccessRequest requestAccess_;
  std::shared_ptr<TimerScheduler> timers_;
  // True from the start of the wait until the scan returns or fails, not just while the scan
  // itself runs.
  bool detecting_ = false;
  // Blocks a second pick while the first one waits for the access answer.
  bool picking_ = false;
  // The models rows_ was built from, kept to tell whether a new state needs new rows.
  std::vector<printer_bridge::DeviceInfoModel> shownModels_;
  SimpleAppBarWidget* appBar_;
  QStackedWidget* body_;
  ThemedLabel* detectingText_;
  ThemedLabel* nothingFoundText_ = nullptr;
  QVariantAnimation* fade_;
  QVBoxLayout* rowColumn_;
  // In the order of shownModels_; the widgets belong to the list's parent widget, not to this
  // vector.
  std::vector<DiscoverPrinterItemWidget*> rows_;
  ButtonContainer* proxy_;
  ButtonContainer* advanced_;
};

}  // namespace zelmora
