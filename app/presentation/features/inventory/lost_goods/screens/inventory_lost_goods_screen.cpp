/*
 * Shows the paged list of lost goods reports and the sheets opened from it: the movement behind a
 * report, the make-up of a lost quantity and the creation of new reports. Screen, filters and
 * sheets share one LostGoodsCubit; they call its methods, and the list, the filters and the create
 * sheet redraw from the states it emits. Rows are painted by a delegate instead of being widgets,
 * so the screen's event filter finds the row button with the same makeUpRect that paints it.
 * Coroutines that touch their widget after a wait first check a QPointer to it. The make-up and
 * create sheets pop themselves and then have page 1 loaded again.
 */
#include "app/presentation/features/inventory/lost_goods/screens/inventory_lost_goods_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <algorithm>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/lost_goods/bloc/lost_goods_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int lostPx(double units) {
  return Scale::px(Scale::w(units));
}

// A sheet of the default width, as tall as its content up to `heightShare` of the window.
SheetOptions lostGoodsSheet(const QString& title, double heightShare) {
  SheetOptions options = inventoryFormSheetOptions(QString(), Scale::sh(heightShare));
  options.title = title;
  return options;
}

const QString kMakeUpIcon = u"assets/icons/ic_balance_circle.svg"_s;
const QString kMakeUpOffIcon = u"assets/icons/ic_balance_circle_disabled.svg"_s;

// The pointer leads into the rows the model holds now, so it is good only until new rows are set;
// code that runs later takes a copy of the report. An invalid index, another kind of model or a
// row out of range gives null.
const LostReportModel* lostReportAt(const QModelIndex& index) {
  const auto* model = dynamic_cast<const LostReportListModel*>(index.model());
  if (!model || !model->rows() || index.row() < 0 ||
      index.row() >= static_cast<int>(model->rows()->size()))
    return nullptr;
  return &(*model->rows())[static_cast<std::size_t>(index.row())];
}

QString lostDate(const std::optional<DateTime>& at) {
  const DateTime shown =
      at ? *at : DateTime::fromMicrosecondsSinceEpoch(Clock::instance().nowMicroseconds());
  return DateTimeUtils::getDate(shown, {.format = u"MM/dd/yyyy, HH:mm"_s});
}

// Up to `lines` lines of `text` in `rect`, the last ending in an ellipsis.
void lostLines(QPainter& p, const QRect& rect, const QString& text, const QFont& font, QRgb ink,
               int lines, bool struck = false) {
  p.setFont(font);
  p.setPen(QColor::fromRgba(ink));
  const QFontMetrics metrics(font);
  QRect bounds = metrics.boundingRect(rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  // The height limit is counted in whole lines: with a line spacing of 20 and 3 lines, a text that
  // wraps to 60 or less is drawn as it is and a taller one is cut.
  const int most = metrics.lineSpacing() * lines;
  if (bounds.height() <= most) {
    p.drawText(rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  } else {
    // Cut to what fits, then end the last line with an ellipsis.
    QString shown = text;
    // Drops one character at a time until the text fits, measuring with the ellipsis included so
    // that adding it cannot start another line. The loop stops at one character, so a rect that is
    // far too narrow cannot empty the text or keep it running.
    while (shown.size() > 1 &&
           metrics.boundingRect(rect, Qt::TextWordWrap, shown + u"\u2026"_s).height() > most)
      shown.chop(1);
    p.drawText(rect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown + u"\u2026"_s);
    bounds = metrics.boundingRect(rect, Qt::TextWordWrap, shown);
  }
  if (struck) {
    p.setPen(QPen(QColor::fromRgba(ink), 1.5));
    // The stroke is as long as the text would be on one line, but no longer than the rect, and
    // runs through the first line. Its height is half an x-height above the baseline: with an
    // ascent of 15 and an x-height of 8 it lies 11 below the top.
    const int width = std::min(rect.width(), metrics.horizontalAdvance(text));
    const int y = rect.top() + metrics.ascent() - metrics.xHeight() / 2;
    p.drawLine(rect.left(), y, rect.left() + width, y);
  }
}

}  // namespace

// ---- rows ---------------------------------------------------------------------------------------

LostReportRowTexts lostReportRowTexts(const LostReportModel& report) {
  // Gathers the row's words apart from the painting. Missing parts stay empty, a missing quantity
  // counts as 0, and a unit without a name is left empty so that paint leaves it out.
  LostReportRowTexts row;
  if (report.ingredient) row.name = report.ingredient->name.value_or(QString());
  if (report.warehouse) {
    row.warehouse = report.warehouse->name.value_or(QString());
    row.warehouseDeleted = report.warehouse->deletedAt.has_value();
  }
  row.created = lostDate(report.createdAt);
  row.by = t().inventory().by() + u" "_s + report.createdByName.value_or(QString());
  row.quantity = formatNumber(report.qtyLost.value_or(0));
  if (report.unit && report.unit->name && !report.unit->name->isEmpty())
    row.unit = *report.unit->name;
  return row;
}

// Only a warehouse marked as deleted rules out a make-up; a report that carries no warehouse at
// all may still be made up. The painted icon, the swipe action and balanceItem all go by this
// answer.
bool canMakeUp(const LostReportModel& report) {
  return !(report.warehouse && report.warehouse->deletedAt.has_value());
}

// Paints from the back to the front: face and border, focus frame, button, then two text columns
// in the space the button leaves. A row whose report can't be found is left blank.
void LostReportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const LostReportModel* report = lostReportAt(index);
  if (!report) return;
  const LostReportRowTexts texts = lostReportRowTexts(*report);
  const int rows = index.model()->rowCount();
  const bool first = index.row() == 0;
  const bool last = index.row() == rows - 1;
  QPainter& p = *painter;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRect row = option.rect;
  // option.rect also holds the gap that sizeHint adds below the row. Cut back to the row's own
  // height, the face leaves that gap free.
  row.setHeight(lostPx(kRowHeight));
  const double radius = lostPx(12);
  // The block's face and border: curved outer corners on the first and last rows.
  QPainterPath face;
  // The face is a rounded rect plus square strips laid over the corners that must not be round.
  // Winding fill keeps the overlaps filled, and simplified() below merges the pieces, so the
  // border follows the outline without lines inside. A middle row gets both strips, a single row
  // none and so keeps four round corners.
  face.setFillRule(Qt::WindingFill);
  face.addRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (!first) face.addRect(QRectF(row.left() + 0.5, row.top(), row.width() - 1, radius));
  if (!last)
    face.addRect(QRectF(row.left() + 0.5, row.bottom() - radius, row.width() - 1, radius + 1));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(AppColors::surface));
  p.drawPath(face.simplified());
  p.setPen(QPen(QColor::fromRgba(AppColors::disabled), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(face.simplified());
  const bool current = option.state & (QStyle::State_HasFocus | QStyle::State_Selected);
  // The flag belongs to the delegate and not to a row, so the focus state picks the one row it
  // applies to. When the list loses the focus, a selected row shows the row's frame again instead
  // of the button's.
  const bool onButton = makeUpFocused_ && option.state.testFlag(QStyle::State_HasFocus);
  if (current && !onButton) {
    p.setPen(QPen(QColor::fromRgba(AppColors::focusFrame), 2));
    p.drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), lostPx(8), lostPx(8));
  }
  // The make-up button at the row's end, with the keyboard's frame when it stands there.
  const QRect button = makeUpRect(row);
  const bool offered = canMakeUp(*report);
  p.drawImage(button,
              SvgIcon::render(offered ? kMakeUpIcon : kMakeUpOffIcon, button.size(), std::nullopt));
  if (onButton) {
    p.setPen(QPen(QColor::fromRgba(AppColors::focusFrame), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(button).adjusted(-2, -2, 2, 2));
  }
  const int pad = lostPx(16);
  const QRect in = row.adjusted(pad, lostPx(10), -(pad + button.width() + lostPx(12)), -lostPx(10));
  // The right column takes two fifths and a pad separates it from the left one. With 300 to share
  // and a pad of 16, the right gets 120 and the left 300 - 120 - 16 = 164.
  const int right = in.width() * 2 / 5;
  const QRect left(in.left(), in.top(), in.width() - right - pad, in.height());
  // QRect::right() is the last column inside the rect, hence the + 1. For a rect from 0 with width
  // 300 it is 299, so a column of 120 starts at 180 and ends exactly at 299.
  const QRect side(in.right() - right + 1, in.top(), right, in.height());
  const QFont bold = Theme::font(14, true);
  const QFont plain = Theme::font(TextRole::bodySmall);
  const int line = QFontMetrics(plain).lineSpacing();
  // Left: the material (three lines), the time and the reporter.
  const QRect nameRect(left.left(), left.top(), left.width(), left.height() - 2 * line);
  lostLines(p, nameRect, texts.name, bold, AppColors::text, 3);
  p.setFont(plain);
  p.setPen(QColor::fromRgba(AppColors::secondaryText));
  // The same + 1 as for the columns: with a bottom of 99 and lines of 15, the time fills 70 to 84
  // and the reporter 85 to 99.
  p.drawText(QRect(left.left(), left.bottom() - 2 * line + 1, left.width(), line),
             Qt::AlignLeft | Qt::AlignVCenter, texts.created);
  p.drawText(QRect(left.left(), left.bottom() - line + 1, left.width(), line),
             Qt::AlignLeft | Qt::AlignVCenter,
             QFontMetrics(plain).elidedText(texts.by, Qt::ElideRight, left.width()));
  // Right: the warehouse (two lines, struck through when deleted) and the lost quantity.
  lostLines(p, QRect(side.left(), side.top(), side.width(), side.height() - line - lostPx(4)),
            texts.warehouse, Theme::font(TextRole::bodyMedium),
            texts.warehouseDeleted ? AppColors::secondaryText : AppColors::text, 2,
            texts.warehouseDeleted);
  const QString lostLabel = t().inventory().lost() + u" "_s;
  const QFontMetrics plainMetrics(plain);
  const QFontMetrics boldMetrics(bold);
  // Label, quantity and unit are drawn one after another in two fonts. drawText with a point takes
  // the baseline, so sharing it keeps them level, and x moves on by the width of what was just
  // drawn, measured in that piece's own font.
  const int baseline = side.bottom() - plainMetrics.descent();
  int x = side.left();
  p.setFont(plain);
  p.setPen(QColor::fromRgba(AppColors::secondaryText));
  p.drawText(QPoint(x, baseline), lostLabel);
  x += plainMetrics.horizontalAdvance(lostLabel);
  p.setFont(bold);
  p.setPen(QColor::fromRgba(AppColors::error));
  p.drawText(QPoint(x, baseline), texts.quantity);
  x += boldMetrics.horizontalAdvance(texts.quantity);
  // The space before the unit is drawn with the unit. The unit gets what is left of the column and
  // is shortened, while the quantity is drawn in full.
  if (!texts.unit.isEmpty()) {
    p.setFont(plain);
    p.setPen(QColor::fromRgba(AppColors::text));
    p.drawText(QPoint(x, baseline),
               plainMetrics.elidedText(u" "_s + texts.unit, Qt::ElideRight, side.right() - x));
  }
  p.restore();
}

// Shared by paint and by the screen's hit test, so the place that answers a click is the place
// that shows the icon. It uses only the row's left, top and width, so a rect with or without the
// gap below gives the same result. For a row 400 wide and 100 tall, a side of 48 and a margin of
// 16, the button starts at 400 - 16 - 48 = 336 across and (100 - 48) / 2 = 26 down.
QRect LostReportItemDelegate::makeUpRect(const QRect& row) {
  const int side = std::max(lostPx(40), Theme::kMinTouchTarget);
  const int height = lostPx(kRowHeight);
  return {row.left() + row.width() - lostPx(16) - side, row.top() + (height - side) / 2, side,
          side};
}

QSize LostReportItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  // The last row reserves kRoomBelow under itself in place of the gap of 4. Which row is last
  // changes as pages arrive, so the height depends on the row's position and not on its report.
  const bool last = index.row() == index.model()->rowCount() - 1;
  return {option.rect.width(), lostPx(kRowHeight) + lostPx(last ? kRoomBelow : 4)};
}

// ---- filter group -------------------------------------------------------------------------------

LostGoodsFilterGroupWidget::LostGoodsFilterGroupWidget(std::shared_ptr<LostGoodsCubit> holder,
                                                       std::shared_ptr<TimerScheduler> timers,
                                                       QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), debouncer_(std::move(timers)) {
  setObjectName(u"lostGoodsFilters"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(lostPx(12));
  search_ = new SearchInputWidget(t().inventory().searchByName(), &query_);
  search_->setObjectName(u"lostGoodsSearch"_s);
  row->addWidget(search_, 1);
  pickerSlot_ = new QWidget;
  pickerSlot_->setFixedWidth(lostPx(140));
  auto* slot = new QHBoxLayout(pickerSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  row->addWidget(pickerSlot_);
  // Keeps the text of the last change beside the connection. Without the comparison, moving the
  // caret through the search box would start the wait again and reload page 1 for the same text.
  auto last = std::make_shared<QString>();
  connect(&query_, &TextController::changed, this, [this, last] {
    if (query_.text() == *last) return;  // the caret alone
    *last = query_.text();
    debouncer_.debounce(kSearchTag, kSearchWait, [this] {
      const QString text = query_.text();  // as typed
      // Another search starts again at page 1. No warehouse function is passed, so the stored
      // warehouse filter stays in force.
      unawaited(holder_->fetchLostReports(1, [text] { return std::optional<QString>(text); }));
    });
  });
  rebuildPicker();
  // Watches only what the picker shows. A new page of rows changes neither value and so does not
  // replace the picker under the user.
  bindSlice(
      this, *holder_,
      [](const LostGoodsState& s) { return std::make_pair(s.warehouses, s.warehouseIdFilter); },
      [this](const auto&) { rebuildPicker(); });
}

// The select takes its options and value when it is made, so a change means building another one
// in the same slot. The old one goes through deleteLater, as its own onChanged may still be
// running when this is called.
void LostGoodsFilterGroupWidget::rebuildPicker() {
  const LostGoodsState& state = holder_->state();
  // Read before the old picker is hidden, because hiding a widget takes the focus away from it;
  // the new field gets it back below.
  const bool focused = warehouse_ && warehouse_->field()->hasFocus();
  if (warehouse_) {
    pickerSlot_->layout()->removeWidget(warehouse_);
    warehouse_->hide();
    warehouse_->deleteLater();
  }
  SelectBottomSheetOptions options;
  options.hintText = t().inventory().selectWarehouse();
  // Deleted warehouses are offered here, unlike in the create sheet, since the list may hold
  // reports from them.
  if (state.warehouses)
    for (const WarehouseModel& w : **state.warehouses)
      options.options.push_back({w.name.value_or(QString()), w.id.value_or(QString())});
  if (state.warehouseIdFilter) options.value = *state.warehouseIdFilter;
  options.clearable = true;
  // An invalid QVariant means the choice was cleared. The function then returns none, which
  // removes the warehouse filter, whereas the empty {} passed for the text leaves the stored
  // search alone.
  options.onChanged = [this](const QVariant& picked) {
    const std::optional<QString> chosen =
        picked.isValid() ? std::optional(picked.toString()) : std::nullopt;
    unawaited(holder_->fetchLostReports(1, {}, [chosen] { return chosen; }));
  };
  warehouse_ = new SelectBottomSheetWidget(std::move(options));
  warehouse_->setObjectName(u"lostGoodsWarehouse"_s);
  warehouse_->field()->setObjectName(u"lostGoodsWarehouseField"_s);
  pickerSlot_->layout()->addWidget(warehouse_);
  // 140 wide, or as wide as the hint or the choice needs: the window's scale narrows the box
  // more than the font, and 140 alone cut the hint.
  pickerSlot_->setFixedWidth(std::max(lostPx(140), warehouse_->minimumSizeHint().width()));
  setTabOrder(search_->field()->input(), warehouse_->field());
  if (focused) warehouse_->field()->setFocus();
  // The new field is not yet linked to what follows it, so the owner chains its tab order again.
  // During the constructor no callback is set, and the screen makes its first chain by itself.
  if (onRebuilt) onRebuilt();
}

// ---- transaction sheet --------------------------------------------------------------------------

LostGoodsTransactionWidget::LostGoodsTransactionWidget(std::shared_ptr<LostGoodsCubit> holder,
                                                       QString reportId, QWidget* parent)
    : ScreenBase(parent), holder_(std::move(holder)), reportId_(std::move(reportId)) {
  setObjectName(u"lostGoodsTransaction"_s);
  // The cells and "Close" scroll: the sheet stays within its share of the window whatever the
  // text sizes, instead of growing past the window's bottom.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea;
  scroll_->setObjectName(u"lostTransactionScroll"_s);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setFocusPolicy(Qt::NoFocus);
  auto* inner = new QWidget;
  inner->setObjectName(u"lostTransactionContent"_s);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(lostPx(16), lostPx(8), lostPx(16), lostPx(16));
  // render() puts the cells above this stretch and the button below it, so spare height falls
  // between them.
  column->addStretch(1);
  scroll_->setWidget(inner);
  outer->addWidget(scroll_);
  run(load(), u"LostGoodsTransactionWidget.load"_s);
}

QCoro::Task<> LostGoodsTransactionWidget::load() {
  QPointer<LostGoodsTransactionWidget> self(this);
  showLoading();
  // A copy of the pointer in the coroutine, so that the cubit lasts through the wait even if the
  // sheet is destroyed meanwhile.
  auto holder = holder_;
  const std::optional<TransactionModel> transaction =
      co_await holder->getLostTransactionById(reportId_);
  if (!self) co_return;
  hideLoading();
  if (transaction) render(*transaction);
}

// Adds to the column without removing anything, so it is meant to run once for a sheet, as load()
// does.
void LostGoodsTransactionWidget::render(const TransactionModel& transaction) {
  const auto& tr = t().inventory();
  // The quantity shown is that of the movement's first ingredient, or 0 when the movement lists
  // none.
  double requested = 0;
  if (!transaction.ingredients.empty())
    requested = transaction.ingredients.front().requestQuantity.value_or(0);
  // The order must match the labels below, because cells are filled by index.
  values_ = {transaction.code.value_or(QString()), transaction.transactionType.value_or(QString()),
             QString::fromStdString(formatDouble(requested)),
             transaction.createdAt ? DateTimeUtils::getDate(*transaction.createdAt,
                                                            {.format = u"MM/dd/yyyy, HH:mm"_s})
                                   : QString()};
  const QString labels[] = {tr.transactionCode(), tr.transactionType(), tr.requestedQuantity(),
                            tr.createdAt()};
  // Relies on the constructor having given the scrolled widget a QVBoxLayout; another kind of
  // layout there needs a change here.
  auto* column = static_cast<QVBoxLayout*>(scroll_->widget()->layout());
  cells_ = new QWidget;
  cells_->setObjectName(u"lostTransactionCells"_s);
  auto* grid = new QGridLayout(cells_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(lostPx(16));
  grid->setVerticalSpacing(lostPx(12));
  for (int i = 0; i < 4; ++i) {
    auto* cell = new QVBoxLayout;
    cell->setSpacing(lostPx(4));
    cell->addWidget(new ThemedLabel(labels[i], TextRole::bodySmall,
                                    QColor::fromRgba(AppColors::secondaryText)));
    auto* value = new ThemedLabel(values_[i], TextRole::headlineSmall);
    value->setObjectName(u"lostTransactionValue%1"_s.arg(i));
    cell->addWidget(value);
    // Fills a grid of two columns row by row: cells 0 and 1 go to the first row, 2 and 3 to the
    // second.
    grid->addLayout(cell, i / 2, i % 2);
  }
  column->insertWidget(0, cells_);
  close_ = new ButtonContainer(t().common().close(), [this] {
    if (Navigator* nav = Navigator::of(this)) nav->pop();
  });
  close_->setObjectName(u"lostTransactionClose"_s);
  column->addWidget(close_);
}

QStringList LostGoodsTransactionWidget::values() const {
  return values_;
}

// ---- make-up sheet ------------------------------------------------------------------------------

EditLostGoodsRequestSheet::EditLostGoodsRequestSheet(std::shared_ptr<LostGoodsCubit> holder,
                                                     LostReportModel report,
                                                     std::function<void()> onDone, QWidget* parent)
    : ScreenBase(parent),
      holder_(std::move(holder)),
      report_(std::move(report)),
      onDone_(std::move(onDone)) {
  setObjectName(u"lostGoodsMakeUp"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(lostPx(16), lostPx(8), lostPx(16), lostPx(16));
  column->setSpacing(lostPx(12));
  auto* name =
      new ThemedLabel(report_.ingredient ? report_.ingredient->name.value_or(QString()) : QString(),
                      TextRole::headlineMedium);
  name->setObjectName(u"lostMakeUpName"_s);
  name->setWordWrap(true);
  column->addWidget(name);
  // The unit's name is preferred and its code stands in for a missing or empty name. With neither,
  // the quantity is shown alone.
  QString unit;
  if (report_.unit && report_.unit->name && !report_.unit->name->isEmpty())
    unit = *report_.unit->name;
  else
    unit = report_.measureUnitCode.value_or(QString());
  QString lost = tr.lost() + u": "_s + formatNumber(report_.qtyLost.value_or(0));
  if (!unit.isEmpty()) lost += u" "_s + unit;
  auto* lostLabel = new ThemedLabel(lost, TextRole::bodyMedium, QColor::fromRgba(AppColors::error));
  lostLabel->setObjectName(u"lostMakeUpLost"_s);
  column->addWidget(lostLabel);
  quantity_ = new SingleTextField({.name = u"lostMakeUpQuantity"_s,
                                   .label = t().common().quantity(),
                                   .controller = &quantityText_,
                                   .placeholder = t().common().quantity()});
  quantity_->setObjectName(u"lostMakeUpQuantity"_s);
  // Lets through digits with at most one point, so no sign, comma or exponent. An empty text or a
  // lone point also passes, which is why submit() has to check the number again.
  quantity_->input()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(u"^\\d*\\.?\\d*$"_s), quantity_->input()));
  quantity_->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  column->addWidget(quantity_);
  column->addStretch(1);
  complete_ = new ButtonContainer(t().common().completed(),
                                  [this] { run(submit(), u"EditLostGoodsRequestSheet.submit"_s); });
  complete_->setObjectName(u"lostMakeUpComplete"_s);
  complete_->setDefaultFor(this);
  column->addWidget(complete_);
}

QCoro::Task<> EditLostGoodsRequestSheet::submit() {
  QPointer<EditLostGoodsRequestSheet> self(this);
  const auto& tr = t().inventory();
  bool ok = false;
  double quantity = quantityText_.text().trimmed().toDouble(&ok);
  // A text that is no number counts as 0, so the range check below refuses it together with a
  // typed 0.
  if (!ok) quantity = 0;
  // No more can be made up than was lost: for a loss of 5, both 0.5 and 5 pass while 0 and 5.5 are
  // refused. A report without a lost quantity counts as 0 and accepts nothing.
  if (!(quantity > 0 && quantity <= report_.qtyLost.value_or(0))) {
    ToastContainer::showError(this, tr.pleaseFillInAllRequiredFields(), tr.error());
    co_return;
  }
  showLoading();
  auto holder = holder_;
  // The quantity is typed in the report's unit: it goes with that unit's ratio, so that a
  // report kept in grams is made up in grams on the server too.
  const bool recorded = co_await holder->onCreateLostReport(
      report_.ingredientId.value_or(QString()), report_.measureUnitCode.value_or(QString()),
      report_.warehouseId.value_or(QString()), quantity, report_.ratio.value_or(1), u"make_up"_s);
  if (!self) co_return;
  hideLoading();
  if (!recorded) {
    ToastContainer::showError(this, tr.updateFailed(), tr.error());
    co_return;
  }
  // Looked up before the pop, while the sheet still has its parent: the message is meant to show
  // over what remains once the sheet is gone.
  QWidget* context = parentWidget();
  if (Navigator* nav = Navigator::of(this)) nav->pop(true);
  if (onDone_) onDone_();
  ToastContainer::showSuccess(context ? context : this, tr.updateSuccessfully(), tr.success());
}

// ---- create sheet -------------------------------------------------------------------------------

CreateLostGoodsRequestSheet::CreateLostGoodsRequestSheet(const LostGoodsScreenDeps& deps,
                                                         std::function<void()> onCreated,
                                                         QWidget* parent)
    : ScreenBase(parent), deps_(deps), onCreated_(std::move(onCreated)) {
  setObjectName(u"createLostGoodsSheet"_s);
  setMaximumHeight(qRound(Scale::sh(0.78)));
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  const int pad = lostPx(16);
  column->setContentsMargins(pad, lostPx(8), pad, pad);
  column->setSpacing(lostPx(12));
  warehouseSlot_ = new QWidget;
  auto* slot = new QHBoxLayout(warehouseSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  column->addWidget(warehouseSlot_);

  noWarehouse_ = new ThemedLabel(tr.selectWarehouse(), TextRole::bodyMedium,
                                 QColor::fromRgba(AppColors::secondaryText));
  noWarehouse_->setObjectName(u"createLostNoWarehouse"_s);
  static_cast<QLabel*>(noWarehouse_)->setAlignment(Qt::AlignCenter);
  noWarehouse_->setMinimumHeight(lostPx(160));
  column->addWidget(noWarehouse_, 1);

  panes_ = new QWidget;
  panes_->setObjectName(u"createLostPanes"_s);
  auto* row = new QHBoxLayout(panes_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(lostPx(16));
  const LostGoodsState& state = deps_.holder->state();
  // Both panes report to the cubit and not to each other. A pick or removal changes the state, and
  // render() then brings it to both sides, which keeps the marks on the left in step with the
  // lines on the right.
  quickAdd_ = new AuditQuickAddWidget(
      {.ingredientQuantities = state.ingredientQuantities,
       .onSelectIngredient = [this](const QString& id) { selectIngredient(id); },
       .onRemoveIngredient =
           [this](const QString& id) { deps_.holder->removeSelectedIngredientQuantity(id); },
       .frameSource = deps_.frameSource});
  row->addWidget(quickAdd_, 1);
  selected_ = new LostGoodsSelectedPanel(
      {.onRemove =
           [this](const QString& id) { deps_.holder->removeSelectedIngredientQuantity(id); },
       .onUpdate =
           [this](const IngredientItemModifierDataProps& pick) {
             deps_.holder->updateSelectedIngredientQuantity(pick);
           },
       .timers = deps_.timers},
      &search_);
  // Many picks scroll inside their pane; the sheet keeps its height.
  auto* scroller = new QScrollArea;
  scroller->setObjectName(u"createLostSelectedScroll"_s);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(selected_);
  row->addWidget(scroller, 1);
  column->addWidget(panes_, 1);

  ButtonOptions wide;
  wide.height = 48;
  complete_ = new ButtonContainer(
      t().common().completed(), [this] { run(onCreate(), u"CreateLostGoods.create"_s); }, wide);
  complete_->setObjectName(u"createLostComplete"_s);
  column->addWidget(complete_);

  // Has to follow the panes and the button, since it ends in chainTabOrder, which walks through
  // all of them.
  rebuildWarehouseSelect();
  // The select has a binding of its own so that picking or typing a quantity, which also emits a
  // state, does not rebuild it.
  bindSlice(
      this, *deps_.holder, [](const LostGoodsState& s) { return s.warehouses; },
      [this](const auto&) { rebuildWarehouseSelect(); });
  bindState(this, *deps_.holder, [this](const LostGoodsState& s) { render(s); });
}

// Applies the same rule as the select built below, without deleted warehouses; a change to one of
// the two belongs in the other as well.
std::vector<QString> CreateLostGoodsRequestSheet::offeredWarehouseIds() const {
  std::vector<QString> ids;
  if (const auto& all = deps_.holder->state().warehouses)
    for (const WarehouseModel& w : **all)
      if (!w.deletedAt) ids.push_back(w.id.value_or(QString()));
  return ids;
}

void CreateLostGoodsRequestSheet::rebuildWarehouseSelect() {
  // Asks before the old select is hidden, as hiding it would move the focus on. Any focused widget
  // inside the select counts, not just its field.
  const bool focused = warehouse_ && warehouse_->isAncestorOf(QApplication::focusWidget());
  // The old select may be the caller: it goes at the next turn of the loop.
  if (warehouse_) {
    warehouse_->hide();
    warehouse_->setParent(nullptr);
    warehouse_->deleteLater();
  }
  std::vector<SelectOption> warehouses;
  if (const auto& all = deps_.holder->state().warehouses)
    for (const WarehouseModel& w : **all)
      if (!w.deletedAt)
        warehouses.push_back({w.name.value_or(QString()), w.id.value_or(QString())});
  warehouse_ = new SelectBottomSheetWidget(
      warehouseFieldOptions(std::move(warehouses), warehouseId_, [this](std::optional<QString> id) {
        run(onWarehouseChanged(std::move(id)), u"CreateLostGoods.warehouse"_s);
      }));
  warehouse_->setObjectName(u"createLostWarehouse"_s);
  warehouse_->field()->setObjectName(u"createLostWarehouseField"_s);
  warehouseSlot_->layout()->addWidget(warehouse_);
  if (focused) warehouse_->field()->setFocus(Qt::OtherFocusReason);
  chainTabOrder();
}

QWidget* CreateLostGoodsRequestSheet::firstFocus() {
  return warehouse_->field();
}

// Draws from two sources: the chosen warehouse is a member of the sheet and decides whether the
// panes show, while stock and picks come from the state. A change of warehouse alone emits
// nothing, so onWarehouseChanged calls this by hand.
void CreateLostGoodsRequestSheet::render(const LostGoodsState& state) {
  const bool chosen = warehouseId_.has_value();
  noWarehouse_->setVisible(!chosen);
  panes_->setVisible(chosen);
  QSet<QString> ids;
  for (const auto& pick : *state.selectedIngredientQuantities) ids.insert(pick.ingredientId);
  quickAdd_->update(state.ingredientQuantities, std::move(ids));
  selected_->setPicks(state.selectedIngredientQuantities);
  // Comes last, because setPicks may have replaced the lines and the new ones are not in the chain
  // yet.
  chainTabOrder();
}

// Links the fields in pairs, with `last` remembering where the chain ends so far. A missing widget
// is skipped without breaking it, for instance a line that has no unit select. The guard covers a
// call made before both the select and the selected panel exist.
void CreateLostGoodsRequestSheet::chainTabOrder() {
  if (!warehouse_ || !selected_) return;
  QWidget* last = warehouse_->field();
  const auto next = [&last](QWidget* w) {
    if (!w) return;
    setTabOrder(last, w);
    last = w;
  };
  next(quickAdd_->scanPanel()->field()->input());
  next(quickAdd_->scanPanel()->cameraButton());
  next(quickAdd_->scanPanel()->listButton());
  if (quickAdd_->searchToggle()) next(quickAdd_->searchToggle());
  if (quickAdd_->arrowToggle()) next(quickAdd_->arrowToggle());
  if (quickAdd_->searchField()) next(quickAdd_->searchField()->input());
  next(quickAdd_->tiles());
  for (IngredientItemModifierWidget* line : selected_->lines()) {
    next(line->unitSelect() ? line->unitSelect()->field() : nullptr);
    next(line->actualField()->input());
    next(line->removeButton());
  }
  next(selected_->search()->field()->input());
  next(complete_);
}

// An id that is not in the stock picks nothing. The new line appears through the state the cubit
// emits, not from here.
void CreateLostGoodsRequestSheet::selectIngredient(const QString& id) {
  // The first stock line of the material is the one picked.
  for (const IngredientQuantityModel& line : *deps_.holder->state().ingredientQuantities) {
    if (line.ingredientId.value_or(QString()) != id) continue;
    deps_.holder->addSelectedIngredientQuantity(line);
    return;
  }
}

QCoro::Task<> CreateLostGoodsRequestSheet::onWarehouseChanged(std::optional<QString> warehouseId) {
  QPointer<CreateLostGoodsRequestSheet> self(this);
  auto holder = deps_.holder;
  // Set before the select is rebuilt, which reads it as the value to show.
  warehouseId_ = warehouseId;
  // The select shows what was chosen only once made again.
  rebuildWarehouseSelect();
  if (!warehouseId) {
    // Without a warehouse the picks have nothing to be reported against, so they are dropped. The
    // stock stays in the state, but its pane is hidden.
    holder->clearSelectedIngredientQuantities();
    render(holder->state());
    co_return;
  }
  // Shows the panes at once, still with the former stock; the cubit's emit after the read replaces
  // it and empties the picks.
  render(holder->state());
  showLoading();
  co_await holder->getIngredientQuantityByWarehouseId(*warehouseId);
  if (!self) co_return;
  hideLoading();
}

QCoro::Task<> CreateLostGoodsRequestSheet::onCreate() {
  QPointer<CreateLostGoodsRequestSheet> self(this);
  const auto& tr = t().inventory();
  auto holder = deps_.holder;
  showLoading();
  // The checks are the cubit's: no warehouse, no picks or a missing quantity come back as invalid,
  // and nothing has been sent then.
  const LostReportsOutcome outcome = co_await holder->createLostReports(warehouseId_);
  if (!self) co_return;
  hideLoading();
  if (outcome == LostReportsOutcome::invalid) {
    ToastContainer::showError(this, tr.pleaseFillInAllRequiredFields(), tr.error());
    co_return;
  }
  // The sheet stays open for another try. The reports that went through have already left the
  // picks, so pressing the button again sends the refused ones.
  if (outcome == LostReportsOutcome::failed) {
    ToastContainer::showError(this, tr.createFailed(), tr.error());
    co_return;
  }
  QWidget* context = parentWidget();
  if (Navigator* nav = Navigator::of(this)) nav->pop(true);
  if (onCreated_) onCreated_();
  ToastContainer::showSuccess(context ? context : this, tr.createSuccessfully(), tr.success());
}

// ---- selected panel -----------------------------------------------------------------------------

std::vector<IngredientItemModifierDataProps> listedLostPicks(
    const std::vector<IngredientItemModifierDataProps>& picks, const QString& text) {
  // Both sides are lowered, so "mil" finds "Milk" and "Oat MILK". An empty text is contained in
  // any name and lists all the picks, in their own order.
  const QString wanted = text.toLower();
  std::vector<IngredientItemModifierDataProps> listed;
  for (const auto& pick : picks)
    if (pick.name.toLower().contains(wanted)) listed.push_back(pick);
  return listed;
}

LostGoodsSelectedPanel::LostGoodsSelectedPanel(Options options, TextController* search,
                                               QWidget* parent)
    : QWidget(parent), options_(std::move(options)), query_(search) {
  setObjectName(u"lostGoodsSelectedPanel"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(lostPx(8));
  column->addWidget(new ThemedLabel(tr.selectIngredient(), TextRole::titleMedium));
  search_ = new SearchInputWidget(tr.search(), query_);
  search_->setObjectName(u"lostGoodsSelectedSearch"_s);
  column->addWidget(search_);
  linesBox_ = new QWidget;
  auto* lines = new QVBoxLayout(linesBox_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(lostPx(8));
  column->addWidget(linesBox_);
  empty_ = new ThemedLabel(tr.selectIngredient(), TextRole::bodyMedium,
                           QColor::fromRgba(AppColors::secondaryText));
  empty_->setObjectName(u"lostGoodsSelectedEmpty"_s);
  static_cast<QLabel*>(empty_)->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_, 1);
  column->addStretch(0);
  connect(query_, &TextController::changed, this, [this] { relist(); });
  relist();
}

void LostGoodsSelectedPanel::setPicks(SharedList<IngredientItemModifierDataProps> picks) {
  picks_ = std::move(picks);
  relist();
}

bool LostGoodsSelectedPanel::showsEmpty() const {
  return !empty_->isHidden();
}

// Runs for new picks and for a changed search text. It rebuilds the lines only if the list of
// materials differs, since a rebuild throws away the field the user is typing in.
void LostGoodsSelectedPanel::relist() {
  // Goes by all the picks and not by the matches: a search that finds nothing must keep its box,
  // or the text could not be changed back.
  search_->setVisible(!picks_->empty());
  const auto listed = listedLostPicks(*picks_, query_->text());
  // A key is the material and its position, so two picks of one material stay distinct. Typing a
  // quantity changes no key and the line survives its own update. Removing a from a, b turns a-0,
  // b-1 into b-0, and the remaining line is built anew from its pick.
  QStringList keys;
  for (std::size_t i = 0; i < listed.size(); ++i)
    keys << listed[i].ingredientId + u'-' + QString::number(i);
  empty_->setVisible(listed.empty());
  linesBox_->setVisible(!listed.empty());
  if (keys == listedKeys_) return;
  listedKeys_ = keys;
  // Deleted later and not at once, because the call may come from the remove button of one of
  // these lines.
  for (IngredientItemModifierWidget* line : lines_) {
    line->hide();
    line->deleteLater();
  }
  lines_.clear();
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const QString id = listed[i].ingredientId;
    auto* line =
        new IngredientItemModifierWidget({.line = listed[i],
                                          .onRemove =
                                              [this, id] {
                                                if (options_.onRemove) options_.onRemove(id);
                                              },
                                          .onChanged =
                                              [this](const IngredientItemModifierDataProps& pick) {
                                                if (options_.onUpdate) options_.onUpdate(pick);
                                              },
                                          .key = keys[static_cast<int>(i)],
                                          .timers = options_.timers});
    linesBox_->layout()->addWidget(line);
    lines_.push_back(line);
  }
}

// ---- screen -------------------------------------------------------------------------------------

InventoryLostGoodsScreen::InventoryLostGoodsScreen(LostGoodsScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inventoryLostGoodsScreen"_s);
  // Filled in before anything is built, as the filters and the pull to refresh below receive these
  // timers.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(t().inventory().menuLostGoods()));
  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  const int pad = lostPx(16);
  inner->setContentsMargins(pad, lostPx(12), pad, 0);
  inner->setSpacing(lostPx(12));
  filters_ = new LostGoodsFilterGroupWidget(deps_.holder, deps_.timers);
  inner->addWidget(filters_);
  list_ = new QListView;
  list_->setObjectName(u"lostGoodsList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setStyleSheet(u"QListView { background: transparent; }"_s);
  model_ = new LostReportListModel(
      [](const LostReportModel& r, int role) -> QVariant {
        if (role == TitleRole && r.ingredient) return r.ingredient->name.value_or(QString());
        return {};
      },
      [](const LostReportModel& r) { return r.id.value_or(QString()); }, this);
  list_->setModel(model_);
  delegate_ = new LostReportItemDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    // The event filter sets the flag on the release, and the list then emits this click for the
    // same release. Reading it also resets it, so the following click opens a movement again.
    if (std::exchange(madeUp_, false)) return;  // the release was on the row's button
    if (const LostReportModel* r = lostReportAt(index))
      run(onViewItem(r->id.value_or(QString())), u"LostGoods.view"_s);
  });
  pane_ = new RowActionPane(
      list_,
      [this](const QModelIndex& index) {
        std::vector<RowAction> actions;
        const LostReportModel* r = lostReportAt(index);
        if (!r) return actions;
        // A copy for the action, which may run after a reload has replaced the rows that r points
        // into.
        const LostReportModel report = *r;
        actions.push_back({u"lostMakeUp"_s, kMakeUpIcon, kMakeUpOffIcon, t().inventory().balance(),
                           canMakeUp(report),
                           [this, report] { run(balanceItem(report), u"LostGoods.makeUp"_s); }});
        return actions;
      },
      0.2);
  // After the pane's: a release on a row's button makes up instead of opening the movement.
  list_->viewport()->installEventFilter(this);
  refresher_ = new PullToRefresh(
      list_, [this] { onRefresh(); }, deps_.timers);
  inner->addWidget(refresher_, 1);
  // Passes no filter functions, so the retry repeats the load with the stored filters.
  auto* retry = new ButtonContainer(t().common().retry(), [this] {
    run(deps_.holder->fetchLostReports(1), u"LostGoods.retry"_s);
  });
  retry->setObjectName(u"lostGoodsRetry"_s);
  loadError_ = inventoryCentredPage(
      u"lostGoodsLoadError"_s,
      {inventoryErrorBadge(), new ThemedLabel(t().inventory().error(), TextRole::titleMedium),
       new ThemedLabel(t().common().somethingWentWrong(), TextRole::bodyMedium,
                       color(AppColors::secondaryText)),
       retry});
  loadError_->hide();
  inner->addWidget(loadError_, 1);
  footer_ = new LoadMoreFooter(LoadStatus::idle);
  footer_->setObjectName(u"lostGoodsFooter"_s);
  footer_->hide();
  inner->addWidget(footer_);
  column->addWidget(new AutoHideKeyboard(body), 1);

  ButtonOptions round;
  round.width = round.height = 56;
  round.radius = 28;
  SvgIcon::Options plus;
  plus.width = plus.height = 24;
  plus.tint = color(AppColors::surface);
  // A child of the screen and not of a layout, so that it floats over the list; placeAddButton
  // gives it its size and place.
  add_ = new ButtonContainer(
      new SvgIcon(u"assets/icons/ic_add.svg"_s, plus),
      [this] { run(addNewItem(), u"LostGoods.add"_s); }, round, nullptr, this);
  add_->setObjectName(u"lostGoodsAdd"_s);
  add_->setAccessibleName(t().inventory().menuLostGoods());

  // The end of the list in view asks for the next page.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (value > 0 && value >= list_->verticalScrollBar()->maximum()) onLoading();
  });
  // Moving by keyboard to the last row asks for the next page as scrolling does. Both may fire for
  // one step, which onLoading sorts out with its flag.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            delegate_->setMakeUpFocused(false);  // another row: the keyboard on the row
            if (current.isValid() && current.row() == model_->rowCount() - 1) onLoading();
          });
  filters_->onRebuilt = [this] { chainTabOrder(); };
  chainTabOrder();
  bindState(this, *deps_.holder, [this](const LostGoodsState& s) { render(s); });
  afterFirstLayout(this, [this] {
    auto holder = deps_.holder;
    // The lambda captures nothing and takes the cubit as a parameter. A coroutine's parameters are
    // copied into its frame, while captures stay in the lambda object, which is gone once this
    // callback returns and the coroutine is still waiting.
    auto start = [](std::shared_ptr<LostGoodsCubit> holder) -> QCoro::Task<> {
      // The warehouses come first so that the picker has its choices. A standard exception there
      // is handled inside the cubit and does not keep the reports from loading.
      co_await holder->onGetWarehouseList();
      co_await holder->fetchLostReports(1);
    };
    run(start(holder), u"LostGoods.start"_s);
  });
}

InventoryLostGoodsScreen::~InventoryLostGoodsScreen() = default;

// Called at the start and again whenever the picker is rebuilt, because the new field is another
// widget without links to the search box and the list.
void InventoryLostGoodsScreen::chainTabOrder() {
  setTabOrder(filters_->search()->field()->input(), filters_->warehousePicker()->field());
  setTabOrder(filters_->warehousePicker()->field(), list_);
  setTabOrder(list_, add_);
}

QWidget* InventoryLostGoodsScreen::firstFocus() {
  return filters_->search()->field()->input();
}

void InventoryLostGoodsScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  placeAddButton();
}

void InventoryLostGoodsScreen::placeAddButton() {
  const int gap = lostPx(24);
  add_->adjustSize();  // a free child: its own size, not the default one
  // Keeps the button one gap from the right and bottom edges: on a screen of 400 by 800, a button
  // of 56 with a gap of 24 goes to 320, 720.
  add_->move(width() - add_->width() - gap, height() - add_->height() - gap);
  add_->raise();
}

void InventoryLostGoodsScreen::render(const LostGoodsState& state) {
  model_->setRows(state.lostReportsList);
  pane_->refresh();
  // The error page takes the list's place only when there is nothing to show. If a refresh fails
  // with rows on screen, they stay.
  const bool failed = state.loadFailed && state.lostReportsList->empty();
  loadError_->setVisible(failed);
  refresher_->setVisible(!failed);
}

// Serves both the pull and the reload after a make-up, with the stored filters. The cubit calls
// back even for a load that a newer one overtook, so the refresh indicator ends in that case as
// well.
void InventoryLostGoodsScreen::onRefresh() {
  QPointer<InventoryLostGoodsScreen> self(this);
  run(deps_.holder->fetchLostReports(1, {}, {},
                                     [self](std::optional<QString> error) {
                                       if (!self) return;
                                       if (error)
                                         self->refresher_->controller()->refreshFailed();
                                       else
                                         self->refresher_->controller()->refreshCompleted();
                                       // Whatever the footer said belonged to the earlier list.
                                       self->footer_->hide();
                                     }),
      u"LostGoods.refresh"_s);
}

void InventoryLostGoodsScreen::onLoading() {
  // Scrolling and row changes can ask twice, so one request runs at a time. An empty list is
  // refused as well: page 1 has not arrived, and a load without a page would ask for page 2.
  if (loadingMore_ || deps_.holder->state().hasReachMax || model_->rowCount() == 0) return;
  loadingMore_ = true;
  footer_->setStatus(LoadStatus::loading);
  footer_->show();
  QPointer<InventoryLostGoodsScreen> self(this);
  run(deps_.holder->fetchLostReports(std::nullopt, {}, {},
                                     [self](std::optional<QString> error) {
                                       if (!self) return;
                                       // Reset on success and on failure alike, or no further page
                                       // could be asked for. After a failure the footer stays in
                                       // view and the next visit to the end asks for the same
                                       // page.
                                       self->loadingMore_ = false;
                                       if (error) {
                                         self->footer_->setStatus(LoadStatus::failed);
                                       } else if (self->deps_.holder->state().hasReachMax) {
                                         self->footer_->setStatus(LoadStatus::noMore);
                                       } else {
                                         self->footer_->setStatus(LoadStatus::canLoading);
                                         self->footer_->hide();
                                       }
                                     }),
      u"LostGoods.loadMore"_s);
}

QCoro::Task<> InventoryLostGoodsScreen::onViewItem(QString id) {
  // A report without an id has no movement to look up, so no sheet opens.
  if (id.isEmpty()) co_return;
  auto shown =
      BaseBottomSheet::show<bool>(this, new LostGoodsTransactionWidget(deps_.holder, std::move(id)),
                                  lostGoodsSheet(t().inventory().transactionDetail(), 0.7));
  co_await std::move(shown);
}

QCoro::Task<> InventoryLostGoodsScreen::balanceItem(LostReportModel report) {
  // Needed although the button is drawn as disabled: clicks and keys on it come here without a
  // check of their own.
  if (!canMakeUp(report)) co_return;
  QPointer<InventoryLostGoodsScreen> self(this);
  auto* sheet = new EditLostGoodsRequestSheet(deps_.holder, std::move(report), [self] {
    if (self) self->onRefresh();
  });
  auto shown = BaseBottomSheet::show<bool>(this, sheet,
                                           lostGoodsSheet(t().inventory().menuLostGoods(), 0.72));
  co_await std::move(shown);
}

QCoro::Task<> InventoryLostGoodsScreen::addNewItem() {
  QPointer<InventoryLostGoodsScreen> self(this);
  // Held apart from the screen, which may be gone when the sheet closes; clearing the picks needs
  // only the cubit.
  auto holder = deps_.holder;
  auto* sheet = new CreateLostGoodsRequestSheet(deps_, [self] {
    if (self) unawaited(self->deps_.holder->fetchLostReports(1));
  });
  auto shown = BaseBottomSheet::show<bool>(this, sheet,
                                           lostGoodsSheet(t().inventory().menuLostGoods(), 0.86));
  co_await std::move(shown);
  // However it closed, the next opening starts without picks.
  if (!holder->isClosed()) holder->clearSelectedIngredientQuantities();
}

// Gives the report whose button lies under a point of the viewport, or null beside it. A report
// that can't be made up is returned too, so a click on its disabled button is taken and opens
// nothing, not even the movement.
const LostReportModel* InventoryLostGoodsScreen::makeUpAt(QPoint pos) const {
  const QModelIndex index = list_->indexAt(pos);
  if (!index.isValid() ||
      !LostReportItemDelegate::makeUpRect(list_->visualRect(index)).contains(pos))
    return nullptr;
  return lostReportAt(index);
}

// Return opens the movement, or makes up with the keyboard on the row's button; Right moves onto
// that button and Left back to the row, where Left opens the pane.
bool InventoryLostGoodsScreen::listKey(const QKeyEvent& key) {
  const QModelIndex current = list_->currentIndex();
  // With no current row the key is left to the list, which can then choose one.
  if (!current.isValid()) return false;
  const LostReportModel* r = lostReportAt(current);
  switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (!r) return true;
      // Space presses the button but does nothing on the row itself. It still counts as handled,
      // so the list does not act on it either.
      if (delegate_->makeUpFocused())
        run(balanceItem(*r), u"LostGoods.makeUp"_s);
      else if (key.key() != Qt::Key_Space)
        run(onViewItem(r->id.value_or(QString())), u"LostGoods.view"_s);
      return true;
    case Qt::Key_Right:
      delegate_->setMakeUpFocused(true);
      // The flag lives in the delegate, where the list cannot notice the change, so the repaint is
      // asked for here.
      list_->viewport()->update();
      return true;
    case Qt::Key_Left:
      if (delegate_->makeUpFocused()) {
        delegate_->setMakeUpFocused(false);
        list_->viewport()->update();
      } else {
        pane_->openAt(current);
      }
      return true;
    default:
      return false;
  }
}

// Sees the list's keys and its viewport's mouse events before they do. Handled keys and tooltips
// end here; presses and releases pass on, so the list's own handling still takes place.
bool InventoryLostGoodsScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      listKey(*static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Remembers which report's button was pressed, or null for a press elsewhere or with another
      // mouse button. The pointer serves for comparison on the release and is not read through,
      // since a reload may have replaced the rows by then.
      makeUpPressed_ =
          mouse->button() == Qt::LeftButton ? makeUpAt(mouse->position().toPoint()) : nullptr;
      // Cleared on a new press, so a flag from a release that led to no click cannot swallow a
      // later one.
      madeUp_ = false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // The list still sees the release (its press ends); only its click is taken.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      const LostReportModel* r = makeUpAt(mouse->position().toPoint());
      // Press and release must meet on the same report's button. Pressing it and letting go
      // elsewhere does nothing here, as usual for buttons.
      const bool same = r && r == std::exchange(makeUpPressed_, nullptr);
      if (mouse->button() == Qt::LeftButton && same) {
        madeUp_ = true;
        run(balanceItem(*r), u"LostGoods.makeUp"_s);
      }
    } else if (event->type() == QEvent::ToolTip) {
      const auto* help = static_cast<QHelpEvent*>(event);
      // Tooltips come from the button alone; elsewhere an open one is hidden, so it does not
      // linger when the pointer leaves the button.
      if (makeUpAt(help->pos()))
        QToolTip::showText(help->globalPos(), t().inventory().balance(), list_->viewport());
      else
        QToolTip::hideText();
      return true;
    }
  }
  return ScreenBase::eventFilter(watched, event);
}

// The page is given just the cubit. No timers are passed, so the screen's constructor puts in the
// Qt ones.
void registerLostGoodsPage(InventoryRoutes& routes) {
  routes.setPage<LostGoodsCubit>(
      InventoryRouteName::lostGoods,
      [](std::shared_ptr<LostGoodsCubit> holder, const InventorySection&, const RouteSettings&)
          -> QWidget* { return new InventoryLostGoodsScreen({.holder = std::move(holder)}); });
}

}  // namespace zelmora
