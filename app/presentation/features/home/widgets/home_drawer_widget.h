#pragma once

// The side menu of the sale screens: the management areas the signed-in employee may open, the
// system entries, the name and version, switching the employee by PIN and logging out. It
// slides in from the left over its SideMenuScaffold; every entry closes it before it acts.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/catalogue/bloc/home_config_cubit.h"
#include "app/presentation/features/home/widgets/logout_widget.h"
#include "app/presentation/kit/screen_base.h"

class QPropertyAnimation;
class QVBoxLayout;

namespace zelmora {

class ElidedLabel;
class IdlePause;
class PinVerifier;
class SettingCubit;
class ThemedLabel;
struct UserState;

enum class DrawerEntryId {
  home,
  kitchen,
  shifts,
  giftCards,
  report,
  customers,
  inventory,
  invoices,
  settings,
  payout,
};

struct DrawerEntry {
  DrawerEntryId id;
  const char* textKey;
  const char* icon;
  bool selected = false;
  bool operator==(const DrawerEntry&) const = default;
};

// The feature switches the menu reads; none: the feature configuration.
struct DrawerSwitches {
  std::function<bool()> newShift;
  std::function<bool()> inventory;
  std::function<bool()> invoice;
  std::function<bool()> crm;
};

struct DrawerFacts {
  const UserState* session = nullptr;
  std::optional<HomeScreenMode> mode;  // none: no home layout holder
  bool newShift = false;
  bool inventory = false;
  bool invoice = false;
  bool crm = false;
  bool hasEmployeePayout = false;
};

// The management section (empty for a kitchen-only user) and the system section, in order.
std::vector<DrawerEntry> managementEntries(const DrawerFacts& facts);
std::vector<DrawerEntry> systemEntries(const DrawerFacts& facts);
// The route of an entry that opens a screen; none for the mode switches and the kitchen.
std::optional<QString> drawerRoute(DrawerEntryId id, bool newShift);

// A screen with a side menu over it: the body fills it, the menu slides in from the left with
// a close button beside it (on phones 85 % of the width, without the button), over a barrier
// that closes it when tapped. Escape closes it too.
// Optionally a second drawer slides in from the right (it brings its own close button), and a
// drag from the left edge pulls the menu open.
class SideMenuScaffold : public QWidget {
  Q_OBJECT

 public:
  // How far from the left edge a press may start a drag that pulls the menu out (px).
  static constexpr int kEdgeDragWidth = 20;

  // `drawer` is owned from now on.
  SideMenuScaffold(QWidget* body, QWidget* drawer, QWidget* parent = nullptr);
  ~SideMenuScaffold() override;

  // The nearest scaffold above `widget`; none outside one.
  static SideMenuScaffold* of(const QWidget* widget);

  void openDrawer();
  void closeDrawer();
  bool isDrawerOpen() const { return open_; }
  QWidget* drawer() const { return drawer_; }
  QWidget* closeButton() const { return close_; }
  int drawerWidth() const;

  // A press within kEdgeDragWidth of the left edge, dragged right, pulls the menu out; let go
  // past a third of its width it opens, else it goes back.
  void setEdgeDragEnabled(bool enabled);
  bool edgeDragEnabled() const { return edgeDrag_ != nullptr; }

  // The drawer on the right, owned from now on; `width` gives its width for the scaffold's.
  void setEndDrawer(QWidget* drawer, std::function<int(int scaffoldWidth)> width);
  QWidget* endDrawer() const { return endDrawer_; }
  void openEndDrawer();
  void closeEndDrawer();
  bool isEndDrawerOpen() const { return endOpen_; }
  int endDrawerWidth() const;

 signals:
  // The right drawer was closed, by any way.
  void endDrawerClosed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class SideMenuEdgeDrag;
  void place();
  // The menu pulled out by a drag to `x` (its left edge, at most 0).
  void dragDrawerTo(int x);
  void endDrag(bool open);

  QWidget* body_;
  QWidget* overlay_;
  QWidget* drawer_;
  QWidget* close_;
  QPropertyAnimation* slide_;
  bool open_ = false;
  QObject* edgeDrag_ = nullptr;
  QWidget* endOverlay_ = nullptr;
  QWidget* endDrawer_ = nullptr;
  std::function<int(int)> endWidth_;
  QPropertyAnimation* endSlide_ = nullptr;
  bool endOpen_ = false;
};

// The orange menu button of the sale header: opens the menu, never closes it.
class DrawerMenuIconWidget : public QWidget {
  Q_OBJECT

 public:
  explicit DrawerMenuIconWidget(QWidget* parent = nullptr);
  QWidget* button() const { return button_; }

 private:
  QWidget* button_;
};

struct HomeDrawerDeps {
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<SettingCubit> setting;
  std::shared_ptr<HomeConfigCubit> homeConfig;  // none outside the wide home route
  std::shared_ptr<PinVerifier> pinVerifier;
  std::function<IdlePause*()> idleDetector;
  LogoutDeps logout;
  DrawerSwitches switches;
};

class HomeDrawerWidget : public ScreenBase {
  Q_OBJECT

 public:
  explicit HomeDrawerWidget(HomeDrawerDeps deps, QWidget* parent = nullptr);

  // The object names of the rows shown now, top to bottom (headings included).
  QStringList shownRows() const;
  QWidget* switchAccountButton() const { return switchAccount_; }
  QWidget* logoutButton() const { return logout_; }
  ThemedLabel* versionLabel() const { return version_; }
  ElidedLabel* nameLabel() const { return name_; }

 protected:
  void retranslate() override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuild();
  void orderTabs();
  void toggleDrawer();
  void onEntry(DrawerEntryId id);
  void onConfirmSwitchAccount();
  void onLogout();
  DrawerFacts facts() const;

  HomeDrawerDeps deps_;
  ElidedLabel* shopName_;
  QWidget* sections_;
  QVBoxLayout* sectionsLayout_;
  ElidedLabel* name_;
  ThemedLabel* version_;
  QWidget* switchAccount_;
  QWidget* logout_;
  QPointer<QWidget> lastRow_;
};

}  // namespace zelmora
