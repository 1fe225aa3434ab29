#pragma once

// The held orders on a phone, behind the kitchen home's "Holds": the bar (back, "Order on Hold",
// clear all), two tabs ("On hold" with the count, "Canceled 0"), and the held orders as cards
// whose "Resume" releases one. A view over the kitchen order holder; it keeps no orders.

#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "app/common/json/date_time.h"
#include "app/presentation/kit/screen_base.h"

class QStackedLayout;

namespace zelmora {

class AppBarIconButton;
class KdsConfigCubit;
class KdsMobileOrderListView;
class KdsOrderBloc;
struct KdsOrder;
class TabPrimaryMobileWidget;
class ThemedLabel;

class KdsMobileHoldOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  KdsMobileHoldOrderScreen(std::shared_ptr<KdsOrderBloc> orders,
                           std::shared_ptr<KdsConfigCubit> config, DateTime now,
                           std::function<void()> back, QWidget* parent = nullptr);

  void setNow(const DateTime& now);
  AppBarIconButton* backButton() const { return back_; }
  AppBarIconButton* clearAllButton() const { return clearAll_; }
  TabPrimaryMobileWidget* tabs() const { return tabs_; }
  KdsMobileOrderListView* list() const { return list_; }
  // What the first tab shows: the list or "No held orders"; the second tab's text.
  QWidget* shownPage() const;
  ThemedLabel* emptyText() const { return empty_; }
  ThemedLabel* canceledText() const { return canceled_; }
  QStringList tabTitles() const;

  void onConfirmClearAll();

 protected:
  QWidget* firstFocus() override;

 private:
  void render();
  void resume(const KdsOrder& order);

  std::shared_ptr<KdsOrderBloc> orders_;
  std::shared_ptr<KdsConfigCubit> config_;
  DateTime now_;
  std::function<void()> back_fn_;
  AppBarIconButton* back_ = nullptr;
  AppBarIconButton* clearAll_ = nullptr;
  TabPrimaryMobileWidget* tabs_ = nullptr;
  QStackedLayout* pages_ = nullptr;
  KdsMobileOrderListView* list_ = nullptr;
  ThemedLabel* empty_ = nullptr;
  ThemedLabel* canceled_ = nullptr;
  QString tab_ = QStringLiteral("holding");
  std::size_t shownCount_ = 0;
};

}  // namespace zelmora
