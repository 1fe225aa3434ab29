#pragma once

// The page of the order detail sheet over the order history's order-detail holder: the
// skeleton while loading, the empty-cart picture while no order is held, else the header row
// with its close control, the kitchen print-failure banner, the lines beside the payment
// summary, and the actions panel at the foot. It loads its order once after its first layout.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/utils/currency.h"
#include "app/data/models/order_session.h"
#include "app/data/models/pos_order.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_state.h"
#include "app/presentation/features/pos_order/widgets/pos_order_actions.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zelmora {

class AnalyticsService;
class OrderPrintFailureSection;
class PaymentSettingsSource;
class PosOrderActionWidget;
class PosOrderDetailBloc;
class PosOrderPrinter;
class SettingCubit;
class ElidedLabel;
class ThemedLabel;

// What the detail sheet works with. The holder is the opener's: handed down, never closed here.
struct PosOrderDetailViewDeps {
  std::shared_ptr<PosOrderDetailBloc> bloc;
  std::shared_ptr<SettingCubit> setting;        // currency and payment method names
  std::shared_ptr<PosOrderPrinter> printer;     // the per-line prints and the failure map
  std::shared_ptr<AnalyticsService> analytics;  // may be null: no observers
  // The session the line prices read; none: a plain session.
  std::function<OrderSession()> orderSession;
  // The actions panel's collaborators; the page sets the holder, settings, printer, analytics,
  // the detail mode and the refresh (which closes the sheet with its value).
  PosOrderActionsDeps actions;

  // Everything from the service locator around `bloc`.
  static PosOrderDetailViewDeps fromLocator(std::shared_ptr<PosOrderDetailBloc> bloc);
};

// ---- what the page shows, as data ----

struct PosOrderDetailHeaderTexts {
  QString title;                     // "Order No. 12"
  std::optional<QString> ticket;     // "(Ticket: 12)"
  std::optional<QString> times;      // created, " • Completed: " and the completion time
  bool showsInfo = false;            // the right side with the info icon
  std::optional<QString> customer;   // "Lan - PC-07"
  std::optional<QString> createdAt;  // ", " and the created time
  bool operator==(const PosOrderDetailHeaderTexts&) const = default;
};

// The header for the given number over the held order (none: the title only).
PosOrderDetailHeaderTexts posOrderDetailHeaderTexts(const std::optional<PosOrder>& order,
                                                    const QString& orderNumber,
                                                    std::optional<Currency> currency);

// One row of the payment summary.
struct PosOrderInfoRow {
  enum class Kind { amount, text, methodsHeading, grossTotal };
  QString key;  // "extraFee", "discount", "subTotal", "tax", "tip", "unpaid", "method",
                // "current", "refund", "cashReceived", "change", "grossTotal"
  Kind kind = Kind::amount;
  QString label;
  QString value;
  bool inMethodsBox = false;
  bool operator==(const PosOrderInfoRow&) const = default;
};

// The money rows are laid out as on the payment screen (`OrderSummaryRows`): where prices
// include tax, the lines as shown with the tax marked as included.
std::vector<PosOrderInfoRow> posOrderInfoRows(const PosOrder& order,
                                              std::optional<Currency> currency,
                                              const PaymentSettingsSource& settings,
                                              bool pricesIncludeTax = false);
// The phone summary of the same order: the desktop rows' figures (`OrderSummaryRows`), the
// gross total with the tip and less the refunds, as the desktop's total row.
BottomOrderPaymentInfoMobileWidget::Params posOrderMobileSummaryParams(
    const PosOrder& order, const PaymentSettingsSource& settings, bool pricesIncludeTax = false);
// The lines without a void, their quantities summed.
std::int64_t posOrderItemCount(const PosOrder& order);
// The time of the last paid transaction; none without one.
std::optional<DateTime> posOrderCompletionTime(const PosOrder& order);

// ---- the widgets ----

// "Order No. n" alone until the held order is the one of that number; then its ticket, times
// and customer.
class PosOrderDetailHeaderWidget : public QWidget {
  Q_OBJECT

 public:
  PosOrderDetailHeaderWidget(std::shared_ptr<PosOrderDetailBloc> bloc, QString orderNumber,
                             std::function<std::optional<Currency>()> currency,
                             QWidget* parent = nullptr);

  const PosOrderDetailHeaderTexts& texts() const { return texts_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const PosOrderDetailState& state);

  std::weak_ptr<PosOrderDetailBloc> bloc_;
  QString orderNumber_;
  std::function<std::optional<Currency>()> currency_;
  PosOrderDetailHeaderTexts texts_;
  ThemedLabel* title_;
  ThemedLabel* ticket_;
  ThemedLabel* times_;
  QWidget* info_;
  ElidedLabel* customer_;
};

// The payment summary of the held order; nothing while none is held.
class PosOrderInfoWidget : public QWidget {
  Q_OBJECT

 public:
  // `pricesIncludeTax` is the shop's flag, read at every render (none: prices exclude tax).
  PosOrderInfoWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                     std::function<std::optional<Currency>()> currency,
                     std::shared_ptr<const PaymentSettingsSource> settings,
                     std::function<bool()> pricesIncludeTax = {}, QWidget* parent = nullptr);

  const std::vector<PosOrderInfoRow>& rows() const { return rows_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void render(const PosOrderDetailState& state);

  std::weak_ptr<PosOrderDetailBloc> bloc_;
  std::function<std::optional<Currency>()> currency_;
  std::shared_ptr<const PaymentSettingsSource> settings_;
  std::function<bool()> pricesIncludeTax_;
  std::vector<PosOrderInfoRow> rows_;
  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
};

// The phone detail's footer: the held order's phone summary, at most 240 units high, scrolling
// on its own beyond that; nothing while none is held.
class PosOrderMobileSummaryWidget : public QWidget {
  Q_OBJECT

 public:
  PosOrderMobileSummaryWidget(std::shared_ptr<PosOrderDetailBloc> bloc,
                              std::shared_ptr<const PaymentSettingsSource> settings,
                              std::function<bool()> pricesIncludeTax = {},
                              QWidget* parent = nullptr);

  // The summary shown; none while no order is held.
  BottomOrderPaymentInfoMobileWidget* summary() const { return summary_; }
  QScrollArea* scroller() const { return scroll_; }

 private:
  void render(const PosOrderDetailState& state);

  std::shared_ptr<const PaymentSettingsSource> settings_;
  std::function<bool()> pricesIncludeTax_;
  std::optional<PosOrder> shown_;
  QScrollArea* scroll_;
  BottomOrderPaymentInfoMobileWidget* summary_ = nullptr;
};

// The skeleton of the page while the order loads, with a working close control.
class PosOrderDetailWidgetShimmer : public QWidget {
  Q_OBJECT

 public:
  explicit PosOrderDetailWidgetShimmer(std::function<void()> onClose, QWidget* parent = nullptr);
  QWidget* closeTarget() const { return close_; }

 private:
  QWidget* close_;
};

class PosOrderDetailWidget : public ScreenBase {
  Q_OBJECT

 public:
  PosOrderDetailWidget(QString orderId, QString orderNumber, PosOrderDetailViewDeps deps,
                       QWidget* parent = nullptr);
  ~PosOrderDetailWidget() override;

  enum class Shown { skeleton, empty, content };
  Shown shown() const { return shown_; }
  const QString& orderId() const { return orderId_; }
  const QString& orderNumber() const { return orderNumber_; }

  PosOrderDetailHeaderWidget* header() const { return header_; }
  PosOrderInfoWidget* info() const { return info_; }
  // The phone footer; none on the desktop layout.
  PosOrderMobileSummaryWidget* mobileSummary() const { return mobileSummary_; }
  TableOrderProductList* lines() const { return lines_; }
  OrderPrintFailureSection* failures() const { return failures_; }
  PosOrderActions* actions() const { return actions_; }
  // The actions panel at the foot.
  PosOrderActionWidget* panel() const { return panel_; }

  // The per-line print actions, as the line controls run them.
  void printLine(const OrderItem& line);
  void reprintLine(const OrderItem& line, const KitchenPrintFailure& failure);

 protected:
  QWidget* firstFocus() override;
  void retranslate() override;

 private:
  void render(const PosOrderDetailState& state);
  void renderLines();
  // Keeps the keyboard focus in the page when the part it was in went away.
  void keepFocus(bool hadFocus);
  void closeSheet();
  std::optional<Currency> currency() const;
  QString shownOrderId() const;

  QString orderId_;
  QString orderNumber_;
  PosOrderDetailViewDeps deps_;
  std::shared_ptr<const PaymentSettingsSource> paymentSettings_;
  Shown shown_ = Shown::content;
  QStackedLayout* stack_;
  PosOrderDetailWidgetShimmer* shimmer_;
  QLabel* empty_;
  QWidget* content_;
  QWidget* closeTarget_ = nullptr;
  PosOrderDetailHeaderWidget* header_;
  QVBoxLayout* bannerSlot_;
  OrderPrintFailureSection* failures_ = nullptr;
  QString failuresFor_;
  QWidget* linesHalf_;
  QStackedLayout* linesStack_;
  TableOrderProductList* lines_;
  QLabel* noLines_;
  PosOrderInfoWidget* info_;
  PosOrderMobileSummaryWidget* mobileSummary_ = nullptr;
  QWidget* actionsSlot_;
  PosOrderActions* actions_ = nullptr;
  PosOrderActionWidget* panel_ = nullptr;
};

}  // namespace zelmora
