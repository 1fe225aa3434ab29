/*
 * Provides a closed select field, the content of an option list and the delegate that paints its
 * rows. The field derives its label from the owner's value in the constructor and passes its
 * options to the modal when tapped. The list content turns the query into a fresh set of model
 * rows, and clicks and Enter both end in one choose step that closes the route and then reports
 * the value. Values travel as QVariant, with an invalid one standing for no choice.
 */
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The first matching option wins. An invalid value, or one that no option holds, gives no label,
// and the field then shows its hint.
std::optional<QString> selectedOptionLabel(const std::vector<SelectOption>& options,
                                           const QVariant& value) {
  if (!value.isValid()) return std::nullopt;
  for (const SelectOption& option : options)
    if (option.value == value) return option.label;
  return std::nullopt;
}

// Both sides are lowered, so "BER" finds "Amber". The query is not trimmed: a space in it has to
// occur in the label.
bool selectOptionMatches(const SelectOption& option, const QString& query) {
  return query.isEmpty() || option.label.toLower().contains(query.toLower());
}

SelectBottomSheetOptions warehouseFieldOptions(
    std::vector<SelectOption> warehouses, const std::optional<QString>& chosen,
    std::function<void(std::optional<QString>)> onChosen) {
  SelectBottomSheetOptions options;
  options.hintText = t().inventory().selectWarehouse();
  options.options = std::move(warehouses);
  if (chosen) options.value = *chosen;
  options.showSearch = true;
  options.searchHint = t().inventory().search();
  options.clearable = true;
  options.height = 48;
  // Translates between the two forms of no choice: the clear button sends an invalid QVariant and
  // the owner receives nullopt. onChosen is called without a test, so it must hold a function.
  options.onChanged = [onChosen = std::move(onChosen)](const QVariant& value) {
    std::optional<QString> id;
    if (value.isValid()) id = value.toString();
    onChosen(std::move(id));
  };
  return options;
}

SelectBottomSheetWidget::SelectBottomSheetWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  selectedLabel_ = selectedOptionLabel(options_.options, options_.value);
  auto* face = new InventoryFieldFace(this);
  face->setObjectName(u"selectFace"_s);
  face->setFixedHeight(Scale::px(Scale::w(options_.height)));

  auto* inner = new QWidget;
  text_ =
      new ThemedLabel(selectedLabel_.value_or(options_.hintText), TextRole::bodyMedium,
                      color(selectedLabel_ ? AppColors::text : AppColors::secondaryText), inner);
  text_->setObjectName(u"selectText"_s);
  text_->setTextFormat(Qt::PlainText);
  auto* innerRow = new QHBoxLayout(inner);
  const QMargins& pad = options_.fieldPadding;
  // The right margin is left to what stands at the end: spacing after the arrow, or the width of
  // the clear button.
  innerRow->setContentsMargins(Scale::px(Scale::w(pad.left())), Scale::px(Scale::w(pad.top())), 0,
                               Scale::px(Scale::w(pad.bottom())));
  innerRow->addWidget(text_, 1);
  // Decided by the value and not by its label, so a value missing from the options can still be
  // cleared while the hint is shown.
  const bool clearable = options_.clearable && options_.value.isValid();
  if (!clearable) {
    arrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s,
                         {.width = 16, .height = 16, .tint = color(AppColors::text)}, inner);
    arrow_->setObjectName(u"selectArrow"_s);
    innerRow->addWidget(arrow_);
    // Added inside the inkwell's content, so the strip to the right of the arrow opens the list as
    // well.
    innerRow->addSpacing(Scale::px(Scale::w(pad.right())));
  }
  field_ = new InkwellWidget(inner, [this] { open(); });
  field_->setObjectName(u"selectField"_s);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(field_, 1);
  // The clear button sits beside the field's inkwell and not within it, so a tap on it clears
  // without opening the list.
  if (clearable) {
    auto* close = new SvgIcon(u"assets/icons/ic_close.svg"_s,
                              {.width = 16, .height = 16, .tint = color(AppColors::text)});
    clear_ = new InkwellWidget(close, [this] {
      // Reports an invalid value and leaves the field's own text alone; the owner has to supply
      // the new state.
      if (options_.onChanged) options_.onChanged(QVariant());
    });
    clear_->setObjectName(u"selectClear"_s);
    // Covers the icon, the right padding and 8 more units as one tap target: a padding of 12 gives
    // 36.
    clear_->setFixedWidth(Scale::px(Scale::w(16 + pad.right() + 8)));
    row->addWidget(clear_);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(face);
}

// The sheet gets the owner's callback itself, with no handler of the field in between, so a choice
// leaves this label unchanged until the owner rebuilds the field.
void SelectBottomSheetWidget::open() {
  runFieldTask(InventoryModal::showSelectBottomSheet(this, options_.onChanged, options_.options,
                                                     options_.searchHint, options_.value,
                                                     options_.showSearch, options_.hintText),
               u"SelectBottomSheetWidget::open"_s);
}

void SelectOptionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The view uses one painter for all its rows; without save and restore the bold font and the
  // pens of one row would carry over to the next.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect r = option.rect;
  const bool current = option.state.testFlag(QStyle::State_HasFocus) ||
                       (option.state.testFlag(QStyle::State_Selected));
  painter->fillRect(r, current ? color(AppColors::fieldFill) : color(AppColors::surface));
  const bool selected = index.data(SelectOptionSelectedRole).toBool();
  const int pad = Scale::px(Scale::w(16));
  const int check = Scale::px(Scale::w(16));
  QFont font = Theme::font(TextRole::bodyLarge);
  font.setBold(selected);
  painter->setFont(font);
  painter->setPen(color(AppColors::text));
  // A selected row keeps extra room for its check mark: with 16 for both pad and mark, the right
  // inset grows from 16 to 40. The text is measured below with the font just set, so a bold label
  // is cut at its true width.
  const QRect textBox = r.adjusted(pad, 0, -(pad + (selected ? check + pad / 2 : 0)), 0);
  const QString label = painter->fontMetrics().elidedText(index.data(TitleRole).toString(),
                                                          Qt::ElideRight, textBox.width());
  painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
  if (selected) {
    // A check mark in the theme's orange after the label.
    const QRectF box(r.right() - pad - check, r.center().y() - check / 2.0, check, check);
    QPainterPath mark;
    // The points are fractions of the box, so the mark scales with it: in a box of 16 they lie at
    // (2.4, 8.8), (6.4, 12.8) and (13.6, 4).
    mark.moveTo(box.left() + box.width() * 0.15, box.top() + box.height() * 0.55);
    mark.lineTo(box.left() + box.width() * 0.4, box.top() + box.height() * 0.8);
    mark.lineTo(box.left() + box.width() * 0.85, box.top() + box.height() * 0.25);
    painter->setPen(
        QPen(color(AppColors::primary), Scale::w(2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark);
  }
  // The thin line under each row.
  painter->setPen(QPen(color(AppColors::switchTrackOff), 1));
  painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  // Drawn last, so that the frame lies over the row's fill and bottom line.
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->setPen(QPen(color(AppColors::focusFrame), Scale::w(2)));
    painter->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

// The same height for every row is what setUniformItemSizes() on the list relies on.
QSize SelectOptionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), Scale::px(Scale::w(kRowHeight))};
}

SelectOptionBottomContent::SelectOptionBottomContent(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), debouncer_(options_.timers) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  if (options_.showSearch) {
    search_ = new SearchInputWidget(
        options_.searchHint.value_or(t().inventory().search()), &query_,
        [this](const QString&) {
          // The text is read from query_ when the wait ends and not captured at the edit, so the
          // filter uses what the field holds by then.
          debouncer_.debounce(u"search"_s, std::chrono::milliseconds(kSearchWaitMs),
                              [this] { applyQuery(query_.text()); });
        },
        this);
    search_->setObjectName(u"optionSearch"_s);
    // Lets eventFilter() see Down and Enter before the input does.
    search_->field()->input()->installEventFilter(this);
    column->addWidget(search_);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(u"background: #D3D6D9;"_s);
    column->addWidget(line);
  }
  // The row key is the option's position in the full list, so an option keeps its key however the
  // query narrows the rows.
  model_ = new Model(
      [](const SelectOptionRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.option.label;
        if (role == SelectOptionSelectedRole) return row.selected;
        return {};
      },
      [](const SelectOptionRow& row) { return QString::number(row.index); }, this);
  list_ = new QListView(this);
  list_->setObjectName(u"options"_s);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setItemDelegate(new SelectOptionDelegate(list_));
  list_->setModel(model_);
  enableDragScrolling(list_);
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });
  column->addWidget(list_, 1);
  setMinimumSize(Scale::px(Scale::w(360)), Scale::px(Scale::h(240)));
  // Fills the model with all options; the search for the chosen row below needs them in place.
  applyQuery({});
  // Makes the first selected option the current row, so Enter can take it and the arrow keys start
  // from it.
  for (int row = 0; row < model_->rowCount(); ++row)
    if (model_->index(row).data(SelectOptionSelectedRole).toBool()) {
      list_->setCurrentIndex(model_->index(row));
      break;
    }
}

void SelectOptionBottomContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The search takes the first focus; without one the list does, on the chosen row. A turn
  // later, once the frame has shown.
  QTimer::singleShot(0, this, [this] {
    // The sheet may have been hidden in the meantime. If it was destroyed, the timer does not fire
    // at all, since this object is its context.
    if (!isVisible()) return;
    if (search_) {
      search_->field()->input()->setFocus(Qt::TabFocusReason);
    } else {
      list_->setFocus(Qt::TabFocusReason);
    }
  });
}

// Builds a new row list and hands it over whole. Each row keeps its position in the full list: for
// the options A, B and AB, the query "b" gives rows with the indexes 1 and 2.
void SelectOptionBottomContent::applyQuery(const QString& query) {
  auto rows = std::make_shared<std::vector<SelectOptionRow>>();
  for (std::size_t i = 0; i < options_.options.size(); ++i) {
    const SelectOption& option = options_.options[i];
    if (!selectOptionMatches(option, query)) continue;
    // The selected value has to be valid first, because two invalid variants compare equal and an
    // option without a value would otherwise be marked as chosen.
    rows->push_back(
        {.index = static_cast<int>(i),
         .option = option,
         .selected = options_.selectedValue.isValid() && option.value == options_.selectedValue});
  }
  model_->setRows(std::move(rows));
}

// Takes a row of the filtered list, not a position in the options. chosen_ lets one choice
// through, so a second click or Enter while the sheet closes neither pops another route nor
// reports twice.
void SelectOptionBottomContent::choose(int row) {
  if (chosen_ || row < 0 || row >= model_->rowCount()) return;
  chosen_ = true;
  // Value and callback are copied first because the pop may destroy this widget along with its
  // model and options; after it only these locals are used. A waiting search is cancelled too. The
  // route closes before the report, so the callback can open another one without having it popped.
  const QVariant value = (*model_->rows())[static_cast<std::size_t>(row)].option.value;
  const auto onSelected = options_.onSelected;
  debouncer_.cancelAll();
  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
  if (onSelected) onSelected(value);
}

bool SelectOptionBottomContent::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (search_ && watched == search_->field()->input()) {
    // Down leads from the search into the list, keeping a current row if there is one and else
    // starting at the first. With no rows the key stays with the input.
    if (key == Qt::Key_Down && model_->rowCount() > 0) {
      if (!list_->currentIndex().isValid()) list_->setCurrentIndex(model_->index(0));
      list_->setFocus(Qt::TabFocusReason);
      return true;
    }
    // Enter takes the current row without leaving the search, and is consumed even when there is
    // none.
    if (enter) {
      if (list_->currentIndex().isValid()) choose(list_->currentIndex().row());
      return true;
    }
  }
  // Clicks come through the list's signal, so Enter on the list has to be led to choose() here.
  if (watched == list_ && enter) {
    if (list_->currentIndex().isValid()) choose(list_->currentIndex().row());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
