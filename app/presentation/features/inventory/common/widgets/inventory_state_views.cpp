/*
 * Builds two small widget trees for the inventory's state pages; both come back without a parent,
 * so the caller must place them in a layout or own them.
 */
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"

#include <QtWidgets/QBoxLayout>

#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

QWidget* inventoryCentredPage(const QString& name, std::initializer_list<QWidget*> widgets) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* column = new QVBoxLayout(page);
  // The equal stretches before and after share the spare height, which keeps the group in the
  // middle; the centre alignment leaves each widget at its own width instead of stretching it.
  column->addStretch(1);
  for (QWidget* w : widgets) column->addWidget(w, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return page;
}

QWidget* inventoryErrorBadge() {
  const int side = Scale::px(Scale::w(64));
  auto* disc = new RoundedFace(QColor::fromRgba(0xFFFFE3E3), 32);
  disc->setObjectName(QStringLiteral("errorBadge"));
  disc->setFixedSize(side, side);
  auto* row = new QHBoxLayout(disc);
  // The layout's default margins would take room from the icon inside the fixed-size disc.
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(SvgIcon::passive(QStringLiteral("assets/icons/ic_cloud_off.svg"), 32,
                                  QColor::fromRgba(0xFFF16063)),
                 0, Qt::AlignCenter);
  return disc;
}

}  // namespace zelmora
