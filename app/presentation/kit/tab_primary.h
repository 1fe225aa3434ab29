#pragma once

// Segmented tab bars. Each keeps the selected id itself and reports every tap (also on the
// selected tab) before marking the tapped tab selected. A change of selection restyles the
// tabs in place; only new items build new tab widgets. More tabs than fit scroll sideways.
//   TabPrimaryWidget         desktop/tablet; a switch the screen made in code is shown through
//                            setSelectedId, which reports nothing.
//   TabPrimaryMobileWidget   phone; tabs can be disabled, and the screen can set the selection.

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace zelmora {

class ThemedLabel;

struct TabPrimaryItem {
  QString id;
  QString title;
  bool operator==(const TabPrimaryItem&) const = default;
};

struct TabPrimaryMobileItem {
  QString id;
  QString title;
  bool isDisabled = false;
  bool operator==(const TabPrimaryMobileItem&) const = default;
};

// One tab: its title on a rounded face; a tap reports unless disabled.
class TabPrimaryItemWidget : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QColor face;
    QColor text;
    double radius;  // .r
    QMargins padding;
    std::optional<int> width;  // logical pixels
    std::optional<int> height;
  };
  TabPrimaryItemWidget(const QString& title, Look look, bool disabled, std::function<void()> onTap,
                       QWidget* parent = nullptr);
  QColor face() const { return look_.face; }
  bool isSelectedLook() const { return property("selected").toBool(); }
  // The selected or plain look, changed in place.
  void setLook(Look look, bool selected);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Look look_;
  bool disabled_;
  bool pressed_ = false;
  std::function<void()> onTap_;
  ThemedLabel* label_;
};

class TabBarBase : public QWidget {
  Q_OBJECT

 public:
  QString selectedId() const { return selected_; }
  // The tab widgets in display order.
  std::vector<TabPrimaryItemWidget*> tabs() const { return tabs_; }

 protected:
  TabBarBase(QColor background, double radius, QWidget* parent);
  void paintEvent(QPaintEvent* event) override;
  void clearTabs();
  void addTab(TabPrimaryItemWidget* tab);
  QHBoxLayout* row_;
  QScrollArea* scroller_;
  QString selected_;
  std::vector<TabPrimaryItemWidget*> tabs_;

 private:
  QColor background_;
  double radius_;
};

class TabPrimaryWidget : public TabBarBase {
  Q_OBJECT

 public:
  static constexpr QRgb kBarColor = 0xFFF4F5F5;
  static constexpr QRgb kSelectedColor = 0xFF22313F;

  TabPrimaryWidget(std::vector<TabPrimaryItem> items, std::function<void(const QString&)> onChange,
                   QColor unselectedColor = Qt::white, double height = 48,
                   QWidget* parent = nullptr);
  // New tabs from the screen; the selection stays as it is.
  void setItems(std::vector<TabPrimaryItem> items);
  // A switch the screen made in code: the highlight follows, nothing is reported.
  void setSelectedId(const QString& id);

 private:
  void rebuild();
  void restyle();
  TabPrimaryItemWidget::Look lookOf(bool selected) const;
  std::vector<TabPrimaryItem> items_;
  std::function<void(const QString&)> onChange_;
  QColor unselected_;
  double height_;
};

class TabPrimaryMobileWidget : public TabBarBase {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedColor = 0xFF22313F;
  static constexpr QRgb kDisabledColor = 0xFFE9EAEC;
  static constexpr QRgb kIdleColor = 0xFFF4F5F5;

  TabPrimaryMobileWidget(std::vector<TabPrimaryMobileItem> items, double height,
                         std::function<void(const QString&)> onChange,
                         std::optional<QString> selectedId = std::nullopt,
                         std::optional<double> itemWidth = std::nullopt, QWidget* parent = nullptr);
  // A rebuild by the screen: a given selectedId wins, none keeps the current selection.
  void setItems(std::vector<TabPrimaryMobileItem> items,
                std::optional<QString> selectedId = std::nullopt);

 private:
  void rebuild();
  void restyle();
  TabPrimaryItemWidget::Look lookOf(const TabPrimaryMobileItem& item, bool selected) const;
  std::vector<TabPrimaryMobileItem> items_;
  double height_;
  std::function<void(const QString&)> onChange_;
  std::optional<double> itemWidth_;
};

}  // namespace zelmora
