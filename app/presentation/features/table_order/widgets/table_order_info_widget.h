#pragma once

// The order info panel of the table order screen: the selected order's kind and "Edit", its
// service rows (times, guests, customer, average spend), its lines and its note. It follows the
// screen's table order holder; "Edit" and the guest row act through the screen's collaborators.

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order.h"

class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class CountUpTime;
class InkwellWidget;
class ScreenBase;
class TableOrderCubit;
class TableOrderProductList;
class ThemedLabel;
struct TableOrderScreenDeps;
struct TableOrderState;

// One row of the panel's service list as data.
struct TableOrderInfoRow {
  QString key;  // "placeTime", "seatTime", "lastOrdered", "guestCount", "guests", "phone",
                // "pickupTime", "averageSpend"
  QString icon;
  QString label;
  QString value;  // "..." for a missing value; the seat time's is its start, the count-up shows
  bool tappable = false;
  bool operator==(const TableOrderInfoRow&) const = default;
};

// The grand total over the guests, a count below 1 counting as 1, rounded half away from zero
// to a whole cent.
double averageSpendCents(const Order& order);

// The rows in order: the three times, the guest count while the shop counts guests (tappable
// when the order can be edited), the customer's name, phone and pickup time when present, and
// the average spend.
std::vector<TableOrderInfoRow> tableOrderInfoRows(const Order& order, bool countsGuests,
                                                  bool canEdit, std::optional<Currency> currency);

// "0 item", "1 item", "n items" (or "n món") of the order's item quantity.
QString tableOrderItemCountText(const Order& order);

// Whether the order may be edited in the screen's session.
bool tableOrderCanEdit(const TableOrderScreenDeps& deps, const Order& order);

// "Edit" of the selected order, both layouts: the void right or a manager's approval, the order
// as the shop has it now (a closed one shows "order_invalid"'s text), then the edit holder;
// `onOpened` runs once the holder took it, and an error shows its text with nothing opened.
QCoro::Task<> editSelectedTableOrder(QPointer<ScreenBase> host, const TableOrderScreenDeps& deps,
                                     std::function<void()> onOpened);

// Whether the shop of the screen's session counts guests.
bool tableOrderCountsGuests(const TableOrderScreenDeps& deps);

// The selected order's guest count, both layouts: the guest sheet preset to its count (1 at
// least), then the change once the sheet closed with a count; a refusal shows its text. True
// when the shop took the new count.
QCoro::Task<bool> changeSelectedGuestCount(QPointer<ScreenBase> host,
                                           const TableOrderScreenDeps& deps);

// The panel: a skeleton while the detail loads, the empty picture without an order, else the
// header, the rows beside the lines, and the note.
class TableOrderInfoWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { shimmer, empty, content };

  // `host` shows the overlay and the toasts; `deps` are the screen's.
  TableOrderInfoWidget(ScreenBase* host, const TableOrderScreenDeps& deps,
                       QWidget* parent = nullptr);
  ~TableOrderInfoWidget() override;

  Shown shown() const { return shown_; }
  const std::vector<TableOrderInfoRow>& rows() const { return rows_; }
  ButtonContainer* editButton() const { return edit_; }
  // The guest-count row; none while it is not shown.
  QWidget* guestRow() const { return guestRow_; }
  CountUpTime* seatTime() const { return seatTime_; }
  TableOrderProductList* lines() const { return lines_; }
  ThemedLabel* itemCount() const { return itemCount_; }
  QWidget* noteBox() const { return note_; }
  ThemedLabel* kindChip() const { return kind_; }
  // The controls Tab reaches, in order: "Edit", the guest row when tappable, the lines.
  std::vector<QWidget*> tabStops() const;

  // "Edit": the permission, then the order into the edit holder and home.
  QCoro::Task<> onEdit();
  // The guest-count row: the sheet, then the change.
  QCoro::Task<> onGuestCount();

 signals:
  // The controls changed (rebuilt); the screen chains its Tab order again.
  void tabStopsChanged();

 private:
  void render(const TableOrderState& state);
  void renderContent(const Order& order);
  bool canEdit(const Order& order) const;
  bool countsGuests() const;
  std::optional<Currency> currency() const;

  QPointer<ScreenBase> host_;
  const TableOrderScreenDeps& deps_;
  Shown shown_ = Shown::empty;
  std::vector<TableOrderInfoRow> rows_;
  QStackedLayout* stack_;
  QWidget* shimmer_;
  QWidget* empty_;
  QWidget* content_;
  QVBoxLayout* contentColumn_;
  QWidget* body_ = nullptr;  // rebuilt with the order
  ThemedLabel* kind_ = nullptr;
  ButtonContainer* edit_ = nullptr;
  QWidget* guestRow_ = nullptr;
  CountUpTime* seatTime_ = nullptr;
  QString seatTimeFor_;  // the order the count-up runs for
  TableOrderProductList* lines_ = nullptr;
  ThemedLabel* itemCount_ = nullptr;
  QWidget* note_ = nullptr;
};

}  // namespace zelmora
