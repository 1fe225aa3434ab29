/*
 * Shows the counted lines of a stock take as painted cards, with a real editor widget on one line
 * at a time, so a long list needs few widgets. A click or a key leads to editRow(), which closes
 * the previous editor and opens the delegate's editor on the new line, tracked by live_. Changes
 * leave through the owner's callbacks and come back as a whole new list through setLines(). The
 * model compares that list with the old one: if the ids stand in the same places it reports
 * changed rows and the editor survives, otherwise it resets and the editor is opened again.
 */
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

// Paints a line as its editor looks, and makes the live editor of the current line.
class CountedLineDelegate : public QStyledItemDelegate {
 public:
  CountedLineDelegate(IngredientItemModifierList* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const auto* row = list_->model_->lineAt(index.row());
    if (!row) return;
    const auto& line = *row;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The same 4 .w margin as in updateEditorGeometry(), so the live editor covers the painted
    // card exactly and the line does not jump when it opens.
    const QRectF card = QRectF(option.rect).adjusted(0, 4_w, 0, -4_w);
    p->setPen(Qt::NoPen);
    p->setBrush(color(AppColors::fieldFill));
    p->drawRoundedRect(card, 12_r, 12_r);
    const QFont title = Theme::font(TextRole::titleSmall);
    const QFont small = Theme::font(TextRole::bodySmall);
    p->setFont(title);
    p->setPen(color(AppColors::text));
    const QRectF nameBox(card.left() + 54_w, card.top() + 12_w, card.width() - 160_w, 22_w);
    p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(title).elidedText(line.name, Qt::ElideRight, nameBox.width()));
    p->setFont(small);
    p->setPen(color(AppColors::secondaryText));
    if (line.sku)
      p->drawText(nameBox.translated(0, 22_w), Qt::AlignLeft | Qt::AlignVCenter, *line.sku);
    p->setPen(color(0xFF1F6E3A));
    p->drawText(QRectF(card.right() - 110_w, card.top() + 12_w, 60_w, 22_w),
                Qt::AlignRight | Qt::AlignVCenter, u"▣ "_s + formatNumber(line.inStockQty));
    // The code stands in until a measure of the line with that code has a name.
    QString unit = line.measureUnitCode;
    for (const auto& m : line.recipeMeasures)
      if (m.measureUnitCode == line.measureUnitCode && m.measureUnit && m.measureUnit->name)
        unit = *m.measureUnit->name;
    const qreal fieldsTop = card.top() + 84_w;
    // The 36 is three gaps of 12: left edge, between the columns, right edge. For a card 336 wide
    // a third is 100, the unit column starts at 12, and the field runs from 124 to 324.
    const qreal third = (card.width() - 36_w) / 3;
    p->setPen(color(AppColors::secondaryText));
    p->drawText(QRectF(card.left() + 12_w, fieldsTop - 22_w, third, 18_w),
                Qt::AlignLeft | Qt::AlignVCenter, t().inventory().measureUnit());
    p->drawText(QRectF(card.left() + 24_w + third, fieldsTop - 22_w, third * 2, 18_w),
                Qt::AlignLeft | Qt::AlignVCenter, t().inventory().enterActualQuantity());
    p->setPen(color(AppColors::text));
    p->setFont(Theme::font(TextRole::bodyMedium));
    p->drawText(QRectF(card.left() + 28_w, fieldsTop, third - 16_w, 40_w),
                Qt::AlignLeft | Qt::AlignVCenter, unit);
    const QRectF field(card.left() + 24_w + third, fieldsTop, third * 2, 40_w);
    p->setPen(QPen(color(AppColors::switchTrackOff), 1));
    p->setBrush(color(AppColors::surface));
    p->drawRoundedRect(field, 8_r, 8_r);
    // A line not counted yet shows a grey 0, while a counted zero is in the text colour.
    p->setPen(color(line.actualQty ? AppColors::text : AppColors::secondaryText));
    p->drawText(field, Qt::AlignCenter,
                line.actualQty ? QString::number(*line.actualQty, 'g', 12) : u"0"_s);
    // Shown for a counted line that differs from stock: 7 counted against 10 in stock gives -3. A
    // counted zero gives -10 there, an uncounted line gives nothing.
    if (line.actualQty && *line.actualQty != line.inStockQty) {
      p->setFont(small);
      p->setPen(color(0xFFC62828));
      p->drawText(QRectF(card.left(), field.bottom() + 4_w, card.width() - 12_w, 20_w),
                  Qt::AlignRight | Qt::AlignVCenter,
                  u"⇅ "_s + t().inventory().differenceValue() + u' ' +
                      formatNumber(*line.actualQty - line.inStockQty));
    }
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(color(AppColors::focusFrame), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(card.adjusted(1, 1, -1, -1), 12_r, 12_r);
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), qRound(IngredientItemModifierList::kRowHeight * 1_w));
  }

  // Removal is reported by id, a change by position. The position holds for as long as the editor
  // lives, because a change in the order or number of lines resets the model, and the view drops
  // its editors at a reset.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    const int at = index.row();
    const auto* row = list_->model_->lineAt(at);
    if (!row) return nullptr;
    auto* editor = new IngredientItemModifierWidget(
        {.line = *row,
         .onRemove =
             [list = list_, id = row->ingredientId] {
               if (list->options_.onRemove) list->options_.onRemove(id);
             },
         .onChanged =
             [list = list_, at](const IngredientItemModifierDataProps& line) {
               if (list->options_.onChanged) list->options_.onChanged(at, line);
             },
         .key = list_->model_->keyAt(at),
         .timers = list_->options_.timers},
        parent);
    editor->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Brings the field's key presses to the list's eventFilter(), which moves to the next line on
    // Tab and Down.
    editor->actualField()->input()->installEventFilter(list_);
    return editor;
  }
  void setEditorData(QWidget*, const QModelIndex&) const override {}  // keeps its working copy
  // Nothing is written through the model: edits reach the owner through onChanged and return with
  // setLines().
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    editor->setGeometry(option.rect.adjusted(0, qRound(4_w), 0, -qRound(4_w)));
  }

 private:
  IngredientItemModifierList* list_;
};

int CountedLineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !lines_ ? 0 : static_cast<int>(lines_->size());
}

// Null for a row out of range. The pointer leads into the shared list, so do not hold it across
// setLines().
const IngredientItemModifierDataProps* CountedLineModel::lineAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  return &(*lines_)[static_cast<std::size_t>(row)];
}

// Id followed by position, so "ab" in row 2 has the key "ab2". The position keeps two lines of the
// same ingredient apart.
QString CountedLineModel::keyAt(int row) const {
  const auto* line = lineAt(row);
  return line ? line->ingredientId + QString::number(row) : QString();
}

QVariant CountedLineModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  if (role == TitleRole) return (*lines_)[static_cast<std::size_t>(index.row())].name;
  if (role == IdRole) return keyAt(index.row());
  return {};
}

// Chooses the smallest notice that fits: none for the same list object or equal contents, changed
// rows when the ids keep their places, and a reset otherwise. A needless reset would close the
// editor while the user types.
void CountedLineModel::setLines(SharedList<IngredientItemModifierDataProps> next) {
  if (next == lines_) return;
  const std::size_t count = next ? next->size() : 0;
  // Keys are id and position, so the same keys are the same ids in the same places.
  bool sameKeys = (lines_ ? lines_->size() : 0) == count;
  std::vector<int> changed;
  // Stops at the first id that differs, since the reset then covers all rows. With unequal sizes
  // it does not run at all, so neither list is read past its end, and a null list is not read
  // either.
  for (std::size_t i = 0; sameKeys && i < count; ++i) {
    const auto& was = (*lines_)[i];
    const auto& now = (*next)[i];
    if (was.ingredientId != now.ingredientId)
      sameKeys = false;
    else if (!(was == now))
      changed.push_back(static_cast<int>(i));
  }
  if (!sameKeys) {
    beginResetModel();
    lines_ = std::move(next);
    endResetModel();
    return;
  }
  // Replaced before the signals go out, because views read the new data from inside them.
  lines_ = std::move(next);
  if (changed.empty()) return;
  // Past half of the rows one notice for the whole range takes the place of many: of 10 lines, 6
  // changed send one notice, 5 changed send five.
  if (changed.size() * 2 > count) {
    emit dataChanged(index(0), index(rowCount() - 1));
    return;
  }
  for (int row : changed) emit dataChanged(index(row), index(row));
}

IngredientItemModifierList::IngredientItemModifierList(IngredientItemModifierListOptions options,
                                                       QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(u"countedLines"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  view_ = new QListView;
  view_->setObjectName(u"countedLinesView"_s);
  view_->setFrameShape(QFrame::NoFrame);
  view_->setUniformItemSizes(true);
  // Rows take the view's width, also after it narrows.
  view_->setResizeMode(QListView::Adjust);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setSelectionMode(QAbstractItemView::NoSelection);
  // The view never opens an editor by itself. editRow() does it, so that live_ always knows which
  // line has one.
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  model_ = new CountedLineModel(this);
  view_->setModel(model_);
  view_->setItemDelegate(new CountedLineDelegate(this));
  view_->installEventFilter(this);
  column->addWidget(view_);
  connect(view_, &QListView::clicked, this,
          [this](const QModelIndex& index) { editRow(index.row()); });
  // The view has dropped its editors at the reset, so no line counts as live until editRow() opens
  // one.
  connect(model_, &QAbstractItemModel::modelReset, this,
          [this] { live_ = QPersistentModelIndex(); });
  pane_ = new RowActionPane(
      view_,
      [this](const QModelIndex& index) {
        const auto* row = model_->lineAt(index.row());
        std::vector<RowAction> actions;
        if (!row) return actions;
        // The action runs later, when the list behind `row` may have been replaced, so it keeps
        // its own copy of the id.
        const QString id = row->ingredientId;
        actions.push_back({u"countedLineDelete"_s, u"assets/icons/ic_delete_circle.svg"_s,
                           u"assets/icons/ic_delete_circle_disabled.svg"_s, t().common().delete_(),
                           true, [this, id] {
                             if (options_.onRemove) options_.onRemove(id);
                           }});
        return actions;
      },
      0.3);
}

IngredientItemModifierList::~IngredientItemModifierList() = default;

void IngredientItemModifierList::setLines(SharedList<IngredientItemModifierDataProps> lines) {
  // Read before the model changes, as a reset clears live_. The focus is looked up first for the
  // same reason: the editor that holds it may be gone afterwards.
  const int was = liveRow();
  // Only an editor that held the focus takes it back: typing in the lines' search rebuilds the
  // list too, and the next letters must stay in the search.
  const QWidget* focused = QApplication::focusWidget();
  const IngredientItemModifierWidget* editor = liveEditor();
  const bool editing = editor && focused && editor->isAncestorOf(focused);
  // If the ids keep their places the editor stays open, and since setEditorData() does nothing,
  // the new data do not overwrite what is being typed.
  model_->setLines(std::move(lines));
  // After a removal above it the line's key changed: its editor is made anew from these data.
  if (was >= 0 && !live_.isValid() && was < model_->rowCount()) editRow(was, editing);
}

// A persistent editor is also the index widget of its item, which is how it is found again without
// a pointer that could outlive it.
IngredientItemModifierWidget* IngredientItemModifierList::liveEditor() const {
  return live_.isValid() ? qobject_cast<IngredientItemModifierWidget*>(view_->indexWidget(live_))
                         : nullptr;
}

// The editor is flushed before it is closed, so that an entry it still holds back is not lost with
// it.
void IngredientItemModifierList::closeLive() {
  if (!live_.isValid()) return;
  if (auto* editor = liveEditor()) editor->flush();
  view_->closePersistentEditor(live_);
  live_ = QPersistentModelIndex();
}

// Makes the row the live one and brings it into view. A row that is already live keeps its editor
// and its working copy, and merely gets the focus if `focus` asks for it.
void IngredientItemModifierList::editRow(int row, bool focus) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QModelIndex index = model_->index(row);
  if (live_ != QPersistentModelIndex(index)) {
    closeLive();
    live_ = index;
    view_->openPersistentEditor(index);
  }
  view_->setCurrentIndex(index);
  view_->scrollTo(index);
  if (!focus) return;
  // With the Tab reason a line edit selects its text, so the first digit typed replaces the old
  // quantity instead of being added to it.
  if (auto* editor = liveEditor()) editor->actualField()->input()->setFocus(Qt::TabFocusReason);
}

void IngredientItemModifierList::flush() {
  if (auto* editor = liveEditor()) editor->flush();
}

// Serves two sources: the view, where keys act on the current line, and the live editor's quantity
// field, where they move on to the next line.
bool IngredientItemModifierList::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == view_) {
    // Delete removes the current line here only while the view has the focus; in the quantity
    // field it goes on to edit the text.
    if (key->key() == Qt::Key_Delete && view_->currentIndex().isValid()) {
      const auto* row = model_->lineAt(view_->currentIndex().row());
      if (row && options_.onRemove) options_.onRemove(row->ingredientId);
      return true;
    }
    // Typing a digit on a line starts its count at once. Pressing 5 opens the editor, focuses the
    // field and sends the same key press on to it, so the 5 is not lost. Return and Enter just
    // open the editor.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
         (!key->text().isEmpty() && key->text().at(0).isDigit())) &&
        view_->currentIndex().isValid()) {
      editRow(view_->currentIndex().row());
      if (!key->text().isEmpty() && key->text().at(0).isDigit())
        if (auto* editor = liveEditor())
          QApplication::sendEvent(editor->actualField()->input(), event);
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }
  // The live editor's quantity field: Tab and Down go to the next line's.
  const bool next = (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) ||
                    key->key() == Qt::Key_Down;
  // On the last line the key is not taken, so Tab can leave the list in the usual way.
  if (next && live_.isValid() && live_.row() + 1 < model_->rowCount()) {
    editRow(live_.row() + 1);
    // Consumed, because the field it was meant for belongs to the editor that editRow() has just
    // closed.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
