#pragma once

// The sale-screen header, the quick-sale form, the side menu and the log-out popup over real
// holders: the cart views' rig (cart, session, root navigator, Tab walk, contrast), the
// catalogue holder over its fake interactor, the layout holder and the notice holder; a
// session holder whose shifts are scripted, a recording shift-report print and PIN checks.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>

#include <stdexcept>

#include "app/presentation/features/catalogue/gift_card/bloc/gift_card_bloc.h"
#include "tests/app/presentation/features/catalogue/gift_card_fakes.h"

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/notification/notification_cubit.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/home/widgets/home_drawer_widget.h"
#include "app/presentation/features/home/widgets/home_product_header.h"
#include "app/presentation/features/shift/shift_report_print.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"
#include "tests/app/presentation/app/named_pages.h"
#include "tests/app/presentation/common/shift_repository_stub.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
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

  QCoro::Task<BaseResponse<Shift>> getCurrentShiftSummary() override;
  QCoro::Task<BaseResponse<bool>> checkOut(ShiftCheckOutRequest) override;
  QCoro::Task<BaseResponse<bool>> checkOutV2(ShiftCheckOutRequest r) override;
};

class RecordingShiftReport final : public ShiftReportPrint {
 public:
  std::vector<std::optional<QString>> printed;
  QCoro::Task<> printShiftDialog(QWidget*, std::optional<QString> shiftId) override;
};

class RecordingPins final : public PinVerifier {
 public:
  std::vector<QString> switches;
  void verifyManager(ManagerCallback callback, QString) override;
  QCoro::Task<bool> verifyPassword(QString) override;
  void switchAccount(QString pin, std::function<void(std::optional<QString>)> callback) override;
};

class HomeRig : public cart_view_test::CartViewRig {
 protected:
  HomeRig();
  ~HomeRig() override;

  std::shared_ptr<catalogue_test::FakeProductInteractor> productsFake() { return shelf.fake; }
  std::shared_ptr<ProductBloc> products() { return shelf.bloc; }

  // Signs the catalogue's session holder in with these rights at a shop with these visibility
  // settings; `role` staff carries no manager override.
  void signInAs(std::vector<UserPermissionEnum> rights, UserRole role = UserRole::food_runner,
                ShopVisibilitySetting visibility = {});
  void openShift();
  // A station that prints shift reports, loaded into the print holder.
  void addShiftReportStation();

  HomeProductHeaderDeps headerDeps();
  // The item actions over the rig's holders; an opened detail is noted in detailsOpened.
  std::shared_ptr<ProductActions> productActions();
  SaleHolders saleHolders();
  LogoutDeps logoutDeps();
  HomeDrawerDeps drawerDeps();

  ModalFrame* frame() const;
  QString topRoute() const;
  QStringList toastTexts();
  // Types text as key events with their text (QTest's own typing knows ASCII only).
  static void typeText(QWidget* widget, const QString& text);
  // Lets the frame's entrance end and the focus settle (virtual time for the kit's timers).
  void settle();
  void screenshot(QWidget* window, const char* name);
  // The page as the catalogue's share of the sale screen: the cart's column kept free at the
  // right, in design units of the window's scale.
  void besideTheCart();

  std::shared_ptr<ManualTimerScheduler> timers = std::make_shared<ManualTimerScheduler>();
  std::shared_ptr<gift_card_test::ScriptedGiftCardInteractor> giftCardFake =
      std::make_shared<gift_card_test::ScriptedGiftCardInteractor>();
  std::shared_ptr<GiftCardBloc> giftCards = std::make_shared<GiftCardBloc>(giftCardFake, timers);
  std::shared_ptr<gift_card_test::ScriptedGiftCardPlacement> gcPlacement =
      std::make_shared<gift_card_test::ScriptedGiftCardPlacement>();
  std::shared_ptr<GCCartBloc> gcCart = std::make_shared<GCCartBloc>(auth, gcPlacement);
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
