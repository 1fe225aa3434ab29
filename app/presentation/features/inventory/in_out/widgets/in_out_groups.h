#pragma once

// The phone list of movements grouped by transaction code: the grouping, the flat model the
// list view reads (a header row per group, then its cards) and the delegate that paints a
// group's panel across its rows. Appending a page inserts rows where they belong, so the list
// keeps its place while later pages join groups already shown.

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>

#include <optional>
#include <vector>

#include "app/common/bloc/shared_list.h"
#include "app/common/json/date_time.h"
#include "app/data/models/inventory/movement_models.h"

namespace zelmora {

struct TransactionCodeGroupData {
  QString code;            // "-" for movements without one
  std::vector<int> items;  // indices into the movements, in list order

  // The first movement's transfer date, else its creation date.
  std::optional<DateTime> transferDate(const std::vector<InOutTransactionItemModel>& all) const;
  bool operator==(const TransactionCodeGroupData&) const = default;
};

// Groups in the order their code first appears; movements keep the list order.
std::vector<TransactionCodeGroupData> groupTransactionsByCode(
    const std::vector<InOutTransactionItemModel>& transactions);

// The date and count under a group's code: the shop's date or "-", " • n Items".
QString transactionGroupCaption(const std::optional<DateTime>& date, int count);

class InOutGroupModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role { KindRole = Qt::UserRole + 40, GroupRole, ItemRole, LastInGroupRole };
  enum class Kind { header, card };
  struct Row {
    Kind kind = Kind::header;
    int group = 0;
    int item = -1;  // a card's movement
    bool operator==(const Row&) const = default;
  };

  using QAbstractListModel::QAbstractListModel;

  // A list that starts with the one shown is an append: its new rows are inserted in place.
  void setTransactions(SharedList<InOutTransactionItemModel> transactions);

  const std::vector<TransactionCodeGroupData>& groups() const { return groups_; }
  const std::vector<Row>& flatRows() const { return rows_; }
  const SharedList<InOutTransactionItemModel>& transactionsList() const { return transactions_; }
  const InOutTransactionItemModel* item(int row) const;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  SharedList<InOutTransactionItemModel> transactions_ = makeSharedList<InOutTransactionItemModel>();
  std::vector<TransactionCodeGroupData> groups_;
  std::vector<Row> rows_;
};

class InOutGroupDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kSide = 16;      // .w, the page's margin beside each panel
  static constexpr double kGroupGap = 12;  // above each panel
  static constexpr double kPad = 12;       // inside the panel
  static constexpr double kTile = 32;
  static constexpr double kHeaderGap = 8;  // between the header and the first card
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zelmora
