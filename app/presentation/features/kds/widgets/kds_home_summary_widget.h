#pragma once

// The kitchen home's item summary: what is still to make, as the server sums it up, one line
// per product and size in the server's order, and how many items the filters hide.

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/kds_request.h"

class QLabel;
class QListView;
class QStackedWidget;

namespace zelmora {

class KdsOrderBloc;
class ThemedLabel;
class SeparatorWidget;
class CircleSpinner;

class KdsSummaryModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void setItems(SharedList<KdsSummaryItem> items);
  const KdsSummaryItem& item(int row) const { return (*items_)[static_cast<std::size_t>(row)]; }

  // "x" and the quantity (none: 0).
  static QString qtyText(const KdsSummaryItem& item);

 private:
  SharedList<KdsSummaryItem> items_ = makeSharedList<KdsSummaryItem>();
};

// One line: the quantity in a grey tag, then the name cut with an ellipsis.
class KdsSummaryItemDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class KDSHomeSummaryWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 216;  // .w
  static constexpr QRgb kSeparator = 0xFF4E5A65;
  static constexpr QRgb kTag = 0xFFF4F5F5;

  explicit KDSHomeSummaryWidget(std::shared_ptr<KdsOrderBloc> orders, QWidget* parent = nullptr);

  QListView* list() const { return list_; }
  KdsSummaryModel* model() const { return model_; }
  bool showsPicture() const;
  // Empty when nothing is hidden.
  QString hiddenText() const;
  bool separatorShown() const;
  bool loadingShown() const;
  int builds() const { return builds_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(const SharedList<KdsSummaryItem>& items, std::int64_t hidden, bool loading);

  ThemedLabel* title_;
  QStackedWidget* content_;
  QLabel* picture_;
  QListView* list_;
  KdsSummaryModel* model_;
  SeparatorWidget* separator_;
  ThemedLabel* hidden_;
  CircleSpinner* spinner_;
  int builds_ = 0;
};

}  // namespace zelmora
