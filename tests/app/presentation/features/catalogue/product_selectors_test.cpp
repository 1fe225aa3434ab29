// The size, option, add-on and combo selectors of the product detail over a real detail
// holder fed the sample shop's items (its catalogue file read through the product codec) by a
// fake interactor. Every event a view adds is recorded before the holder handles it.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/product/widgets/linked_product_option_type_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_combo_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_option_size_group_widget.h"
#include "app/presentation/features/catalogue/product/widgets/product_topping_group_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/themed_label.h"
#include "tests/app/presentation/features/cart/cart_view_rig.h"
#include "tests/app/presentation/features/catalogue/product_detail_fakes.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora::product_detail_test {
namespace {

using namespace Qt::Literals::StringLiterals;

using LT = LinkedProductType;
using V = ItemVisibilityEnum;

// The sample shop's dollar catalogue, by product id.
const std::map<QString, Product>& sampleCatalogue() {
  // The file is read and decoded once, on the first call, and kept in a function-local static for
  // the rest of the run. Callers share that one const map, so a test that wants to alter an item
  // works on a copy from sample().
  static const std::map<QString, Product> products = [] {
    QFile file(zelmora_test::sourcePath(u"sample_backend/data/catalog_usd.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const Json tree = parseJson(file.readAll().toStdString());
    std::map<QString, Product> byId;
    for (const Json& each : tree["products"]) {
      Product p = Product::fromJson(each);
      // A product without an id is filed under the empty string, and a repeated id replaces the
      // earlier entry.
      byId[p.id.value_or(QString())] = p;
    }
    return byId;
  }();
  return products;
}

// Gives a copy, so a test may change its fields without touching the shared catalogue. An unknown
// id records a failure that names it and returns an empty Product, because dereferencing end()
// would be undefined.
Product sample(const char* id) {
  const auto found = sampleCatalogue().find(qs(id));
  EXPECT_NE(found, sampleCatalogue().end()) << id;
  return found == sampleCatalogue().end() ? Product{} : found->second;
}

// The texts of a header line as they read.
QString lineText(const QWidget* line) {
  // A header is built of several labels, so their texts are joined: "sugar" and "*" read as
  // "sugar*". Labels hidden within the line are skipped, while a hidden ancestor of the line makes
  // no difference, since visibility is asked relative to the line. A null line reads as "(none)",
  // which turns a failed lookup into a readable mismatch.
  QString text;
  if (!line) return u"(none)"_s;
  for (const ElidedLabel* label : line->findChildren<ElidedLabel*>())
    if (label->isVisibleTo(line)) text += label->fullText();
  return text;
}

// Fixture that puts one product into the holder with load(), places views over it with mount(),
// then taps or types and checks three things: the events sent, the holder's new state and the
// redrawn widgets. A test calls load() before mount(), and signInAt() before mounting when the
// shop's setting matters. Widgets are looked up by object name again after each action, since a
// redraw may have replaced them.
class SelectorTest : public ::testing::Test {
 protected:
  SelectorTest() {
    // The event arrives as an untyped pointer, so a cast is valid only after its exact type has
    // matched. The counter rises for any event, including those no vector keeps, which lets a test
    // prove that a tap sent nothing at all.
    bloc->observeEvents([this](const std::type_info& type, const void* event) {
      ++events;
      if (type == typeid(SetProductSizeEvent))
        sizeEvents.push_back(*static_cast<const SetProductSizeEvent*>(event));
      else if (type == typeid(ReduceOptionTypeEvent))
        optionEvents.push_back(*static_cast<const ReduceOptionTypeEvent*>(event));
      else if (type == typeid(ReduceLinkedProductEvent))
        linkedEvents.push_back(*static_cast<const ReduceLinkedProductEvent*>(event));
      else if (type == typeid(ReduceLinkedProductOptionsEvent))
        comboOptionEvents.push_back(*static_cast<const ReduceLinkedProductOptionsEvent*>(event));
    });
    window.setStyleSheet(Theme::styleSheet());
    window.setObjectName(qs("window"));
    window.resize(1280, 800);
    auto* content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(24);
    // The trailing stretch takes the spare height, so views stay at the top. mount() relies on it
    // being the last item of the column.
    column->addStretch(1);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new TransparentScrollArea(content));
  }
  // The locale belongs to a process-wide singleton. Putting English back here, and not at the end
  // of a test, also covers tests that leave early through a failed ASSERT.
  ~SelectorTest() override {
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
    user->close();
  }

  // The interactor answers with a copy of the product, and the state is checked straight after
  // add(), so the load has to complete within that call. The event counter restarts afterwards,
  // leaving the load itself out of a test's counts, while the recorded vectors are not cleared. A
  // failed ASSERT leaves this method only, not the calling test.
  void load(const Product& product) {
    interactor->byIdAnswer = [product] {
      return BaseResponse<Product>{.data = product, .isSuccess = true};
    };
    bloc->add(GetProductByIdEvent{product.id.value_or(QString()), qs("shop-sf")});
    ASSERT_EQ(bloc->state().status, ProductStatus::success);
    events = 0;
  }

  // Inserts the view just before the stretch, so several views stack in the order they are
  // mounted. The layout gives the view a parent inside the window, which then owns it; a test may
  // still delete it earlier. isHidden() is also true for a new widget nobody has hidden, so the
  // explicit show/hide attribute tells a view that hid itself from one not shown yet.
  template <class W>
  W* mount(W* view) {
    column->insertWidget(column->count() - 1, view);
    // As the layout would from the event loop, unless the view hid itself.
    if (!(view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide))) view->show();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Keyboard focus needs an active window, so the Tab and key tests depend on this wait.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    return view;
  }

  // The current shop of the session, with the layout setting given (none: no shop at all).
  void signInAt(std::optional<bool> expandAddOnModifier) {
    // Without a setting nothing is fetched, so the session keeps whatever shop it had: none, for a
    // new UserCubit.
    if (!expandAddOnModifier) return;
    Shop shop;
    shop.shopId = qs("shop-sf");
    shop.setting.layout.expandAddOnModifier = *expandAddOnModifier;
    auth->profile.shop = shop;
    UserInfo info;
    info.id = qs("user-1");
    auth->profile.user = info;
    // Filling the profile is not enough. getUserInfo() carries it into the session's state, and
    // the assertion below confirms that the shop arrived there.
    zelmora_test::runTask(user->getUserInfo());
    ASSERT_TRUE(user->state().currentShop);
  }

  // Searches the whole window, so views mounted together share one space of names. Gives null when
  // no widget has both the name and the type asked for.
  template <class W = QWidget>
  W* find(const QString& name) const {
    return window.findChild<W*>(name);
  }
  template <class W = QWidget>
  W* find(const char* name) const {
    return find<W>(qs(name));
  }

  // A pointer tap: on a stepper button its tap area, else the middle of the widget.
  void click(const QString& name) {
    QWidget* w = find(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    if (auto* button = qobject_cast<ActionButton*>(w)) w = button->findChild<InkwellWidget*>();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    // The tap may have replaced the widget that was clicked, so `w` is not touched after this and
    // the next lookup sees the new content.
    settle();
  }
  // What the event loop does after a redraw: old content deleted, layouts redone.
  static void settle() {
    // Deferred deletions are named explicitly because plain event processing outside the event
    // loop leaves them waiting. Deleting or laying out can post further events, so the pair is
    // sent three times to catch such follow-up work.
    for (int pass = 0; pass < 3; ++pass) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
  }
  void click(const char* name) { click(qs(name)); }

  // Reads the quantity from the holder's state, not from the card. An unknown id gives -1, which
  // cannot be mistaken for an item standing at 0. The groups are dereferenced, so a product must
  // be loaded first.
  std::int64_t quantityOf(const QString& itemId) const {
    for (const auto& g : *bloc->state().linkedProductGroups)
      for (const auto& e : g.linkedProducts)
        if (e.id == itemId) return e.quantity;
    return -1;
  }
  // Reads the holder's state. A type without an option list counts as empty, and the loop keeps
  // that temporary list alive until it ends. An unknown id reads as not selected.
  bool optionSelected(const QString& optionId) const {
    for (const auto& type : *bloc->state().productOptionTypes)
      for (const auto& o : type.productOptions.value_or(std::vector<ProductOption>{}))
        if (o.id == optionId) return o.isSelected;
    return false;
  }
  // A name that finds no widget reads as not dimmed.
  bool dimmed(const QString& name) const {
    const QWidget* w = find(name);
    return w && isDimmed(w);
  }
  bool dimmed(const char* name) const { return dimmed(qs(name)); }

  // The object names focus visits: `first`, then one per Tab (an unnamed tap area reads as
  // its named holder).
  static QStringList tabWalk(QWidget* first, int tabs) {
    const auto nameOf = [](QWidget* w) {
      if (!w) return qs("(none)");
      for (; w; w = w->parentWidget())
        if (!w->objectName().isEmpty()) return w->objectName();
      return qs("(unnamed)");
    };
    // The Tab reason makes this count as keyboard focus, like the moves that follow.
    first->setFocus(Qt::TabFocusReason);
    QStringList names{nameOf(QApplication::focusWidget())};
    for (int i = 0; i < tabs; ++i) {
      // The key goes to whichever widget holds the focus now, so the walk follows the real Tab
      // chain. The result has tabs + 1 names: five Tabs give six.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      names << nameOf(QApplication::focusWidget());
    }
    return names;
  }

  FakeUtilsContext utils;
  zelmora_test::ScopedDesignScale scale;
  // The holder is constructed from the settings and the interactor, and members are initialised in
  // declaration order, so these two must stay above it.
  std::shared_ptr<FakeDetailSettings> settings = std::make_shared<FakeDetailSettings>();
  std::shared_ptr<FakeProductInteractor> interactor = std::make_shared<FakeProductInteractor>();
  std::shared_ptr<ProductDetailBloc> bloc =
      std::make_shared<ProductDetailBloc>(settings, interactor);
  std::shared_ptr<cart_view_test::ProfileAuth> auth =
      std::make_shared<cart_view_test::ProfileAuth>();
  std::shared_ptr<UserCubit> user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  int events = 0;
  std::vector<SetProductSizeEvent> sizeEvents;
  std::vector<ReduceOptionTypeEvent> optionEvents;
  std::vector<ReduceLinkedProductEvent> linkedEvents;
  std::vector<ReduceLinkedProductOptionsEvent> comboOptionEvents;
  // Members are destroyed in reverse order. Declared after the holder, the session and the event
  // vectors, the window goes first, and its views are destroyed while everything they or the
  // observer use still exists.
  QWidget window;
  QVBoxLayout* column = nullptr;
};

// ---- sizes and the block around them

TEST_F(SelectorTest, SizeCellsShowTheirPriceAndTheStruckListPriceAndOnlyAnotherSizeIsChosen) {
  load(sample("sf-p001"));  // S $1.00, M $1.20, L $1.40 discounted to $1.16
  auto* group = mount(new ProductOptionSizeGroupWidget(bloc, *bloc->state().product));
  EXPECT_EQ(find<ElidedLabel>("modifiersTitle")->fullText(), qs("Modifiers"));
  // The title and its required mark are two labels, so they are read together.
  EXPECT_EQ(
      find<ElidedLabel>("sizeTitle")->fullText() + find<ElidedLabel>("sizeRequired")->fullText(),
      qs("Size*"));
  EXPECT_EQ(find<ChoiceCell>("size_sf-p001-S")->text(), qs("S ($1.00)"));
  // A discounted size reads as the price to pay followed by the list price, $1.16 then $1.40,
  // while an undiscounted one shows a single price.
  EXPECT_EQ(find<ChoiceCell>("size_sf-p001-L")->text(), qs("L ($1.16 $1.40)"));
  // Nothing has been tapped yet: loading alone has already selected S.
  EXPECT_TRUE(find<ChoiceCell>("size_sf-p001-S")->isSelected());

  click("size_sf-p001-M");
  ASSERT_EQ(sizeEvents.size(), 1u);
  EXPECT_EQ(sizeEvents[0].size.id, qs("sf-p001-M"));
  EXPECT_EQ(bloc->state().sizeSelected->id, qs("sf-p001-M"));
  EXPECT_TRUE(find<ChoiceCell>("size_sf-p001-M")->isSelected());
  EXPECT_FALSE(find<ChoiceCell>("size_sf-p001-S")->isSelected());

  // Comparing the total count, not just the size events, shows that tapping the chosen size sends
  // no event of any kind.
  const int before = events;
  click("size_sf-p001-M");
  EXPECT_EQ(events, before);  // a size is changed, never cleared
  EXPECT_TRUE(group->isVisibleTo(&window));
}

TEST_F(SelectorTest, TheModifiersBlockFollowsTheKindOfItem) {
  struct Case {
    const char* id;
    bool modifiers;
    bool sizes;
    QStringList optionTypes;
  };
  // `modifiers` is whether the block as a whole is visible and `sizes` whether its size part is.
  // An item may have one without the other: sf-p063 has option types but no sizes, and sf-p002 has
  // sizes.
  const Case cases[] = {
      {"sf-p064", false, false, {}},  // a time-billed service: neither sizes nor options
      {"sf-p068", false, false, {}},
      {"sf-p063", true, false, {qs("sf-p063-ot-colour"), qs("sf-p063-ot-capacity")}},
      {"sf-p002", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    load(sample(c.id));
    auto* group = mount(new ProductOptionSizeGroupWidget(bloc, *bloc->state().product));
    EXPECT_EQ(group->isVisibleTo(&window), c.modifiers);
    // sizes() may be null, which counts as no size part.
    EXPECT_EQ(group->sizes() != nullptr && group->sizes()->isVisibleTo(&window), c.sizes);
    // An item without sizes must have no size cells at all, not merely hidden ones.
    EXPECT_EQ(group->findChildren<ChoiceCell*>(QRegularExpression(qs("^size_"))).isEmpty(),
              !c.sizes);
    if (!c.optionTypes.isEmpty()) {
      QStringList shown;
      for (QWidget* w : group->findChildren<ProductOptionTypeWidget*>()) shown << w->objectName();
      QStringList expected;
      for (const QString& id : c.optionTypes) expected << u"optionType_"_s + id;
      // Joined into one string, the names are compared in order as well, and a mismatch prints the
      // whole list.
      EXPECT_EQ(shown.join(u' ').toStdString(), expected.join(u' ').toStdString());
    }
    // The old block has to go before the next load, or it would redraw for the next product and
    // its names would be found beside the new block's.
    delete group;
  }
}

// ---- option types

Product drinkWithTypes(std::vector<ProductOptionType> types) {
  Product p = item("drink", 2000);
  p.productOptionTypes = std::move(types);
  return p;
}

TEST_F(SelectorTest, AFullMultiChoiceTypeDimsTheRestAndItsChosenValuesStillClear) {
  // A hidden option keeps its cell and is only dimmed, unlike a hidden add-on, which gets no card
  // at all.
  ProductOption hidden = option("milk", "rice");
  hidden.visibility = V::hidden;
  load(drinkWithTypes(
      {optionType("milk", true,
                  {option("milk", "almond"), option("milk", "oat"), option("milk", "soy"), hidden},
                  2),
       optionType("empty", false, {})}));
  mount(new ProductOptionTypeListWidget(bloc));
  EXPECT_EQ(lineText(find("optionTypeHeader_milk")), qs("milk (Multi-choices allowance) (Max: 2)"));
  EXPECT_EQ(find("optionType_empty"), nullptr);  // a type without options is left out
  EXPECT_TRUE(dimmed("option_rice"));            // shown, but not to be chosen

  // The type takes at most 2. Almond and oat fill it, so soy at 0 dims, while the two chosen ones
  // stay enabled, as otherwise nothing could be cleared to make room.
  click("option_almond");
  click("option_oat");
  ASSERT_EQ(optionEvents.size(), 2u);
  EXPECT_TRUE(optionEvents[1].isSelected);
  EXPECT_TRUE(dimmed("option_soy"));
  EXPECT_FALSE(dimmed("option_almond"));

  const int before = events;
  click("option_soy");
  EXPECT_EQ(events, before);
  EXPECT_FALSE(optionSelected(qs("soy")));

  // Clearing oat leaves 1 of 2 chosen, which makes soy available again.
  click("option_oat");
  ASSERT_EQ(optionEvents.size(), 3u);
  EXPECT_FALSE(optionEvents[2].isSelected);
  EXPECT_FALSE(optionSelected(qs("oat")));
  EXPECT_FALSE(dimmed("option_soy"));
}

TEST_F(SelectorTest, ASingleChoiceTypeIsRequiredNeverFullAndItsValueClearsOnATap) {
  ProductOption unavailable = option("sugar", "0");
  unavailable.visibility = V::unavailable;
  load(drinkWithTypes(
      {optionType("sugar", false, {option("sugar", "100"), option("sugar", "50"), unavailable}),
       optionType("extras", true, {option("extras", "a"), option("extras", "b")})}));
  mount(new ProductOptionTypeListWidget(bloc));
  EXPECT_EQ(lineText(find("optionTypeHeader_sugar")), qs("sugar*"));
  EXPECT_EQ(lineText(find("optionTypeHeader_extras")), qs("extras (Multi-choices allowance)"));
  EXPECT_TRUE(dimmed("option_0"));

  // Two taps make two events: the view sends no separate event to clear 100. The holder drops it
  // when 50 is selected, since the type allows one value.
  click("option_100");
  click("option_50");
  ASSERT_EQ(optionEvents.size(), 2u);
  EXPECT_TRUE(optionEvents[1].isSelected);
  EXPECT_TRUE(optionSelected(qs("50")));
  EXPECT_FALSE(optionSelected(qs("100")));
  // A single-choice type holding its one value does not dim the others, because tapping one of
  // them is how the value is changed.
  EXPECT_FALSE(dimmed("option_100"));

  // Tapping the chosen value clears it even though the type is marked required. A size behaves
  // differently and stays chosen.
  click("option_50");
  ASSERT_EQ(optionEvents.size(), 3u);
  EXPECT_FALSE(optionEvents[2].isSelected);
  EXPECT_FALSE(optionSelected(qs("50")));

  // Without a maximum a multi-choice type never fills up.
  click("option_a");
  click("option_b");
  EXPECT_TRUE(optionSelected(qs("a")) && optionSelected(qs("b")));
}

TEST_F(SelectorTest, MissingNamesShowAsEmptyText) {
  ProductOptionType type = optionType("t", false, {option("t", "o")});
  // The helpers give things their id as a name, so the names are taken away after building. With
  // no name the required header shrinks to its star, and the other texts become empty.
  type.name.reset();
  (*type.productOptions)[0].name.reset();
  Product p = drinkWithTypes({type});
  LinkedProductGroup g = group("g", LT::addons, {linked("x", 100)});
  g.name.reset();
  g.linkedProducts[0].name.reset();
  p.linkedProductGroups = {g};
  load(p);
  mount(new ProductOptionTypeListWidget(bloc));
  mount(new ProductToppingGroupWidget(bloc));
  EXPECT_EQ(lineText(find("optionTypeHeader_t")), qs("*"));
  EXPECT_EQ(find<ChoiceCell>("option_o")->text(), QString());
  EXPECT_EQ(lineText(find("groupHeader_g")), QString());
  EXPECT_EQ(find("topping_x")->findChild<ElidedLabel*>(qs("toppingName"))->fullText(), QString());
}

// ---- add-ons

TEST_F(SelectorTest, AToppingGroupAtItsMaximumDisablesTheOthersButNotTheChosen) {
  load(sample("sf-p017"));  // "Topping": at most 2; a modifier group without a maximum
  mount(new ProductToppingGroupWidget(bloc));
  EXPECT_EQ(find<ElidedLabel>("toppingsTitle")->fullText(), qs("Add-ons"));
  // A group with a maximum shows it after the name, and the second group, having none, shows its
  // name alone.
  EXPECT_EQ(lineText(find("groupHeader_sf-p017-grp-topping")), qs("Topping (Max: 2)"));
  EXPECT_EQ(lineText(find("groupHeader_sf-grp-custom")), qs("Tuỳ chỉnh"));
  // In this group an add-on's id is the group's id and the product's id joined by a dash, and the
  // card, stepper and quantity names are built on that full id.
  const QString cheese = qs("sf-p017-grp-topping-sf-p056");
  const QString jelly = qs("sf-p017-grp-topping-sf-p055");
  const QString pearls = qs("sf-p017-grp-topping-sf-p054");
  EXPECT_EQ(find(u"topping_"_s + pearls)->findChild<ElidedLabel*>(qs("toppingPrice"))->fullText(),
            qs("$0.30"));

  // One cheese and one jelly make two chosen add-ons, which reaches the maximum of 2, so the
  // unchosen pearls dim.
  click(u"plus_"_s + cheese);
  click(u"plus_"_s + jelly);
  EXPECT_TRUE(dimmed((u"topping_"_s + pearls).toUtf8().constData()));
  EXPECT_FALSE(dimmed((u"topping_"_s + cheese).toUtf8().constData()));
  EXPECT_TRUE(find<ItemCard>(u"topping_"_s + cheese)->isChosen());
  EXPECT_FALSE(find<ItemCard>(u"topping_"_s + pearls)->isChosen());

  const int before = events;
  click(u"plus_"_s + pearls);
  EXPECT_EQ(events, before);  // the whole card, stepper included, is deaf
  // The maximum counts chosen add-ons and not their quantities: cheese at 2 and jelly at 1 are
  // accepted although the maximum is 2. A chosen add-on can therefore still be raised in a full
  // group.
  click(u"plus_"_s + cheese);
  EXPECT_EQ(quantityOf(cheese), 2);
  EXPECT_EQ(find<ThemedLabel>(u"qty_"_s + cheese)->text(), qs("2"));
  EXPECT_TRUE(dimmed((u"topping_"_s + pearls).toUtf8().constData()));

  // The modifier group is listed like any other and never fills up.
  for (const char* id : {"sf-grp-custom-less-sweet", "sf-grp-custom-extra-ice"})
    click(u"plus_"_s + qs(id));
  EXPECT_FALSE(dimmed("topping_sf-grp-custom-no-straw"));
}

TEST_F(SelectorTest, GroupMaximumsOfZeroAndNone) {
  Product p = item("tea", 2000);
  // A maximum of 0 is not the same as none. With 0 the group is full before anything is chosen, so
  // both its cards start dimmed, and the header says so. Without a maximum the header has no such
  // part, and choosing both items dims neither.
  p.linkedProductGroups = {group("zero", LT::addons, {linked("z1", 100), linked("z2", 100)}, 0),
                           group("none", LT::addons, {linked("n1", 100), linked("n2", 100)})};
  load(p);
  mount(new ProductToppingGroupWidget(bloc));
  EXPECT_EQ(lineText(find("groupHeader_zero")), qs("zero (Max: 0)"));
  EXPECT_EQ(lineText(find("groupHeader_none")), qs("none"));
  EXPECT_TRUE(dimmed("topping_z1"));
  EXPECT_TRUE(dimmed("topping_z2"));
  click("plus_n1");
  click("plus_n2");
  EXPECT_EQ(quantityOf(qs("n2")), 1);
  EXPECT_FALSE(dimmed("topping_n1"));
  EXPECT_FALSE(dimmed("topping_n2"));
}

TEST_F(SelectorTest, MinusAtZeroSendsMinusOneWhichTheHolderStoresAsZero) {
  Product p = item("tea", 2000);
  p.linkedProductGroups = {group("g", LT::addons, {linked("a", 100)}, 2)};
  load(p);
  mount(new ProductToppingGroupWidget(bloc));
  // The view sends the current quantity less one without checking for zero, 0 - 1 = -1, and leaves
  // the lower bound to the holder.
  click("minus_a");
  ASSERT_EQ(linkedEvents.size(), 1u);
  EXPECT_EQ(linkedEvents[0].quantity, -1);
  EXPECT_EQ(linkedEvents[0].group.id, qs("g"));
  EXPECT_EQ(quantityOf(qs("a")), 0);
  click("plus_a");
  click("minus_a");
  ASSERT_EQ(linkedEvents.size(), 3u);
  // Plus starts again from the stored 0 and sends 1. Had -1 been stored, it would have sent 0
  // here.
  EXPECT_EQ(linkedEvents[1].quantity, 1);
  EXPECT_EQ(linkedEvents[2].quantity, 0);
}

TEST_F(SelectorTest, ToppingCardsShowDiscountsAndUnavailableOrHiddenItems) {
  LinkedProduct discounted = linked("d", 500);
  // A discount replaces the price shown, $2.50, and keeps the old $5.00 beside it. An extra price
  // of 700 also replaces the 500 but leaves no list price label.
  discounted.discount = DiscountModel{.id = qs("half"), .price = 250};
  LinkedProduct extra = linked("e", 500);
  extra.extraPrice = 700;
  // The third argument is the starting quantity, so this add-on is already chosen when the view is
  // built.
  LinkedProduct gone = linked("u", 300, 1);
  gone.visibility = V::unavailable;
  LinkedProduct hidden = linked("h", 300);
  hidden.visibility = V::hidden;
  Product p = item("tea", 2000);
  p.linkedProductGroups = {group("g", LT::addons, {discounted, extra, gone, hidden})};
  load(p);
  mount(new ProductToppingGroupWidget(bloc));
  // A card without the label asked for reads as "(none)", so an absent list price can be told from
  // an empty one.
  const auto priceOf = [this](const char* card, const char* part) {
    auto* label = find(card)->findChild<ElidedLabel*>(qs(part));
    return label ? label->fullText() : qs("(none)");
  };
  EXPECT_EQ(priceOf("topping_d", "toppingPrice"), qs("$2.50"));
  EXPECT_EQ(priceOf("topping_d", "toppingListPrice"), qs("$5.00"));
  EXPECT_EQ(priceOf("topping_e", "toppingPrice"), qs("$7.00"));
  EXPECT_EQ(priceOf("topping_e", "toppingListPrice"), qs("(none)"));
  EXPECT_TRUE(dimmed("topping_u"));  // chosen, yet it cannot be changed
  EXPECT_EQ(find("topping_h"), nullptr);
  // The minus of an unavailable add-on has no effect, so its quantity stays at 1.
  click("minus_u");
  EXPECT_EQ(quantityOf(qs("u")), 1);
}

// ---- combos

TEST_F(SelectorTest, TheComboSelectionRuleReadsInBothLanguages) {
  struct Case {
    std::optional<std::int64_t> maxTopping;
    std::int64_t minTopping;
    const char* english;
    const char* vietnamese;
  };
  // The item count comes from maxTopping, and a missing value reads as 0. The per-item limit in
  // the text comes from minTopping, so {3, 2} reads as 3 items with at most 2 each, and a
  // minTopping of 0 leaves that part out. English uses "item" for 0 and 1 and "items" for 3, while
  // Vietnamese has one form.
  const Case cases[] = {
      {3, 2, "(Select 3 items - Max quantity per item 2)",
       "(Chọn 3 sản phẩm - Số lượng tối đa mỗi sản phẩm 2)"},
      {3, 0, "(Select 3 items)", "(Chọn 3 sản phẩm)"},
      {1, 0, "(Select 1 item)", "(Chọn 1 sản phẩm)"},
      {0, 0, "(Select 0 item)", "(Chọn 0 sản phẩm)"},
      {std::nullopt, 0, "(Select 0 item)", "(Chọn 0 sản phẩm)"},
  };
  for (const Case& c : cases) {
    LinkedProductGroup g = group("g", LT::addons, {}, c.maxTopping, c.minTopping);
    // The rule's text is put together at the call, so it is asked for again after each switch. No
    // view is needed for this.
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("en")));
    EXPECT_EQ(comboSelectionRule(g), qs(c.english));
    zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
    EXPECT_EQ(comboSelectionRule(g), qs(c.vietnamese));
  }
}

TEST_F(SelectorTest, AFullComboGroupDisablesItemsAtZeroAndPlusOnAChosenOneChangesNothing) {
  Product combo = item("combo", 10000, ProductType::bundle);
  LinkedProductGroup mains =
      group("mains", LT::addons, {linked("a", 0), linked("b", 0), linked("c", 0)}, 3, 2);
  mains.required = true;
  combo.linkedProductGroups = {mains};
  load(combo);
  mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
  EXPECT_EQ(lineText(find("groupHeader_mains")),
            qs("mains* (Select 3 items - Max quantity per item 2)"));
  // A combo group adds up quantities: two of a and one of b make 3, which fills it. The item at 0
  // dims, while the chosen b stays enabled so that it can be lowered again.
  click("plus_a");
  click("plus_a");
  click("plus_b");
  EXPECT_EQ(quantityOf(qs("a")) + quantityOf(qs("b")), 3);
  EXPECT_TRUE(dimmed("combo_c"));
  EXPECT_FALSE(dimmed("combo_b"));

  const auto before = bloc->state().linkedProductGroups;
  // b would go from 1 to 2, within the limit of 2 per item, but the group would then hold 4 of 3.
  // Unlike a dimmed add-on, the card does send the event.
  click("plus_b");
  ASSERT_FALSE(linkedEvents.empty());
  EXPECT_EQ(linkedEvents.back().quantity, 2);  // sent, and refused by the holder
  EXPECT_EQ(bloc->state().linkedProductGroups, before);
  EXPECT_EQ(quantityOf(qs("b")), 1);
}

TEST_F(SelectorTest, AComboItemShowsItsOptionPanelsOnlyWhileChosen) {
  // With this setting on, a panel is open as soon as it is built, so its options can be tapped
  // without opening the header first.
  signInAt(true);
  load(sample("sf-p061"));  // "Xôi gà" costs 20 cents more and has the option type "Phần"
  mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
  const QString rice = qs("sf-p061-grp-mains-sf-p049");
  // A panel's name joins the combo item's id and the option type's id, and an option cell's name
  // joins the item's id and the option's id.
  const QString panel = u"comboOptionType_"_s + rice + u"_sf-p049-ot-portion"_s;
  EXPECT_EQ(find(u"combo_"_s + rice)->findChild<ElidedLabel*>(qs("comboExtra"))->fullText(),
            qs("+ $0.20"));
  // An item at no extra cost has no extra-price label at all, rather than an empty one.
  EXPECT_EQ(find("combo_sf-p061-grp-mains-sf-p047")->findChild<ElidedLabel*>(qs("comboExtra")),
            nullptr);
  EXPECT_EQ(find(panel), nullptr);

  click(u"plus_"_s + rice);
  ASSERT_NE(find(panel), nullptr);
  EXPECT_TRUE(find<LinkedProductOptionTypeWidgetV2>(panel)->isOpen());
  click(u"comboOption_"_s + rice + u"_sf-p049-portion-egg"_s);
  ASSERT_EQ(comboOptionEvents.size(), 1u);
  EXPECT_TRUE(comboOptionEvents[0].isSelected);
  // The event names the group and the combo item as well as the choice, so the holder can find the
  // item whose option changed.
  EXPECT_EQ(comboOptionEvents[0].groupId, qs("sf-p061-grp-mains"));
  EXPECT_EQ(comboOptionEvents[0].linkedProductId, rice);
  EXPECT_TRUE(find<ChoiceCell>(u"comboOption_"_s + rice + u"_sf-p049-portion-egg"_s)->isSelected());

  // Back at quantity 0, the item loses its panel altogether.
  click(u"minus_"_s + rice);
  EXPECT_EQ(find(panel), nullptr);
}

TEST_F(SelectorTest, ComboPanelsStartAsTheShopSaysAndKeepTheirStateAcrossRedraws) {
  struct Case {
    std::optional<bool> setting;
    bool open;
  };
  // The three cases are the setting on, the setting off and no shop at all, and the last behaves
  // like off.
  for (const Case& c : {Case{true, true}, Case{false, false}, Case{std::nullopt, false}}) {
    SCOPED_TRACE(c.setting ? (*c.setting ? "true" : "false") : "missing");
    signInAt(c.setting);
    load(sample("sf-p061"));
    auto* view = mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
    const QString rice = qs("sf-p061-grp-mains-sf-p049");
    const QString panel = u"comboOptionType_"_s + rice + u"_sf-p049-ot-portion"_s;
    const QString chip = u"comboOption_"_s + rice + u"_sf-p049-portion-regular"_s;
    // The panel does not exist until its item is chosen, so the starting state can be read only
    // after this tap.
    click(u"plus_"_s + rice);
    auto* shown = find<LinkedProductOptionTypeWidgetV2>(panel);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->isOpen(), c.open);
    EXPECT_EQ(shown->header()->arrowRotation(), c.open ? 0 : 180);
    // A closed panel still has its option cells, only hidden.
    EXPECT_EQ(find(chip)->isVisibleTo(&window), c.open);
    // A panel that starts closed is opened by hand here, so in each case it is open when the
    // option is tapped and the check below tests whether that state is kept.
    if (!c.open) click(u"comboOptionHeader_"_s + rice + u"_sf-p049-ot-portion"_s);
    click(chip);
    // The chip replaced the groups: the section is new, the panel still open.
    EXPECT_TRUE(find<LinkedProductOptionTypeWidgetV2>(panel)->isOpen());
    // The view goes before the next round loads the product again, so the names looked up are
    // those of one view only.
    delete view;
    // A new session starts without a shop. Otherwise the round with no setting would still see the
    // shop of the round before.
    user = std::make_shared<UserCubit>(nullptr, auth, nullptr);
  }
}

TEST_F(SelectorTest, APanelThatOpensIsScrolledIntoView) {
  signInAt(false);
  Product combo = item("combo", 10000, ProductType::bundle);
  std::vector<LinkedProduct> dishes;
  // Eight plain dishes push the ninth, the one with options, towards the bottom, so that its panel
  // does not fit into the low window set further down.
  for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"}) dishes.push_back(linked(id, 0));
  LinkedProduct last = linked("z", 0);
  last.productOptionTypes = {
      optionType("portion", false, {option("portion", "big"), option("portion", "small")})};
  dishes.push_back(last);
  combo.linkedProductGroups = {group("mains", LT::addons, dishes, 3, 2)};
  load(combo);
  mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
  window.resize(1280, 320);
  settle();
  // Choosing the item adds its closed panel and must not scroll by itself, which the assertion on
  // the scroll bar confirms before the panel is opened.
  click("plus_z");
  auto* area = window.findChild<QScrollArea*>();
  ASSERT_EQ(area->verticalScrollBar()->value(), 0);
  click("comboOptionHeader_z_portion");
  QWidget* panel = find("comboOptionType_z_portion");
  // The scroll need not happen within the click, so the test waits up to two seconds for the bar
  // to leave 0.
  ASSERT_TRUE(QTest::qWaitFor([&] { return area->verticalScrollBar()->value() > 0; }, 2000));
  // The panel's rectangle is moved into the viewport's coordinates. Being contained there means
  // the whole panel can be seen, not just its top edge.
  const QRect shown(panel->mapTo(area->viewport(), QPoint(0, 0)), panel->size());
  EXPECT_TRUE(area->viewport()->rect().contains(shown));
}

TEST_F(SelectorTest, ALanguageSwitchRedrawsTheTexts) {
  Product combo = item("combo", 10000, ProductType::bundle);
  combo.linkedProductGroups = {group("mains", LT::addons, {linked("a", 0)}, 3, 2)};
  // Starting at quantity 1, this item has its option panel from the first draw, without a tap.
  LinkedProduct dish = linked("b", 0, 1);
  dish.productOptionTypes = {optionType("empty", true, {}, 2)};
  combo.linkedProductGroups[0].linkedProducts.push_back(dish);
  load(combo);
  mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
  mount(new ProductToppingGroupWidget(bloc));
  // A combo item's option type without options still shows its header.
  EXPECT_EQ(lineText(find("optionTypeHeader_b_empty")),
            qs("empty (Multi-choices allowance) (Max: 2)"));
  zelmora_test::runTask(LocaleSettings::instance().setLocaleRaw(qs("vi")));
  // The application hands the change on to each window by a second posted event.
  for (int hop = 0; hop < 2; ++hop)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
  // The redraw has to finish before the texts are looked up again, since the old labels may still
  // be waiting for deletion.
  settle();
  EXPECT_EQ(find<ElidedLabel>("toppingsTitle")->fullText(), qs("Món phụ"));
  EXPECT_EQ(find("group_mains")->findChild<ElidedLabel*>(qs("comboRule"))->fullText(),
            qs("(Chọn 3 sản phẩm - Số lượng tối đa mỗi sản phẩm 2)"));
  EXPECT_EQ(lineText(find("optionTypeHeader_b_empty")),
            qs("empty (Được phép chọn nhiều) (Tối đa: 2)"));
}

// ---- redraws, keyboard, contrast, pictures

TEST_F(SelectorTest, EachViewRedrawsOnlyForItsOwnSlice) {
  load(sample("sf-p017"));
  auto* block = mount(new ProductOptionSizeGroupWidget(bloc, *bloc->state().product));
  auto* toppings = mount(new ProductToppingGroupWidget(bloc));
  // The first draws have already counted, so the counters are noted after mounting and only
  // differences are compared.
  const int sizes = block->sizes()->redrawCount();
  const int options = block->options()->redrawCount();
  const int addOns = toppings->redrawCount();

  bloc->add(EditNoteEvent{qs("less ice")});
  // The note and the add-on together raise the add-on view's counter by just one, so the note edit
  // redrew nothing, and the add-on left sizes and options alone.
  click("plus_sf-p017-grp-topping-sf-p054");
  EXPECT_EQ(block->sizes()->redrawCount(), sizes);
  EXPECT_EQ(block->options()->redrawCount(), options);
  EXPECT_EQ(toppings->redrawCount(), addOns + 1);

  // The reverse direction: a new size redraws the sizes but not the add-ons, and an option then
  // redraws the options but not the sizes.
  click("size_sf-p017-L");
  EXPECT_EQ(block->sizes()->redrawCount(), sizes + 1);
  EXPECT_EQ(toppings->redrawCount(), addOns + 1);
  click("option_sf-p017-opt-ice-less");
  EXPECT_EQ(block->options()->redrawCount(), options + 1);
  EXPECT_EQ(block->sizes()->redrawCount(), sizes + 1);
}

TEST_F(SelectorTest, KeyboardWalksTheCellsInReadingOrderAndKeepsItsPlaceAcrossRedraws) {
  Product p = item("tea", 2000);
  p.productSizes = {size("s", 2000), size("m", 2500)};
  p.productOptionTypes = {optionType("ice", false, {option("ice", "less"), option("ice", "none")})};
  p.linkedProductGroups = {group("g", LT::addons, {linked("pearl", 300)}, 2)};
  load(p);
  mount(new ProductOptionSizeGroupWidget(bloc, *bloc->state().product));
  mount(new ProductToppingGroupWidget(bloc));
  // Sizes come first, then options, then the stepper with minus before plus, across two separate
  // views.
  const QStringList order{qs("size_s"),      qs("size_m"),      qs("option_less"),
                          qs("option_none"), qs("minus_pearl"), qs("plus_pearl")};
  EXPECT_EQ(tabWalk(find("size_s"), 5).join(u' ').toStdString(), order.join(u' ').toStdString());

  // Space on a size and Return on plus act, the views redraw, the focus stays put.
  find("size_m")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  settle();
  EXPECT_EQ(bloc->state().sizeSelected->id, qs("m"));
  // The cell is looked up afresh, so this compares the focus with the cell that stands there after
  // the redraw. The ring below shows that it still counts as keyboard focus.
  EXPECT_EQ(QApplication::focusWidget(), find("size_m"));
  EXPECT_TRUE(find<ChoiceCell>("size_m")->ringShown());
  // The focus belongs to the tap area inside the button, not to the button that carries the name.
  find<ActionButton>("plus_pearl")->findChild<InkwellWidget*>()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  settle();
  EXPECT_EQ(quantityOf(qs("pearl")), 1);
  EXPECT_EQ(QApplication::focusWidget(), find("plus_pearl")->findChild<InkwellWidget*>());
  // The rebuilt cells took the old ones' places in the Tab order.
  EXPECT_EQ(tabWalk(find("size_s"), 5).join(u' ').toStdString(), order.join(u' ').toStdString());
}

// Adds a last step to the fixture that checks the contrast of the window's texts and writes a
// picture of it.
class SelectorPictureTest : public SelectorTest {
 protected:
  // Settling first keeps content awaiting deletion out of the picture. The texts of too little
  // contrast are joined, so a failure prints which ones they are. The picture is not compared with
  // anything: the check is that it can be written. mkpath() also succeeds when the folder already
  // exists.
  void save(const char* file) {
    settle();
    EXPECT_EQ(cart_view_test::lowContrastTexts(&window).join(u'\n').toStdString(), "");
    const QString folder = zelmora_test::binPath(u"screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(zelmora_test::writePng(window.grab(), folder + u'/' + qs(file)));
  }
};

TEST_F(SelectorPictureTest, ASizedDrinkWithOptionsAndAddOns) {
  Product drink = sample("sf-p017");
  // The borrowed sizes keep the ids of the product they come from, which is why the size tapped
  // below is named after sf-p001.
  drink.productSizes = sample("sf-p001").productSizes;  // with the discounted size
  load(drink);
  mount(new ProductOptionSizeGroupWidget(bloc, *bloc->state().product));
  mount(new ProductToppingGroupWidget(bloc));
  click("size_sf-p001-L");
  click("option_sf-p017-opt-sugar-50");
  click("plus_sf-p017-grp-topping-sf-p056");
  click("plus_sf-p017-grp-topping-sf-p054");
  click("plus_sf-grp-custom-extra-ice");
  save("product_detail_drink.png");
}

TEST_F(SelectorPictureTest, AComboWithOpenPanels) {
  signInAt(true);
  load(sample("sf-p061"));
  mount(new ProductComboGroupWidget({.bloc = bloc, .user = user}));
  // Two different items of the same group are chosen, and the option tapped belongs to the first
  // of them.
  click("plus_sf-p061-grp-mains-sf-p049");
  click("plus_sf-p061-grp-mains-sf-p047");
  click("comboOption_sf-p061-grp-mains-sf-p049_sf-p049-portion-regular");
  save("product_detail_combo.png");
}

}  // namespace
}  // namespace zelmora::product_detail_test
