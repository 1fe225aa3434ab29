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

// "Select" of a candidate, either layout: the confirmation of `candidate` into the selected order,
// whose Confirm merges under the overlay; success returns to "/tableOrder" (closing the page and,
// on a phone, the actions sheet under it) with "Merge order successfully", a failure keeps the
// page under the mapped error.
void confirmMergeOrder(ScreenBase* page, std::shared_ptr<TableOrderCubit> orders,
                       const Order& candidate);

struct MergeOrderLine {
  QString name;
  QString price;     // the line's unit total
  QString quantity;  // "x2"
};

// A candidate as its card shows it, either layout: the placed order's cents as money.
struct MergeCandidateTexts {
  QString number;  // "Order No. …"
  QString total;
  std::vector<MergeOrderLine> lines;  // its remaining lines
};

MergeCandidateTexts mergeCandidateTexts(const Order& candidate, const MergeOrderLook& look);

// The rows' measures in design units and their faces; the default is the tablet's.
struct MergeLinesLook {
  double rowHeight = 80;
  QRgb rowFace = 0xFFF4F5F5;
  QRgb quantityFace = 0xFFFFFFFF;
  double quantitySide = 48;
};

// A candidate's remaining lines, painted: rows 12 apart (grey and 80 units high on the tablet,
// white and 60 high on the phone), one view for all the lines of a card.
class MergeOrderLinesView final : public QWidget {
  Q_OBJECT

 public:
  using Line = MergeOrderLine;
  using Look = MergeLinesLook;
  static Look phoneLook() { return {60, 0xFFFFFFFF, 0xFFF4F5F5, 40}; }

  explicit MergeOrderLinesView(std::vector<Line> lines, QWidget* parent = nullptr);
  MergeOrderLinesView(std::vector<Line> lines, Look look, QWidget* parent = nullptr);
  const std::vector<Line>& lines() const { return lines_; }
  // The height of the first `count` rows.
  int heightOf(int count) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
  // The colours the rows are painted in, for the contrast check.
  static QColor nameInk(const Look& look = {});
  static QColor priceInk(const Look& look = {});
  static QColor rowFace(const Look& look = {});

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Line> lines_;
  Look look_;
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
