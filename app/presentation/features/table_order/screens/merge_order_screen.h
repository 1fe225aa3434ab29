#pragma once

// The page that merges another order of the table into the selected one (the target): a header
// naming the target and counting the candidates, and the candidates as cards side by side,
// each with its remaining lines and "Select". It reads the table order screen's own holder.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order.h"
#include "app/data/models/order_session.h"
#include "app/presentation/kit/screen_base.h"

class QHBoxLayout;
class QScrollArea;

namespace zelmora {

class ButtonContainer;
class MergeOrderScreen;
class TableOrderCubit;
class ThemedLabel;
struct TableOrderState;

// Every listed order but the selected one, in the list's order.
std::vector<Order> mergeCandidates(const TableOrderState& state);

// What the cards read besides the holder.
struct MergeOrderLook {
  std::function<std::optional<Currency>()> currency;  // none: the stored currency
  std::function<OrderSession()> orderSession;         // none: a plain session
};

// A candidate's remaining lines, painted: grey rows 80 units high, 12 apart.
class MergeOrderLinesView final : public QWidget {
  Q_OBJECT

 public:
  struct Line {
    QString name;
    QString price;
    QString quantity;
  };
  explicit MergeOrderLinesView(std::vector<Line> lines, QWidget* parent = nullptr);
  const std::vector<Line>& lines() const { return lines_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
  // The colours the rows are painted in, for the contrast check.
  static QColor nameInk();
  static QColor priceInk();
  static QColor rowFace();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Line> lines_;
};

// One candidate: "Order No. …", "Total …", "Select", then its lines or "Order is empty".
class MergeOrderItemWidget final : public QWidget {
  Q_OBJECT

 public:
  MergeOrderItemWidget(Order order, MergeOrderScreen* screen, QWidget* parent = nullptr);
  const Order& order() const { return order_; }
  ButtonContainer* selectButton() const { return select_; }
  MergeOrderLinesView* lines() const { return lines_; }
  ThemedLabel* emptyText() const { return empty_; }

 private:
  void confirmMergeOrder();
  void mergeOrder();

  Order order_;
  QPointer<MergeOrderScreen> screen_;
  ButtonContainer* select_;
  MergeOrderLinesView* lines_ = nullptr;
  ThemedLabel* empty_ = nullptr;
};

class MergeOrderHeaderWidget final : public QWidget {
  Q_OBJECT

 public:
  explicit MergeOrderHeaderWidget(std::shared_ptr<TableOrderCubit> orders,
                                  QWidget* parent = nullptr);
  ThemedLabel* title() const { return title_; }
  ThemedLabel* hint() const { return hint_; }
  ThemedLabel* count() const { return count_; }

 private:
  ThemedLabel* title_;
  ThemedLabel* hint_;
  ThemedLabel* count_;
};

// The candidates side by side, 16 apart, scrolling sideways (Left and Right too); the empty
// picture without any.
class MergeOrderList final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinWidth = 280;  // scaled units
  static constexpr double kWidthShare = 0.2875;

  explicit MergeOrderList(MergeOrderScreen* screen, QWidget* parent = nullptr);
  const std::vector<MergeOrderItemWidget*>& cards() const { return cards_; }
  QWidget* emptyView() const { return empty_; }
  QScrollArea* scroller() const { return scroll_; }
  // A card's width for a screen `width` pixels wide.
  static int cardWidth(int width);

 signals:
  void cardsChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild();
  void sizeCards();

  QPointer<MergeOrderScreen> screen_;
  QScrollArea* scroll_;
  QWidget* row_;
  QHBoxLayout* rowLayout_;
  QWidget* empty_;
  std::vector<MergeOrderItemWidget*> cards_;
};

class MergeOrderScreen final : public ScreenBase {
  Q_OBJECT

 public:
  MergeOrderScreen(std::shared_ptr<TableOrderCubit> orders, MergeOrderLook look,
                   QWidget* parent = nullptr);

  const std::shared_ptr<TableOrderCubit>& orders() const { return orders_; }
  const MergeOrderLook& look() const { return look_; }
  MergeOrderHeaderWidget* header() const { return header_; }
  MergeOrderList* list() const { return list_; }
  QWidget* backButton() const;
  // Closes the page without merging.
  void leave();

 protected:
  QWidget* firstFocus() override;

 private:
  void chainFocus();

  std::shared_ptr<TableOrderCubit> orders_;
  MergeOrderLook look_;
  QWidget* appBar_;
  MergeOrderHeaderWidget* header_;
  MergeOrderList* list_;
};

}  // namespace zelmora
