#pragma once

// The side menu of the settings screen and the card, section and row pieces its panes are
// built from.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/presentation/kit/buttons.h"

class QVBoxLayout;

namespace zelmora {

class ElidedLabel;
class ThemedLabel;

struct TabletMenu {
  QString icon;  // asset path
  QString title;
  QString id;
  int index = 0;
  bool operator==(const TabletMenu&) const = default;
};

// The side-menu entries and the selected entry's id. Owned by the screen that shows the menu.
class TabletMenuController : public QObject {
  Q_OBJECT

 public:
  explicit TabletMenuController(QObject* parent = nullptr) : QObject(parent) {}

  // Appends the entries numbered by position and selects the first; nothing for an empty list.
  void addAll(std::vector<TabletMenu> menus);
  // Notifies only when the selection changes.
  void updateMenuSelected(const QString& id);

  const std::vector<TabletMenu>& menus() const { return menus_; }
  QString selectedId() const { return selectedId_; }
  std::optional<TabletMenu> selected() const;

 Q_SIGNALS:
  void changed();

 private:
  std::vector<TabletMenu> menus_;
  QString selectedId_;
};

// One side-menu entry: a white box (a blue border when selected) holding the icon, the title on
// one line and an arrow. A tap reports the entry's id, also when it is already selected.
class SettingsMenuItemWidget : public InkwellWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSelectedBorder = 0xFF0084F4;

  SettingsMenuItemWidget(TabletMenu menu, bool isSelected,
                         std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  ThemedLabel* titleLabel() const { return title_; }

 private:
  bool selected_;
  ThemedLabel* title_;
};

// One entry row per menu entry, the selected one outlined; a tap selects. Rows are named
// "menu_<id>" and carry the property "selected". A new selection restyles the rows in place, so
// the focus and the Tab order stay where they were.
class TabletMenuControllerWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TabletMenuControllerWidget(TabletMenuController* controller, QWidget* parent = nullptr);

 private:
  void rebuild();

  TabletMenuController* controller_;
  QVBoxLayout* column_;
  std::vector<TabletMenu> shown_;
  std::vector<SettingsMenuItemWidget*> rows_;
};

// The white card with rounded top corners and 20 units of padding around each side of a pane.
class GridItemWrapWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GridItemWrapWidget(QWidget* child, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A rounded, tappable row: the title and a right arrow.
class MenuContentItem : public InkwellWidget {
  Q_OBJECT

 public:
  MenuContentItem(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;

 private:
  ThemedLabel* title_;
};

// A section of a settings list: its title, then each row after a 12-unit gap.
class MenuContentSession : public QWidget {
  Q_OBJECT

 public:
  MenuContentSession(const QString& title, std::vector<QWidget*> rows, QWidget* parent = nullptr);
  void setTitle(const QString& title);

 private:
  ThemedLabel* title_;
};

// The phone row: a phone button's height, a bold label and a right arrow.
class MenuContentItemMobileWidget : public InkwellWidget {
  Q_OBJECT

 public:
  MenuContentItemMobileWidget(const QString& title, std::function<void()> onTap,
                              QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const;

 private:
  ElidedLabel* title_;
};

// The phone section: its title, then each row after a 12-unit gap.
class MenuContentSessionMobileWidget : public QWidget {
  Q_OBJECT

 public:
  MenuContentSessionMobileWidget(const QString& title, std::vector<QWidget*> rows,
                                 QWidget* parent = nullptr);
  void setTitle(const QString& title);

 private:
  ThemedLabel* title_;
};

}  // namespace zelmora
