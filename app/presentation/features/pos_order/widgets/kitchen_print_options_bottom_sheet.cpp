/*
 * Lets the user send an order to the kitchen printers again, either by station or by chosen items,
 * and marks what failed before. The constructor builds both pages once; after that, handlers
 * change the mode, the selection or the failures and call render, which repaints everything from
 * those fields. Items come from the order given or, when it has none to print, from a request that
 * runs while a spinner shows. Failures come from the printer's live map if there is one, otherwise
 * from the list passed in. Printing itself is left to the action callbacks.
 */
#include "app/presentation/features/pos_order/widgets/kitchen_print_options_bottom_sheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Also compared by render, which leaves this icon untinted, so the tab and that test must use the
// same path.
const QString kKitchenIcon = u"assets/icons/printer_kitchen_ticket.svg"_s;
constexpr QRgb kSelectedItemFace = 0xFFFFF2EB;
constexpr QRgb kSelectedItemBorder = 0xFFFDAB83;
constexpr QRgb kPaleOrange = 0xFFFFE4D6;

int px(double units) {
  return Scale::px(Scale::w(units));
}

// A rounded face with an optional border, painted behind its children.
class KitchenSheetFace : public QWidget {
 public:
  explicit KitchenSheetFace(QWidget* parent = nullptr) : QWidget(parent) {}
  // Stores the look and schedules a repaint; no border means the face is drawn without an outline.
  void setColours(QColor face, std::optional<QColor> border, bool shadow = false) {
    face_ = face;
    border_ = border;
    shadow_ = shadow;
    update();
  }
  QColor faceColour() const { return face_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = Scale::px(Scale::r(10));
    // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and is not cut
    // at the edges.
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The shadow is drawn one pixel lower and the face then made one pixel shorter, which leaves a
    // strip of shadow visible below it inside the widget's own area.
    if (shadow_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 0, 24));
      painter.drawRoundedRect(box.translated(0, 1), radius, radius);
      box.adjust(0, 0, 0, -1);
    }
    painter.setPen(border_ ? QPen(*border_, 1) : QPen(Qt::NoPen));
    painter.setBrush(face_);
    painter.drawRoundedRect(box, radius, radius);
  }

 private:
  QColor face_ = Qt::transparent;
  std::optional<QColor> border_;
  bool shadow_ = false;
};

// A small tappable text with an optional leading icon, a Tab stop.
InkwellWidget* textButton(const QString& text, QColor ink, std::function<void()> onTap,
                          const QString& icon = {}) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(px(6), px(4), px(6), px(4));
  row->setSpacing(px(4));
  if (!icon.isEmpty()) row->addWidget(new SvgIcon(icon, {.width = 16, .height = 16, .tint = ink}));
  auto* label = new ThemedLabel(text, TextRole::labelLarge, ink);
  // render finds the caption by this name when the select-all button changes its wording.
  label->setObjectName(u"text"_s);
  row->addWidget(label);
  auto* button = new InkwellWidget(face, std::move(onTap));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// Falls from the name to the IP address to a fixed label; an empty string counts as missing, so a
// tile never has a blank title for that reason.
QString stationTitle(const POSPrinterDevice& device) {
  if (device.name && !device.name->isEmpty()) return *device.name;
  if (device.ip && !device.ip->isEmpty()) return *device.ip;
  return u"Máy In Bếp"_s;
}

}  // namespace

// Keeps the order of the items and leaves out deleted ones and those of the billable type. An
// order holding just such items gives an empty list, which makes the constructor ask for the order
// again.
std::vector<OrderItem> kitchenItemsOf(const PosOrder& order) {
  std::vector<OrderItem> out;
  for (const OrderItem& item : order.orderItems)
    if (!item.deletedAt && !item.isType(ProductType::billable)) out.push_back(item);
  return out;
}

KitchenPrintOptionsBottomSheet::KitchenPrintOptionsBottomSheet(
    PosOrder order, std::vector<POSPrinterDevice> devices,
    std::vector<KitchenPrintFailure> failures, KitchenPrintActions actions, Deps deps,
    QWidget* parent)
    : ScreenBase(parent),
      order_(std::move(order)),
      devices_(std::move(devices)),
      given_(std::move(failures)),
      actions_(std::move(actions)),
      deps_(std::move(deps)) {
  setObjectName(u"kitchenPrintOptions"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(px(20), 0, px(20), px(24));
  column->setSpacing(px(16));
  column->addWidget(buildModeSelector());
  // Page 0 is the station list and page 1 the items; render selects them by these numbers.
  pages_ = new QStackedWidget;
  pages_->addWidget(buildProfileList());
  pages_->addWidget(buildItemPage());
  column->addWidget(pages_, 1);

  // Items already in the order are used as they are. The request is made only when there are none
  // and the order has an id to ask for.
  std::vector<OrderItem> items = kitchenItemsOf(order_);
  if (!items.empty())
    setItems(std::move(items));
  else if (order_.id && !order_.id->isEmpty())
    run(loadOrderItems(), u"kitchen print items"_s);

  // With a live failure map, each change to it repaints the sheet, so a warning can appear or go
  // while it is open. Without one a single render is enough, as the handlers call it themselves.
  // The pages must exist by now, since render looks up their widgets.
  if (deps_.printer && deps_.printer->printFailures())
    bindState(this, *deps_.printer->printFailures(), [this](const PrintFailureMap&) { render(); });
  else
    render();
}

// Three sources in order: the printer's map for this order, the local list left after clearing,
// the list given at the start. local_ is optional so that "cleared down to nothing" differs from
// "never cleared"; an empty local list must not bring the given failures back.
std::vector<KitchenPrintFailure> KitchenPrintOptionsBottomSheet::failures() const {
  if (deps_.printer && deps_.printer->printFailures())
    return deps_.printer->getFailuresForOrder(order_.id.value_or(QString()));
  return local_ ? *local_ : given_;
}

// The segments are stored in the order profile, item, and render relies on the first being the
// profile mode.
QWidget* KitchenPrintOptionsBottomSheet::buildModeSelector() {
  auto* bar = new KitchenSheetFace;
  bar->setObjectName(u"kitchenPrintModes"_s);
  bar->setColours(color(AppColors::background), std::nullopt);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(px(4), px(4), px(4), px(4));
  row->setSpacing(px(4));
  const struct {
    KitchenPrintMode mode;
    QString label;
    QString icon;
    QString name;
  } segments[] = {
      {KitchenPrintMode::byProfile, t().common().printByProfile(), kKitchenIcon,
       u"modeByProfile"_s},
      {KitchenPrintMode::byItem, t().common().printByItem(), u"assets/icons/ic_task.svg"_s,
       u"modeByItem"_s},
  };
  for (const auto& segment : segments) {
    // The face handed to the tap widget must be a KitchenSheetFace, because render casts the child
    // back to that type.
    auto* face = new KitchenSheetFace;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(px(12), px(10), px(12), px(10));
    line->setSpacing(px(8));
    line->addStretch();
    auto* icon = new SvgIcon(segment.icon, {.width = 20, .height = 20});
    icon->setObjectName(u"segmentIcon"_s);
    line->addWidget(icon);
    auto* label = new ThemedLabel(segment.label, TextRole::titleSmall);
    label->setObjectName(u"segmentLabel"_s);
    line->addWidget(label);
    line->addStretch();
    // The mode is copied into the handler, as the segment table is gone once this function
    // returns.
    auto* tab = new InkwellWidget(face, [this, mode = segment.mode] { setMode(mode); });
    tab->setObjectName(segment.name);
    tab->setCursor(Qt::PointingHandCursor);
    row->addWidget(tab, 1);
    segments_.push_back(tab);
  }
  return bar;
}

// Builds one tile for all stations and one for each device through the same local function, so
// that a single painting routine in render fits them all.
QWidget* KitchenPrintOptionsBottomSheet::buildProfileList() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(10));
  auto makeTile = [&](const POSPrinterDevice& device, const QString& name, const QString& title,
                      const QString& subtitle, std::function<void()> onTap,
                      std::function<void()> onClear, const QString& chipText,
                      const QString& chipTip) {
    // Keeps the parts that render changes later: faces, title, error line and clear chip.
    StationTile tile{};
    tile.device = device;
    auto* face = new KitchenSheetFace;
    tile.face = face;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(px(12), px(12), px(12), px(12));
    row->setSpacing(px(12));
    auto* iconBox = new KitchenSheetFace;
    iconBox->setObjectName(u"tileIconBox"_s);
    iconBox->setFixedSize(px(44), px(44));
    auto* iconRow = new QHBoxLayout(iconBox);
    iconRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new SvgIcon(kKitchenIcon, {.width = 24, .height = 24});
    icon->setObjectName(u"tileIcon"_s);
    iconRow->addWidget(icon, 0, Qt::AlignCenter);
    tile.iconBox = iconBox;
    row->addWidget(iconBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(2));
    tile.title = new ThemedLabel(title, TextRole::titleSmall);
    tile.title->setObjectName(u"tileTitle"_s);
    texts->addWidget(tile.title);
    tile.subtitle = new ThemedLabel(subtitle, TextRole::bodySmall, color(AppColors::text));
    tile.subtitle->setObjectName(u"tileSubtitle"_s);
    // A device without an address has no second line, and a hidden label leaves no gap.
    tile.subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(tile.subtitle);
    // The reason a station failed wraps on a narrow sheet rather than lose its words.
    tile.error = new ElidedLabel({}, TextRole::bodySmall, color(AppColors::text), 3);
    tile.error->setObjectName(u"tileError"_s);
    tile.error->setMinimumWidth(0);
    // An ignored width lets the text take whatever the tile offers instead of widening the sheet.
    tile.error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    tile.error->hide();
    texts->addWidget(tile.error);
    row->addLayout(texts, 1);
    // The chip sits inside the tappable tile but has its own handler, so clearing a warning and
    // printing remain separate actions. render shows it only on a tile with a warning.
    tile.chip = textButton(chipText, color(PrintWarningColors::text), std::move(onClear));
    tile.chip->setObjectName(u"tileClear"_s);
    tile.chip->setToolTip(chipTip);
    row->addWidget(tile.chip);
    row->addWidget(new SvgIcon(u"assets/icons/ic_arrow_right.svg"_s,
                               {.width = 16, .height = 16, .tint = color(AppColors::text)}));
    auto* tap = new InkwellWidget(face, std::move(onTap));
    tap->setObjectName(name);
    tap->setCursor(Qt::PointingHandCursor);
    column->addWidget(tap);
    return tile;
  };
  // This tile has an empty device, so it is kept apart from stations_ and its warning depends on
  // there being any failure at all.
  all_ = makeTile(
      POSPrinterDevice{}, u"printAllKitchens"_s, t().common().printAllKitchens(),
      QString::number(devices_.size()) + u" máy in bếp"_s,
      [this] {
        if (actions_.onPrintAll) actions_.onPrintAll();
      },
      [this] { handleClearAllFailures(); }, t().common().clearAllWarningsShort(),
      t().common().clearAllWarnings());
  for (size_t i = 0; i < devices_.size(); ++i) {
    const POSPrinterDevice& device = devices_[i];
    const bool hasIp = device.ip && !device.ip->isEmpty();
    // The handlers hold a copy of the device, which stays valid whatever becomes of the loop
    // variable.
    stations_.push_back(makeTile(
        device, u"printStation_"_s + QString::number(i), stationTitle(device),
        hasIp ? u"IP: "_s + *device.ip : QString(),
        [this, device] {
          if (actions_.onPrintDevice) actions_.onPrintDevice(device);
        },
        [this, device] { handleClearDeviceFailure(device); }, t().common().clearSelection(),
        t().common().clearWarning()));
  }
  column->addStretch();
  return new TransparentScrollArea(content);
}

// Adds three pages in the order spinner, empty text, list; render switches between them by index.
QWidget* KitchenPrintOptionsBottomSheet::buildItemPage() {
  itemState_ = new QStackedWidget;
  itemState_->setObjectName(u"kitchenItemState"_s);
  auto* spinner = new QWidget;
  auto* spinnerRow = new QVBoxLayout(spinner);
  spinnerRow->addWidget(new CircleSpinner(color(AppColors::primary), 32), 0, Qt::AlignCenter);
  itemState_->addWidget(spinner);
  auto* empty = new ThemedLabel(t().common().noMatchingProductFound(), TextRole::bodyLarge,
                                color(AppColors::secondaryText));
  empty->setObjectName(u"kitchenItemsEmpty"_s);
  empty->setAlignment(Qt::AlignCenter);
  itemState_->addWidget(empty);

  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(px(12));
  auto* header = new QHBoxLayout;
  counter_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::text));
  counter_->setObjectName(u"kitchenItemCounter"_s);
  header->addWidget(counter_, 1);
  auto* clearAll = textButton(
      t().common().clearAllWarningsShort(), color(PrintWarningColors::text),
      [this] { handleClearAllFailures(); }, u"assets/icons/ic_delete.svg"_s);
  clearAll->setObjectName(u"kitchenItemsClearAll"_s);
  clearAll->setToolTip(t().common().clearAllWarnings());
  header->addWidget(clearAll);
  // Clears when the counts match and otherwise selects all rows. With 3 of 3 selected a tap leaves
  // 0; with 2 of 3 it gives 3, in list order. The caption is empty here and set by render from the
  // same comparison.
  auto* toggleAll = textButton({}, color(AppColors::primary), [this] {
    if (!items_.empty() && selected_.size() == items_.size()) {
      selected_.clear();
    } else {
      selected_.clear();
      for (const ItemRow& row : rows_) selected_.push_back(row.id);
    }
    render();
  });
  toggleAll->setObjectName(u"kitchenItemsToggleAll"_s);
  header->addWidget(toggleAll);
  column->addLayout(header);
  auto* rows = new QWidget;
  itemColumn_ = new QVBoxLayout(rows);
  itemColumn_->setContentsMargins(0, 0, 0, 0);
  itemColumn_->setSpacing(px(8));
  // Keeps the rows at the top; buildItemRows inserts ahead of it.
  itemColumn_->addStretch();
  column->addWidget(new TransparentScrollArea(rows), 1);
  // The selection is read at the moment of the tap, not when the button is made. The check for an
  // empty one repeats the inactive state that render sets, so no empty print job is passed on.
  printSelected_ = new ButtonContainer(QString(), [this] {
    if (selected_.empty()) return;
    if (actions_.onPrintSelectedItems) actions_.onPrintSelectedItems(selected_, std::nullopt);
  });
  printSelected_->setObjectName(u"printSelectedItems"_s);
  column->addWidget(printSelected_);
  itemState_->addWidget(list);
  return itemState_;
}

// Replaces the items and preselects those with an id, so that printing everything takes one tap.
// It does not render; both callers do so afterwards.
void KitchenPrintOptionsBottomSheet::setItems(std::vector<OrderItem> items) {
  items_ = std::move(items);
  selected_.clear();
  for (const OrderItem& item : items_)
    if (item.id) selected_.push_back(*item.id);
  buildItemRows();
}

void KitchenPrintOptionsBottomSheet::buildItemRows() {
  // Rows are deleted outright, so this must not be called from a handler of one of the rows. The
  // constructor and the finished request are the two ways here.
  for (ItemRow& row : rows_) delete row.row;
  rows_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    const OrderItem& item = items_[i];
    // The handlers capture this copy of the id rather than the item, so they do not depend on
    // items_ staying unchanged.
    const QString id = item.id.value_or(QString());
    auto* face = new KitchenSheetFace;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(px(12), px(10), px(12), px(10));
    line->setSpacing(px(12));
    // The box passes its new value while a tap on the row passes none and flips the selection;
    // both go through toggle.
    auto* check = new CheckBoxWidget(false, [this, id](bool value) { toggle(id, value); });
    line->addWidget(check, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(px(2));
    auto* top = new QHBoxLayout;
    auto* name = new ElidedLabel(item.productName.value_or(QString()), TextRole::titleSmall,
                                 color(AppColors::text), 1);
    name->setObjectName(u"itemName"_s);
    name->setMinimumWidth(0);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(name, 1);
    // An item without a quantity is shown as one.
    auto* qty =
        new ThemedLabel(u"x"_s + QString::number(item.qty.value_or(1)), TextRole::titleSmall);
    qty->setObjectName(u"itemQty"_s);
    top->addWidget(qty);
    texts->addLayout(top);
    if (item.productSizeName && !item.productSizeName->isEmpty()) {
      auto* size =
          new ThemedLabel(*item.productSizeName, TextRole::bodySmall, color(AppColors::text));
      size->setObjectName(u"itemSize"_s);
      texts->addWidget(size);
    }
    auto* marker = new ThemedLabel(u"🔴 Lỗi in lần trước"_s, TextRole::bodySmall,
                                   color(PrintWarningColors::text));
    marker->setObjectName(u"itemFailed"_s);
    // Created hidden for each row; render shows it when a failure applies to the item.
    marker->hide();
    texts->addWidget(marker);
    line->addLayout(texts, 1);
    auto* row = new InkwellWidget(face, [this, id] { toggle(id); });
    row->setObjectName(u"kitchenItem_"_s + QString::number(i));
    row->setCursor(Qt::PointingHandCursor);
    // The index just before the trailing stretch, so the rows keep the order of the items.
    itemColumn_->insertWidget(itemColumn_->count() - 1, row);
    rows_.push_back({id, item, row, check, marker});
  }
}

// Fetches the order and fills the item page. The sheet can be closed while the request is running,
// so whatever is needed after the wait is held in locals and the sheet itself through a guarded
// pointer.
QCoro::Task<> KitchenPrintOptionsBottomSheet::loadOrderItems() {
  QPointer<KitchenPrintOptionsBottomSheet> self(this);
  // Set before the first render so that the spinner shows instead of the empty text.
  loading_ = true;
  render();
  const QString id = order_.id.value_or(QString());
  // This copy keeps the interactor alive for the whole request, even if the sheet and its
  // dependencies go first.
  std::shared_ptr<PosOrderInteractor> interactor = deps_.interactor;
  Logger* log = deps_.log ? deps_.log : &Logger::instance();
  try {
    // Thrown into the handler below, so a missing interactor is logged and ends the loading state
    // like a failed request.
    if (!interactor) throw std::runtime_error("no order interactor");
    const BaseResponse<PosOrder> response = co_await interactor->getPosOrderDetail(id);
    // An answer without data leaves the items empty, and the page then shows the empty text.
    if (response.data && self) self->setItems(kitchenItemsOf(*response.data));
  } catch (const std::exception& error) {
    log->e(u"Failed to load order items for kitchen print"_s, QString::fromUtf8(error.what()));
  } catch (...) {
    log->e(u"Failed to load order items for kitchen print"_s);
  }
  // No member may be touched past the wait unless the sheet still exists. When it does, loading
  // ends on success and on failure alike, so the spinner cannot stay forever.
  if (!self) co_return;
  self->loading_ = false;
  self->render();
}

void KitchenPrintOptionsBottomSheet::setMode(KitchenPrintMode mode) {
  mode_ = mode;
  render();
}

// Sets the item to the given value, or flips it when there is none. Setting a state it already has
// changes nothing, so an id is not added twice.
void KitchenPrintOptionsBottomSheet::toggle(const QString& id, std::optional<bool> value) {
  const auto found = std::find(selected_.begin(), selected_.end(), id);
  const bool on = value.value_or(found == selected_.end());
  // Added at the end, so the ids sent to print follow the order of tapping: with A, B, C selected,
  // clearing and choosing A again gives B, C, A. Adding may invalidate the iterator, but the next
  // line then stops at its first test.
  if (on && found == selected_.end()) selected_.push_back(id);
  if (!on && found != selected_.end()) selected_.erase(found);
  render();
}

// The callback is told first. With a live map the repaint comes from the change in that map;
// without one the sheet keeps its own empty list and renders itself.
void KitchenPrintOptionsBottomSheet::handleClearAllFailures() {
  if (actions_.onClearAllFailures) actions_.onClearAllFailures();
  if (!deps_.printer || !deps_.printer->printFailures()) {
    local_ = std::vector<KitchenPrintFailure>{};
    render();
  }
}

void KitchenPrintOptionsBottomSheet::handleClearDeviceFailure(const POSPrinterDevice& device) {
  if (actions_.onClearDeviceFailure) actions_.onClearDeviceFailure(device);
  if (!deps_.printer || !deps_.printer->printFailures()) {
    // Starts from what is shown now, so clearing two stations one after the other adds up. With
    // failures for stations 1, 2 and 3, clearing 1 leaves 2 and 3, and clearing 2 then leaves 3.
    std::vector<KitchenPrintFailure> kept;
    for (const KitchenPrintFailure& failure : failures())
      if (failure.device.id != device.id) kept.push_back(failure);
    local_ = std::move(kept);
    render();
  }
}

// Repaints the whole sheet from the mode, selection, items, loading flag and failures. It creates
// no widgets and may run as often as needed; a handler that changes one of those fields has to
// call it.
void KitchenPrintOptionsBottomSheet::render() {
  // Taken once, so that the tiles, the rows and the clear buttons agree within one pass.
  const std::vector<KitchenPrintFailure> shown = failures();
  // Mode segments.
  pages_->setCurrentIndex(mode_ == KitchenPrintMode::byProfile ? 0 : 1);
  for (size_t i = 0; i < segments_.size(); ++i) {
    // True for the first segment in profile mode and for the second in item mode. In item mode,
    // index 0 gives true == false, so not selected, and index 1 gives false == false, so selected.
    const bool selected = (i == 0) == (mode_ == KitchenPrintMode::byProfile);
    auto* face = static_cast<KitchenSheetFace*>(segments_[i]->child());
    face->setColours(selected ? color(AppColors::surface) : QColor(Qt::transparent), std::nullopt,
                     selected);
    const QColor ink = color(selected ? AppColors::primary : AppColors::secondaryText);
    auto* label = face->findChild<ThemedLabel*>(u"segmentLabel"_s);
    label->setTextColor(ink);
    QFont font = label->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    auto* icon = face->findChild<SvgIcon*>(u"segmentIcon"_s);
    // The kitchen icon keeps its own colours; the other one follows the caption.
    if (icon->asset() != kKitchenIcon) icon->setTint(ink);
  }
  // Station tiles.
  auto paintTile = [](StationTile& tile, bool warning, bool isAll) {
    auto* face = static_cast<KitchenSheetFace*>(tile.face);
    auto* box = static_cast<KitchenSheetFace*>(tile.iconBox);
    if (warning) {
      face->setColours(color(PrintWarningColors::face), color(PrintWarningColors::border));
      box->setColours(color(AppColors::surface), std::nullopt);
    } else {
      face->setColours(color(AppColors::surface), color(AppColors::disabled));
      box->setColours(isAll ? color(kPaleOrange) : color(AppColors::disabled), std::nullopt);
    }
    // The station icon carries its own colours; the faces and the title carry the state.
    tile.title->setTextColor(warning ? color(PrintWarningColors::text) : color(AppColors::text));
    tile.chip->setVisible(warning);
  };
  // One failed station is enough to mark the tile for all.
  paintTile(all_, !shown.empty(), true);
  for (StationTile& tile : stations_) {
    // Finds the first failure of this device; if there are several, that one supplies the reason
    // shown.
    const auto failure =
        std::find_if(shown.begin(), shown.end(),
                     [&](const KitchenPrintFailure& f) { return f.device.id == tile.device.id; });
    const bool warning = failure != shown.end();
    paintTile(tile, warning, false);
    tile.error->setVisible(warning);
    if (warning) tile.error->setFullText(u"\u26A0\uFE0F Lỗi in: "_s + failure->formatError(t()));
  }
  // Items.
  itemState_->setCurrentIndex(loading_ ? 0 : (items_.empty() ? 1 : 2));
  counter_->setText(QString::number(selected_.size()) + u'/' + QString::number(items_.size()) +
                    u" món được chọn"_s);
  auto* clearAll = itemState_->findChild<InkwellWidget*>(u"kitchenItemsClearAll"_s);
  clearAll->setVisible(!shown.empty());
  // Needs at least one item; otherwise 0 of 0 would count as all selected and offer to unselect.
  const bool allSelected = !items_.empty() && selected_.size() == items_.size();
  auto* toggleAll = itemState_->findChild<InkwellWidget*>(u"kitchenItemsToggleAll"_s);
  toggleAll->findChild<ThemedLabel*>(u"text"_s)->setText(allSelected ? t().common().unselectAll()
                                                                     : t().common().selectAll());
  for (ItemRow& row : rows_) {
    const bool selected = std::find(selected_.begin(), selected_.end(), row.id) != selected_.end();
    // The failure decides by item id and product id whether it concerns this row, so several rows
    // may be marked by one failure.
    const bool failed = std::any_of(shown.begin(), shown.end(), [&](const KitchenPrintFailure& f) {
      return f.appliesToItem(row.id, row.item.productId);
    });
    row.check->setValue(selected);
    row.marker->setVisible(failed);
    auto* face = static_cast<KitchenSheetFace*>(row.row->child());
    // A failed item keeps its warning look even when selected; the check box still tells whether
    // it will be printed.
    if (failed) {
      QColor border = color(PrintWarningColors::border);
      border.setAlphaF(0.4);
      face->setColours(color(PrintWarningColors::face), border);
    } else if (selected) {
      face->setColours(color(kSelectedItemFace), color(kSelectedItemBorder));
    } else {
      face->setColours(color(AppColors::background), std::nullopt);
    }
    row.row->findChild<ThemedLabel*>(u"itemQty"_s)
        ->setTextColor(color(failed ? PrintWarningColors::text : AppColors::primary));
  }
  printSelected_->label()->setText(t().common().printSelectedItems() + u" ("_s +
                                   QString::number(selected_.size()) + u')');
  // Follows the selection, so unticking the last item turns the button off in the same pass that
  // sets its count to 0.
  printSelected_->setInactive(selected_.empty());
}

}  // namespace zelmora
