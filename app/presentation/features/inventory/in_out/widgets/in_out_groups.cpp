/*
 * Turns a flat list of movements into groups by code, flattens these into header and card rows for
 * a list view, and paints each group as one panel. Rows hold indices, not copies: a row's group
 * points into groups_ and its item into transactions_, so setTransactions replaces all three lists
 * in a fixed order and tells the view what moved. The delegate reads the same lists through the
 * model's roles and accessors, and the height from sizeHint has to match the geometry that paint
 * assumes.
 */
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"

#include <QtGui/QPainter>

#include <map>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int groupPx(double units) {
  return Scale::px(Scale::w(units));
}

// These are ARGB values with the alpha in the top byte, so they go through QColor::fromRgba; the
// plain QColor constructor would ignore the alpha and paint the fills opaque.
constexpr QRgb kPanelFill = 0x66E9EAEC;  // the grey at 40 %
constexpr QRgb kPanelBorder = 0xFFF4F4F4;
// The accent colour at about 10 %: alpha 0x1A is 26 of 255.
constexpr QRgb kTileFill = 0x1AFB7331;
constexpr QRgb kAccent = 0xFFFB7331;
constexpr QRgb kCodeInk = 0xFF22313F;

}  // namespace

// The list passed in has to be the one the group was built from, since items holds only indices
// into it. An empty group has no date, and the creation date used as a fallback may be missing
// too.
std::optional<DateTime> TransactionCodeGroupData::transferDate(
    const std::vector<InOutTransactionItemModel>& all) const {
  if (items.empty()) return std::nullopt;
  const InOutTransactionItemModel& first = all[static_cast<std::size_t>(items.front())];
  return first.transferDate ? first.transferDate : first.createdAt;
}

// The map remembers where each code's group sits in the result. Codes "A", "B", " A " and none
// give A with items 0 and 2, B with item 1, and "-" with item 3. A movement whose code really is
// "-" joins those without one.
std::vector<TransactionCodeGroupData> groupTransactionsByCode(
    const std::vector<InOutTransactionItemModel>& transactions) {
  std::vector<TransactionCodeGroupData> groups;
  std::map<QString, std::size_t> byCode;
  for (std::size_t i = 0; i < transactions.size(); ++i) {
    QString code = transactions[i].code.value_or(QString()).trimmed();
    if (code.isEmpty()) code = u"-"_s;
    // The size before the push is the index a new group will get; for a known code try_emplace
    // changes nothing and returns the stored index.
    auto [at, fresh] = byCode.try_emplace(code, groups.size());
    if (fresh) groups.push_back({code, {}});
    groups[at->second].items.push_back(static_cast<int>(i));
  }
  return groups;
}

QString transactionGroupCaption(const std::optional<DateTime>& date, int count) {
  const QString day = date ? DateTimeUtils::getDate(*date) : u"-"_s;
  return day + u" • "_s + QString::number(count) + u' ' + t().common().items();
}

// ---- model --------------------------------------------------------------------------------------

void InOutGroupModel::setTransactions(SharedList<InOutTransactionItemModel> transactions) {
  // A null list is replaced by an empty one, so transactions_ can be dereferenced everywhere
  // without a check.
  if (!transactions) transactions = makeSharedList<InOutTransactionItemModel>();
  if (transactions == transactions_) return;
  const auto& before = *transactions_;
  const auto& after = *transactions;
  // Any change to a movement already shown, or a shorter list, makes this false and leads to a
  // full reset. So does the first load, as there are no rows to keep. An equal list counts as an
  // append that inserts nothing.
  bool append = !before.empty() && after.size() >= before.size();
  for (std::size_t i = 0; append && i < before.size(); ++i) append = before[i] == after[i];

  std::vector<TransactionCodeGroupData> groups = groupTransactionsByCode(after);
  // The rows the view should end up with. Group A with items 0 and 2 and group B with item 1
  // become header A, card 0, card 2, header B, card 1: two headers plus three cards, the size
  // reserved.
  std::vector<Row> rows;
  rows.reserve(groups.size() + after.size());
  for (std::size_t g = 0; g < groups.size(); ++g) {
    rows.push_back({Kind::header, static_cast<int>(g), -1});
    for (const int item : groups[g].items) rows.push_back({Kind::card, static_cast<int>(g), item});
  }
  if (!append) {
    beginResetModel();
    transactions_ = std::move(transactions);
    groups_ = std::move(groups);
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  // The shown movements keep their indices and groups: every old row is in the new list, in
  // order, and only runs of new rows go in between.
  std::vector<bool> grown(groups.size(), false);
  // This compares with the old groups_, so it has to run before the move below. Groups that are
  // new in this list stay false, because their header rows are inserted fresh anyway.
  for (std::size_t g = 0; g < groups_.size(); ++g)
    grown[g] = groups[g].items.size() != groups_[g].items.size();
  // Both lists are replaced before any row is inserted, since the view may ask for data during the
  // insertions. The old rows still resolve, because their indices mean the same in the longer
  // lists.
  transactions_ = std::move(transactions);
  groups_ = std::move(groups);
  std::size_t i = 0;
  // Walks both row lists and inserts each missing run. Say the old rows are A, 0, B, 1 and
  // movements 2 (code A) and 3 (code C) arrive: the target is A, 0, 2, B, 1, C, 3. Position 2
  // differs until B is found at 3, so row 2 is inserted; position 5 lies past the old rows, so
  // rows 5 to 6 go in together.
  while (i < rows.size()) {
    if (i < rows_.size() && rows_[i] == rows[i]) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < rows.size() && !(i < rows_.size() && rows[end] == rows_[i])) ++end;
    // Qt expects the last row inclusive, hence end - 1. The run is never empty, as the row at i
    // has just failed to match.
    beginInsertRows({}, static_cast<int>(i), static_cast<int>(end - 1));
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i),
                 rows.begin() + static_cast<std::ptrdiff_t>(i),
                 rows.begin() + static_cast<std::ptrdiff_t>(end));
    endInsertRows();
    i = end;
  }
  // The headers of groups that grew count again.
  for (std::size_t r = 0; r < rows_.size(); ++r)
    if (rows_[r].kind == Kind::header && grown[static_cast<std::size_t>(rows_[r].group)])
      emit dataChanged(index(static_cast<int>(r)), index(static_cast<int>(r)));
}

// Gives null for a header or a row out of range. The pointer leads into the current list, so it
// should not be kept across a call to setTransactions.
const InOutTransactionItemModel* InOutGroupModel::item(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  return r.kind == Kind::card ? &(*transactions_)[static_cast<std::size_t>(r.item)] : nullptr;
}

int InOutGroupModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row of this flat list, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant InOutGroupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const TransactionCodeGroupData& group = groups_[static_cast<std::size_t>(row.group)];
  switch (role) {
    case KindRole:
      return static_cast<int>(row.kind);
    case GroupRole:
      return row.group;
    case ItemRole:
      return row.item;
    case LastInGroupRole:
      // Items are unique and ascending within a group, so equality with the last index marks the
      // closing card. Headers answer false, which lets the delegate run their panel on into the
      // cards.
      return row.kind == Kind::card && row.item == group.items.back();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (row.kind == Kind::header)
        return group.code + u", "_s +
               transactionGroupCaption(group.transferDate(*transactions_),
                                       static_cast<int>(group.items.size()));
      return transactionCardLook((*transactions_)[static_cast<std::size_t>(row.item)], std::nullopt)
          .name;
    default:
      return {};
  }
}

Qt::ItemFlags InOutGroupModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Only the cards take the focus: Up and Down go from card to card.
  return rows_[static_cast<std::size_t>(index.row())].kind == Kind::card
             ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
             : Qt::NoItemFlags;
}

// ---- delegate -----------------------------------------------------------------------------------

QSize InOutGroupDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  const auto kind =
      static_cast<InOutGroupModel::Kind>(index.data(InOutGroupModel::KindRole).toInt());
  if (kind == InOutGroupModel::Kind::header)
    return {option.rect.width(), groupPx(kGroupGap + kPad + kTile + kHeaderGap)};
  // A card keeps its own gap below; the last one closes the panel with its padding.
  const bool last = index.data(InOutGroupModel::LastInGroupRole).toBool();
  // The row height already contains the card's gap of 8 units, so the last row grows by only 12 -
  // 8 = 4 units to leave the full padding of 12.
  return {option.rect.width(),
          groupPx(TransactionItemDelegate::kRowHeight) + (last ? groupPx(kPad) - groupPx(8) : 0)};
}

void InOutGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  // The cast works only when the view uses this model directly; with a proxy in between, nothing
  // is painted.
  const auto* model = qobject_cast<const InOutGroupModel*>(index.model());
  if (!model) return;
  const auto& row = model->flatRows()[static_cast<std::size_t>(index.row())];
  const QRect r = option.rect;
  const int pad = groupPx(kPad);
  // The panel runs through the group's rows: each row paints its slice of one rounded box.
  const int far = r.height() + groupPx(40);
  QRect panel = r.adjusted(groupPx(kSide), 0, -groupPx(kSide), 0);
  const bool header = row.kind == InOutGroupModel::Kind::header;
  const bool last = index.data(InOutGroupModel::LastInGroupRole).toBool();
  // A header shows the top edge, the last card the bottom edge, and a card in between only the two
  // sides. The strip above a header's panel stays unpainted and forms the gap between groups.
  panel.setTop(header ? r.top() + groupPx(kGroupGap) : r.top() - far);
  panel.setBottom(last ? r.bottom() : r.bottom() + far);
  painter->save();
  // The box reaches beyond the row on purpose, so without the clip it would paint over the
  // neighbouring rows.
  painter->setClipRect(r);
  painter->setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::r(12);
  painter->setPen(QPen(QColor::fromRgba(kPanelBorder), 1));
  painter->setBrush(QColor::fromRgba(kPanelFill));
  // Insetting by half a pixel centres the 1-pixel border on whole pixels, which keeps it sharp
  // under antialiasing.
  painter->drawRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  if (header) {
    const auto& group = model->groups()[static_cast<std::size_t>(row.group)];
    const QRect tile(panel.left() + pad, panel.top() + pad, groupPx(kTile), groupPx(kTile));
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(kTileFill));
    painter->drawRoundedRect(tile, Scale::r(8), Scale::r(8));
    paintTransactionReceiptGlyph(*painter,
                                 tile.adjusted(groupPx(8), groupPx(8), -groupPx(8), -groupPx(8)),
                                 QColor::fromRgba(kAccent));
    // QRect::right() is the last pixel inside the tile, so the 1 steps past it before the gap of
    // 10 units.
    const int left = tile.right() + 1 + groupPx(10);
    const int width = panel.right() - pad - left;
    QFont code = Theme::font(14, true);
    painter->setFont(code);
    painter->setPen(QColor::fromRgba(kCodeInk));
    const QRect codeBox(left, tile.top(), width, tile.height() / 2);
    painter->drawText(codeBox, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(code).elidedText(group.code, Qt::ElideRight, width));
    QFont small = Theme::font(12, false);
    painter->setFont(small);
    // The design's lighter grey reads below 4.5:1 on the panel: the theme's quiet text instead.
    painter->setPen(color(AppColors::secondaryText));
    const QString caption = transactionGroupCaption(group.transferDate(*model->transactionsList()),
                                                    static_cast<int>(group.items.size()));
    painter->drawText(QRect(left, tile.top() + tile.height() / 2, width, tile.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(small).elidedText(caption, Qt::ElideRight, width));
  } else if (const InOutTransactionItemModel* item = model->item(index.row())) {
    // The card takes the fixed row height rather than that of r, so the extra padding of a group's
    // last row stays empty below it.
    QRect card(panel.left() + pad, r.top(), panel.width() - 2 * pad,
               groupPx(TransactionItemDelegate::kRowHeight));
    const bool focused =
        (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
    TransactionItemDelegate::paintCard(*painter, card, transactionCardLook(*item, std::nullopt),
                                       focused);
  }
  painter->restore();
}

}  // namespace zelmora
