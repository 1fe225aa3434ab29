#pragma once

// The cart views over the real cart, order-edit and discount holders (the order fixture's fakes
// behind them), a session holder loaded with the test's user and shop, a recording stand-in
// for the sale dialog hub, a scripted manager PIN prompt, and a root navigator page to show
// them on. Also the two checks every view gets: a Tab walk and the contrast of its texts.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/data/repositories/auth_repository.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/cart/widgets/cart_view_deps.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/fit_label.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "app/presentation/widgets/order/runs_label.h"
#include "tests/app/common/utils/fake_utils_context.h"
#include "tests/app/presentation/common/order/order_fakes.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/task_runner.h"

// Readable failures for lists of names.
void PrintTo(const QStringList& list, std::ostream* os);

namespace zelmora::cart_view_test {

using cart_test::qs;

// The signed-in profile the session holder loads; nothing else is asked of it.
class ProfileAuth final : public AuthRepository {
 public:
  ProfileDto profile;

  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest) override;
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest) override;
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override;
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest) override;
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest) override;
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest) override;
  QCoro::Task<> saveToken(QString) override;
  QCoro::Task<std::optional<QString>> getAccessToken() override;
  QCoro::Task<bool> isLoggedIn() override;
  std::optional<Shop> getShop() override;
  QCoro::Task<> saveShop(Shop) override;
  std::optional<UserCache> getUserCache() override;
  QCoro::Task<> saveUserCache(UserCache) override;
  DeviceInformation getDeviceInfo() override;
  void logout() override;
};

// Records every sheet the views open.
class RecordingModals final : public SaleModals {
 public:
  struct Call {
    QString op;
    std::optional<Product> line;
    bool isEdit = false;
    std::optional<QString> approvedById;
    std::int64_t count = 0;
    bool withConfirm = false;
    std::function<void(std::int64_t)> onConfirm;
    QString note;
    std::optional<QString> customerId;
    std::optional<bool> toGo;
    std::optional<OrderContext> orderContext;
    std::optional<OrderInformation> info;
    std::optional<QString> selectedId;
    std::function<void(const TableInfo&)> onTable;
    std::function<void(std::int64_t)> onTicket;
    std::function<void()> onTicketRemoved;
    std::optional<std::int64_t> ticketNumber;
    std::optional<OrderItem> orderLine;
    QString orderId;
  };
  std::vector<Call> calls;
  // What the note sheet and the customer picker complete with (none: dismissed).
  std::optional<QString> noteAnswer;
  std::optional<Customer> customerAnswer;
  // What the customer-information sheet completes with (none: dismissed).
  std::optional<Customer> customerInfoAnswer;
  // What the line discount and the discard question complete with.
  bool itemDiscountAnswer = false;
  bool discardAnswer = false;

  QCoro::Task<> showProductModal(QWidget*, Product line, bool isEdit) override;
  QCoro::Task<> showDiscountItemModal(QWidget*, std::optional<QString> approvedById,
                                      Product line) override;
  QCoro::Task<> showInputPaxModal(QWidget*, std::int64_t count,
                                  std::function<void(std::int64_t)> onConfirm) override;
  QCoro::Task<> showExtraFeeModal(QWidget*) override;
  QCoro::Task<> showOrderExtraFeeModal(QWidget*, bool toGo, OrderContext context) override;
  QCoro::Task<std::optional<Customer>> showCustomerInfoModal(QWidget*) override;
  QCoro::Task<> showDiscountModal(QWidget*) override;
  QCoro::Task<std::optional<QString>> showNoteModal(QWidget*, QString note) override;
  QCoro::Task<std::optional<Customer>> showCustomerModal(
      QWidget*, std::optional<QString> customerId) override;
  QCoro::Task<> showOrderInformationModal(QWidget*, OrderInformation info) override;
  QCoro::Task<> showChooseTableModal(QWidget*, std::optional<QString> selectedId,
                                     std::function<void(const TableInfo&)> onChosen) override;
  QCoro::Task<> showChooseTicketModal(QWidget*, std::function<void(std::int64_t)> onSelected,
                                      std::function<void()> onRemoved,
                                      std::optional<std::int64_t> ticketNumber) override;
  QCoro::Task<> showVoidItemModal(QWidget*, OrderItem line) override;
  QCoro::Task<bool> showApplyItemDiscountModal(QWidget*, OrderItem line, QString orderId,
                                               std::optional<QString> approvedById) override;
  QCoro::Task<bool> confirmDiscardOrderEdit(QWidget*) override;
  void closeSheet(QWidget*) override;
  QStringList ops() const;

 private:
  Call& record(QString op);
};

// Answers the manager PIN popup with a fixed id ("" for a dismissed popup).
class ScriptedPinPrompt final : public ManagerPinPrompt {
 public:
  QString answer;
  int asked = 0;
  QCoro::Task<QString> verifyManager(bool) override;
};

double channel(int value);

// The WCAG contrast ratio of two opaque colours.
double contrastRatio(QColor a, QColor b);

// Every shown text under `root` read against the face painted beneath it (the grabbed pixels at
// its label's corners): "name 'text' 3.2" for each below 4.5:1 (3:1 from 18 px). Texts of a
// control drawn dimmed as disabled are exempt. The shared order-line detail lines colour their
// runs themselves and are left to their own tests.
QStringList lowContrastTexts(QWidget* root);

// An order discount of 10 %, with a minimum spend (cents) when given.
Discount percentDiscount(const char* id, const char* name,
                         std::optional<double> minimumSpend = std::nullopt);

// An extra fee of 10 % or $15.00, with the dine-in apply type given; optional for take-away.
ExtraFee dineInFee(const char* id, const char* name, const char* dineInApplyType,
                   std::optional<bool> isPercent);

class CartViewRig : public order_test::OrderFixture {
 protected:
  CartViewRig();
  ~CartViewRig() override;

  // Signs in a user with these rights (role staff: no manager override) at a shop.
  void signIn(std::vector<UserPermissionEnum> rights, bool isCountGuest = false,
              UserRole role = UserRole::food_runner);

  // The shop currency for money texts and the editor's pattern; before the views are built.
  void useCurrency(Currency currency);

  CartViewDeps deps() const;

  // Shows `widget` on the page of an active window.
  template <class W>
  W* mount(W* widget) {
    return zelmora_test::mountOnActiveWindow(column, root, widget);
  }

  void click(QWidget* w);

  // A header's tap targets by name, the text of their fitted label, and whether they show.
  static FocusTapTarget* part(QWidget* w, const char* name);
  static QString label(QWidget* w, const char* name);
  static bool shown(QWidget* header, const char* name);

  // The object names focus visits: `first`, then one per Tab.
  static QStringList tabWalk(QWidget* first, int tabs);
  // A press, six moves and a release: a drag the views and the refresher see as one.
  static void drag(QWidget* viewport, QPoint from, QPoint to);

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  zelmora_test::ScopedThrottleClock throttle;
  std::shared_ptr<ProfileAuth> auth = std::make_shared<ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  std::shared_ptr<SettingCubit> setting =
      std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{});
  std::shared_ptr<RecordingModals> modals = std::make_shared<RecordingModals>();
  std::shared_ptr<ScriptedPinPrompt> prompt = std::make_shared<ScriptedPinPrompt>();
  Navigator* root = nullptr;
  QWidget* page = nullptr;
  QVBoxLayout* column = nullptr;
};

}  // namespace zelmora::cart_view_test
