#include "tests/app/presentation/features/cart/cart_view_rig.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractScrollArea>

// Lets a failed comparison print the list in readable form. It sits outside the namespace because
// googletest finds PrintTo through the argument's own namespace, and QStringList is a global type.
void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "[" << list.join(QStringLiteral(" | ")).toStdString() << "]";
}

namespace zelmora::cart_view_test {

QCoro::Task<BaseListResponse<Shop>> ProfileAuth::login(LoginRequest) {
  co_return {};
}
QCoro::Task<BaseResponse<LoginRes>> ProfileAuth::selectShop(SelectShopRequest) {
  co_return {};
}
QCoro::Task<BaseResponse<ProfileDto>> ProfileAuth::getUserInfo() {
  ProfileDto copy = profile;
  co_return BaseResponse<ProfileDto>{.data = copy, .isSuccess = true};
}
QCoro::Task<BaseResponse<LoginRes>> ProfileAuth::switchAccount(SwitchAccountRequest) {
  co_return {};
}
QCoro::Task<BaseResponse<bool>> ProfileAuth::verifyPassword(VerifyPasswordRequest) {
  co_return {};
}
QCoro::Task<BaseResponse<VerifyManagerRes>> ProfileAuth::verifyManager(VerifyPasswordRequest) {
  co_return {};
}
QCoro::Task<> ProfileAuth::saveToken(QString) {
  co_return;
}
QCoro::Task<std::optional<QString>> ProfileAuth::getAccessToken() {
  co_return std::nullopt;
}
QCoro::Task<bool> ProfileAuth::isLoggedIn() {
  co_return false;
}
std::optional<Shop> ProfileAuth::getShop() {
  return profile.shop;
}
QCoro::Task<> ProfileAuth::saveShop(Shop) {
  co_return;
}
std::optional<UserCache> ProfileAuth::getUserCache() {
  return std::nullopt;
}
QCoro::Task<> ProfileAuth::saveUserCache(UserCache) {
  co_return;
}
DeviceInformation ProfileAuth::getDeviceInfo() {
  return {};
}
void ProfileAuth::logout() {}

// Like the other sheets here, it records its arguments and finishes without waiting, so whatever
// the widget does after the sheet runs on straight away.
QCoro::Task<> RecordingModals::showProductModal(QWidget*, Product line, bool isEdit) {
  Call call;
  call.op = qs("product");
  call.line = std::move(line);
  call.isEdit = isEdit;
  calls.push_back(std::move(call));
  co_return;
}
QCoro::Task<> RecordingModals::showDiscountItemModal(QWidget*, std::optional<QString> approvedById,
                                                     Product line) {
  Call call;
  call.op = qs("discountItem");
  call.line = std::move(line);
  call.approvedById = std::move(approvedById);
  calls.push_back(std::move(call));
  co_return;
}
QCoro::Task<> RecordingModals::showInputPaxModal(QWidget*, std::int64_t count,
                                                 std::function<void(std::int64_t)> onConfirm) {
  Call call;
  call.op = qs("pax");
  call.count = count;
  // Read before the move below, since a moved-from std::function is left in an unspecified state.
  call.withConfirm = static_cast<bool>(onConfirm);
  call.onConfirm = std::move(onConfirm);
  calls.push_back(std::move(call));
  co_return;
}
QCoro::Task<> RecordingModals::showExtraFeeModal(QWidget*) {
  record(qs("extraFee"));
  co_return;
}
QCoro::Task<> RecordingModals::showOrderExtraFeeModal(QWidget*, bool toGo, OrderContext context) {
  Call& call = record(qs("orderExtraFee"));
  call.toGo = toGo;
  call.orderContext = std::move(context);
  co_return;
}
QCoro::Task<std::optional<Customer>> RecordingModals::showCustomerInfoModal(QWidget*) {
  record(qs("customerInfo"));
  // Hands out a copy, so the answer set by the test is still there for the next call.
  std::optional<Customer> answer = customerInfoAnswer;
  co_return answer;
}
QCoro::Task<> RecordingModals::showDiscountModal(QWidget*) {
  record(qs("discount"));
  co_return;
}
QCoro::Task<std::optional<QString>> RecordingModals::showNoteModal(QWidget*, QString note) {
  record(qs("note")).note = std::move(note);
  std::optional<QString> answer = noteAnswer;
  co_return answer;
}
QCoro::Task<std::optional<Customer>> RecordingModals::showCustomerModal(
    QWidget*, std::optional<QString> customerId) {
  record(qs("customer")).customerId = std::move(customerId);
  std::optional<Customer> answer = customerAnswer;
  co_return answer;
}
QCoro::Task<> RecordingModals::showOrderInformationModal(QWidget*, OrderInformation info) {
  record(qs("info")).info = std::move(info);
  co_return;
}
QCoro::Task<> RecordingModals::showChooseTableModal(
    QWidget*, std::optional<QString> selectedId, std::function<void(const TableInfo&)> onChosen) {
  Call& call = record(qs("table"));
  call.selectedId = std::move(selectedId);
  // The callback is kept, not run. A test can call it later to play the user's choice.
  call.onTable = std::move(onChosen);
  co_return;
}
QCoro::Task<> RecordingModals::showChooseTicketModal(QWidget*,
                                                     std::function<void(std::int64_t)> onSelected,
                                                     std::function<void()> onRemoved,
                                                     std::optional<std::int64_t> ticketNumber) {
  Call& call = record(qs("ticket"));
  call.ticketNumber = ticketNumber;
  call.onTicket = std::move(onSelected);
  call.onTicketRemoved = std::move(onRemoved);
  co_return;
}
QCoro::Task<> RecordingModals::showVoidItemModal(QWidget*, OrderItem line) {
  record(qs("void")).orderLine = std::move(line);
  co_return;
}
QCoro::Task<bool> RecordingModals::showApplyItemDiscountModal(QWidget*, OrderItem line,
                                                              QString orderId,
                                                              std::optional<QString> approvedById) {
  Call& call = record(qs("itemDiscount"));
  call.orderLine = std::move(line);
  call.orderId = std::move(orderId);
  call.approvedById = std::move(approvedById);
  co_return itemDiscountAnswer;
}
QCoro::Task<bool> RecordingModals::confirmDiscardOrderEdit(QWidget*) {
  record(qs("discardEdit"));
  co_return discardAnswer;
}
void RecordingModals::closeSheet(QWidget*) {
  record(qs("close"));
}
QStringList RecordingModals::ops() const {
  QStringList out;
  for (const Call& c : calls) out << c.op;
  return out;
}
// The reference points into the calls vector and is good until the next call is recorded, because
// growing the vector may move its elements. Callers fill in their fields at once and let it go.
RecordingModals::Call& RecordingModals::record(QString op) {
  Call call;
  call.op = std::move(op);
  calls.push_back(std::move(call));
  return calls.back();
}

// Counts the request and returns the scripted text. In the cart row tests an empty text stands for
// a dismissed prompt.
QCoro::Task<QString> ScriptedPinPrompt::verifyManager(bool) {
  ++asked;
  QString copy = answer;
  co_return copy;
}

// Turns an sRGB channel from 0 to 255 into linear light from 0 to 1. The darkest values use the
// straight part of the curve: 10 / 255 is about 0.0392 and is divided by 12.92, while 11 already
// takes the power.
double channel(int value) {
  const double v = value / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Gives the WCAG contrast ratio. The lighter colour goes on top, so the order of the arguments
// does not matter: black and white give 1.05 / 0.05 = 21, and two equal colours give 1.
double contrastRatio(QColor a, QColor b) {
  const auto lum = [](QColor c) {
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
  };
  const double la = lum(a), lb = lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Lists the visible labels under root whose text stands out too little, each with its name, text
// and ratio. The text colour comes from the label's palette, and the face behind it is voted on
// from pixels of a picture of root. Labels that are empty, faded, out of sight or without a usable
// sample are passed over.
QStringList lowContrastTexts(QWidget* root) {
  QStringList low;
  const QImage image = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const auto labels = root->findChildren<QLabel*>();
  for (QLabel* label : labels) {
    if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()) continue;
    if (qobject_cast<RunsLabel*>(label)) continue;
    // Scrolled out of sight: what lies at its place in the picture is another widget's face.
    if (label->isVisible() && label->visibleRegion().isEmpty()) continue;
    // An opacity effect on the label or on a parent below root mixes the text with what lies
    // behind it, so the palette colour is no longer the one on screen.
    bool dimmed = false;
    for (QWidget* w = label; w && w != root; w = w->parentWidget()) {
      if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
        dimmed = dimmed || (effect->isEnabled() && effect->opacity() < 1);
    }
    if (dimmed) continue;
    const QRect box(label->mapTo(root, QPoint(0, 0)), label->size());
    // What a scrolled list shows of it: points outside its viewport belong to what lies there.
    QRect shown = root->rect();
    for (QWidget* w = label->parentWidget(); w && w != root; w = w->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        shown &= QRect(area->viewport()->mapTo(root, QPoint(0, 0)), area->viewport()->size());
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
      if (!image.rect().contains(at) || !shown.contains(at)) continue;
      const QColor c = image.pixelColor(at);
      const int distance = std::abs(c.red() - text.red()) + std::abs(c.green() - text.green()) +
                           std::abs(c.blue() - text.blue());
      // The distance adds up the three channel differences. For black text, a pixel of 10, 10, 10
      // gives 30 and is taken for a glyph, while 11, 10, 10 gives 31 and votes.
      if (distance > 30) votes[c.rgb()] += weight;
    }
    // A label whose own style sheet paints a face (a chip) is read on that face.
    static const QRegularExpression ownFace(QStringLiteral("background:\\s*(#[0-9a-fA-F]{6})"));
    const QRegularExpressionMatch painted = ownFace.match(label->styleSheet());
    // Replaces all the votes, so the painted colour wins whatever the samples said. Only a
    // six-digit hex colour after "background:" is recognised.
    if (painted.hasMatch()) votes = {{QColor(painted.captured(1)).rgb(), 1}};
    // No sample was usable, so there is no face to compare with and the label is not reported.
    if (votes.empty()) continue;
    // On a tie the first of the highest counts is taken, which is the lowest colour value because
    // the map is sorted by it.
    const QRgb face = std::max_element(votes.begin(), votes.end(), [](auto& a, auto& b) {
                        return a.second < b.second;
                      })->first;
    const double ratio = contrastRatio(text, QColor::fromRgb(face));
    // Text of 18 pixels or more gets by with the lower ratio. A font sized in points reports a
    // pixel size of -1 and so falls under the stricter 4.5.
    const double needed = label->font().pixelSize() >= 18 ? 3.0 : 4.5;
    if (ratio < needed)
      low << QStringLiteral("%1 '%2' %3")
                 .arg(label->objectName(), label->text())
                 .arg(ratio, 0, 'f', 2);
  }
  return low;
}

// A ten percent cart discount. The minimum spend is passed through as given, so std::nullopt
// leaves it unset.
Discount percentDiscount(const char* id, const char* name, std::optional<double> minimumSpend) {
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

ExtraFee dineInFee(const char* id, const char* name, const char* dineInApplyType,
                   std::optional<bool> isPercent) {
  ExtraFee f;
  f.id = qs(id);
  f.name = qs(name);
  // Both a percentage and an amount are filled in, so isPercent is what tells the two kinds of fee
  // apart, and std::nullopt leaves that open.
  f.percent = 10;
  f.cents = 1500;
  f.isPercent = isPercent;
  f.dineInApplyType = qs(dineInApplyType);
  f.takeAwayApplyType = qs("OPTIONAL");
  return f;
}

CartViewRig::CartViewRig() {
  utils.currency_ = Currency::usd;
  root = new Navigator;
  root->setStyleSheet(Theme::styleSheet());
  root->resize(1280, 800);
  // The builder stores the page and its column in the fixture when the route is built.
  root->open(std::make_unique<Route>(RouteSettings{qs("cart")}, [this] {
    page = new QWidget;
    page->setObjectName(qs("page"));
    column = new QVBoxLayout(page);
    return page;
  }));
}

// The widgets go first, while the blocs they were given are still open.
CartViewRig::~CartViewRig() {
  delete root;
  user->close();
  setting->close();
  // The recorded sheet callbacks hold the screen's callbacks, and those the modals.
  modals->calls.clear();
}

void CartViewRig::signIn(std::vector<UserPermissionEnum> rights, bool isCountGuest, UserRole role) {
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

void CartViewRig::useCurrency(Currency currency) {
  utils.currency_ = currency;
  // Makes a new cubit instead of changing the old one, so widgets built earlier keep the former
  // currency. The formatting helper is switched along with it so that both agree.
  setting = std::make_shared<SettingCubit>(SettingCubitDeps{}, SettingState{.currency = currency});
}

CartViewDeps CartViewRig::deps() const {
  return {.cart = cart,
          .user = user,
          .setting = setting,
          .discount = discountBloc,
          .order = bloc,
          .modals = modals,
          .pinPrompt = prompt};
}

void CartViewRig::click(QWidget* w) {
  // A failed ASSERT leaves this helper but not the test that called it, so the steps after a
  // missing widget still run.
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  // Moves the throttle's clock on, so that a click right after this one is not taken for a repeat.
  // Key presses sent straight through QTest do not move it.
  throttle.clock->advance(std::chrono::milliseconds(300));
}

// Searches at any depth and gives null when no tap target has the name, which the tests also use
// to check that a part is absent.
FocusTapTarget* CartViewRig::part(QWidget* w, const char* name) {
  return w->findChild<FocusTapTarget*>(qs(name));
}
// Returns a marker text for a missing part or label, so a comparison fails with a readable message
// and not with a crash.
QString CartViewRig::label(QWidget* w, const char* name) {
  auto* target = part(w, name);
  if (!target) return qs("(missing)");
  auto* fit = target->findChild<FitLabel*>();
  return fit ? fit->fullText() : qs("(no label)");
}
bool CartViewRig::shown(QWidget* header, const char* name) {
  auto* target = part(header, name);
  // Visibility is taken relative to the header, so a part counts as shown even while the window is
  // not on screen. A missing part counts as hidden.
  return target && target->isVisibleTo(header);
}

void CartViewRig::drag(QWidget* viewport, QPoint from, QPoint to) {
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  for (int i = 1; i <= 6; ++i) {
    // Six even steps that end exactly on the target: from 0 to 60 the moves land on 10, 20 and so
    // on up to 60. Each one reports the left button as held, so the viewport sees a drag and not a
    // hover.
    const QPointF at = from + (to - from) * (i / 6.0);
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

// Names the widget that has the focus at the start and after each Tab, so the list is one longer
// than tabs. The first focus is given with the Tab reason, as if the keyboard had brought it
// there.
QStringList CartViewRig::tabWalk(QWidget* first, int tabs) {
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

}  // namespace zelmora::cart_view_test
