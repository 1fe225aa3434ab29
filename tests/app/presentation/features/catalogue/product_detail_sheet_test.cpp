// The tablet product detail sheet opened through the dialog hub, over the real cart, order-edit
// and catalogue holders (their fakes behind them) and a real detail holder fed by a fake
// interactor: loading, the quantity stepper, adding and updating lines, reconfiguring a line of
// a placed order, the order-creation right and the visibility change.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include "app/common/json/json_codec.h"
#include "app/presentation/common/cart/cart_error_type.h"
#include "app/presentation/features/catalogue/product/widgets/product_detail_widget.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/catalogue/widgets/product_actions.h"
#include "app/presentation/features/catalogue/widgets/product_recipe_bottom_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/focus_frame.h"
#include "app/presentation/widgets/order/row_pieces.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/catalogue_fakes.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::cart_view_test {
namespace {

using namespace std::chrono_literals;
namespace pd = product_detail_test;
using UP = UserPermissionEnum;

// Opens the sheet over the cart rig's holders and gives it a detail holder built on the fakes. The
// lookups search the top dialog, so what a test can find changes when a second dialog opens above
// the sheet. Toasts follow the manual timers, while dialogs come and go in real time.
class ProductDetailSheetTest : public CartViewRig {
 protected:
  ProductDetailSheetTest() {
    ToastHost::setScheduler(timers);
    root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(root));
    root->activateWindow();
  }
  // Sheets left open by a failed test are closed first, while the holders they use still exist.
  // The toast scheduler is shared by the whole program, so it is taken back last.
  ~ProductDetailSheetTest() override {
    while (root->depth() > 1) root->pop();
    QApplication::processEvents();
    ToastHost::setScheduler(nullptr);
  }

  SaleHolders holders() {
    SaleHolders h;
    h.cart = cart;
    h.user = user;
    h.order = bloc;
    h.discount = discountBloc;
    h.products = catalogue.bloc;
    h.pinPrompt = prompt;
    // Called for each sheet that needs a detail holder, the recipe sheet included. `made`
    // therefore changes when a second sheet opens, and a test that needs the first holder has to
    // copy it before that.
    h.newProductDetail = [this] {
      made = std::make_shared<ProductDetailBloc>(detailSettings, detailInteractor);
      return made;
    };
    return h;
  }

  // Opens the sheet for `product`, answering the load with `loaded` (none: the product itself).
  std::shared_ptr<zelmora_test::TaskOutcome<void>> open(
      const Product& product, bool isEdit = false, std::optional<Product> loaded = std::nullopt) {
    // `loaded` lets the answer differ from the item the sheet is opened with. The load succeeds
    // either way.
    const Product answer = loaded.value_or(product);
    detailInteractor->byIdAnswer = [answer] {
      return BaseResponse<Product>{.data = answer, .isSuccess = true};
    };
    // The task runs until the sheet closes, and the returned outcome is how tests notice this: its
    // `done` turns true when the sheet has gone.
    auto shown = zelmora_test::start(MainModal::showProductModal(page, holders(), product, isEdit));
    EXPECT_NE(sheet(), nullptr);
    // Taps once the sheet has come in and laid out its content.
    if (ModalFrame* f = topFrame()) {
      // The frame carries a graphics effect while it comes in, and losing it marks the end of the
      // entry. This does not wait for the load, so a test with a closed gate gets past it.
      EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    }
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return shown;
  }

  // Finds the sheet while its frame is the top route. With a dialog above it the result is null.
  ProductDetailWidget* sheet() const {
    for (int depth = root->depth(); depth > 1; --depth) {
      auto* frame = dynamic_cast<ModalFrame*>(root->top()->widget());
      if (frame)
        if (auto* found = frame->findChild<ProductDetailWidget*>()) return found;
      break;
    }
    return nullptr;
  }
  // Reads the top route alone. With the visibility or recipe dialog open, find() and tap() work on
  // that dialog, and they reach the sheet again once it has closed.
  ModalFrame* topFrame() const {
    return root->depth() > 1 ? dynamic_cast<ModalFrame*>(root->top()->widget()) : nullptr;
  }
  template <typename W = QWidget>
  W* find(const char* name) const {
    ModalFrame* f = topFrame();
    return f ? f->findChild<W*>(qs(name)) : nullptr;
  }
  QString textOf(const char* name) const {
    auto* label = find<QLabel>(name);
    return label ? label->text() : qs("(none)");
  }
  void tap(const char* name) {
    QWidget* w = find(name);
    // A failed assert leaves this helper but not the test that called it, so the steps after it
    // still run.
    ASSERT_NE(w, nullptr) << name;
    // A stepper button takes taps on its tap area (the event goes to the widget given).
    if (auto* button = qobject_cast<ActionButton*>(w)) w = button->findChild<InkwellWidget*>();
    click(w);
  }
  QStringList toastTexts() {
    QStringList out;
    for (auto* toast : ToastHost::of(root)->toasts()) out << toast->messageLabel()->fullText();
    return out;
  }
  void screenshot(const char* name) {
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    if (ModalFrame* f = topFrame()) {
      // Without this wait the picture could catch the dialog half faded in.
      EXPECT_TRUE(QTest::qWaitFor([f] { return f->graphicsEffect() == nullptr; }, 2000));
    }
    QApplication::processEvents();
    zelmora_test::writePng(root->grab(), folder + u'/' + qs(name) + qs(".png"));
  }
  // The edit cart of a loaded order.
  const SharedItems<Product>& cartLines() const { return *cart->activeCart().items; }

  // A placed order whose tea line has 3 units, 1 already voided for "Wrong".
  Order orderWithVoidedTea(ProductType type = ProductType::simple, std::int64_t refund = 0) {
    Order order = order_test::placedOrder();
    OrderItem& tea = order.orderItems[0];
    tea.qty = 3;
    tea.deleteQty = 1;
    tea.reason = qs("Wrong");
    // The stock return already recorded for the line. A value above what is voided makes the order
    // refuse a further void, which the refusal test uses.
    tea.qtyRefundIngredient = refund;
    tea.productType = type;
    return order;
  }
  // The order line as the edit panel hands it to the sheet.
  static Product teaLineFor(ProductType type = ProductType::simple) {
    Product p = pd::item("tea", 30000, type);
    // This id ties the product to the tea line of the loaded order, and 2 is what that line has
    // left: 3 ordered less 1 voided.
    p.orderItemId = qs("l1");
    p.quantity = 2;
    return p;
  }

  std::shared_ptr<zelmora_test::ManualTimerScheduler> timers =
      std::make_shared<zelmora_test::ManualTimerScheduler>();
  catalogue_test::CatalogueFixture catalogue;
  std::shared_ptr<pd::FakeDetailSettings> detailSettings =
      std::make_shared<pd::FakeDetailSettings>();
  std::shared_ptr<pd::FakeProductInteractor> detailInteractor =
      std::make_shared<pd::FakeProductInteractor>();
  std::shared_ptr<ProductDetailBloc> made;
};

// The item's own price is 0 and the price comes from the size. It is already visible, which the
// visibility tests use as their starting point.
Product sizedDrink() {
  Product p = pd::item("milk-tea", 0);
  p.name = qs("Milk tea");
  p.productSizes = {pd::size("S", 3500), pd::size("M", 4000), pd::size("L", 4500)};
  p.visibility = ItemVisibilityEnum::visible;
  return p;
}

// An item of the sample shop's dollar catalogue.
Product sampleItem(const char* id) {
  QFile file(zelmora_test::sourcePath(u"sample_backend/data/catalog_usd.json"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const Json tree = parseJson(file.readAll().toStdString());
  for (const Json& each : tree["products"])
    if (each["id"] == id) return Product::fromJson(each);
  // An unknown id is recorded as a failure and an empty item is returned, so the test reports the
  // id instead of stopping inside this helper.
  ADD_FAILURE() << id;
  return {};
}

TEST_F(ProductDetailSheetTest, AnItemWithoutIdSendsNothingAndShowsTheEmptyPicture) {
  signIn({UP::kiosk_create_order});
  // Without an id there is nothing to ask the backend for. The holder stays without a product,
  // although the interactor would have answered with success.
  auto shown = open(Product{});
  EXPECT_TRUE(detailInteractor->byIdCalls.empty());
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(made->state().product.has_value());
  EXPECT_TRUE(find("productDetailEmpty")->isVisible());
  EXPECT_EQ(find("productAddButton"), nullptr);
  QTest::keyClick(topFrame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  // `made` still refers to the holder, so this shows that the closing sheet closed it, not that it
  // was destroyed.
  EXPECT_TRUE(made->isClosed()) << "the sheet's own holder goes with it";
}

TEST_F(ProductDetailSheetTest, ASizedDrinkLoadsForTheShopAndReturnAddsItAfterTheSizeIsChosen) {
  signIn({UP::kiosk_create_order});
  auto shown = open(sizedDrink());
  ASSERT_EQ(detailInteractor->byIdCalls.size(), 1u);
  EXPECT_EQ(detailInteractor->byIdCalls[0].id, qs("milk-tea"));
  EXPECT_EQ(detailInteractor->byIdCalls[0].shopId, qs("shop-1"));
  EXPECT_EQ(textOf("productDetailName"), qs("Milk tea"));
  EXPECT_EQ(find<ProductVisibilityButton>("productVisibility")->label(), qs("Visible"));
  EXPECT_EQ(find("recipeButton"), nullptr) << "the item tracks no stock";
  auto* add = find<ButtonContainer>("productAddButton");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(textOf("productAddLabel"), qs("Add item"));
  EXPECT_EQ(textOf("productAddTitle"), qs("Ordered"));

  tap("size_M");
  ASSERT_TRUE(made->validate());
  ASSERT_TRUE(made->state().sizeSelected);
  EXPECT_EQ(made->state().sizeSelected->id, qs("M"));
  tap("productPlus");
  EXPECT_EQ(textOf("productQuantity"), qs("2"));
  // Two units of size M at 4000 make 8000, shown as $80.00.
  EXPECT_EQ(textOf("productAddPrice"), qs("$80.00"));
  EXPECT_FALSE(add->options().disabled);
  EXPECT_EQ(lowContrastTexts(topFrame()->box()), QStringList());
  screenshot("product_detail_sized_drink");

  // Focused as if by Tab, so the sale is completed from the keyboard alone.
  add->setFocus(Qt::TabFocusReason);
  QTest::keyClick(add, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000)) << "success closes the sheet";
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].quantity, 2);
  EXPECT_EQ(ProductExt::crrSize(cartLines()[0]), qs("M"));
}

// The sheet built in the smallest and the largest window, at that window's scale.
TEST_F(ProductDetailSheetTest, ScreenshotsAtTheEdgeSizes) {
  signIn({UP::kiosk_create_order});
  for (const QSize size : {QSize(960, 640), QSize(1920, 1080)}) {
    // The scale is set before the sheet is opened, because its sizes are worked out when it is
    // built. Changing it afterwards would test a sheet made for another window.
    Scale::instance().setWindowSize(size);
    root->resize(size);
    auto shown = open(sizedDrink());
    tap("size_M");
    ModalFrame* frame = topFrame();
    ASSERT_NE(frame, nullptr);
    // The whole box must lie inside the window, so a sheet too tall for 960 x 640 fails here and
    // not just in the picture.
    EXPECT_TRUE(QRect(QPoint(), size).contains(frame->box()->geometry()));
    screenshot(
        qPrintable(qs("product_detail_sized_drink_%1x%2").arg(size.width()).arg(size.height())));
    root->pop();
    // The sheet of one size has to be gone before the scale changes for the next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
}

TEST_F(ProductDetailSheetTest, AStockTrackedComboShowsItsGroupsAndItsRecipesOverTheirOwnHolder) {
  signIn({UP::kiosk_create_order});
  Product combo = sampleItem("sf-p061");
  // The next lines index into the groups, so a changed sample catalogue fails here with a clear
  // message instead of reading past the end.
  ASSERT_FALSE(combo.linkedProductGroups.empty());
  ASSERT_FALSE(combo.linkedProductGroups[0].linkedProducts.empty());
  // Stock tracking is switched on for one linked item, so the recipe button does not depend on
  // what the sample data says about tracking.
  combo.linkedProductGroups[0].linkedProducts[0].isInventoryTracking = true;
  auto shown = open(combo);
  EXPECT_NE(find("productComboContent"), nullptr);
  EXPECT_EQ(find("productDetailContent"), nullptr);
  ASSERT_NE(find("recipeButton"), nullptr);
  EXPECT_EQ(lowContrastTexts(topFrame()->box()), QStringList());
  screenshot("product_detail_sheet_combo");

  // Copied now, because opening the recipes replaces `made` with the holder of the recipe sheet.
  const std::shared_ptr<ProductDetailBloc> detail = made;
  tap("recipeButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("productRecipeBottomSheet") != nullptr; }, 2000));
  EXPECT_NE(made, detail) << "the recipe sheet has a holder of its own";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !detailInteractor->recipeCalls.empty(); }, 2000));
  EXPECT_EQ(detailInteractor->recipeCalls, (std::vector<QString>{qs("sf-p061")}));
  // Escape reaches the top dialog, so the recipes close and their holder with them. The detail
  // below keeps its own holder open and its task unfinished.
  QTest::keyClick(topFrame(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return made->isClosed(); }, 2000));
  EXPECT_FALSE(detail->isClosed()) << "the detail stays open under it";
  EXPECT_FALSE(shown->done);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

TEST_F(ProductDetailSheetTest, TheQuantityNeverGoesBelowOneAndABillableItemStaysAtOne) {
  signIn({UP::kiosk_create_order});
  // Each case opens a fresh sheet at 1 and presses one button. The third case shows that plus does
  // work on a plain item, so the billable item's 1 is a rule and not a dead button.
  struct Case {
    const char* what;
    ProductType type;
    const char* button;
    const char* expected;
  } cases[] = {
      {"minus at 1", ProductType::simple, "productMinus", "1"},
      {"plus on a billable item", ProductType::billable, "productPlus", "1"},
      {"plus on a plain item", ProductType::simple, "productPlus", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto shown = open(pd::item("tea", 1500, c.type));
    EXPECT_EQ(textOf("productQuantity"), qs("1"));
    tap(c.button);
    EXPECT_EQ(textOf("productQuantity"), qs(c.expected));
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  }
}

TEST_F(ProductDetailSheetTest, TheSheetWalksByTabAndEscapeClosesIt) {
  signIn({UP::kiosk_create_order});
  auto shown = open(pd::item("tea", 1500));
  // Five Tab presses give six names with the starting one. The note button comes last, after the
  // add button.
  const QStringList walk = tabWalk(find("productDetailClose"), 5);
  EXPECT_EQ(walk, (QStringList{qs("productDetailClose"), qs("productVisibilityButton"),
                               qs("productMinus"), qs("productPlus"), qs("productAddButton"),
                               qs("productNoteButton")}));
  // Sent to whichever widget has the focus, to show that Escape closes the sheet from inside it
  // too.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_TRUE(cartLines().empty()) << "closing saves nothing";
}

TEST_F(ProductDetailSheetTest, AProductLoadedAfterTheSheetCameInTakesTheFocusToItsAddButton) {
  installFocusFrame(*qApp);
  signIn({UP::kiosk_create_order});
  // Holds back the load, so the sheet finishes coming in while there is no product and no add
  // button to focus.
  zelmora_test::CoroGate gate;
  detailInteractor->gate = &gate;
  auto shown = open(pd::item("tea", 1500));
  ASSERT_TRUE(gate.hasWaiters()) << "the load is still on its way";
  gate.open();
  auto* add = find("productAddButton");
  ASSERT_NE(add, nullptr);
  // The add button is created only when the product arrives, after the sheet has settled, so the
  // focus has to move to it at that later point. The message names the widget that had the focus
  // instead.
  ASSERT_TRUE(QTest::qWaitFor([add] { return add->hasFocus(); }, 1000))
      << "the focus is on "
      << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                      : std::string("nothing"));
  ASSERT_NE(currentFocusFrame(), nullptr);
  EXPECT_EQ(currentFocusFrame()->parentWidget(), add);
  QTest::keyClick(add, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  EXPECT_EQ(cartLines().size(), 1u);
}

TEST_F(ProductDetailSheetTest, ANoteTurnsTheNoteBorderOrange) {
  signIn({UP::kiosk_create_order});
  auto shown = open(pd::item("tea", 1500));
  auto* note = find<FocusTapTarget>("productNoteButton");
  ASSERT_NE(note, nullptr);
  EXPECT_FALSE(note->property("hasNote").toBool());
  // The event goes straight to the holder, without the note dialog, so this checks that the button
  // follows the holder's state.
  made->add(EditNoteEvent{qs("less ice")});
  EXPECT_TRUE(note->property("hasNote").toBool());
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

TEST_F(ProductDetailSheetTest, ACartLineIsReplacedInPlace) {
  signIn({UP::kiosk_create_order});
  cart->add(AddItemEvent{pd::item("tea", 1500)});
  ASSERT_EQ(cartLines().size(), 1u);
  // Copied because the update below changes the cart's list, and the old uuid is needed for the
  // comparison.
  const Product line = cartLines()[0];
  auto shown = open(line, true);
  EXPECT_TRUE(detailInteractor->byIdCalls.empty()) << "an edit loads the line, not the item";
  EXPECT_EQ(textOf("productAddLabel"), qs("Update item"));
  tap("productPlus");
  tap("productAddButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  ASSERT_EQ(cartLines().size(), 1u);
  // The same uuid and still a single line mean that the line was changed where it stood. Removing
  // and adding it again would end with one line as well, so the count alone proves too little.
  EXPECT_EQ(cartLines()[0].uuid, line.uuid);
  EXPECT_EQ(cartLines()[0].quantity, 2);
}

TEST_F(ProductDetailSheetTest, AnOrderLineIsVoidedFirstAndReplacedByOneNewLine) {
  signIn({UP::kiosk_create_order});
  // load() gives the error as text, and "none" means that the order was taken over as the edit
  // cart.
  ASSERT_EQ(load(orderWithVoidedTea()), qs("none"));
  auto shown = open(teaLineFor(), true);
  EXPECT_EQ(textOf("productQuantity"), qs("2"));
  tap("productAddButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
  const OrderItem& tea = order().orderItems[0];
  // The earlier void of 1 and the new one of 2 make 3, so nothing of the old line is left to pay.
  // The replacement with its 2 units is a separate new line in the cart.
  EXPECT_EQ(tea.deleteQty, 3) << "exactly the remaining 2 were voided";
  EXPECT_EQ(tea.reason, qs("Edit item"));
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].quantity, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->state().addOrderItems->size() == 1; }, 2000));
}

TEST_F(ProductDetailSheetTest, ARefusalOnEitherSideLeavesOnlyTheOriginalLine) {
  signIn({UP::kiosk_create_order});
  // The edit can fail at two points: when the old line is voided and when the cart takes the new
  // one. In both cases the order must look as it did before. In the first, the return of 5 is
  // above the 2 units voided now and also above the total of 3.
  struct Case {
    const char* what;
    ProductType type;
    std::int64_t refund;  // a stock return above the new void makes the void refused
    bool toGoOnly;        // a time-billed line is refused by a shop without dine-in
    const char* toast;
  } cases[] = {
      {"void refused", ProductType::simple, 5, false, "Quantity remove invalid!"},
      {"cart refuses the new line", ProductType::billable, 0, true,
       "The service does not support adding to takeaway orders!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.toGoOnly) {
      // The shop is not set back after this case, so a case added behind it would run with the
      // takeaway shop as well.
      cartInteractor->shop = cart_test::shopAllowing(false, true, CartType::toGo);
      cart->add(InitCartEvent{});
    }
    ASSERT_EQ(load(orderWithVoidedTea(c.type, c.refund)), qs("none"));
    auto shown = open(teaLineFor(c.type), true);
    tap("productAddButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
    EXPECT_EQ(toastTexts().value(0), qs(c.toast));
    EXPECT_FALSE(shown->done) << "the sheet stays open";
    const OrderItem& tea = order().orderItems[0];
    // Still the 1 unit from before. When the cart is the side that refuses, the void of the other
    // 2 must not remain either, or the guest would lose units without getting the new line.
    EXPECT_EQ(tea.deleteQty, 1);
    EXPECT_EQ(tea.reason, qs("Wrong")) << "the first void is kept as it was";
    EXPECT_EQ(tea.qtyRefundIngredient, c.refund);
    EXPECT_TRUE(cartLines().empty());
    EXPECT_TRUE(bloc->state().addOrderItems->empty());
    root->pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
    // Lets the toast run out, since the next case reads the first toast and would otherwise find
    // this one.
    timers->advance(ToastHost::kDuration + 1s);
  }
}

TEST_F(ProductDetailSheetTest, WithoutTheCreateOrderRightTheAddButtonIsOff) {
  signIn({});
  auto shown = open(pd::item("tea", 1500));
  auto* add = find<ButtonContainer>("productAddButton");
  ASSERT_NE(add, nullptr);
  // The plain tea needs no choices, so the missing right is what keeps the button off. The steps
  // after this try both the key and the mouse.
  EXPECT_TRUE(add->options().disabled);
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Return);
  click(add);
  EXPECT_TRUE(cartLines().empty());
  EXPECT_FALSE(shown->done);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// --- visibility ------------------------------------------------------------------------------

TEST_F(ProductDetailSheetTest, OnlyAKioskManagerSkipsThePinAndTheSameVisibilityIsStillSent) {
  // A manager is not asked and the change goes out with an empty approver. The other user holds
  // the PIN-bypass right but is still asked once, and the id from the prompt, m-9, is sent as the
  // approver.
  struct Case {
    const char* what;
    std::vector<UserPermissionEnum> rights;
    UserRole role;
    int pinAsked;
    QString approvedBy;
  } cases[] = {
      {"kiosk manager", {}, UserRole::manager, 0, QString()},
      {"PIN-bypass cashier",
       {UP::kiosk_by_pass_verify_pin, UP::kiosk_create_order},
       UserRole::food_runner,
       1,
       qs("m-9")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    signIn(c.rights, false, c.role);
    // The prompt and the interactor live through both cases, so their records are cleared to count
    // this case alone. The catalogue's stream count is not cleared and is compared with its value
    // from before.
    prompt->asked = 0;
    prompt->answer = qs("m-9");
    detailInteractor->visibilityCalls.clear();
    const int streams = catalogue.fake->productStreams;
    auto shown = open(sizedDrink());
    tap("productVisibilityButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectVisibilityDialog") != nullptr; }, 2000));
    EXPECT_EQ(prompt->asked, c.pinAsked);
    EXPECT_EQ(find("visibility_hidden"), nullptr) << "hidden is never offered";
    if (c.pinAsked == 0) {
      EXPECT_EQ(lowContrastTexts(topFrame()->box()), QStringList());
      screenshot("product_visibility_dialog");
    }
    // The drink is visible already, so this picks the value it has. The call must be sent all the
    // same.
    tap("visibility_visible");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000)) << "success closes";
    ASSERT_EQ(detailInteractor->visibilityCalls.size(), 1u);
    const auto& call = detailInteractor->visibilityCalls[0];
    EXPECT_EQ(call.id, qs("milk-tea"));
    EXPECT_EQ(call.visibility, ItemVisibilityEnum::visible);
    EXPECT_EQ(call.shopId, qs("shop-1"));
    EXPECT_EQ(call.approvedById, c.approvedBy);
    EXPECT_EQ(toastTexts().value(0), qs("Update successfully"));
    EXPECT_EQ(catalogue.fake->productStreams, streams + 1) << "the catalogue is reloaded";
    timers->advance(ToastHost::kDuration + 1s);
    // The catalogue has manual timers of its own, apart from those of the toasts, and both are run
    // forward before the next case.
    catalogue.timers->advance(1s);
  }
}

TEST_F(ProductDetailSheetTest, ARefusedVisibilityChangeShowsItsTextAndKeepsTheSheet) {
  signIn({}, false, UserRole::manager);
  // The refusal brings no message, so the toast falls back on a key of its own, which is shown as
  // it is.
  detailInteractor->visibilityAnswer = [] { return BaseResponse<bool>{.isSuccess = false}; };
  auto shown = open(sizedDrink());
  tap("productVisibilityButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectVisibilityDialog") != nullptr; }, 2000));
  // By keyboard: Tab from the first choice, Return picks.
  const QStringList walk = tabWalk(find("visibility_visible"), 1);
  // The walk's first entry is the widget it starts from, so index 1 is where a single Tab leads.
  EXPECT_EQ(walk.value(1), qs("visibility_unavailable"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !toastTexts().isEmpty(); }, 2000));
  EXPECT_EQ(toastTexts().value(0), qs("update_visibility_failed"));
  EXPECT_FALSE(shown->done);
  // The button still shows the old value, so the sheet must not show the new visibility before the
  // change has succeeded.
  EXPECT_EQ(find<ProductVisibilityButton>("productVisibility")->label(), qs("Visible"));
  EXPECT_EQ(detailInteractor->visibilityCalls[0].visibility, ItemVisibilityEnum::unavailable);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

TEST_F(ProductDetailSheetTest, ADismissedPinOrDialogSendsNothing) {
  signIn({UP::kiosk_by_pass_verify_pin});
  // An empty answer stands for a dismissed prompt, and the dialog must then not open. The second
  // attempt gets past the PIN and is given up in the dialog instead, so both ways out are covered.
  prompt->answer = QString();
  auto shown = open(sizedDrink());
  tap("productVisibilityButton");
  QApplication::processEvents();
  EXPECT_EQ(prompt->asked, 1);
  EXPECT_EQ(find("selectVisibilityDialog"), nullptr);
  prompt->answer = qs("m-9");
  tap("productVisibilityButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectVisibilityDialog") != nullptr; }, 2000));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return find("selectVisibilityDialog") == nullptr; }, 2000));
  EXPECT_TRUE(detailInteractor->visibilityCalls.empty());
  EXPECT_FALSE(shown->done);
  root->pop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown->done; }, 2000));
}

// --- catalogue item actions ----------------------------------------------------------------------

class ProductActionsTest : public ProductDetailSheetTest {
 protected:
  // Fills the catalogue with one item for each path: added directly, hidden, opened in the detail,
  // and billed by time. The two codes are stored in different letter cases for the scan test.
  ProductActionsTest() {
    Product quick = catalogue_test::item("quick", "Quick tea", 1500);
    quick.isCreateQuickly = true;
    quick.skuCode = qs("tea-01");
    Product hidden = catalogue_test::item("hidden", "Old cake", 2000);
    hidden.visibility = ItemVisibilityEnum::hidden;
    hidden.skuCode = qs("CAKE-9");
    Product sized = sizedDrink();
    sized.isDetail = true;
    Product service = catalogue_test::item("pool", "Pool table", 6000);
    service.type = ProductType::billable;
    service.isCreateQuickly = true;
    catalogue.fake->server = {quick, hidden, sized, service};
    catalogue.bloc->add(GetProductsEvent{});
    // The items arrive through a stream after the event, so the constructor waits for all four,
    // the hidden one included, before a test looks one up.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return catalogue.bloc->state().products->size() == 4; }, 2000));
  }

  ProductActions actions() {
    ProductActions::Deps deps;
    deps.products = catalogue.bloc;
    deps.cart = cart;
    deps.order = bloc;
    deps.user = user;
    // Notes the id instead of opening the sheet, so a test can tell an opened detail from a direct
    // add.
    deps.openDetail = [this](QWidget*, Product p) -> QCoro::Task<> {
      opened.push_back(p.id.value_or(QString()));
      co_return;
    };
    return ProductActions(std::move(deps));
  }
  // Returns a copy, because the catalogue's list can be replaced by a later load. An unknown id is
  // recorded as a failure.
  Product catalogueItem(const char* id) const {
    for (const Product& p : *catalogue.bloc->state().products)
      if (p.id == qs(id)) return p;
    ADD_FAILURE() << id;
    return {};
  }

  std::vector<QString> opened;
};

TEST_F(ProductActionsTest, ScannedCodesIgnoreCaseAndFindHiddenItems) {
  const ProductActions a = actions();
  // The codes are given in the opposite letter case to the stored ones: "TEA-01" has to find
  // "tea-01" and "cake-9" has to find "CAKE-9".
  struct Case {
    const char* code;
    std::optional<QString> id;
  } cases[] = {{"TEA-01", qs("quick")}, {"cake-9", qs("hidden")}, {"nope", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const auto found = a.availableProductScanned(qs(c.code));
    EXPECT_EQ(found ? found->id : std::nullopt, c.id);
  }
}

TEST_F(ProductActionsTest, AQuickItemGoesStraightInAndADetailedOneOpensItsDetail) {
  signIn({UP::kiosk_create_order});
  const ProductActions a = actions();
  a.addProduct(page, catalogueItem("quick"));
  ASSERT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].id, qs("quick"));
  EXPECT_TRUE(opened.empty());
  // The drink is marked for its detail, so this call must leave the cart at the one line added
  // before.
  a.addProduct(page, catalogueItem("milk-tea"));
  EXPECT_EQ(opened, (std::vector<QString>{qs("milk-tea")}));
  EXPECT_EQ(cartLines().size(), 1u);
}

TEST_F(ProductActionsTest, ARunningServiceIsRefusedWithTheChecksToast) {
  signIn({UP::kiosk_create_order});
  const ProductActions a = actions();
  a.addProduct(page, catalogueItem("pool"));
  ASSERT_EQ(cartLines().size(), 1u);
  // The first add starts the service. The second must neither add another line nor raise the
  // quantity, unlike a plain item that can be ordered again.
  a.addProduct(page, catalogueItem("pool"));
  EXPECT_EQ(cartLines().size(), 1u);
  EXPECT_EQ(cartLines()[0].quantity, 1);
  EXPECT_EQ(toastTexts().value(0), qs("Service is processing in the order"));
}

TEST_F(ProductActionsTest, WithoutTheCreateOrderRightATapOpensTheDetailAndAScanAddsNothing) {
  signIn({});
  const ProductActions a = actions();
  a.addProduct(page, catalogueItem("quick"));
  EXPECT_EQ(opened, (std::vector<QString>{qs("quick")}));
  // The last argument marks the call as a scan. The count of opened details stays at 1 from the
  // tap before it.
  a.addProduct(page, catalogueItem("quick"), true);
  EXPECT_EQ(opened.size(), 1u) << "a scan opens nothing either";
  EXPECT_TRUE(cartLines().empty());
}

TEST(CartErrorMessageTest, KnownKeysAreTranslatedAndOtherTextsShownUnchanged) {
  EXPECT_EQ(cartErrorMessage(qs("out_of_stock")), qs("The product is out of stock!"));
  // A text that is not a known key passes through unchanged, so a message written by the server
  // still reaches the user.
  EXPECT_EQ(cartErrorMessage(qs("Kitchen closed")), qs("Kitchen closed"));
}

TEST(ProductVisibilityButtonTest, ThePillNamesEachVisibility) {
  // This test has no window rig, so it sets up the design scale itself for as long as the test
  // runs.
  zelmora_test::ScopedDesignScale scale;
  struct Case {
    std::optional<ItemVisibilityEnum> visibility;
    const char* label;
  } cases[] = {{ItemVisibilityEnum::visible, "Visible"},
               {ItemVisibilityEnum::unavailable, "Unavailable"},
               {ItemVisibilityEnum::hidden, "Hidden"},
               {std::nullopt, "Unknown"}};
  for (const auto& c : cases) {
    Product p;
    p.visibility = c.visibility;
    ProductVisibilityButton pill(p, {});
    // The pill stands alone, without a window to inherit the style from or a layout to size it.
    // Both are done by hand, because the contrast check needs the real colours and a real size.
    pill.setStyleSheet(Theme::styleSheet());
    pill.resize(pill.sizeHint());
    EXPECT_EQ(pill.label(), qs(c.label));
    EXPECT_EQ(lowContrastTexts(&pill), QStringList()) << c.label;
  }
}

}  // namespace
}  // namespace zelmora::cart_view_test
