/*
 * Lets the user type a printer's address and writes it into the station being edited, which the
 * shared cubit holds. Each edit runs judge, which keeps validIp_ and the look of the Done button
 * in step; onDone then hands the address on and leaves the page. Both read the text trimmed, so
 * the address stored is the one that was checked.
 */
#include "app/presentation/features/settings/hardware/printers/advanced_printer_setup_view.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/common/utils/validator.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/hardware/printers/printer_station_view.h"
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
  // Built without a title, like the button without a label: retranslate fills in the texts at the
  // end of the constructor.
  appBar_ = new SimpleAppBarWidget({}, {}, this);
  outer->addWidget(appBar_);
  auto* column = new QVBoxLayout;
  padPrinterPageColumn(column, 12);
  caption_ = new ThemedLabel({}, TextRole::titleMedium, this);
  caption_->setWordWrap(true);
  column->addWidget(caption_);
  // Any characters: the check below decides, without a filter or a length limit.
  field_ = new CustomTextFormField({.hintText = kitText("setting.printerAdvancedIPHint")}, this);
  field_->editor()->setObjectName(u"printerIp"_s);
  caption_->setBuddy(field_->editor());
  column->addWidget(field_);
  column->addStretch(1);
  done_ = new ButtonContainer(QString(), [this] { onDone(); });
  done_->setObjectName(u"printerIpDone"_s);
  done_->setDefaultFor(field_);
  column->addWidget(done_);
  outer->addLayout(column, 1);
  connect(&field_->controller(), &TextController::changed, this, [this] { judge(); });
  retranslate();
  // The field has not reported a change yet, so this first call is what makes Done inactive while
  // the field is empty.
  judge();
}

QWidget* AdvancedPrinterSetupView::firstFocus() {
  return field_->editor();
}

void AdvancedPrinterSetupView::judge() {
  validIp_ = Validator::ip(field_->controller().text().trimmed());
  done_->setInactive(!validIp_);
}

void AdvancedPrinterSetupView::onDone() {
  // Holds the rule here as well, so an address that failed the check never reaches the cubit,
  // however this is called.
  if (!validIp_) return;
  const QString address = field_->controller().text().trimmed();
  // Built on the cubit's current device, so the other settings of the station being edited are
  // carried along. The page closes only when it sits inside a PrinterStationView; elsewhere the
  // address is still taken over.
  cubit_->updateDeviceInfo(stationWithTypedAddress(cubit_->device(), address));
  // Straight back to the editor, past the discovery page.
  if (auto* view = PrinterStationView::of(this)) view->navigator()->popUntil(u"/printers"_s);
}

// Sets the hint again, since the one given to the field at construction is fixed text in the
// language of that moment.
void AdvancedPrinterSetupView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.printerAdvancedIP"));
  caption_->setText(kitText("setting.printerAdvancedIPTitle"));
  if (auto* input = field_->input())
    input->setPlaceholderText(kitText("setting.printerAdvancedIPHint"));
  done_->label()->setText(kitText("common.tableStatusDone"));
}

}  // namespace zelmora
