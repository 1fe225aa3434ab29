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
#include "app/presentation/features/main/modal/main_modal.h"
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
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "[" << list.join(QStringLiteral(" | ")).toStdString() << "]";
}

namespace zelmora::cart_view_test {

using cart_test::qs;

// The signed-in profile the session holder loads; nothing else is asked of it.
class ProfileAuth final : public AuthRepository {
 public:
  ProfileDto profile;

  QCoro::Task<BaseListResponse<Shop>> login(LoginRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<LoginRes>> selectShop(SelectShopRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<ProfileDto>> getUserInfo() override {
    ProfileDto copy = profile;
    co_return BaseResponse<ProfileDto>{.data = copy, .isSuccess = true};
  }
  QCoro::Task<BaseResponse<LoginRes>> switchAccount(SwitchAccountRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<bool>> verifyPassword(VerifyPasswordRequest) override { co_return {}; }
  QCoro::Task<BaseResponse<VerifyManagerRes>> verifyManager(VerifyPasswordRequest) override {
    co_return {};
  }
  QCoro::Task<> saveToken(QString) override { co_return; }
  QCoro::Task<std::optional<QString>> getAccessToken() override { co_return std::nullopt; }
  QCoro::Task<bool> isLoggedIn() override { co_return false; }
  std::optional<Shop> getShop() override { return profile.shop; }
  QCoro::Task<> saveShop(Shop) override { co_return; }
  std::optional<UserCache> getUserCache() override { return std::nullopt; }
  QCoro::Task<> saveUserCache(UserCache) override { co_return; }
  DeviceInformation getDeviceInfo() override { return {}; }
  void logout() override {}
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

  QCoro::Task<> showProductModal(QWidget*, Product line, bool isEdit) override {
    Call call;
    call.op = qs("product");
    call.line = std::move(line);
    call.isEdit = isEdit;
    calls.push_back(std::move(call));
    co_return;
  }
  QCoro::Task<> showDiscountItemModal(QWidget*, std::optional<QString> approvedById,
                                      Product line) override {
    Call call;
    call.op = qs("discountItem");
    call.line = std::move(line);
    call.approvedById = std::move(approvedById);
    calls.push_back(std::move(call));
    co_return;
  }
  QCoro::Task<> showInputPaxModal(QWidget*, std::int64_t count,
                                  std::function<void(std::int64_t)> onConfirm) override {
    Call call;
    call.op = qs("pax");
    call.count = count;
    call.withConfirm = static_cast<bool>(onConfirm);
    call.onConfirm = std::move(onConfirm);
    calls.push_back(std::move(call));
    co_return;
  }
  QCoro::Task<> showExtraFeeModal(QWidget*) override {
    record(qs("extraFee"));
    co_return;
  }
  QCoro::Task<> showOrderExtraFeeModal(QWidget*, bool toGo, OrderContext context) override {
    Call& call = record(qs("orderExtraFee"));
    call.toGo = toGo;
    call.orderContext = std::move(context);
    co_return;
  }
  QCoro::Task<std::optional<Customer>> showCustomerInfoModal(QWidget*) override {
    record(qs("customerInfo"));
    std::optional<Customer> answer = customerInfoAnswer;
    co_return answer;
  }
  QCoro::Task<> showDiscountModal(QWidget*) override {
    record(qs("discount"));
    co_return;
  }
  QCoro::Task<std::optional<QString>> showNoteModal(QWidget*, QString note) override {
    record(qs("note")).note = std::move(note);
    std::optional<QString> answer = noteAnswer;
    co_return answer;
  }
  QCoro::Task<std::optional<Customer>> showCustomerModal(
      QWidget*, std::optional<QString> customerId) override {
    record(qs("customer")).customerId = std::move(customerId);
    std::optional<Customer> answer = customerAnswer;
    co_return answer;
  }
  QCoro::Task<> showOrderInformationModal(QWidget*, OrderInformation info) override {
    record(qs("info")).info = std::move(info);
    co_return;
  }
  QCoro::Task<> showChooseTableModal(QWidget*, std::optional<QString> selectedId,
                                     std::function<void(const TableInfo&)> onChosen) override {
    Call& call = record(qs("table"));
    call.selectedId = std::move(selectedId);
    call.onTable = std::move(onChosen);
    co_return;
  }
  QCoro::Task<> showChooseTicketModal(QWidget*, std::function<void(std::int64_t)> onSelected,
                                      std::function<void()> onRemoved,
                                      std::optional<std::int64_t> ticketNumber) override {
    Call& call = record(qs("ticket"));
    call.ticketNumber = ticketNumber;
    call.onTicket = std::move(onSelected);
    call.onTicketRemoved = std::move(onRemoved);
    co_return;
  }
  QCoro::Task<> showVoidItemModal(QWidget*, OrderItem line) override {
    record(qs("void")).orderLine = std::move(line);
    co_return;
  }
  QCoro::Task<bool> showApplyItemDiscountModal(QWidget*, OrderItem line, QString orderId,
                                               std::optional<QString> approvedById) override {
    Call& call = record(qs("itemDiscount"));
    call.orderLine = std::move(line);
    call.orderId = std::move(orderId);
    call.approvedById = std::move(approvedById);
    co_return itemDiscountAnswer;
  }
  QCoro::Task<bool> confirmDiscardOrderEdit(QWidget*) override {
    record(qs("discardEdit"));
    co_return discardAnswer;
  }
  void closeSheet(QWidget*) override { record(qs("close")); }
  QStringList ops() const {
    QStringList out;
    for (const Call& c : calls) out << c.op;
    return out;
  }

 private:
  Call& record(QString op) {
    Call call;
    call.op = std::move(op);
    calls.push_back(std::move(call));
    return calls.back();
  }
};

// Answers the manager PIN popup with a fixed id ("" for a dismissed popup).
class ScriptedPinPrompt final : public ManagerPinPrompt {
 public:
  QString answer;
  int asked = 0;
  QCoro::Task<QString> verifyManager(bool) override {
    ++asked;
    QString copy = answer;
    co_return copy;
  }
};

inline double channel(int value) {
  const double v = value / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The WCAG contrast ratio of two opaque colours.
inline double contrastRatio(QColor a, QColor b) {
  const auto lum = [](QColor c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every shown text under `root` read against the face painted beneath it (the grabbed pixels at
// its label's corners): "name 'text' 3.2" for each below 4.5:1 (3:1 from 18 px). Texts of a
// control drawn dimmed as disabled are exempt. The shared order-line detail lines colour their
// runs themselves and are left to their own tests.
inline QStringList lowContrastTexts(QWidget* root) {
  QStringList low;
  const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto labels = root->findChildren<QLabel*>();
  for (QLabel* label : labels) {
    if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()) continue;
    if (qobject_cast<RunsLabel*>(label)) continue;
    bool dimmed = false;
    for (QWidget* w = label; w && w != root; w = w->parentWidget()) {
      if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
        dimmed = dimmed || (effect->isEnabled() && effect->opacity() < 1);
    }
    if (dimmed) continue;
    const QRect box(label->mapTo(root, QPoint(0, 0)), label->size());
    const QColor text = label->palette().color(QPalette::WindowText);
    // The face under the text: the pixels at the label's corners and the middles of its sides,
    // leaving out glyph pixels (the text's own colour).
    std::map<QRgb, int> votes;
    // Just beside the text, where the label's parent shows its face, counts most.
    const std::pair<QPoint, int> points[] = {{QPoint(box.left() - 1, box.center().y()), 3},
                                             {QPoint(box.right() + 1, box.center().y()), 3},
                                             {box.topLeft(), 1},
                                             {box.topRight(), 1},
                                             {box.bottomLeft(), 1},
                                             {box.bottomRight(), 1}};
    for (const auto& [at, weight] : points) {
      if (!image.rect().contains(at)) continue;
      const QColor c = image.pixelColor(at);
      const int distance = std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) +
                           std::abs(c.blue() - text.blue());
      if (distance > 30) votes[c.rgb()] += weight;
    }
    if (votes.empty()) continue;
    const QRgb face = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
    const double ratio = contrastRatio(text, QColor::fromRgb(face));
    const double needed = label->font().pixelSize() >= 18 ? 3.0 : 4.5;
    if (ratio < needed)
      low << QStringLiteral("%1 '%2' %3")
                 .arg(label->objectName(), label->text())
                 .arg(ratio, 0, 'f', 2);
  }
  return low;
}

// An order discount of 10 %, with a minimum spend (cents) when given.
inline Discount percentDiscount(const char* id, const char* name,
                                std::optional<double> minimumSpend = std::nullopt) {
  Discount d;
  d.id = qs(id);
  d.name = qs(name);
  d.discountType = DiscountType::cart;
  d.discountAction = DiscountAction::fixed_percent;
  d.discountActionSetting = DiscountActionSetting{};
  d.discountActionSetting->discountValue = 10;
  d.discountActionSetting->minimumSpendRequired = minimumSpend;
  return d;
}

// An extra fee of 10 % or $15.00, with the dine-in apply type given; optional for take-away.
inline ExtraFee dineInFee(const char* id, const char* name, const char* dineInApplyType,
                          std::optional<bool> isPercent) {
  ExtraFee f;
  f.id = qs(id);
  f.name = qs(name);
  f.percent = 10;
  f.cents = 1500;
  f.isPercent = isPercent;
  f.dineInApplyType = qs(dineInApplyType);
  f.takeAwayApplyType = qs("OPTIONAL");
  return f;
}

class CartViewRig : public order_test::OrderFixture {
 protected:
  CartViewRig() {
    utils.currency_ = Currency::usd;
    root = new Navigator;
    root->setStyleSheet(Theme::styleSheet());
    root->resize(1280, 800);
    root->open(std::make_unique<Route>(RouteSettings{qs("cart")}, [this] {
      page = new QWidget;
      page->setObjectName(qs("page"));
      column = new QVBoxLayout(page);
      return page;
    }));
  }
  ~CartViewRig() override {
    delete root;
    user->close();
    setting->close();
    // The recorded sheet callbacks hold the screen's callbacks, and those the modals.
    modals->calls.clear();
  }

  // Signs in a user with these rights (role staff: no manager override) at a shop.
  void signIn(std::vector<UserPermissionEnum> rights, bool isCountGuest = false,
              UserRole role = UserRole::food_runner) {
    UserInfo info;
    info.id = qs("user-1");
    info.firstname = qs("Lan");
    info.rights = std::move(rights);
    info.role = role;
    Shop shop = cart_test::shopAllowing(true, true, CartType::dineIn);
    shop.setting.isCountGuest = isCountGuest;
    auth->profile.user = info;
    auth->profile.shop = shop;
    zelmora_test::runTask(user->getUserInfo());
  }

  // The shop currency for money texts and the editor's pattern; before the views are built.
  void useCurrency(Currency currency) {
    utils.currency_ = currency;
    setting =
        std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.currency = currency});
  }

  CartViewDeps deps() const {
    return {.cart = cart,
            .user = user,
            .setting = setting,
            .discount = discountBloc,
            .order = bloc,
            .modals = modals,
            .pinPrompt = prompt};
  }

  // Shows `widget` on the page of an active window.
  template <class W>
  W* mount(W* widget) {
    return zelmora_test::mountOnActiveWindow(column, root, widget);
  }

  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    throttle.clock->advance(std::chrono::milliseconds(300));
  }

  // A header's tap targets by name, the text of their fitted label, and whether they show.
  static FocusTapTarget* part(QWidget* w, const char* name) {
    return w->findChild<FocusTapTarget*>(qs(name));
  }
  static QString label(QWidget* w, const char* name) {
    auto* target = part(w, name);
    if (!target) return qs("(missing)");
    auto* fit = target->findChild<FitLabel*>();
    return fit ? fit->fullText() : qs("(no label)");
  }
  static bool shown(QWidget* header, const char* name) {
    auto* target = part(header, name);
    return target && target->isVisibleTo(header);
  }

  // The object names focus visits: `first`, then one per Tab.
  static QStringList tabWalk(QWidget* first, int tabs) {
    first->setFocus(Qt::TabFocusReason);
    QStringList names{QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : qs("(none)")};
    for (int i = 0; i < tabs; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                            : qs("(none)"));
    }
    return names;
  }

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
