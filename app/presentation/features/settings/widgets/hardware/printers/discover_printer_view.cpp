/*
 * Shows the printers a scan finds and points the working station at the one tapped. A scan hands
 * its models to the shared cubit, and the cubit's state comes back through showState to be turned
 * into rows. A pick is written to the same cubit as a changed station before the host returns to
 * the editor. Both are coroutines, so they hold a guarded pointer to the page and a shared pointer
 * to the cubit across their waits. Which of the three bodies is seen follows from detecting_ and
 * from whether rows exist.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/discover_printer_view.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QStackedWidget>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/utils/logger.h"
#include "app/presentation/features/settings/bloc/create_printer_device_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_page_layout.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_pick.h"
#include "app/presentation/features/settings/widgets/hardware/printers/printer_station_view.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Indexes into body_, so they must match the order in which the constructor adds the three widgets
// to the stack.
constexpr int kDetectingBody = 0;
constexpr int kNothingFoundBody = 1;
constexpr int kFoundBody = 2;

}  // namespace

DiscoverPrinterItemWidget::DiscoverPrinterItemWidget(const printer_bridge::DeviceInfoModel& model,
                                                     std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(nullptr, onTap, {}, 12, parent), model_(model) {
  const PrinterCardFace card =
      printerCardFace(this, u"discoveredName"_s, u"discoveredConnection"_s, 1);
  QWidget* face = card.face;
  QHBoxLayout* row = card.row;
  // Found names come from the network or the spooler: plain text.
  name_ = card.name;
  connection_ = card.connection;
  connection_->setTextFormat(Qt::PlainText);
  // On a phone the three detail lines go under the first line, which ends with the radio.
  QVBoxLayout* details = printerCardLines(card, 3);
  const bool wrap = card.below != nullptr;
  deviceType_ = printerCardLine(face, details, u"discoveredDeviceType"_s, wrap);
  paper_ = printerCardLine(face, details, u"discoveredPaper"_s, wrap);
  paperSize_ = printerCardLine(face, details, u"discoveredPaperSize"_s, wrap);
  mark_ = new RadioMark;
  // The base class was given a copy of onTap in the initializer list, so the original can be moved
  // here. Moving it there instead would leave the radio with an empty callback.
  radio_ = new InkwellWidget(mark_, std::move(onTap), {}, 20, face);
  radio_->setObjectName(u"discoveredRadio"_s);
  radio_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  row->addWidget(radio_, 0, Qt::AlignVCenter);
  layout()->addWidget(face);
  // The row and its radio are one choice for the keyboard: the radio is the stop.
  setFocusPolicy(Qt::NoFocus);
  retranslate();
}

void DiscoverPrinterItemWidget::setChecked(bool checked) {
  mark_->setChecked(checked);
}

bool DiscoverPrinterItemWidget::isChecked() const {
  return mark_->isChecked();
}

// Gives the full name, not the shortened text that may be on screen, followed by the other four
// lines from top to bottom.
QStringList DiscoverPrinterItemWidget::shownLines() const {
  return {name_->fullText(), connection_->text(), deviceType_->text(), paper_->text(),
          paperSize_->text()};
}

// A name that is missing or empty falls back to "Printer". The device type and the paper name both
// follow from the model's series, so they cannot disagree. The radio's accessible name is put
// together last because it reads the two labels just set.
void DiscoverPrinterItemWidget::retranslate() {
  const QString name = model_.name.value_or(QString());
  name_->setFullText(name.isEmpty() ? u"Printer"_s : name);
  connection_->setText(model_.deviceInfo());
  const bool impact = isImpactSeries(model_.series);
  deviceType_->setText(description(impact ? POSDeviceType::dot_matrix : POSDeviceType::thermal));
  paper_->setText(toPaperName(impact ? POSDeviceType::dot_matrix : POSDeviceType::thermal));
  paperSize_->setText(description(pickedPaperSize(model_)));
  radio_->setAccessibleName(name_->fullText() + u' ' + connection_->text());
}

// Fills the rounded background first, so that what the base class paints lies on top of it. The
// inner block ends the painter before the base class runs, since Qt allows one active painter on a
// widget at a time.
void DiscoverPrinterItemWidget::paintEvent(QPaintEvent* event) {
  {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
  }
  InkwellWidget::paintEvent(event);
}

DiscoverPrinterView::DiscoverPrinterView(std::shared_ptr<CreatePrinterDeviceCubit> cubit,
                                         PrinterAccessRequest requestAccess,
                                         std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : ScreenBase(parent),
      cubit_(std::move(cubit)),
      requestAccess_(std::move(requestAccess)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()) {
  auto* outer = printerPageOuter(this, u"discoverPrinterView"_s);
  appBar_ = new SimpleAppBarWidget({}, {}, this);
  outer->addWidget(appBar_);

  auto* content = new QVBoxLayout;
  padPrinterPageColumn(content, 12);
  body_ = new QStackedWidget(this);
  body_->setObjectName(u"discoverBody"_s);
  detectingText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  detectingText_->setObjectName(u"detectingPrinter"_s);
  detectingText_->setAlignment(Qt::AlignCenter);
  detectingText_->setWordWrap(true);
  // The label owns the effect once it is set, and the effect is also the context of the connection
  // below, so the lambda cannot run on a deleted effect.
  auto* opacity = new QGraphicsOpacityEffect(detectingText_);
  detectingText_->setGraphicsEffect(opacity);
  fade_ = new QVariantAnimation(this);
  fade_->setStartValue(0.2);
  fade_->setEndValue(1.0);
  fade_->setDuration(kDetectingFadeMs);
  // Loops until stopped. One pass climbs evenly from 0.2 to 1.0 over 1200 ms, so the text is at
  // 0.6 after 600 ms, and then starts again at 0.2.
  fade_->setLoopCount(-1);
  connect(fade_, &QVariantAnimation::valueChanged, opacity,
          [opacity](const QVariant& value) { opacity->setOpacity(value.toDouble()); });
  body_->addWidget(detectingText_);
  // Nothing found says so, and where to go instead.
  auto* nothing = new QWidget;
  auto* nothingColumn = new QVBoxLayout(nothing);
  nothingColumn->setContentsMargins(0, 0, 0, 0);
  nothingColumn->addStretch(1);
  nothingColumn->addWidget(sheetEmptyPicture(u"discoverEmpty"_s));
  nothingFoundText_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::text));
  nothingFoundText_->setObjectName(u"discoverNothingFound"_s);
  nothingFoundText_->setAlignment(Qt::AlignCenter);
  nothingFoundText_->setWordWrap(true);
  nothingColumn->addWidget(nothingFoundText_);
  nothingColumn->addStretch(1);
  body_->addWidget(nothing);
  auto* list = new QWidget;
  rowColumn_ = new QVBoxLayout(list);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(12);
  // This stretch stays the last item of the column and keeps a short list at the top. rebuildRows
  // counts on it when it inserts rows.
  rowColumn_->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"discoveredList"_s);
  scroll->setContent(list);
  body_->addWidget(scroll);
  content->addWidget(body_, 1);

  proxy_ = new ButtonContainer(QString(), [this] {
    if (auto* host = PrinterStationHost::of(this))
      host->openPage(PrinterStationHost::Page::proxySetup);
  });
  proxy_->setObjectName(u"proxyPrinterOption"_s);
  content->addWidget(proxy_);
  advanced_ = ButtonContainer::outline(
      [this] {
        if (auto* host = PrinterStationHost::of(this))
          host->openPage(PrinterStationHost::Page::advancedSetup);
      },
      {}, 8, 18, this);
  advanced_->setObjectName(u"advancedPrinterSetup"_s);
  content->addWidget(advanced_);
  outer->addLayout(content, 1);

  // The texts and the binding come after the widgets are built, because showState and render use
  // the stack, the fade, the row column and both buttons.
  retranslate();
  bindState(this, *cubit_, [this](const CreatePrinterDeviceState& state) { showState(state); });
  // The first frame shows an earlier scan's rows; the scan starts after it.
  afterFirstLayout(this, [this] { deviceDiscovers(); });
}

DiscoverPrinterView::~DiscoverPrinterView() = default;

// Turns the detecting text on at once and scans only after kScanDelayMs, so the text is already up
// during the wait. The timer may outlive the page, hence the guarded pointer.
void DiscoverPrinterView::deviceDiscovers() {
  detecting_ = true;
  render();
  QPointer<DiscoverPrinterView> self(this);
  timers_->callAfter(std::chrono::milliseconds(kScanDelayMs), [self] {
    // Left during the wait: no scan.
    if (!self || !self->isOpen()) return;
    self->run(self->scan(), u"discoverPrinters"_s);
  });
}

// Runs one scan and ends the detecting state. The locals live in the coroutine's frame: after the
// wait the page may be gone, and then its members, cubit_ included, must not be touched.
QCoro::Task<> DiscoverPrinterView::scan() {
  QPointer<DiscoverPrinterView> self(this);
  std::shared_ptr<CreatePrinterDeviceCubit> cubit = cubit_;
  try {
    std::vector<printer_bridge::DeviceInfoModel> found = co_await cubit->discoverDeviceModels();
    // Closed while scanning: the result is not stored.
    if (!self || !self->isOpen()) co_return;
    cubit->updateDeviceModels(std::move(found));
  } catch (const std::exception& error) {
    // A failed scan is logged and still ends the detecting state below. The cubit's models are
    // left as they were, so two rows from an earlier scan are shown again, and with no rows the
    // page says nothing was found.
    logger().e(QStringLiteral("Printer discovery failed"), QString::fromUtf8(error.what()));
  }
  if (!self) co_return;
  detecting_ = false;
  render();
}

bool DiscoverPrinterView::isOpen() const {
  // A page that was left is no longer the top route, even while it fades out.
  const Navigator* navigator = Navigator::of(this);
  return navigator && navigator->top() && navigator->top()->widget() == this;
}

// Rows are rebuilt only when the models differ, so a change to the station alone keeps the row
// widgets and their keyboard focus. render still runs, because the checked row may have changed.
void DiscoverPrinterView::showState(const CreatePrinterDeviceState& state) {
  if (state.models != shownModels_) rebuildRows(state.models);
  render();
}

void DiscoverPrinterView::rebuildRows(const std::vector<printer_bridge::DeviceInfoModel>& models) {
  shownModels_ = models;
  for (auto* row : rows_) {
    // Out of the layout a row would still be painted at its old place until the event loop deletes
    // it, so it is hidden too. The delayed delete also keeps a row alive while one of its own
    // handlers is running.
    rowColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < models.size(); ++i) {
    // A copy for the lambda to hold: the reference passed in is not guaranteed to live until the
    // tap.
    const printer_bridge::DeviceInfoModel model = models[i];
    // Each row picks itself, also when another row has the same identity.
    auto* row = new DiscoverPrinterItemWidget(
        model, [this, model] { run(onSelectedDeviceModel(model), u"pickPrinter"_s); });
    row->setObjectName(u"discovered_"_s + QString::number(i));
    // Inserts before the closing stretch. With no rows the column counts 1 item and the row goes
    // to index 0; with two rows it counts 3 and the row goes to index 2.
    rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    rows_.push_back(row);
    if (previous) QWidget::setTabOrder(previous, row->radio());
    previous = row->radio();
  }
  // The rows are made after the buttons: put the buttons back after them, in their own order.
  if (previous) {
    QWidget::setTabOrder(previous, proxy_);
    QWidget::setTabOrder(proxy_, advanced_);
  }
}

// Detecting wins over existing rows: during a rescan the text is shown even if rows_ is filled.
// This also runs on state changes, so a fade that is already running is left alone.
void DiscoverPrinterView::render() {
  body_->setCurrentIndex(detecting_      ? kDetectingBody
                         : rows_.empty() ? kNothingFoundBody
                                         : kFoundBody);
  if (detecting_ && fade_->state() != QAbstractAnimation::Running) fade_->start();
  if (!detecting_) fade_->stop();
  // A relayed station's identity names no found printer.
  const std::optional<QString> chosen = cubit_->device().primaryId();
  // An unset identity must check nothing. Without the first test, a station with no identity would
  // equal a found printer that has none either.
  for (auto* row : rows_) row->setChecked(chosen && row->model().primaryId() == chosen);
}

// Takes the model by value because the coroutine outlives the tap that started it. picking_ lets
// one pick through at a time: a second tap while access is being asked for returns at once.
QCoro::Task<> DiscoverPrinterView::onSelectedDeviceModel(printer_bridge::DeviceInfoModel model) {
  if (picking_) co_return;
  picking_ = true;
  QPointer<DiscoverPrinterView> self(this);
  std::shared_ptr<CreatePrinterDeviceCubit> cubit = cubit_;
  // Used only to ask for access; the station that gets stored is worked out again after the wait.
  POSPrinterDevice station = stationFromPickedPrinter(cubit->device(), model);
  // The desktop spooler: access is asked for by the queue's name; the answer changes nothing.
  if (station.type == ConnectionType::usb &&
      !station.connectionName.value_or(QString()).isEmpty() && requestAccess_) {
    try {
      co_await requestAccess_(station);
    } catch (const std::exception& error) {
      logger().e(QStringLiteral("Printer access request failed"), QString::fromUtf8(error.what()));
    }
  }
  if (!self) co_return;
  // Applied to the station as it is now, in case it changed while access was asked.
  cubit->updateDeviceInfo(stationFromPickedPrinter(cubit->device(), model));
  // Released before the pop, after which no member of the page is touched.
  picking_ = false;
  if (auto* host = PrinterStationHost::of(this)) host->popToEditor();
}

void DiscoverPrinterView::retranslate() {
  appBar_->titleLabel()->setFullText(kitText("setting.selectPrinter"));
  detectingText_->setText(kitText("setting.detectingPrinter"));
  nothingFoundText_->setText(kitText("setting.printerNothingFound"));
  proxy_->label()->setText(kitText("setting.proxyPrinterOption"));
  advanced_->setText(kitText("setting.advancedPrinterSetup"));
  // The outlined button's visible text is a label inside it, so the new text is set on both.
  if (auto* label = advanced_->findChild<ThemedLabel*>()) label->setText(advanced_->text());
  for (auto* row : rows_) row->retranslate();
}

}  // namespace zelmora
