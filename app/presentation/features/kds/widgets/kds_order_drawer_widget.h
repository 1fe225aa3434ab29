#pragma once

// The kitchen home's right-hand drawer: the actions on the selected ticket (forward, to the
// front, hold, priority, print its kitchen ticket again), or only its close button while no
// ticket is selected.

#include <QtWidgets/QWidget>

#include <memory>

#include "app/presentation/features/kds/widgets/kds_order_actions.h"
#include "app/presentation/kit/screen_base.h"

class QGridLayout;

namespace zelmora {

class InkwellWidget;

// One action of the drawer: a light grey tile with its icon and label; disabled it is at half
// opacity and inert.
class KdsDrawerActionTile final : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kFill = 0xFFF4F5F5;

  KdsDrawerActionTile(const QString& label, const QString& icon, bool enabled,
                      std::function<void()> onTap, QWidget* parent = nullptr);
  QString label() const { return label_; }
  bool isActionEnabled() const { return enabled_; }
  InkwellWidget* button() const { return button_; }

 private:
  QString label_;
  bool enabled_;
  InkwellWidget* button_;
};

class KDSOrderDrawerActionWidget final : public ScreenBase, public KdsOrderActionMixin {
  Q_OBJECT

 public:
  // The drawer is max(36 % of the width, 400 units) wide.
  static constexpr double kWidthShare = 0.36;
  static constexpr double kLeastWidth = 400;  // .w
  static int widthFor(int screenWidth);

  KDSOrderDrawerActionWidget(std::shared_ptr<KdsOrderBloc> orders,
                             std::shared_ptr<KdsTicketPrinter> printer, QWidget* parent = nullptr);

  QWidget* closeButton() const { return close_; }
  // The tile of a label shown now; none when absent.
  KdsDrawerActionTile* tile(const QString& label) const;
  QStringList tileLabels() const;

 private:
  void rebuild();

  QWidget* close_;
  QWidget* tiles_;
  QGridLayout* grid_;
};

}  // namespace zelmora
