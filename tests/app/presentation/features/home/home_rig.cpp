/*
 * Builds the surroundings the home tests share: scripted services that answer at once and record
 * what they were asked, and the state holders wired to them. The constructor points the app's
 * static navigation and toast hooks at this rig, and the destructor takes them back before it
 * closes the holders. A test first fills the fakes through signInAs, openShift or
 * addShiftReportStation, then builds widgets from the deps functions, then looks at routes,
 * frames, toasts and recordings.
 */
#include "tests/app/presentation/features/home/home_rig.h"

#include <QtGui/QMouseEvent>

#include "app/presentation/theme/scale.h"
#include "tests/support/png_file.h"

namespace zelmora::home_test {

QCoro::Task<BaseResponse<Shift>> ScriptedShifts::getCurrentShiftSummary() {
  BaseResponse<Shift> answer{.data = open, .isSuccess = true};
  co_return answer;
}
QCoro::Task<BaseResponse<bool>> ScriptedShifts::checkOut(ShiftCheckOutRequest) {
  // Counted before the possible throw, so failed attempts are part of the number.
  ++checkOuts;
  // Thrown inside a coroutine, the error reaches the caller when it awaits the task, as a failing
  // request would.
  if (closeFails) throw std::runtime_error("shift_not_found");
  co_return BaseResponse<bool>{.data = true, .isSuccess = true};
}
// Passes on to checkOut, so both versions share one counter and one failure flag.
QCoro::Task<BaseResponse<bool>> ScriptedShifts::checkOutV2(ShiftCheckOutRequest r) {
  co_return co_await checkOut(r);
}

QCoro::Task<> RecordingShiftReport::printShiftDialog(QWidget*, std::optional<QString> shiftId) {
  printed.push_back(shiftId);
  co_return;
}

// Refuses at once, before returning, with "no" and an empty second value.
void RecordingPins::verifyManager(ManagerCallback callback, QString) {
  callback(qs("no"), {});
}

QCoro::Task<bool> RecordingPins::verifyPassword(QString) {
  co_return false;
}

// Notes the PIN and calls back before returning, with no text.
void RecordingPins::switchAccount(QString pin,
                                  std::function<void(std::optional<QString>)> callback) {
  switches.push_back(pin);
  callback(std::nullopt);
}

HomeRig::HomeRig() {
  ToastHost::setScheduler(timers);
  // The app keeps a pointer to the rig's own page table, which is why the destructor must clear
  // it.
  AppNavigate::setRoot(root, &pages);
  // Echoes the name and price of the request under the fixed id "quick-1", so a test can recognise
  // the product it created.
  productsFake()->createAnswer = [](const CreateProductRequest& r) {
    Product p = catalogue_test::item("quick-1", "", r.price);
    p.name = r.name;
    return BaseResponse<Product>{.data = p, .isSuccess = true};
  };
}

HomeRig::~HomeRig() {
  // The static hooks would outlive this rig and point at destroyed members, so they are cleared
  // first.
  AppNavigate::setRoot(nullptr, nullptr);
  ToastHost::setScheduler(nullptr);
  sessionUser->close();
  homeConfig->close();
  gcCart->close();
  giftCards->close();
  notifications->close();
  printers->close();
}

void HomeRig::signInAs(std::vector<UserPermissionEnum> rights, UserRole role,
                       ShopVisibilitySetting visibility) {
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
  // The profile must be in the fake before the holders ask for it. Both are loaded because the
  // header is built on one and the drawer on the other.
  auth->profile.user = info;
  auth->profile.shop = shop;
  zelmora_test::runTask(user->getUserInfo());
  zelmora_test::runTask(sessionUser->getUserInfo());
}
void HomeRig::openShift() {
  Shift shift;
  shift.id = qs("shift-7");
  // The fake gets the shift first, then the session reads it; call this after signing in.
  shifts->open = shift;
  zelmora_test::runTask(sessionUser->getCurrentShift());
}
void HomeRig::addShiftReportStation() {
  POSPrinterDevice station;
  station.id = qs("shift-station");
  station.ip = qs("127.0.0.1");
  station.billTypes = {BillType::shift_receipt};
  zelmora_test::runTask(shelf.store.data->savePrinters({station}));
  // The printers load through an event, so the callback's flag is polled. The second check makes
  // sure the saved station is recognised as one for shift reports. A failed ASSERT leaves just
  // this helper.
  bool loaded = false;
  printers->add(GetAllPrinterDeviceEvent{[&loaded](std::optional<QString>) { loaded = true; }});
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 5000));
  ASSERT_TRUE(printers->hasAnyDeviceShiftAuto());
}

HomeProductHeaderDeps HomeRig::headerDeps() {
  HomeProductHeaderDeps deps;
  deps.homeConfig = homeConfig;
  deps.user = user;
  deps.notifications = notifications;
  deps.products = products();
  deps.giftCards = giftCards;
  // Quick sale opens the real popup, while orders and tables just note their names in "opened".
  deps.openQuickSale = [this](QWidget* from) {
    unawaited(MainModal::showQuickSaleProductModal(from, saleHolders()));
  };
  deps.openOrders = [this](bool online) { opened << (online ? qs("online") : qs("pos")); };
  deps.openTables = [this] { opened << qs("tables"); };
  return deps;
}
std::shared_ptr<ProductActions> HomeRig::productActions() {
  ProductActions::Deps deps;
  deps.products = products();
  deps.cart = cart;
  deps.order = bloc;
  deps.user = user;
  deps.openDetail = [this](QWidget*, Product p) -> QCoro::Task<> {
    // A product without an id is noted as an empty string, so the number of openings still adds
    // up.
    detailsOpened << p.id.value_or(QString());
    co_return;
  };
  return std::make_shared<ProductActions>(std::move(deps));
}
SaleHolders HomeRig::saleHolders() {
  SaleHolders h;
  h.cart = cart;
  h.user = user;
  h.products = products();
  h.setting = setting;
  return h;
}
LogoutDeps HomeRig::logoutDeps() {
  return {.user = sessionUser, .printers = printers, .shiftReport = report};
}
HomeDrawerDeps HomeRig::drawerDeps() {
  HomeDrawerDeps deps;
  deps.user = sessionUser;
  deps.setting = setting;
  deps.homeConfig = homeConfig;
  deps.pinVerifier = pins;
  deps.logout = logoutDeps();
  // newShift and crm are read at each call, so a test may change them after mounting; inventory
  // and invoice are fixed to on.
  deps.switches.newShift = [this] { return newShift; };
  deps.switches.inventory = [] { return true; };
  deps.switches.invoice = [] { return true; };
  deps.switches.crm = [this] { return crm; };
  return deps;
}

ModalFrame* HomeRig::frame() const {
  // Depth 1 is the home page itself, so a frame is looked for just above it. Null also when the
  // top page isn't a modal frame.
  return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
}
QString HomeRig::topRoute() const {
  return root->top() ? root->top()->settings().name : QString();
}

QStringList HomeRig::toastTexts() {
  QStringList out;
  // Without a toast host the list is simply empty, so callers can poll for the first toast.
  if (auto* host = ToastHost::of(root))
    for (auto* toast : host->toasts()) out << toast->messageLabel()->fullText();
  return out;
}
// Sends the character as the event's text under an unknown key, so capitals and Vietnamese marks
// arrive unchanged without a matching key code.
void HomeRig::typeText(QWidget* widget, const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
// A graphics effect on the frame means its opening is still under way, so this waits until it is
// gone. Without a frame it just processes pending events.
void HomeRig::settle() {
  if (ModalFrame* f = frame())
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
  QApplication::processEvents();
}
void HomeRig::screenshot(QWidget* window, const char* name) {
  const QString folder = zelmora_test::binPath(u"screenshots");
  // mkpath succeeds when the folder is already there, so repeated runs need no check.
  QDir().mkpath(folder);
  QApplication::processEvents();
  EXPECT_TRUE(zelmora_test::writePng(window->grab(), folder + u'/' + qs(name) + qs(".png")));
}

void HomeRig::besideTheCart() {
  // The 420 design units are scaled to the window, so the free strip on the right keeps its share
  // at other sizes.
  column->setContentsMargins(0, 0, Scale::px(Scale::w(420)), 0);
}

}  // namespace zelmora::home_test
