/*
 * Lists the order's refund lines under a row that selects them together, and turns taps into
 * events for the shared bloc. No widget here changes the selection itself: a tap adds an event
 * with a modified copy of the item, and the new state returns through the list's render, which
 * passes each line to its row's follow. Rows are kept as long as the same lines arrive in the same
 * order, and are otherwise rebuilt.
 */
#include "app/presentation/features/pos_order/widgets/refund_tab_item_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/refund_ingredient_linked_group_widget.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The light grey face of the all-lines row and of every line row.
class RefundLineCard : public QWidget {
 public:
  RefundLineCard() { setMinimumHeight(Scale::px(Scale::w(64))); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
  }
};

// Shared by the select-all row and the line rows, so their check boxes align. The layout belongs
// to the card it is created on.
QHBoxLayout* lineCardRow(QWidget* card) {
  auto* row = new QHBoxLayout(card);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, Scale::px(Scale::w(8)));
  row->setSpacing(Scale::px(Scale::w(12)));
  return row;
}

// An empty list counts as fully selected, since std::all_of is true when there is nothing to test.
// Lines that cannot be chosen singly are counted as well.
bool allSelected(const PosOrderDetailState& s) {
  return std::all_of(s.refundItems.begin(), s.refundItems.end(),
                     [](const RefundLine& l) { return l.item.isSelect; });
}

}  // namespace

// ---- one line
// ------------------------------------------------------------------------------------

RefundLineRow::RefundLineRow(std::shared_ptr<PosOrderDetailBloc> bloc, const RefundLine& line,
                             Currency currency, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      line_(std::make_unique<RefundLine>(line)),
      currency_(currency) {
  // The list's render compares this name with the line's uuid to decide whether the row can stay,
  // so both places must build it alike.
  setObjectName(u"refundLine_"_s + line.uuid());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(8)));
  auto* face = new RefundLineCard;
  auto* row = lineCardRow(face);
  // The new value is the opposite of the stored line's and not the box's own, so box and card act
  // the same. The callbacks read line_ at the moment of the tap and thus see the latest state
  // followed.
  check_ = new CheckBoxWidget(
      false, [this](bool) { onUpdateItem(!line_->item.isSelect, line_->item.isRefundIngredient); });
  row->addWidget(check_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  name_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::text));
  // Lets a long product name give way instead of pushing the stock label and switch out of the
  // row.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  price_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::primary));
  texts->addWidget(name_);
  texts->addWidget(price_);
  row->addLayout(texts, 1);
  stock_ =
      new ThemedLabel(t().common().returnStock(), TextRole::bodyMedium, color(AppColors::text));
  row->addWidget(stock_);
  // Changes only the return-to-stock flag; the selection is passed on as it stands.
  switch_ =
      new SwitchWidget(false, [this](bool value) { onUpdateItem(line_->item.isSelect, value); });
  switch_->setObjectName(u"returnStock"_s);
  row->addWidget(switch_);
  card_ = new InkwellWidget(
      face, [this] { onUpdateItem(!line_->item.isSelect, line_->item.isRefundIngredient); });
  card_->setObjectName(u"refundLineCard"_s);
  card_->setCursor(Qt::PointingHandCursor);
  column->addWidget(card_);
  // The editor returns the complete group list, which replaces the one in a copy of the current
  // item; the other fields go along unchanged.
  editor_ = new RefundIngredientLinkedGroupWidget(
      line.item.linkedProductGroups, 1, [this](std::vector<OrderLinkedProductGroup> groups) {
        bloc_->add(UpdateItemRefundEvent{
            line_->item.copyWith({.linkedProductGroups = std::move(groups)})});
      });
  editor_->setContentsMargins(Scale::px(Scale::w(12)), 0, 0, 0);
  column->addWidget(editor_);
  if (line.item.isItemNotRefundable()) {
    // Fees and tips go with the lines; they are never chosen one by one.
    auto* dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(0.5);
    setGraphicsEffect(dim);
    // Disabling the row disables its box, switch and editor too, yet follow still updates them, so
    // the line shows its selection. This is decided once, at construction.
    setEnabled(false);
  }
  // line_ already holds this line, so follow finds no change in the groups and does not load the
  // editor a second time.
  follow(line);
}

QWidget* RefundLineRow::stockLabel() const {
  return stock_;
}

RefundIngredientLinkedGroupWidget* RefundLineRow::stockEditor() const {
  // isVisibleTo asks whether the editor would show if the row did, so the answer is right even
  // while the sheet or this tab is hidden.
  return editor_->isVisibleTo(this) ? editor_ : nullptr;
}

void RefundLineRow::follow(const RefundLine& line) {
  // Must be compared before line_ is overwritten, or the groups would always look unchanged.
  const bool groupsChanged = line.item.linkedProductGroups != line_->item.linkedProductGroups;
  *line_ = line;
  const ItemToRefund& item = line.item;
  check_->setValue(item.isSelect);
  name_->setText(item.toName());
  // A line without a refund price shows as zero.
  price_->setText(formatCurrency(item.refundPrice.value_or(0), {.currency = currency_}));
  const bool stock = item.isInventoryTracking && item.isSelect;
  stock_->setVisible(stock);
  switch_->setVisible(stock);
  switch_->setValue(item.isRefundIngredient);
  // The controls open in steps: a selected line with tracked inventory shows the switch, and a
  // bundle with the switch on shows the editor too. Deselecting the line hides them all but leaves
  // the flag as it was.
  const bool bundle = stock && item.productType == ProductType::bundle && item.isRefundIngredient;
  // Reloaded only for new groups, so ticking a box or changing another line does not disturb the
  // editor.
  if (groupsChanged) editor_->setLinkedProductGroups(item.linkedProductGroups, 1);
  editor_->setVisible(bundle);
}

// Nothing is stored in line_ here; the row changes when the bloc's new state arrives through
// follow.
void RefundLineRow::onUpdateItem(bool select, bool returnStock) {
  bloc_->add(UpdateItemRefundEvent{
      line_->item.copyWith({.isSelect = select, .isRefundIngredient = returnStock})});
}

// ---- the list
// ------------------------------------------------------------------------------------

RefundTabItemWidget::RefundTabItemWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                                         Currency currency, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), currency_(currency) {
  setObjectName(u"refundLines"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(Scale::px(Scale::w(12)));
  auto* scroll = new QScrollArea;
  // Makes the body follow the width of the scroll area, so rows fill it and only the height
  // scrolls.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));

  auto* face = new RefundLineCard;
  auto* row = lineCardRow(face);
  allCheck_ = new CheckBoxWidget(
      false, [this](bool value) { bloc_->add(UpdateAllItemRefundEvent{value}); });
  row->addWidget(allCheck_);
  row->addWidget(new ThemedLabel(t().posOrder().selectAllItems(), TextRole::titleMedium,
                                 color(AppColors::text)),
                 1);
  // Works from the bloc's state: with two of three lines selected a tap selects all, and with all
  // three selected it clears them.
  allRow_ = new InkwellWidget(
      face, [this] { bloc_->add(UpdateAllItemRefundEvent{!allSelected(bloc_->state())}); });
  allRow_->setObjectName(u"refundAllLines"_s);
  allRow_->setCursor(Qt::PointingHandCursor);
  column->addWidget(allRow_);
  // The rows get a container of their own, so a rebuild can simply append them and they still sit
  // between the select-all row and the stretch.
  lines_ = new QWidget;
  auto* lines = new QVBoxLayout(lines_);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(Scale::px(Scale::w(12)));
  column->addWidget(lines_);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  auto* note = new ThemedLabel(t().posOrder().refundItemDescription(), TextRole::bodyMedium,
                               color(AppColors::secondaryText));
  note->setObjectName(u"refundLinesNote"_s);
  note->setAlignment(Qt::AlignCenter);
  note->setWordWrap(true);
  // Placed outside the scroll area, so the note stays in view below a long list.
  outer->addWidget(note);

  bindState(this, *bloc_, [this](const PosOrderDetailState& s) { render(s); });
}

RefundTabItemWidget::~RefundTabItemWidget() = default;

void RefundTabItemWidget::render(const PosOrderDetailState& s) {
  allCheck_->setValue(allSelected(s));
  // The size check has to come first: std::equal walks the length of rows_ and would run past the
  // end of a shorter refundItems. Order matters too, so lines A, B arriving as B, A are rebuilt.
  const bool same = rows_.size() == s.refundItems.size() &&
                    std::equal(rows_.begin(), rows_.end(), s.refundItems.begin(),
                               [](RefundLineRow* row, const RefundLine& line) {
                                 return row->objectName() == u"refundLine_"_s + line.uuid();
                               });
  if (!same) {
    // Deleting a row also removes it from its parent and layout, which leaves only the pointers in
    // rows_ to clear.
    for (RefundLineRow* row : rows_) delete row;
    rows_.clear();
    for (const RefundLine& line : s.refundItems) {
      auto* row = new RefundLineRow(bloc_, line, currency_);
      lines_->layout()->addWidget(row);
      rows_.push_back(row);
    }
    // New rows have already followed their line in the constructor.
    return;
  }
  // Pairing by index holds because the names were just found equal, position by position.
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i]->follow(s.refundItems[i]);
}

}  // namespace zelmora
