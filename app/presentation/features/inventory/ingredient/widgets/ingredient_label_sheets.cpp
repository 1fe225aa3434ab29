/*
 * Prepares material labels for printing and lets the user choose what to print and where. Records
 * are first reduced to the plain data a label needs; a print function is then wrapped so that jobs
 * for one station wait in that station's queue, with a depth limit and a time limit. The two
 * sheets print nothing themselves: one closes with the chosen label kind, the other with the index
 * of the chosen station. The first opens the second, takes over its result and reports the new
 * station to its owner.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_label_sheets.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/json_codec.h"
#include "app/common/queue/queue_manager.h"
#include "app/data/printing/pos_printer_ingredient_label_ext.h"
#include "app/data/printing/print_queues.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The first text that is not blank wins, trimmed: a name made of spaces falls through to the model
// name, then to the connection name. The translated word for printers is the last resort.
QString labelPrinterDisplayName(const POSPrinterDevice& station) {
  for (const std::optional<QString>& text :
       {station.name, station.modelName, station.connectionName})
    if (text && !text->trimmed().isEmpty()) return text->trimmed();
  return t().common().printers();
}

QString labelPrinterConnectionLabel(const POSPrinterDevice& station) {
  // The connection kind as the station record names it.
  const QString type = QString::fromStdString(toJson(station.type));
  const std::optional<QString> key = station.primaryId();
  // Without an id the type stands alone, so no separator is left dangling.
  return key && !key->isEmpty() ? u"%1 • %2"_s.arg(type, *key) : type;
}

// The measure is the unit's name, else the unit's code, else the code stored on the material
// itself. A missing cost or warning stock becomes 0.
IngredientLabelData toIngredientLabelData(const IngredientModel& ingredient) {
  std::optional<QString> measure;
  if (ingredient.purchaseMeasureUnit && ingredient.purchaseMeasureUnit->name)
    measure = ingredient.purchaseMeasureUnit->name;
  else if (ingredient.purchaseMeasureUnit && ingredient.purchaseMeasureUnit->code)
    measure = ingredient.purchaseMeasureUnit->code;
  else
    measure = ingredient.purchaseMeasureCode;
  return {.name = ingredient.name.value_or(QString()),
          .sku = ingredient.sku.value_or(QString()).trimmed(),
          .measure = measure,
          .costPerUnit = ingredient.costPerUnit.value_or(0),
          .warningStock = ingredient.warningStock.value_or(0)};
}

// The print function moves into a shared holder, so copies of the wrapper and jobs still waiting
// in a queue use the same one and keep it alive.
IngredientLabelPrint queuedLabelPrint(IngredientLabelPrint print) {
  auto shared = std::make_shared<IngredientLabelPrint>(std::move(print));
  return [shared](POSPrinterDevice station, std::vector<IngredientLabelData> labels,
                  IngredientLabelPrintMode mode, PrintCancellation cancel) -> QCoro::Task<bool> {
    // Stations are told apart by primary id, or by record id if that is missing; jobs for
    // different stations land in different queues.
    const QString queue = printerQueueName(station.primaryId().value_or(station.id));
    // A full queue refuses the job at once instead of letting it wait. The caller gets the same
    // false as for a print that failed.
    if (QueueManager::instance().pendingFor(queue) >= print_limits::kQueueDepth) co_return false;
    // The station limit runs from when the printer is this task's.
    co_return co_await QueueManager::instance().add(
        queue, [shared, station, labels, mode, cancel]() -> QCoro::Task<bool> {
          // When time runs out the timer calls cancel on a copy of the caller's cancellation. The
          // job does not end at that point but goes on waiting for the print call to return.
          PrintCancellation limit = cancel;
          TimerHandle timer = qtTimerScheduler()->callAfter(print_limits::kStationTask,
                                                            [limit]() mutable { limit.cancel(); });
          const bool printed = co_await (*shared)(station, labels, mode, cancel);
          // Stops the timer once the print is through, so that it does not fire later for a
          // finished job.
          timer.cancel();
          co_return printed;
        });
  };
}

// One printer object serves every call of the returned function and lives as long as a copy of
// that function does.
IngredientLabelPrint defaultLabelPrint() {
  auto printer = std::make_shared<POSPrinterIngredientLabelExt>();
  return queuedLabelPrint(
      [printer](POSPrinterDevice station, std::vector<IngredientLabelData> labels,
                IngredientLabelPrintMode mode, PrintCancellation cancel) -> QCoro::Task<bool> {
        co_return co_await printer->printIngredientLabel(std::move(station), std::move(labels),
                                                         mode, std::move(cancel));
      });
}

namespace {

// Converts a design width into whole pixels at the current scale.
int unitPx(double w) {
  return Scale::px(Scale::w(w));
}

// A tappable line: icon, title and a grey subtitle.
InkwellWidget* labelOption(const QString& icon, const QString& title, const QString& subtitle,
                           std::function<void()> onTap) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(unitPx(8), unitPx(10), unitPx(8), unitPx(10));
  row->setSpacing(unitPx(12));
  row->addWidget(new SvgIcon(icon, {.width = 24, .height = 24, .tint = color(AppColors::primary)}));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* titleLabel = new ThemedLabel(title, TextRole::titleSmall);
  titleLabel->setObjectName(u"optionTitle"_s);
  texts->addWidget(titleLabel);
  auto* sub = new ThemedLabel(subtitle, TextRole::bodySmall, color(AppColors::secondaryText));
  sub->setObjectName(u"optionSubtitle"_s);
  sub->setTextFormat(Qt::PlainText);
  texts->addWidget(sub);
  row->addLayout(texts, 1);
  return new InkwellWidget(face, std::move(onTap));
}

// Installs the column as the owner's layout, so the owner must not have one yet. The grab handle
// and heading are in place on return, and callers append their content below them.
QVBoxLayout* sheetColumn(QWidget* owner, const QString& title) {
  auto* column = new QVBoxLayout(owner);
  const int pad = unitPx(24);
  column->setContentsMargins(pad, Scale::px(Scale::h(10)), pad, pad);
  column->setSpacing(Scale::px(Scale::h(12)));
  // A radius of 2 on a height of 4 rounds the ends of the handle completely.
  auto* handle = new RoundedFace(color(AppColors::switchTrackOff), 2);
  handle->setFixedSize(unitPx(40), 4);
  column->addWidget(handle, 0, Qt::AlignHCenter);
  auto* heading = new ThemedLabel(title, TextRole::titleLarge);
  heading->setObjectName(u"labelSheetTitle"_s);
  column->addWidget(heading);
  return column;
}

// Keeps the usual sheet limits except for the minimum height, so a sheet with little content can
// shrink to fit it.
SheetOptions fittedSheet(const QString& name) {
  SheetOptions options;
  BoxConstraints limits = BaseBottomSheet::constraintsFor(options);
  limits.minHeight = 0;
  options.boxConstraints = limits;
  options.routeSettings = RouteSettings{name};
  return options;
}

}  // namespace

// Needs at least one station and a selected index inside the list, because the constructor ends by
// showing that station.
IngredientLabelSheet::IngredientLabelSheet(std::vector<POSPrinterDevice> stations, int selected,
                                           std::function<void(int)> onStationChanged,
                                           QWidget* parent)
    : QWidget(parent),
      stations_(std::move(stations)),
      selected_(selected),
      onStationChanged_(std::move(onStationChanged)) {
  setObjectName(u"ingredientLabelSheet"_s);
  QVBoxLayout* column = sheetColumn(this, t().inventory().invIngredientPrintLabelTitle());
  auto* stationRow = new QHBoxLayout;
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new ThemedLabel({}, TextRole::titleSmall);
  name_->setObjectName(u"labelStationName"_s);
  // Station texts come from device records; as plain text, characters that look like markup appear
  // as they are.
  name_->setTextFormat(Qt::PlainText);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  texts->addWidget(name_);
  connection_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  connection_->setObjectName(u"labelStationConnection"_s);
  connection_->setTextFormat(Qt::PlainText);
  texts->addWidget(connection_);
  stationRow->addLayout(texts, 1);
  // With a single station there is nothing to change to, so the button is left out.
  if (stations_.size() >= 2) {
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(unitPx(8), unitPx(6), unitPx(8), unitPx(6));
    row->setSpacing(unitPx(6));
    row->addWidget(new SvgIcon(u"assets/icons/ic_return.svg"_s,
                               {.width = 16, .height = 16, .tint = color(AppColors::primary)}));
    auto* text =
        new ThemedLabel(t().common().change(), TextRole::labelLarge, color(AppColors::primary));
    text->setObjectName(u"labelChangeText"_s);
    row->addWidget(text);
    // A tap callback cannot await, so the coroutine is handed to runReporting together with a name
    // for it.
    change_ = new InkwellWidget(
        face, [this] { runReporting(changeStation(), u"IngredientLabelSheet::change"_s); });
    change_->setObjectName(u"labelChangeStation"_s);
    stationRow->addWidget(change_);
  }
  column->addLayout(stationRow);
  column->addWidget(new SeparatorWidget(1, color(AppColors::switchTrackOff), false));
  qr_ = labelOption(u"assets/icons/qr_code_2.svg"_s, t().inventory().invIngredientQrLabel(),
                    t().inventory().invIngredientQrLabelSubtitle(),
                    [this] { choose(IngredientLabelPrintMode::qr); });
  qr_->setObjectName(u"labelQr"_s);
  column->addWidget(qr_);
  barcode_ = labelOption(u"assets/icons/ic_bill.svg"_s, t().inventory().invIngredientBarcodeTag(),
                         t().inventory().invIngredientBarcodeTagSubtitle(),
                         [this] { choose(IngredientLabelPrintMode::barcode); });
  barcode_->setObjectName(u"labelBarcode"_s);
  column->addWidget(barcode_);
  // Fills the two labels, which therefore have to exist by now.
  showStation();
}

// Reads selected_ without a range check; changeStation tests a new index before storing it.
void IngredientLabelSheet::showStation() {
  const POSPrinterDevice& station = stations_[std::size_t(selected_)];
  name_->setText(labelPrinterDisplayName(station));
  connection_->setText(labelPrinterConnectionLabel(station));
}

void IngredientLabelSheet::choose(IngredientLabelPrintMode mode) {
  // The mode travels as an int, and std::any gives a value back only under its exact type, so
  // whoever opened the sheet has to read an int and convert it. Without a navigator the tap does
  // nothing.
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(std::any(static_cast<int>(mode)));
}

QCoro::Task<> IngredientLabelSheet::changeStation() {
  // This sheet can be destroyed while the picker is open. The guarded pointer turns null in that
  // case, so everything after the await goes through it and not through this.
  QPointer<IngredientLabelSheet> self(this);
  auto shown = BaseBottomSheet::show<int>(
      this, new IngredientLabelPrinterSheet(stations_, selected_), fittedSheet(u"labelPrinters"_s));
  const std::optional<int> picked = co_await std::move(shown);
  // Closing the picker without a choice gives no value. With three stations the indexes 0 to 2 are
  // accepted.
  if (!self || !picked || *picked < 0 || *picked >= int(self->stations_.size())) co_return;
  self->selected_ = *picked;
  self->showStation();
  // Comes last, so the selection and the labels already match when the owner is told. Picking the
  // current station again reports it too.
  if (self->onStationChanged_) self->onStationChanged_(*picked);
}

// The station list is read only during construction; the rows keep just their index, so the
// reference need not outlive the constructor.
IngredientLabelPrinterSheet::IngredientLabelPrinterSheet(
    const std::vector<POSPrinterDevice>& stations, int selected, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"ingredientLabelPrinterSheet"_s);
  QVBoxLayout* column = sheetColumn(this, t().common().selectPrinter());
  auto* rows = new QWidget;
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(unitPx(4));
  for (int i = 0; i < int(stations.size()); ++i) {
    auto* face = new QWidget;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(unitPx(8), unitPx(8), unitPx(8), unitPx(8));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name =
        new ThemedLabel(labelPrinterDisplayName(stations[std::size_t(i)]), TextRole::titleSmall);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(u"stationName"_s);
    texts->addWidget(name);
    auto* sub = new ThemedLabel(labelPrinterConnectionLabel(stations[std::size_t(i)]),
                                TextRole::bodySmall, color(AppColors::secondaryText));
    sub->setTextFormat(Qt::PlainText);
    sub->setObjectName(u"stationConnection"_s);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    // An index outside the list simply leaves every row unchecked.
    if (i == selected) {
      auto* check = new SvgIcon(u"assets/icons/ic_check.svg"_s,
                                {.width = 20, .height = 20, .tint = color(AppColors::primary)});
      check->setObjectName(u"stationChecked"_s);
      line->addWidget(check);
    }
    // The index is captured by value, so each row returns its own. It is popped as an int, the
    // type changeStation asks the sheet for.
    auto* row = new InkwellWidget(face, [this, i] {
      if (Navigator* navigator = Navigator::of(this)) navigator->pop(std::any(i));
    });
    // row() finds the line again by this name, so the two patterns must stay the same.
    row->setObjectName(u"station%1"_s.arg(i));
    rowsColumn->addWidget(row);
  }
  auto* scroll = new TransparentScrollArea(rows);
  scroll->setMaximumHeight(unitPx(kListMaxHeight));
  // Has to follow the loop, since the size hint depends on the rows added. With a limit of 300,
  // rows of 120 get a minimum of 120 and show without scrolling, while rows of 500 stop at 300 and
  // scroll.
  scroll->setMinimumHeight(std::min(unitPx(kListMaxHeight), rows->sizeHint().height()));
  column->addWidget(scroll);
}

// Gives null for an index that has no row.
InkwellWidget* IngredientLabelPrinterSheet::row(int index) const {
  return findChild<InkwellWidget*>(u"station%1"_s.arg(index));
}

}  // namespace zelmora
