/*
 * Builds a page with an address field and a port field and writes what is typed there into the
 * working station. Both fields feed typed(), which yields a pair only when address and port parse.
 * judge() asks it on every text change to switch the button, and onDone() asks it again before
 * handing the result to the shared cubit and returning to the editor. The cubit stays untouched
 * until then, so leaving the page earlier drops the typed text.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/advanced_printer_setup_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/utils/validator.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

AdvancedPrinterSetupView::AdvancedPrinterSetupView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                                   QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)) {
  setFirstFocusWinsOnFirstShow(true);
  auto* outer = printerPageOuter(this, u"advancedPrinterSetupView"_s);
  appBar_ = new SimpleAppBarWidget({}, {}, this);
  outer->addWidget(appBar_);
  auto* column = new QVBoxLayout;
  padPrinterPageColumn(column, 12);
  caption_ = new ThemedLabel({}, TextRole::titleMedium, this);
  caption_->setWordWrap(true);
  column->addWidget(caption_);
  // Any characters: the checks below decide, without a filter or a length limit. The address
  // may carry its port ("192.168.1.50:9101"); the port field says it otherwise.
  field_ =
      new CustomTextFormField({.hintText = kitText("setting.printerAdvancedIPHint"),
                               .validator = [](const QString& text) -> std::optional<QString> {
                                 // Blank text passes here so that an untouched field shows no
                                 // error; the button goes by typed(), not by this validator.
                                 if (text.trimmed().isEmpty() || parseTypedPrinterAddress(text))
                                   return std::nullopt;
                                 return kitText("setting.printerAdvancedIPInvalid");
                               },
                               .autovalidateMode = AutovalidateMode::onUserInteraction},
                              this);
  field_->editor()->setObjectName(u"printerIp"_s);
  caption_->setBuddy(field_->editor());
  column->addWidget(field_);
  portCaption_ = new ThemedLabel({}, TextRole::titleMedium, this);
  column->addWidget(portCaption_);
  const POSPrinterDevice& station = cubit_->device();
  // The station's own port is offered only for a tcp station with a port above 0. A tcp station on
  // 9101 starts with "9101"; one with port 0, or of another connection type, starts with
  // kPrinterPort.
  const bool network = station.type == ConnectionType::tcp && station.port > 0;
  port_ = new CustomTextFormField(
      {.initialText =
           QString::number(network ? station.port : printer_bridge::DeviceInfoModel::kPrinterPort),
       .hintText = QString::number(printer_bridge::DeviceInfoModel::kPrinterPort),
       .validator = [](const QString& text) -> std::optional<QString> {
         // Blank text gets no exemption here, unlike in the address field: the port has to parse.
         if (parseTypedPrinterPort(text)) return std::nullopt;
         return kitText("setting.printerAdvancedPortInvalid");
       },
       .autovalidateMode = AutovalidateMode::onUserInteraction},
      this);
  port_->editor()->setObjectName(u"printerPort"_s);
  portCaption_->setBuddy(port_->editor());
  column->addWidget(port_);
  column->addStretch(1);
  done_ = new ButtonContainer(QString(), [this] { onDone(); });
  done_->setObjectName(u"printerIpDone"_s);
  done_->setDefaultFor(field_);
  column->addWidget(done_);
  outer->addLayout(column, 1);
  done_->setDefaultFor(port_);
  // Both fields are watched because either can change the outcome: adding ":9101" to the address
  // makes the port field irrelevant, and removing it makes that field count again.
  connect(&field_->controller(), &TextController::changed, this, [this] { judge(); });
  connect(&port_->controller(), &TextController::changed, this, [this] { judge(); });
  retranslate();
  // The signals report later changes only, so the button's first state has to be set by hand.
  judge();
}

QWidget* AdvancedPrinterSetupView::firstFocus() {
  return field_->editor();
}

std::optional<std::pair<QString, quint16>> AdvancedPrinterSetupView::typed() const {
  const auto address = parseTypedPrinterAddress(field_->controller().text());
  if (!address) return std::nullopt;
  // A port given with the address wins over the port field.
  const auto port =
      address->port ? address->port : parseTypedPrinterPort(port_->controller().text());
  if (!port) return std::nullopt;
  return std::pair(address->ip, *port);
}

// validIp_ covers the port as well as the address, since typed() needs both.
void AdvancedPrinterSetupView::judge() {
  validIp_ = typed().has_value();
  done_->setInactive(!validIp_);
}

void AdvancedPrinterSetupView::onDone() {
  // Return on a field whose text is wrong shows why.
  const auto address = parseTypedPrinterAddress(field_->controller().text());
  field_->validate();
  // The port field is left alone when the address brings its own port, because its text is not
  // used then. When the address does not parse, both fields are checked, so both errors can show
  // at once.
  if (!address || !address->port) port_->validate();
  const auto chosen = typed();
  if (!chosen) return;
  // Starts from the cubit's current device, so the typed address is applied to the station as
  // edited so far.
  cubit_->updateDeviceInfo(
      stationWithTypedAddress(cubit_->device(), chosen->first, chosen->second));
  // Straight back to the editor, past the discovery page.
  if (auto* host = PrinterStationHost::of(this)) host->popToEditor();
}

void AdvancedPrinterSetupView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.printerAdvancedIP"));
  caption_->setText(kitText("setting.printerAdvancedIPTitle"));
  portCaption_->setText(kitText("setting.printerAdvancedPort"));
  // The hint was looked up once when the field was built, so a language change has to set it
  // again.
  if (auto* input = field_->input())
    input->setPlaceholderText(kitText("setting.printerAdvancedIPHint"));
  done_->label()->setText(kitText("common.tableStatusDone"));
}

}  // namespace zelmora
