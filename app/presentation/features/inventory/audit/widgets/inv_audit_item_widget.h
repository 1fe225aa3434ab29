#pragma once

// The stock-take cards of the audit list: what a card shows and allows, worked out once per
// take and warehouse list (`AuditCardRow`), painted by `InvAuditItemDelegate`.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/inventory/audit_models.h"
#include "app/presentation/kit/list_rows.h"

namespace zelmora {

// A status's icon hue and tint; `text` is the hue deepened to 4.5:1 on the tint. Grey without
// a status.
struct AuditStatusColors {
  QRgb hue;
  QRgb tint;
  QRgb text;
};
AuditStatusColors auditStatusColors(std::optional<StatusAuditEnum> status);

// The sum of the lines' differences, rounded half away from zero to two decimals, written as
// the shortest text with at least one decimal: "3.25", "0.0", "-2.5".
QString formatDifferenceTotal(const AuditModel& audit);
// A chip text of more than 28 characters: its first 28 and "…".
QString cutAuditChipText(const QString& text);

struct AuditCardRow {
  QString id;
  std::optional<StatusAuditEnum> status;
  QString name;                      // "—" without one
  std::optional<QString> warehouse;  // none: no chip
  bool warehouseDeleted = false;
  QString created;
  int lineCount = 0;
  QString difference;
  bool differenceNonZero = false;
  std::optional<QString> balanced;
  bool canModify = false;
  bool canBalance = false;
  bool canDelete = false;
  bool operator==(const AuditCardRow&) const = default;
};

AuditCardRow auditCardRow(const AuditModel& audit, const std::vector<WarehouseModel>& warehouses);

using AuditCardModel = RecordListModel<AuditCardRow>;
AuditCardModel* newAuditCardModel(QObject* parent);

enum AuditCardRole { AuditCardRowRole = Qt::UserRole + 40, AuditCardFadeRole };

// Paints a card: the status tile, name and badge, the warehouse and date chips, the line count,
// difference and balance chips. The cards form one block with rounded outer corners.
class InvAuditItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr double kHeight = 116;  // .w
  using QStyledItemDelegate::QStyledItemDelegate;
  // A row's opacity now (its fade-in); none: every row opaque.
  void setOpacity(std::function<double(int row)> opacity) { opacity_ = std::move(opacity); }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  std::function<double(int)> opacity_;
};

}  // namespace zelmora
