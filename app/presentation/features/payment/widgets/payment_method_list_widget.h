#pragma once

// The list of the shop's offered payment methods over the route's PaymentBloc: a tile per
// method, the chosen one outlined in blue. A tap on another method sets it on the holder and
// then runs the after-selection callback; a tap on the chosen one does nothing. The offered
// methods are read once, when the list is built; the selection follows every payment state.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/payment_setting.h"

class QVBoxLayout;

namespace zelmora {

class ElidedLabel;
class PaymentBloc;
class SettingCubit;
class SvgIcon;
class ThemedLabel;

class PaymentMethodItemWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedBorder = 0xFF0084F4;
  static constexpr double kSelectedBorderWidth = 1.5;
  static constexpr QRgb kIconBox = 0xFFE9EAEC;

  // `name` is the method's display name; `tileColor` none: light grey (white when compact).
  PaymentMethodItemWidget(PaymentMethodModel method, QString name, bool selected,
                          std::function<void()> onTap,
                          std::optional<QColor> tileColor = std::nullopt,
                          QWidget* parent = nullptr);

  const PaymentMethodModel& method() const { return method_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  QColor tileColor() const { return tile_; }
  SvgIcon* icon() const { return icon_; }
  ElidedLabel* nameLabel() const { return name_; }
  void setName(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void activate();

  PaymentMethodModel method_;
  bool selected_;
  std::function<void()> onTap_;
  QColor tile_;
  SvgIcon* icon_;
  ElidedLabel* name_;
};

struct PaymentMethodListOptions {
  std::optional<QString> title;      // none: "Payment methods"
  std::function<void()> onSelected;  // after a new method was set
  bool shrinkWrap = false;           // only as high as the tiles; else scrolls
  std::optional<QColor> color;       // none: white (light grey when compact)
  std::optional<QColor> itemColor;   // none: the tile's own
  std::optional<double> radius;      // none: 16 (none when compact)
  // One row of tiles 60 high, 8 apart, scrolling sideways (the phone payment page's strip).
  bool horizontal = false;
};

class PaymentMethodListWidget : public QWidget {
  Q_OBJECT

 public:
  // The text of an empty list: the design's #EE6227, deepened to reach 4.5:1 on the panel.
  static constexpr QRgb kEmptyText = 0xFFA63D09;

  PaymentMethodListWidget(std::shared_ptr<PaymentBloc> bloc, std::shared_ptr<SettingCubit> setting,
                          PaymentMethodListOptions options = {}, QWidget* parent = nullptr);

  const std::vector<PaymentMethodItemWidget*>& items() const { return items_; }
  // None while methods are offered.
  ThemedLabel* emptyLabel() const { return empty_; }
  ThemedLabel* titleLabel() const { return title_; }
  QColor panelColor() const { return panel_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void select(const PaymentMethodModel& method);
  void retranslate();

  std::shared_ptr<PaymentBloc> bloc_;
  std::shared_ptr<SettingCubit> setting_;
  PaymentMethodListOptions options_;
  QColor panel_;
  double radius_;
  ThemedLabel* title_;
  ThemedLabel* empty_ = nullptr;
  std::vector<PaymentMethodItemWidget*> items_;
};

}  // namespace zelmora
