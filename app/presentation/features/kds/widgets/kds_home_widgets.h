#pragma once

// The kitchen home's pieces around the board: the header's pill buttons, the header with its
// panel switches, clear-all and refresh, the read-only hold and history rows, and the left
// drawer with the shop, the user, the version, "Enter PIN" and "Log out".

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/bloc/shared_list.h"
#include "app/data/models/kds_order.h"
#include "app/presentation/features/home/widgets/logout_widget.h"
#include "app/presentation/kit/screen_base.h"

class QLabel;
class QStackedLayout;

namespace zelmora {

class KdsConfigCubit;
class KdsHistoryCompletedBloc;
class KdsOrderBloc;
class KdsTicketListView;
class KdsTicketPrinter;
class KdsTimeDisplayWidget;
class PinVerifier;
class SettingCubit;
class TableCubit;
class ActiveFilterSubHeaderBarWidget;
class ThemedLabel;
class TimeService;
class UserCubit;

// A rounded pill: the optional icon, the title, the optional badge over its top right.
class KdsButtonSettingWidget final : public QAbstractButton {
  Q_OBJECT

 public:
  // Active: filled. The design's 0xFFFB7331 under white reads 2.9:1, so the face is the
  // theme's deeper orange; the badge likewise.
  static constexpr QRgb kActiveFill = AppColors::primary;
  static constexpr QRgb kActiveBorder = 0xFFBC5625;
  static constexpr QRgb kInactiveFill = AppColors::primaryLight;
  static constexpr QRgb kInactiveLabel = 0xFF7E3A19;
  static constexpr QRgb kBadge = AppColors::destructive;

  KdsButtonSettingWidget(QString title, std::function<void()> onTap, QString icon = {},
                         QWidget* parent = nullptr);

  void setTitle(const QString& title);
  void setActive(bool active);
  void setBadge(int count);
  bool isActive() const { return active_; }
  int badge() const { return badge_; }
  QString title() const { return text(); }
  // The count as the badge writes it: "99+" from 100.
  static QString badgeCountString(int count);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString icon_;
  bool active_ = false;
  int badge_ = 0;
};

struct KdsHeaderDeps {
  std::shared_ptr<KdsOrderBloc> orders;
  std::shared_ptr<KdsHistoryCompletedBloc> history;
  std::shared_ptr<KdsConfigCubit> config;
  std::shared_ptr<TableCubit> tables;  // the filters' areas; none: no area filter
  std::shared_ptr<UserCubit> user;     // none: not kitchen-only
  TimeService* clock = nullptr;
  bool canGoBack = false;
  std::function<void()> onBack;
};

class KDSHomeHeaderWidget final : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr double kHeight = 100;  // .w

  explicit KDSHomeHeaderWidget(KdsHeaderDeps deps, QWidget* parent = nullptr);

  QWidget* backButton() const { return back_; }
  QWidget* menuButton() const { return menu_; }
  KdsButtonSettingWidget* homeButton() const { return home_; }
  KdsButtonSettingWidget* summaryButton() const { return summary_; }
  KdsButtonSettingWidget* historyButton() const { return historyButton_; }
  KdsButtonSettingWidget* holdsButton() const { return holds_; }
  KdsButtonSettingWidget* filterButton() const { return filter_; }
  ActiveFilterSubHeaderBarWidget* filterBar() const { return filterBar_; }
  KdsButtonSettingWidget* settingsButton() const { return settings_; }
  KdsButtonSettingWidget* clearAllButton() const { return clearAll_; }
  QWidget* refreshButton() const { return refresh_; }
  QWidget* progressLine() const { return progress_; }
  // Where the active-filter bar goes.
  QWidget* filterBarSlot() const { return filterSlot_; }

  // Asks, then serves every open order at the shop.
  QCoro::Task<> onConfirmClear();

 private:
  void refreshButtons();

  KdsHeaderDeps deps_;
  QWidget* back_ = nullptr;
  QWidget* menu_ = nullptr;
  KdsTimeDisplayWidget* clock_;
  KdsButtonSettingWidget* home_;
  KdsButtonSettingWidget* summary_;
  KdsButtonSettingWidget* historyButton_;
  KdsButtonSettingWidget* holds_;
  KdsButtonSettingWidget* filter_;
  KdsButtonSettingWidget* settings_;
  KdsButtonSettingWidget* clearAll_;
  QWidget* refresh_;
  QWidget* progress_;
  QWidget* filterSlot_;
  ActiveFilterSubHeaderBarWidget* filterBar_;
};

// A read-only row of tickets, or the empty picture.
class KdsReadOnlyTicketRow : public QWidget {
  Q_OBJECT

 public:
  KdsTicketListView* view() const { return view_; }
  bool showsPicture() const;

 protected:
  KdsReadOnlyTicketRow(std::shared_ptr<KdsOrderBloc> orders, std::shared_ptr<KdsConfigCubit> config,
                       TimeService* clock, std::function<void(const KdsOrder&)> onTap,
                       QWidget* parent);
  void show(SharedList<KdsOrder> orders, bool picture);

 private:
  QStackedLayout* pages_;
  QLabel* picture_;
  KdsTicketListView* view_;
};

class KDSHoldOrderListWidget final : public KdsReadOnlyTicketRow {
  Q_OBJECT

 public:
  KDSHoldOrderListWidget(std::shared_ptr<KdsOrderBloc> orders,
                         std::shared_ptr<KdsConfigCubit> config, TimeService* clock = nullptr,
                         QWidget* parent = nullptr);
};

class KDSHistoryCompletedListWidget final : public KdsReadOnlyTicketRow {
  Q_OBJECT

 public:
  KDSHistoryCompletedListWidget(std::shared_ptr<KdsOrderBloc> orders,
                                std::shared_ptr<KdsHistoryCompletedBloc> history,
                                std::shared_ptr<KdsConfigCubit> config,
                                TimeService* clock = nullptr, QWidget* parent = nullptr);
};

struct KdsDrawerDeps {
  std::shared_ptr<UserCubit> user;
  std::shared_ptr<SettingCubit> setting;  // the version; none: empty
  std::shared_ptr<PinVerifier> pinVerifier;
  LogoutDeps logout;
};

// The navigation steps the kitchen's header and drawer share.
struct KdsActionMixin {
  // Opens the left drawer of the page `from` is on, or closes it when it is open; nothing on a
  // page without one.
  static void toggleSettingDrawer(const QWidget* from);
  // Opens "/kdsSetting"; once it closes, the open orders load again.
  static QCoro::Task<> navigateSettings(std::shared_ptr<KdsOrderBloc> orders);
};

class KdsLeftDrawerActionWidget final : public ScreenBase {
  Q_OBJECT

 public:
  explicit KdsLeftDrawerActionWidget(KdsDrawerDeps deps, QWidget* parent = nullptr);

  QString shopName() const;
  QString userName() const;
  QString versionText() const;
  QWidget* switchAccountButton() const { return switchAccount_; }
  QWidget* logoutButton() const { return logout_; }

 private:
  KdsDrawerDeps deps_;
  ThemedLabel* shop_;
  ThemedLabel* user_;
  ThemedLabel* version_;
  QWidget* switchAccount_;
  QWidget* logout_;
};

}  // namespace zelmora
