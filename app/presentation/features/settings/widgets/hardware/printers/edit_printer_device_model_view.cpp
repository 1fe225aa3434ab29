/*
 * Builds a page with two radio groups, device type and paper size, and writes the picks to the
 * cubit's station on confirm. The view takes a copy of the station when constructed; a tap changes
 * that copy and render() shows it again, so the cubit sees nothing until onConfirm(). Choices
 * travel as plain indexes: a group reports the position of the tapped radio, and the constant
 * arrays turn it into an enum value and back. Array, option names and labels must therefore list
 * their values in the same order.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/edit_printer_device_model_view.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>

#include "app/common/di/app_handler.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The order is shared with the option names in the view's constructor and the labels in
// retranslate(); reordering one alone makes a radio store a different value from the one it shows.
constexpr POSDeviceType kDeviceTypes[] = {POSDeviceType::thermal, POSDeviceType::dot_matrix};
// Not sorted by width: 76, 80, 58 is the order of the radios, so a tap on the third one reports 2
// and stores mm58.
constexpr DevicePaperSize kPaperSizes[] = {DevicePaperSize::mm76, DevicePaperSize::mm80,
                                           DevicePaperSize::mm58};

// The inverse of indexing the array. A value that is not listed gives -1, which setChosen()
// matches to no radio, so the group then shows no choice.
template <class E, std::size_t N>
int indexIn(const E (&values)[N], E value) {
  for (std::size_t i = 0; i < N; ++i)
    if (values[i] == value) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The number of names fixes the number of radios. Title and labels start empty, so the owner has
// to call setTitle() and setLabels() before the group reads properly.
PrinterChoiceGroup::PrinterChoiceGroup(const QString& name, std::vector<QString> optionNames,
                                       std::function<void(int)> onChoose, QWidget* parent)
    : QWidget(parent) {
  setObjectName(name);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  // A phone's choosers title in its smaller type.
  title_ = new ThemedLabel(
      {}, AppHandler::instance().isSmallDevice() ? TextRole::titleSmall : TextRole::titleMedium,
      this);
  // Our own markup around our own title: the required mark in the accent colour.
  title_->setTextFormat(Qt::RichText);
  column->addWidget(title_);
  auto* radios = new QWidget(this);
  auto* flow = new FlowLayout(radios, Scale::px(Scale::w(16)));
  // Each radio keeps its own copy of the callback and of its position, since both the parameter
  // and the loop variable are gone by the time of a tap.
  for (std::size_t i = 0; i < optionNames.size(); ++i) {
    auto* option = new OptionRow(
        {}, [onChoose, i] { onChoose(static_cast<int>(i)); }, radios);
    option->setObjectName(optionNames[i]);
    flow->addWidget(option);
    options_.push_back(option);
  }
  column->addWidget(radios);
}

// The title label renders rich text, so the translated text is escaped first: a "<" in it shows as
// a character instead of opening a tag. The accent colour is read at this call and stays in the
// text until the next one.
void PrinterChoiceGroup::setTitle(const QString& title) {
  title_->setText(title.toHtmlEscaped() + u"<span style=\"color:"_s +
                  color(AppColors::primary).name() + u"\"> *</span>"_s);
}

// Matches labels to radios by position and stops at the shorter list: surplus labels are ignored,
// and radios without one keep their text.
void PrinterChoiceGroup::setLabels(const std::vector<QString>& labels) {
  for (std::size_t i = 0; i < labels.size() && i < options_.size(); ++i)
    options_[i]->setTitle(labels[i]);
}

// Sets every radio, not just the new one, so the previous choice is cleared in the same pass. An
// index outside the list, such as -1, clears them all.
void PrinterChoiceGroup::setChosen(int index) {
  for (std::size_t i = 0; i < options_.size(); ++i)
    options_[i]->setChecked(static_cast<int>(i) == index);
}

// The copy is read through cubit_, as the parameter has already been moved from; this relies on
// cubit_ being declared before device_.
EditPrinterDeviceModelView::EditPrinterDeviceModelView(
    std::shared_ptr<CreatePrinterDeviceCubit> cubit, QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)), device_(cubit_->device()) {
  auto* outer = printerPageOuter(this, u"editPrinterDeviceModelView"_s);
  appBar_ = new SimpleAppBarWidget({}, {}, this);
  outer->addWidget(appBar_);
  auto* column = new QVBoxLayout;
  padPrinterPageColumn(column, 16);
  deviceType_ = new PrinterChoiceGroup(
      u"deviceTypeOption"_s, {u"deviceType_thermal"_s, u"deviceType_dot_matrix"_s},
      [this](int i) {
        // Unchecked index: it stays in range because the group has exactly as many option names as
        // the array has values.
        device_.deviceType = kDeviceTypes[i];
        render();
      },
      this);
  column->addWidget(deviceType_);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setObjectName(u"divider"_s);
  column->addWidget(divider);
  paperSize_ = new PrinterChoiceGroup(
      u"paperSizeOption"_s, {u"paperSize_mm76"_s, u"paperSize_mm80"_s, u"paperSize_mm58"_s},
      [this](int i) {
        device_.paperSize = kPaperSizes[i];
        render();
      },
      this);
  column->addWidget(paperSize_);
  column->addStretch(1);
  complete_ = new ButtonContainer(QString(), [this] { onConfirm(); });
  complete_->setObjectName(u"deviceModelComplete"_s);
  column->addWidget(complete_);
  outer->addLayout(column, 1);
  // Must follow the creation of all the widgets, as both calls dereference them. This call fills
  // in the first texts, render() the first choices.
  retranslate();
  render();
}

void EditPrinterDeviceModelView::render() {
  deviceType_->setChosen(indexIn(kDeviceTypes, device_.deviceType));
  paperSize_->setChosen(indexIn(kPaperSizes, device_.paperSize));
}

// Starts from the cubit's current station because device_ dates from construction: handing that
// over whole would undo any other change made to the station since.
void EditPrinterDeviceModelView::onConfirm() {
  // Only the two properties change: the rest of the editor's station stays as it is now.
  POSPrinterDevice station = cubit_->device();
  station.deviceType = device_.deviceType;
  station.paperSize = device_.paperSize;
  cubit_->updateDeviceInfo(std::move(station));
  Navigator::popOf(this);
}

void EditPrinterDeviceModelView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.printerEditDevice"));
  deviceType_->setTitle(kitText("setting.printerOptionDeviceType"));
  deviceType_->setLabels({toName(POSDeviceType::thermal), toName(POSDeviceType::dot_matrix)});
  paperSize_->setTitle(kitText("setting.printerOptionPaperSize"));
  paperSize_->setLabels({description(DevicePaperSize::mm76), description(DevicePaperSize::mm80),
                         description(DevicePaperSize::mm58)});
  complete_->label()->setText(kitText("setting.printerCreateConfirm"));
}

}  // namespace zelmora
