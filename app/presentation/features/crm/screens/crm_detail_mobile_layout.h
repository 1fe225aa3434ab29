#pragma once

// The customer-360 page on a phone: a hero (avatar, identity with the tier chip, the points
// panel) that scrolls away, a tab bar pinned once it reaches the top ("Overview", "Notes"), and
// the tabs' lists: the sections stacked on Overview, the notes on Notes. The layout keeps its
// tab and scroll while new states of the page's holder come in.

#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace zelmora {

class CrmDetailSections;
class ThemedLabel;

// One tab of the bar: its title over the selection's underline; Return and Space select it.
class CrmDetailTab : public QWidget {
  Q_OBJECT

 public:
  CrmDetailTab(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  ThemedLabel* label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> onTap_;
  ThemedLabel* label_;
  bool selected_ = false;
};

class CrmDetailMobileLayout : public QWidget {
  Q_OBJECT

 public:
  enum class Tab { overview = 0, notes = 1 };
  static constexpr double kTabBarHeight = 48;

  explicit CrmDetailMobileLayout(QWidget* parent = nullptr);

  // Builds the hero and both tabs' lists from `sections` anew; the tab and the scroll stay.
  void present(const CrmDetailSections& sections, std::function<void()> onEdit);
  Tab tab() const { return tab_; }
  void selectTab(Tab tab);
  void nextTab();

  QScrollArea* scroller() const { return scroll_; }
  QWidget* hero() const { return hero_; }
  QWidget* tabBar() const { return tabBar_; }
  CrmDetailTab* tabButton(Tab tab) const { return tabs_[static_cast<std::size_t>(tab)]; }
  QWidget* page(Tab tab) const { return pages_[static_cast<std::size_t>(tab)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTabBar();
  QWidget* buildHero(const CrmDetailSections& sections);

  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* column_;
  QWidget* hero_ = nullptr;
  QWidget* tabBar_;
  std::array<CrmDetailTab*, 2> tabs_{};
  std::array<QWidget*, 2> pages_{};
  Tab tab_ = Tab::overview;
};

}  // namespace zelmora
