#pragma once

// Long lists are a model and a painting delegate, never a widget per row. RecordListModel
// holds a shared, immutable vector of records and updates by stable id: the same ids in the
// same order give dataChanged for the rows that changed (one whole-range signal past half of
// them), more rows after the same unchanged ones are inserted, anything else a reset; the same
// vector pointer costs nothing. ListRowDelegate paints the standard row: title and subtitle on
// the left, a trailing text on the right, struck through when voided.

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <memory>
#include <vector>

class QAbstractScrollArea;

namespace zelmora {

// The roles the row delegate paints.
enum ListRole {
  TitleRole = Qt::DisplayRole,
  SubtitleRole = Qt::UserRole + 1,
  TrailingRole,
  StruckRole,
  IdRole,
};

template <typename Row>
class RecordListModel : public QAbstractListModel {
 public:
  using Rows = std::shared_ptr<const std::vector<Row>>;
  // `data(row, role)` gives a row's value for a role; `id(row)` its stable id.
  RecordListModel(std::function<QVariant(const Row&, int)> data,
                  std::function<QString(const Row&)> id, QObject* parent = nullptr)
      : QAbstractListModel(parent), data_(std::move(data)), id_(std::move(id)) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() || !rows_ ? 0 : static_cast<int>(rows_->size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
      return {};
    const Row& row = (*rows_)[static_cast<std::size_t>(index.row())];
    if (role == IdRole) return id_(row);
    return data_(row, role);
  }
  const Rows& rows() const { return rows_; }

  void setRows(Rows next) {
    if (next == rows_) return;
    const std::size_t held = rows_ ? rows_->size() : 0;
    const std::size_t now = next ? next->size() : 0;
    const bool sameIds =
        rows_ && next && held <= now && (held > 0 || now == 0) &&
        std::equal(rows_->begin(), rows_->end(), next->begin(),
                   [this](const Row& a, const Row& b) { return id_(a) == id_(b); });
    std::vector<int> changed;
    for (std::size_t i = 0; sameIds && i < held; ++i) {
      if (!((*rows_)[i] == (*next)[i])) changed.push_back(static_cast<int>(i));
    }
    // More rows after the same, unchanged ones (a page appended) are inserted, so the current
    // row and the scroll stay; a row may not change while rows are inserted, so that resets.
    if (sameIds && now > held && changed.empty()) {
      beginInsertRows({}, static_cast<int>(held), static_cast<int>(now) - 1);
      rows_ = std::move(next);
      endInsertRows();
      return;
    }
    if (!sameIds || now > held) {
      beginResetModel();
      rows_ = std::move(next);
      endResetModel();
      return;
    }
    rows_ = std::move(next);
    if (changed.empty()) return;
    if (changed.size() * 2 > rows_->size()) {
      emit dataChanged(index(0), index(rowCount() - 1));
      return;
    }
    for (int row : changed) emit dataChanged(index(row), index(row));
  }

 private:
  std::function<QVariant(const Row&, int)> data_;
  std::function<QString(const Row&)> id_;
  Rows rows_;
};

class ListRowDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  explicit ListRowDelegate(QObject* parent = nullptr);
  static constexpr double kRowHeight = 64;  // .w

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Lists scroll by dragging with touch and with the mouse (the application's scroll behaviour).
void enableDragScrolling(QAbstractScrollArea* area);

}  // namespace zelmora
