/*
 * Declares the two halves of the picker and the row painter between them. The closed field takes
 * its lists, chosen id and callback at construction and opens the sheet with them; the sheet turns
 * the lists into rows that its model serves and its delegate draws. Both report through the same
 * callback type, and neither offers a setter, so a new choice is shown by building a new field.
 */
#pragma once

// The warehouse/vendor picker: a closed field showing the chosen entry's name, and the sheet of
// vendors and warehouses it opens, searchable, in sections by kind.

#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/basekit/text_controller.h"
#include "app/data/models/inventory/vendor_model.h"
#include "app/data/models/inventory/warehouse_model.h"
#include "app/presentation/features/inventory/common/widgets/vendor_warehouse_entries.h"
#include "app/presentation/kit/list_rows.h"

class QListView;

namespace zelmora {

class CustomTextFormField;
class InkwellWidget;
class SvgIcon;
class ThemedLabel;

// The chosen id and true for a vendor; both none when cleared.
using VendorWarehouseChanged =
    std::function<void(const std::optional<QString>& id, std::optional<bool> isVendor)>;

// Starts at 30 above Qt::UserRole, clear of the role that the plain option picker places at 20.
enum VendorWarehouseRole {
  VendorWarehouseTitleRowRole = Qt::UserRole + 30,
  VendorWarehouseRowRole,  // the whole VendorWarehouseRow
};

class VendorWarehouseDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // Heights are in design units and are scaled in sizeHint(). The address height is added to the
  // card's, never used alone.
  static constexpr double kTitleHeight = 36;  // .w
  static constexpr double kCardHeight = 76;
  static constexpr double kAddressHeight = 22;
  static constexpr double kDisabledOpacity = 0.45;
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

struct SelectVendorAndWarehouseOptions {
  std::vector<VendorModel> vendors;
  std::vector<WarehouseModel> warehouses;
  std::optional<QString> selectedId;
  // Entries with these ids are listed but faded, and cannot be picked.
  std::vector<QString> disabledIds;
  VendorWarehouseChanged onChanged;
};

class SelectVendorAndWarehouseBottomContent : public QWidget {
  Q_OBJECT

 public:
  using Options = SelectVendorAndWarehouseOptions;
  using Model = RecordListModel<VendorWarehouseRow>;
  explicit SelectVendorAndWarehouseBottomContent(Options options, QWidget* parent = nullptr);

  CustomTextFormField* search() const { return search_; }
  QListView* list() const { return list_; }
  Model* model() const { return model_; }
  ThemedLabel* emptyTitle() const { return emptyTitle_; }
  ThemedLabel* emptyQuery() const { return emptyQuery_; }
  QWidget* emptyResult() const { return empty_; }
  // A tap on the row: titles and disabled entries do nothing.
  void choose(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  // The next row that is not a title, or -1 when there is none that way.
  int nextEntryRow(int from, int step) const;

  Options options_;
  // The full, unfiltered set; the model holds only what matches the query.
  std::vector<VendorWarehouseEntry> entries_;
  TextController query_;
  CustomTextFormField* search_;
  QListView* list_;
  Model* model_;
  QWidget* empty_;
  ThemedLabel* emptyTitle_;
  ThemedLabel* emptyQuery_;
  // Set by the first accepted pick and kept, so one sheet reports at most once.
  bool chosen_ = false;
};

struct SelectWarehouseVendorOptions {
  std::vector<VendorModel> vendors;
  std::vector<WarehouseModel> warehouses;
  std::optional<QString> selectedId;
  VendorWarehouseChanged onChanged;
  std::optional<QString> hintText;
};

class SelectWarehouseVendorWidget : public QWidget {
  Q_OBJECT

 public:
  using Options = SelectWarehouseVendorOptions;
  explicit SelectWarehouseVendorWidget(Options options, QWidget* parent = nullptr);

  const std::optional<QString>& selectedLabel() const { return selectedLabel_; }
  InkwellWidget* field() const { return field_; }
  ThemedLabel* text() const { return text_; }
  InkwellWidget* clearButton() const { return clear_; }
  void open();

 private:
  Options options_;
  // None when nothing is chosen or no label was found; the hint is shown then.
  std::optional<QString> selectedLabel_;
  InkwellWidget* field_;
  ThemedLabel* text_;
  // Stays null when no id was given, so callers of clearButton() must check.
  InkwellWidget* clear_ = nullptr;
};

}  // namespace zelmora
