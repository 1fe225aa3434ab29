#pragma once

// Steps the order edit walks share: taps on named widgets and on the history's row controls,
// the history opened from the home screen, the settled edit panel and its rows, a line made on
// the product detail, the void of one unit, and what the shop and the test printers hold.

#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <optional>
#include <string>

#include "app/common/di/service_locator.h"
#include "app/presentation/app/app_root.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/features/cart/widgets/bottom_info_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_item_widget.h"
#include "app/presentation/features/cart/widgets/order_edit_widget.h"
#include "app/presentation/features/catalogue/cart/widgets/cart_info_widget.h"
#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/home/screens/home_screen.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/payment/screens/payment_screen.h"
#include "app/presentation/features/pos_order/screens/pos_order_screen.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_view.h"
#include "app/presentation/features/pos_order/widgets/pos_order_detail_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_item_widget.h"
#include "app/presentation/features/pos_order/widgets/pos_order_management_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/widgets/order/bottom_order_info_widget_v2.h"
#include "app/presentation/widgets/order/bottom_order_payment_info_mobile_widget.h"
#include "app/presentation/widgets/order/table_order_product_widget.h"
#include "app/presentation/widgets/sheets/input_bottom_sheets.h"
#include "tests/end_to_end/program_rig.h"
#include "tests/end_to_end/walk_steps.h"
#include "tests/support/escpos_printout.h"

namespace zelmora_e2e {

// A tap on the shown widget of that name (on its inner tap target, where it has one).
inline void tapNamed(zelmora_test::ScopedThrottleClock& throttle, const QString& name) {
  QWidget* w = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (w = shownWidget(name)) != nullptr; }, 5000))
      << name.toStdString();
  if (!w) return;
  if (auto* inkwell = w->findChild<zelmora::InkwellWidget*>()) w = inkwell;
  tap(throttle, w);
  QApplication::processEvents();
}

// A press where the history row paints the control.
inline void clickRowControl(zelmora_test::ScopedThrottleClock& throttle,
                            zelmora::PosOrderManagementWidget* list, const QString& orderId,
                            const QString& control) {
  const auto row = list->model()->rowOf(orderId);
  ASSERT_TRUE(row) << orderId.toStdString();
  list->view()->scrollTo(list->model()->index(*row));
  QCoreApplication::processEvents();
  const QRect box = list->controlRect(orderId, control);
  ASSERT_FALSE(box.isEmpty()) << control.toStdString() << " of " << orderId.toStdString();
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, box.center());
}

// The order history from the home screen's "POS Orders" entry, once it lists `orderId`.
inline zelmora::PosOrderScreen* openHistoryAt(ProgramInProcess& program,
                                              zelmora_test::ScopedThrottleClock& throttle,
                                              const QString& orderId) {
  using namespace zelmora;
  auto* header = program.window().findChild<HomeProductHeader*>();
  EXPECT_NE(header, nullptr);
  if (!header) return nullptr;
  tap(throttle, header->posOrdersItem()->tapArea());
  EXPECT_TRUE(program.waitForRoute(RouteName::posOrder, 10000)) << program.topRoute().toStdString();
  PosOrderScreen* screen = nullptr;
  const bool listed = QTest::qWaitFor(
      [&] {
        screen = program.window().findChild<PosOrderScreen*>();
        if (!screen || !screen->isVisible()) return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return screen->list()->shown() == QStringLiteral("list") &&
               screen->list()->model()->rowOf(orderId).has_value();
      },
      20000);
  EXPECT_TRUE(listed) << "the history lists " << orderId.toStdString();
  return listed ? screen : nullptr;
}

// The history's detail of `orderId` from its row's card, once its content shows; null when
// it did not.
inline zelmora::PosOrderDetailWidget* openDetailPage(zelmora_test::ScopedThrottleClock& throttle,
                                                     zelmora::PosOrderScreen* history,
                                                     const QString& orderId) {
  using namespace zelmora;
  clickRowControl(throttle, history->list(), orderId, row_control::card);
  if (::testing::Test::HasFatalFailure()) return nullptr;
  PosOrderDetailWidget* page = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        Navigator* nested = nestedNavigatorOf<PosOrderDetailView>();
        const Route* top = nested ? nested->top() : nullptr;
        page = top ? qobject_cast<PosOrderDetailWidget*>(top->widget()) : nullptr;
        return page && page->isVisible() && page->orderId() == orderId &&
               page->shown() == PosOrderDetailWidget::Shown::content;
      },
      20000);
  EXPECT_TRUE(shown) << "the detail of " << orderId.toStdString();
  return shown ? page : nullptr;
}

// From the payment screen of the placed order `orderId` back home, then the history's "Edit"
// on its row and the manager's PIN, until the edit is on the home screen.
inline void editFromHistory(ProgramInProcess& program, zelmora_test::ScopedThrottleClock& throttle,
                            const QString& orderId) {
  using namespace zelmora;
  auto* payment = program.waitFor<PaymentScreen>(10000);
  ASSERT_TRUE(payment);
  tap(throttle, payment->backButton());
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
  PosOrderScreen* history = openHistoryAt(program, throttle, orderId);
  ASSERT_TRUE(history);
  clickRowControl(throttle, history->list(), orderId, row_control::of(PosOrderAction::edit));
  if (::testing::Test::HasFatalFailure()) return;
  const std::string pinTrouble = managerTypesThePin(throttle);
  ASSERT_TRUE(pinTrouble.empty()) << pinTrouble;
  ASSERT_TRUE(program.waitForRoute(RouteName::home, 20000)) << program.topRoute().toStdString();
}

// The detail's lines as "productId xqty", a voided one with " voided".
inline QString detailLineTexts(zelmora::PosOrderDetailWidget* page) {
  QStringList shown;
  for (int r = 0; r < page->lines()->lines()->rowCount(); ++r)
    if (const zelmora::TableOrderProductLine* line = page->lines()->painter()->lineAt(r))
      shown << line->line.productId.value_or(QString()) + QStringLiteral(" x") +
                   QString::number(line->line.qty.value_or(0)) +
                   (line->isVoided() ? QStringLiteral(" voided") : QString());
  return shown.join(QStringLiteral(", "));
}

// The detail's summary rows as "key value".
inline QStringList detailFigures(zelmora::PosOrderDetailWidget* page) {
  QStringList figures;
  for (const zelmora::PosOrderInfoRow& info : page->info()->rows())
    figures << info.key + QLatin1Char(' ') + info.value;
  return figures;
}

// The phone detail's summary as "label = amount" rows.
inline QStringList phoneSummaryRows(zelmora::PosOrderDetailWidget* page) {
  QStringList rows;
  for (const auto& [label, amount] : page->mobileSummary()->summary()->rowTexts())
    rows << label + QStringLiteral(" = ") + amount;
  return rows;
}

// The phone detail's summary against the desktop detail's rows of the same page:
// every amount of those shows on the phone (the discount negated on both), each payment method,
// refund and the total with its label and amount; a failure for each that does not.
inline void expectPhoneSummaryOfTheDesktopRows(zelmora::PosOrderDetailWidget* page) {
  using namespace zelmora;
  const QStringList phone = phoneSummaryRows(page);
  QStringList amounts;
  for (const auto& [label, amount] : page->mobileSummary()->summary()->rowTexts())
    amounts << amount;
  ASSERT_FALSE(page->info()->rows().empty());
  for (const PosOrderInfoRow& row : page->info()->rows()) {
    const bool whole = row.key == QStringLiteral("method") || row.key == QStringLiteral("refund") ||
                       row.key == QStringLiteral("grossTotal");
    if (whole)
      EXPECT_TRUE(phone.contains(row.label + QStringLiteral(" = ") + row.value))
          << row.label.toStdString() << " = " << row.value.toStdString() << " not in\n"
          << phone.join(QLatin1Char('\n')).toStdString();
    if (row.kind != PosOrderInfoRow::Kind::amount && row.kind != PosOrderInfoRow::Kind::grossTotal)
      continue;
    // The discount is negated on both; a zero one may carry its sign on one only.
    const auto unsigned_ = [](const QString& text) {
      return text.startsWith(QLatin1Char('-')) ? text.mid(1) : text;
    };
    const bool zeroDiscount =
        row.key == QStringLiteral("discount") &&
        !unsigned_(row.value).contains(QRegularExpression(QStringLiteral("[1-9]")));
    bool shown = false;
    for (const QString& amount : amounts)
      shown = shown || amount == row.value ||
              (zeroDiscount && unsigned_(amount) == unsigned_(row.value));
    EXPECT_TRUE(shown) << row.key.toStdString() << " " << row.value.toStdString() << " not in "
                       << amounts.join(QLatin1Char(',')).toStdString();
  }
}

// The edit panel on the home screen once the edit has loaded its catalogue records and settled.
inline zelmora::OrderEditWidget* settledEditPanel(zelmora::HomeScreen* screen,
                                                  std::size_t activeRows) {
  using namespace zelmora;
  auto orders = ServiceLocator::instance().get<OrderBloc>();
  OrderEditWidget* edit = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        edit = dynamic_cast<OrderEditWidget*>(screen->rightPanel());
        const OrderState& s = orders->state();
        return edit && edit->isVisible() && edit->activeRows().size() == activeRows && s.products &&
               !s.products->empty() && s.status != OrderStatus::loading &&
               !LoadingOverlay::instance().visible();
      },
      20000);
  EXPECT_TRUE(shown) << "the edit panel with " << activeRows << " active rows\n" << shopLog();
  QApplication::processEvents();
  edit = dynamic_cast<OrderEditWidget*>(screen->rightPanel());
  return shown && edit && edit->isVisible() ? edit : nullptr;
}

// The active row of the edit panel for the product `productId`.
inline zelmora::OrderEditItemWidget* activeRowOf(zelmora::OrderEditWidget* edit,
                                                 const char* productId) {
  for (QWidget* row : edit->activeRows())
    if (auto* item = dynamic_cast<zelmora::OrderEditItemWidget*>(row);
        item && item->line().productId == QString::fromLatin1(productId))
      return item;
  return nullptr;
}

// One unit of the active row of `productId` voided from its void button by keyboard, with the
// reason "out of stock"; an approval given before stands, so no PIN is asked.
inline void voidOneUnit(zelmora_test::ScopedThrottleClock& throttle, zelmora::OrderEditWidget* edit,
                        const char* productId) {
  zelmora::OrderEditItemWidget* row = activeRowOf(edit, productId);
  ASSERT_TRUE(row) << productId;
  const std::size_t voidedBefore = edit->voidedRows().size();
  QWidget* voidButton = row->findChild<QWidget*>(QStringLiteral("voidOrderItem"));
  ASSERT_TRUE(voidButton && voidButton->isVisible());
  throttle.clock->advance(std::chrono::seconds(1));
  voidButton->setFocus(Qt::TabFocusReason);
  QTest::keyClick(voidButton, Qt::Key_Return);
  QWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return (sheet = shownWidget(QStringLiteral("confirmRemoveItemBottomSheet"))) != nullptr;
      },
      10000))
      << "the void sheet";
  EXPECT_FALSE(shownWidget(QStringLiteral("verifyPasswordPopup")));
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("reason_item_out_of_stock")));
  tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("confirmButton")));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return edit->voidedRows().size() == voidedBefore + 1; }, 10000));
}

// A line made on the product detail of `productId` and added to the cart: the first choice of
// every option the item asks for, `toppingQty` of the topping `toppingId` (when given), `qty`
// units.
inline void addThroughDetail(const char* shopId, const char* productId, std::int64_t qty,
                             const char* toppingId = nullptr, std::int64_t toppingQty = 0,
                             const char* sizeId = nullptr) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  auto detail = ServiceLocator::instance().get<ProductDetailBloc>();
  ASSERT_TRUE(detail);
  detail->add(GetProductByIdEvent{QString::fromLatin1(productId), QString::fromLatin1(shopId)});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return detail->state().status == ProductStatus::success; }, 10000))
      << productId;
  if (sizeId) {
    std::optional<ProductSize> size;
    for (const ProductSize& s : *detail->state().productSizes)
      if (s.id == QString::fromLatin1(sizeId)) size = s;
    ASSERT_TRUE(size) << sizeId;
    detail->add(SetProductSizeEvent{*size});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return detail->state().sizeSelected && detail->state().sizeSelected->id == size->id;
        },
        5000));
  }
  if (toppingId) {
    bool found = false;
    // Held: the event below publishes a new state, which drops the groups of this one.
    const auto groups = detail->state().linkedProductGroups;
    for (const LinkedProductGroup& group : *groups)
      for (const LinkedProduct& linked : group.linkedProducts)
        if (linked.id == QString::fromLatin1(toppingId)) {
          detail->add(ReduceLinkedProductEvent{linked, group, toppingQty});
          found = true;
        }
    ASSERT_TRUE(found) << toppingId;
  }
  // The first choice of every option the item asks for (sugar, ice).
  const std::size_t types = detail->state().productOptionTypes->size();
  for (std::size_t i = 0; i < types; ++i) {
    const ProductOptionType type = detail->state().productOptionTypes->at(i);
    if (type.validate() || !type.productOptions || type.productOptions->empty()) continue;
    detail->add(ReduceOptionTypeEvent{type.productOptions->front(), true});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return detail->state().productOptionTypes->at(i).validate(); }, 5000))
        << type.name.value_or(QString()).toStdString();
  }
  detail->add(ReduceProductEvent{qty});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return detail->state().product && detail->state().product->quantity == qty; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->validate(); }, 5000)) << [&] {
    std::string why = productId;
    for (const ProductOptionType& type : *detail->state().productOptionTypes)
      if (!type.validate()) why += " option " + type.name.value_or(QString()).toStdString();
    if (!detail->state().sizeSelected) why += " no size";
    return why;
  }();
  const std::optional<Product> made = detail->reduceProductToCart();
  ASSERT_TRUE(made);
  const std::size_t before = cart->activeCart().items->size();
  cart->add(AddItemEvent{*made, false, {}});
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return cart->activeCart().items->size() == before + 1; }, 5000));
  detail->close();
}

// The order's lines as "productId xqty", a voided one as "productId xqty voided: reason".
inline QString storedLines(const Json& order) {
  QStringList lines;
  for (const Json& line : order.value("orderItems", Json::array())) {
    QString text = QString::fromStdString(line.value("productId", std::string())) +
                   QStringLiteral(" x") + QString::number(line.value("qty", 0));
    if (line.contains("deletedAt") && !line["deletedAt"].is_null())
      text +=
          QStringLiteral(" voided: ") + QString::fromStdString(line.value("reason", std::string()));
    lines << text;
  }
  return lines.join(QStringLiteral(", "));
}

// The order the payment screen on top of the root navigator is for; empty when none is.
inline QString paymentOrderId(ProgramInProcess& program) {
  auto* root = program.window().findChild<zelmora::AppRoot*>();
  const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
  const auto* args = top ? zelmora::routeArgument<zelmora::PaymentArgs>(top->settings()) : nullptr;
  return args ? args->orderId : QString();
}

// The edit of a to-go order asks whom it is for before it saves: `name` typed on the customer
// sheet, then Confirm.
inline void enterCustomerName(zelmora_test::ScopedThrottleClock& throttle, const QString& name) {
  QWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = shownWidget(QStringLiteral("inputCustomerInfoBottomSheet"))); }, 10000))
      << "the customer sheet";
  auto* field = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
  ASSERT_TRUE(field);
  field->setFocus();
  QTest::keyClicks(field, name);
  QWidget* confirm = sheet->findChild<QWidget*>(QStringLiteral("confirmButton"));
  ASSERT_TRUE(confirm);
  if (auto* inkwell = confirm->findChild<zelmora::InkwellWidget*>()) confirm = inkwell;
  tap(throttle, confirm);
  ASSERT_TRUE(QTest::qWaitFor(
      [] { return !shownWidget(QStringLiteral("inputCustomerInfoBottomSheet")); }, 10000));
}

// The shown widgets of the top route that have names, for a failure's message.
inline std::string topRouteNames(ProgramInProcess& program) {
  auto* root = program.window().findChild<zelmora::AppRoot*>();
  const zelmora::Route* top = root ? root->navigator()->top() : nullptr;
  std::string named;
  if (top && top->widget())
    for (QWidget* w : top->widget()->findChildren<QWidget*>())
      if (!w->objectName().isEmpty() && w->isVisible())
        named += w->objectName().toStdString() + " ";
  return named;
}

// The cart's Place of a to-go cart pressed once the cart is at rest, `ticket` typed on the
// ticket sheet of a shop that asks for one; true when the payment screen came up. On failure
// what shows says why.
inline bool placeToPayment(ProgramInProcess& program, zelmora_test::ScopedThrottleClock& throttle,
                           zelmora::CartInfoWidget* panel, const QString& ticket) {
  using namespace zelmora;
  auto cart = ServiceLocator::instance().get<CartBloc>();
  ButtonContainer* place = panel->footer()->panel()->mainButton();
  const bool ready = QTest::qWaitFor(
      [&] {
        return place->isVisible() && place->isEnabled() && !place->options().disabled &&
               cart->state().status != CartStatus::loading;
      },
      10000);
  EXPECT_TRUE(ready) << "Place is not ready";
  if (!ready) return false;
  tap(throttle, place);
  InputTicketBottomSheet* sheet = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        sheet = program.window().findChild<InputTicketBottomSheet*>();
        return (sheet && sheet->isVisible()) || program.topRoute() == RouteName::payment;
      },
      10000);
  if (sheet && sheet->isVisible()) {
    for (const QChar digit : ticket)
      tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("key_") + digit));
    tap(throttle, sheet->findChild<QWidget*>(QStringLiteral("confirmButton")));
  }
  if (program.waitForRoute(RouteName::payment, 20000)) return true;
  QStringList shown;
  if (auto* host = ToastHost::of(panel))
    for (auto* toast : host->toasts()) shown << toast->messageLabel()->fullText();
  ADD_FAILURE() << "no payment screen: " << program.topRoute().toStdString() << " "
                << topRouteNames(program) << "; toasts " << shown.join(u'|').toStdString() << "\n"
                << shopLog();
  return false;
}

// The toasts shown over `within`, for a failure's message.
inline std::string toastTexts(QWidget* within) {
  std::string shown;
  if (auto* host = zelmora::ToastHost::of(within))
    for (auto* toast : host->toasts())
      shown += toast->messageLabel()->fullText().toStdString() + " | ";
  return shown;
}

// The text lines a test printer received.
inline QString printedText(const zelmora_test::FakePrinter& printer) {
  return zelmora_test::readEscPos(printer.received()).textLines().join(u'\n');
}

// An amount the shop stored, in cents; -1 when it is missing.
inline double centsOf(const Json& order, const char* key) {
  return order.value(key, Json()).is_number() ? order[key].get<double>() : -1;
}

}  // namespace zelmora_e2e
