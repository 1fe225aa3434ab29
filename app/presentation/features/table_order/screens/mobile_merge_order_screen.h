#pragma once

// The phone's page that merges another order of the table into the selected one: the bar
// "Merge order" with the candidates counted when the page was built, and the candidates as
// compact cards one under another, each showing two of its lines until "More". It reads the
// table order screen's own holder and merges through the desktop page's flow.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/data/models/order.h"
#include "app/presentation/features/table_order/screens/merge_order_screen.h"
#include "app/presentation/kit/screen_base.h"

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class MainAppBar;
class MobileMergeOrderScreen;
class ShowMoreWidget;
class TableOrderCubit;
class ThemedLabel;

// The card's head, 40 units high: "Order No. …", "Total …" in bold orange and a compact "Select".
class MergeOrderItemHeaderWidget final : public QWidget {
  Q_OBJECT

 public:
  MergeOrderItemHeaderWidget(const MergeCandidateTexts& texts, std::function<void()> onSelect,
                             QWidget* parent = nullptr);
  ThemedLabel* number() const { return number_; }
  ThemedLabel* total() const { return total_; }
  ButtonContainer* selectButton() const { return select_; }

 private:
  ThemedLabel* number_;
  ThemedLabel* total_;
  ButtonContainer* select_;
};

// One candidate on the phone: the head, then its first two remaining lines, or all of them once
// expanded ("More" / "Less" when it has more than two), or "Order is empty".
class MergeOrderItemMobileWidget final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFoldedLines = 2;
  static constexpr int kResizeMs = 200;

  MergeOrderItemMobileWidget(Order order, MobileMergeOrderScreen* screen,
                             QWidget* parent = nullptr);
  const Order& order() const { return order_; }
  MergeOrderItemHeaderWidget* header() const { return header_; }
  ButtonContainer* selectButton() const { return header_->selectButton(); }
  // None without lines.
  MergeOrderLinesView* lines() const { return lines_; }
  // None with two lines or fewer.
  ShowMoreWidget* moreLink() const { return more_; }
  ThemedLabel* emptyText() const { return empty_; }
  bool isExpanded() const { return expanded_; }
  // The lines shown once the size change is over.
  int shownLines() const;
  void toggleExpanded();
  std::vector<QWidget*> tabStops() const;

 private:
  void resizeLines(bool animate);

  Order order_;
  QPointer<MobileMergeOrderScreen> screen_;
  bool expanded_ = false;
  MergeOrderItemHeaderWidget* header_;
  MergeOrderLinesView* lines_ = nullptr;
  ShowMoreWidget* more_ = nullptr;
  ThemedLabel* empty_ = nullptr;
  QVariantAnimation* resize_ = nullptr;
};

// The candidates one under another, 16 apart, following every state of the holder; the empty
// picture without any.
class MergeOrderListWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit MergeOrderListWidget(MobileMergeOrderScreen* screen, QWidget* parent = nullptr);
  const std::vector<MergeOrderItemMobileWidget*>& cards() const { return cards_; }
  QWidget* emptyView() const { return empty_; }
  QScrollArea* scroller() const { return scroll_; }

 signals:
  void cardsChanged();

 private:
  void rebuild();

  QPointer<MobileMergeOrderScreen> screen_;
  QScrollArea* scroll_;
  QVBoxLayout* column_;
  QWidget* empty_;
  std::vector<MergeOrderItemMobileWidget*> cards_;
};

class MobileMergeOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  MobileMergeOrderScreen(std::shared_ptr<TableOrderCubit> orders, MergeOrderLook look,
                         QWidget* parent = nullptr);

  const std::shared_ptr<TableOrderCubit>& orders() const { return orders_; }
  const MergeOrderLook& look() const { return look_; }
  // "Total: n", counted when the page was built.
  ThemedLabel* count() const { return count_; }
  MergeOrderListWidget* list() const { return list_; }
  QWidget* backButton() const;
  void leave();

 protected:
  QWidget* firstFocus() override;

 private:
  void chainFocus();

  std::shared_ptr<TableOrderCubit> orders_;
  MergeOrderLook look_;
  MainAppBar* appBar_;
  ThemedLabel* count_;
  MergeOrderListWidget* list_;
};

}  // namespace zelmora
