#pragma once

// The sale-screen header, the quick-sale form, the side menu and the log-out popup over real
// holders: the cart views' rig (cart, session, root navigator, Tab walk, contrast), the
// catalogue holder over its fake interactor, the layout holder and the notice holder; a
// session holder whose shifts are scripted, a recording shift-report print and PIN checks.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <stdexcept>

#include <QtGui/QMouseEvent>

#include "app/presentation/features/main/blocs/gift_card/gift_card_bloc.h"
#include "tests/app/presentation/features/main/gift_card_fakes.h"
#include "app/common/utils/error_routing.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/home/drawer/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/main/mixins/product_actions.h"
#include "app/presentation/features/main/modal/main_modal.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/common/session/shift_repository_stub.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/main/catalogue_fakes.h"
#include "tests/support/test_paths.h"

namespace zelmora::home_test {

using cart_test::qs;
using cart_view_test::lowContrastTexts;
using zelmora_test::ManualTimerScheduler;
using namespace std::chrono_literals;

// Shifts whose close succeeds or throws as the test says; the rest answers nothing.
class ScriptedShifts final : public zelmora_test::ShiftRepositoryStub {
 public:
  std::optional<Shift> open;
  bool closeFails = false;
  int checkOuts = 0;

  QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() override {
    BaseResponse<Shift> answer{.data = open, .isSuccess = true};
    co_return answer;
  }
  QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest) override {
    ++checkOuts;
    if (closeFails) throw std::runtime_error("shift_not_found");
    co_return BaseResponse<bool>{.data = true, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest r) override {
    co_return co_await checkOut(r);
  }
};

class RecordingShiftReport final : public ShiftReportPrint {
 public:
  std::vector<std::optional<QString>> printed;
  QCoro::Task<> printShiftDialog(QWidget*, std::optional<QString> shiftId) override {
    printed.push_back(shiftId);
    co_return;
  }
};

class RecordingPins final : public PinVerifier {
 public:
  std::vector<QString> switches;
  void verifyManager(ManagerCallback callback, QString) override { callback(qs("no"), {}); }
  QCoro::Task<bool> verifyPassword(QString) override { co_return false; }
  void switchAccount(QString pin, std::function<void(std::optional<QString>)> callback) override {
    switches.push_back(pin);
    callback(std::nullopt);
  }
};

class HomeRig : public cart_view_test::CartViewRig {
 protected:
  HomeRig() {
    ToastHost::setScheduler(timers);
    AppNavigate::setRoot(root, &pages);
    productsFake()->createAnswer = [](const CreateProductRequest& r) {
      Product p = catalogue_test::item("quick-1", "", r.price);
      p.name = r.name;
      return BaseResponse<Product>{.data = p, .isSuccess = true};
    };
  }
  ~HomeRig() override {
    AppNavigate::setRoot(nullptr, nullptr);
    ToastHost::setScheduler(nullptr);
    sessionUser->close();
    homeConfig->close();
    giftCards->close();
    notifications->close();
    printers->close();
  }

  std::shared_ptr<catalogue_test::FakeProductInteractor> productsFake() { return shelf.fake; }
  std::shared_ptr<ProductBloc> products() { return shelf.bloc; }

  // Signs the catalogue's session holder in with these rights at a shop with these visibility
  // settings; `role` staff carries no manager override.
  void signInAs(std::vector<UserPermissionEnum> rights, UserRole role = UserRole::food_runner,
                ShopVisibilitySetting visibility = {}) {
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.lastname = qs("Nguyễn");
    info.rights = std::move(rights);
    info.role = role;
    Shop shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    shop.shopName = qs("Zel Café Mission Street");
    shop.tax = 8;
    shop.visibilitySetting = visibility;
    auth->profile.user = info;
    auth->profile.shop = shop;
    zelmora_test::runTask(user->getUserInfo());
    zelmora_test::runTask(sessionUser->getUserInfo());
  }
  void openShift() {
    Shift shift;
    shift.id = qs("shift-7");
    shifts->open = shift;
    zelmora_test::runTask(sessionUser->getCurrentShift());
  }
  // A station that prints shift reports, loaded into the print holder.
  void addShiftReportStation() {
    POSPrinterDevice station;
    station.id = qs("shift-station");
    station.ip = qs("127.0.0.1");
    station.billTypes = {BillType::shift_receipt};
    zelmora_test::runTask(shelf.store.data->savePrinters({station}));
    bool loaded = false;
    printers->add(GetAllPrinterDeviceEvent{[&loaded](std::optional<QString>) { loaded = true; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
    ASSERT_TRUE(printers->hasAnyDeviceShiftAuto());
  }

  HomeProductHeaderDeps headerDeps() {
    HomeProductHeaderDeps deps;
    deps.homeConfig = homeConfig;
    deps.user = user;
    deps.notifications = notifications;
    deps.products = products();
    deps.giftCards = giftCards;
    deps.openQuickSale = [this](QWidget* from) {
      unawaited(MainModal::showQuickSaleProductModal(from, saleHolders()));
    };
    deps.openOrders = [this](bool online) { opened << (online ? qs("online") : qs("pos")); };
    deps.openTables = [this] { opened << qs("tables"); };
    return deps;
  }
  // The item actions over the rig's holders; an opened detail is noted in detailsOpened.
  std::shared_ptr<ProductActions> productActions() {
    ProductActions::Deps deps;
    deps.products = products();
    deps.cart = cart;
    deps.order = bloc;
    deps.user = user;
    deps.openDetail = [this](QWidget*, Product p) -> QCoro::Task<> {
      detailsOpened << p.id.value_or(QString());
      co_return;
    };
    return std::make_shared<ProductActions>(std::move(deps));
  }
  SaleHolders saleHolders() {
    SaleHolders h;
    h.cart = cart;
    h.user = user;
    h.products = products();
    h.setting = setting;
    return h;
  }
  LogoutDeps logoutDeps() {
    return {.user = sessionUser, .printers = printers, .shiftReport = report};
  }
  HomeDrawerDeps drawerDeps() {
    HomeDrawerDeps deps;
    deps.user = sessionUser;
    deps.setting = setting;
    deps.homeConfig = homeConfig;
    deps.pinVerifier = pins;
    deps.logout = logoutDeps();
    deps.switches.newShift = [this] { return newShift; };
    deps.switches.inventory = [] { return true; };
    deps.switches.invoice = [] { return true; };
    deps.switches.crm = [this] { return crm; };
    return deps;
  }

  ModalFrame* frame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  QString topRoute() const { return root->top() ? root->top()->settings().name : QString(); }
  QStringList toastTexts() {
    QStringList out;
    if (auto* host = ToastHost::of(root))
      for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  // A press, six moves and a release: a drag the views and the refresher see as one.
  static void drag(QWidget* viewport, QPoint from, QPoint to) {
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 6; ++i) {
      const QPointF at = from + (to - from) * (i / 6.0);
      QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  }
  // Types text as key events with their text (QTest's own typing knows ASCII only).
  static void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text)
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
  // Lets the frame's entrance end and the focus settle (virtual time for the kit's timers).
  void settle() {
    if (ModalFrame* f = frame())
      EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    QApplication::processEvents();
  }
  void screenshot(QWidget* window, const char* name) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(folder + u'/' + qs(name) + qs(".png")));
  }

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<gift_card_test::ScriptedGiftCardInteractor> giftCardFake =
      std::make_shared<gift_card_test::ScriptedGiftCardInteractor>();
  std::shared_ptr<GiftCardBloc> giftCards = std::make_shared<GiftCardBloc>(giftCardFake, timers);
  catalogue_test::CatalogueFixture shelf;
  std::shared_ptr<HomeConfigCubit> homeConfig =
      std::make_shared<HomeConfigCubit>(shelf.store.data, [this] { return isV2; });
  std::shared_ptr<NotificationCubit> notifications =
      std::make_shared<NotificationCubit>(nullptr, nullptr);
  std::shared_ptr<ScriptedShifts> shifts = std::make_shared<ScriptedShifts>();
  std::shared_ptr<UserCubit> sessionUser = std::make_shared<UserCubit>(
      nullptr, auth, shifts, UserCubitOptions{.newShiftCheckout = [] { return false; }});
  std::shared_ptr<PrinterDeviceBloc> printers =
      std::make_shared<PrinterDeviceBloc>(PrinterDeviceBlocDeps{.data = shelf.store.data});
  std::shared_ptr<RecordingShiftReport> report = std::make_shared<RecordingShiftReport>();
  std::shared_ptr<RecordingPins> pins = std::make_shared<RecordingPins>();
  zelmora::RouteTable pages = zelmora_test::namedPages();
  QStringList opened;
  QStringList detailsOpened;
  bool isV2 = false;
  bool newShift = false;
  bool crm = false;
};

}  // namespace zelmora::home_test
