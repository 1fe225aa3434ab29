#pragma once

// "/proxy-setup" of the station editor: staff type another POS station's address, list the
// printers it shares and pick one; the working station then prints through that station.

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/remote_printer_info.h"
#include "app/presentation/features/settings/bloc/proxy_printer_discover_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class CreatePrinterDeviceCubit;
class CustomTextFormField;
class ElidedLabel;
class SimpleAppBarWidget;
class ThemedLabel;

// One printer of the other station: icon, title, the kind line and an arrow; tapped as a whole.
class RemotePrinterItemWidget : public InkwellWidget {
  Q_OBJECT

 public:
  RemotePrinterItemWidget(const RemotePrinterInfo& printer, std::function<void()> onTap,
                          QWidget* parent = nullptr);
  const RemotePrinterInfo& printer() const { return printer_; }
  // The title and the kind line as shown.
  QStringList shownLines() const;
  void retranslate();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RemotePrinterInfo printer_;
  ElidedLabel* title_;
  ThemedLabel* kind_;
};

class AddProxyPrinterView : public ScreenBase {
  Q_OBJECT

 public:
  AddProxyPrinterView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                      ProxyPrinterDiscoverDeps discover, PrinterSharingDeps sharing = {},
                      QWidget* parent = nullptr);
  ~AddProxyPrinterView() override;

  const std::optional<QString>& validIp() const { return validIp_; }
  const std::vector<RemotePrinterItemWidget*>& rows() const { return rows_; }
  ProxyPrinterDiscoverCubit& discoverCubit() { return *discover_; }

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void judge();
  void onFind();
  QCoro::Task<> find(QString host);
  void showState(const ProxyPrinterDiscoverState& state);
  void onSelected(const QString& hostIp, const RemotePrinterInfo& printer);

  std::shared_ptr<CreatePrinterDeviceCubit> cubit_;
  std::shared_ptr<ProxyPrinterDiscoverCubit> discover_;
  PrinterSharingDeps sharing_;
  quint16 port_;
  std::optional<QString> validIp_;
  std::vector<RemotePrinterInfo> shownPrinters_;
  SimpleAppBarWidget* appBar_;
  ThemedLabel* caption_;
  CustomTextFormField* field_;
  ThemedLabel* keyCaption_ = nullptr;
  CustomTextFormField* keyField_ = nullptr;  // the sharing station's key
  ButtonContainer* find_;
  QStackedWidget* result_;
  ThemedLabel* empty_;
  ThemedLabel* error_;
  ThemedLabel* heading_;
  QVBoxLayout* rowColumn_;
  std::vector<RemotePrinterItemWidget*> rows_;
};

}  // namespace zelmora
