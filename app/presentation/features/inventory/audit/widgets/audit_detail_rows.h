#pragma once

// The stored lines of one stock take as the detail page lists them: each with its warehouse
// stock line, the unit title, the cells as written, and the expanded panel's figures; the rules
// for editing and balancing a take from its page; and the painted rows.

#include <QtCore/QString>
#include <QtWidgets/QStyledItemDelegate>
#include <array>
#include <optional>
#include <vector>

#include "app/data/models/inventory/audit_models.h"
#include "app/data/models/inventory/unit_model.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

// The take's status when its text is one of the three; none otherwise.
std::optional<StatusAuditEnum> auditStatusOf(const InventoryAuditModel& audit);
// Not balanced and its warehouse listed without a deletion time; a take of an unknown status
// allows neither.
bool checkCanModify(const InventoryAuditModel& audit, const std::vector<WarehouseModel>& shared);
bool checkCanBalance(const InventoryAuditModel& audit, const std::vector<WarehouseModel>& shared);

// Rounded half away from zero to two decimals, the shortest text with one decimal at least.
QString shortestTwoDecimals(double value);

// The name of the measure the line is counted in: the one of the line's code, else the shop's
// unit of that code among `units` (empty when neither has it, logged); a line without a code and
// one measure takes its name; with none empty.
QString auditMeasureUnitTitle(const InventoryAuditItemModel& stored,
                              const IngredientQuantityModel* stock,
                              const std::vector<UnitModel>* units = nullptr);

struct AuditDetailLineRow {
  QString key;  // ingredient id and position
  QString name;
  bool nameIsId = false;                // no stock line: the ingredient id stands in, in grey
  QString subtitle;                     // "SKU | unit title"
  QString inStock, actual, difference;  // "--" for an absent quantity
  bool expandable = false;
  bool expanded = false;
  // In stock, lost, requested, defective: value then unit title.
  std::array<QString, 4> panel;
  bool operator==(const AuditDetailLineRow&) const = default;
};

struct AuditDetailTotals {
  QString actual;
  QString difference;
};

// `units`: the shop's, naming a line whose code no measure of its material has.
std::vector<AuditDetailLineRow> auditDetailRows(const InventoryAuditModel& audit,
                                                const std::vector<IngredientQuantityModel>& stock,
                                                const std::vector<UnitModel>* units = nullptr);
AuditDetailTotals auditDetailTotals(const InventoryAuditModel& audit);

using AuditDetailLineModel = RecordListModel<AuditDetailLineRow>;
AuditDetailLineModel* newAuditDetailLineModel(QObject* parent);
enum AuditDetailRole { AuditDetailRowRole = Qt::UserRole + 60 };

// The row in the 4 : 2 : 2 : 2 columns, and below an expanded row its panel of four figures.
class AuditDetailLineDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kRowHeight = 64;    // .w
  static constexpr double kPanelHeight = 96;  // .w
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace zelmora
