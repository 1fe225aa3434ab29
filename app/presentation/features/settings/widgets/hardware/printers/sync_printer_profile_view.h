#pragma once

// The printer-profile sheet of the printers page: the shop's profiles as radio cards with their
// stations, and "Confirm", which replaces every station of this device by the chosen
// profile's (after asking) and remembers the profile.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/printer_profile.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class ElidedLabel;
class InkwellWidget;
class PrinterDeviceBloc;
class RadioMark;
class SimpleAppBarWidget;
class SvgIcon;
class SyncPrinterProfileCubit;
class ThemedLabel;
struct SyncPrinterProfileState;

// One station of a profile, read-only: name, connection label and bill types. A station this
// device cannot drive is dimmed and marked; a supported one of the chosen card is outlined.
class PrinterDeviceItemWidget : public QWidget {
  Q_OBJECT

 public:
  PrinterDeviceItemWidget(const POSPrinterDevice& station, bool chosen, QWidget* parent = nullptr);
  void setChosen(bool chosen);
  // The accent outline is drawn.
  bool outlined() const { return chosen_ && station_.isSupportDevice; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  POSPrinterDevice station_;
  bool chosen_;
  ThemedLabel* name_;
  ThemedLabel* connection_;
  ThemedLabel* bills_ = nullptr;
};

// A profile card: a header with the name and a radio (the whole header chooses it), then one
// row per station.
class PrinterProfileWidget : public QWidget {
  Q_OBJECT

 public:
  PrinterProfileWidget(const PrinterProfile& profile, std::function<void()> onTap,
                       std::optional<QString> chosenId, QWidget* parent = nullptr);
  void setChosenId(const std::optional<QString>& chosenId);
  bool isChosen() const;
  InkwellWidget* header() const { return header_; }
  const std::vector<PrinterDeviceItemWidget*>& rows() const { return rows_; }
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PrinterProfile profile_;
  InkwellWidget* header_;
  ThemedLabel* name_;
  RadioMark* radio_;
  std::vector<PrinterDeviceItemWidget*> rows_;
};

// Two placeholder cards while the profiles load.
class PrinterProfileShimmer : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterProfileShimmer(QWidget* parent = nullptr);
};

class SyncPrinterProfileView : public ScreenBase {
  Q_OBJECT

 public:
  // `asPage`: a page of the phone settings (an app bar with back, closing pops that page)
  // instead of a sheet.
  SyncPrinterProfileView(std::shared_ptr<SyncPrinterProfileCubit> profiles,
                         std::shared_ptr<PrinterDeviceBloc> printers, bool asPage = false,
                         QWidget* parent = nullptr);

  const std::vector<PrinterProfileWidget*>& cards() const { return cards_; }
  // The profile chosen here; the stored one is never preselected.
  const std::optional<PrinterProfile>& chosen() const { return chosen_; }

 protected:
  void retranslate() override;

 private:
  void render(const SyncPrinterProfileState& state);
  void rebuildCards(const SharedList<PrinterProfile>& profiles);
  void choose(const PrinterProfile& profile);
  void confirm();
  void submit();
  void closeSheet();

  std::shared_ptr<SyncPrinterProfileCubit> profiles_;
  std::shared_ptr<PrinterDeviceBloc> printers_;
  std::optional<PrinterProfile> chosen_;
  SharedList<PrinterProfile> shown_;
  bool asPage_;
  bool applying_ = false;
  ElidedLabel* title_;
  QWidget* backStop_;  // the close or back control's Tab stop
  QStackedWidget* body_;
  QVBoxLayout* cardColumn_;
  std::vector<PrinterProfileWidget*> cards_;
  ButtonContainer* confirm_;
};

// "/syncPrinterProfile" of the phone settings.
class SyncPrinterProfileScreen : public SyncPrinterProfileView {
  Q_OBJECT

 public:
  SyncPrinterProfileScreen(std::shared_ptr<SyncPrinterProfileCubit> profiles,
                           std::shared_ptr<PrinterDeviceBloc> printers, QWidget* parent = nullptr)
      : SyncPrinterProfileView(std::move(profiles), std::move(printers), true, parent) {}
};

}  // namespace zelmora
