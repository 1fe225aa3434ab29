#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/navigator.h"
#include "tests/app/presentation/kit/demo_screen.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/coro_gate.h"

namespace zelmora {
namespace {

using zelmora_test::CoroGate;
using zelmora_test::ProductRow;
using zelmora_test::ProductsBloc;
using zelmora_test::ProductsScreen;
using zelmora_test::ProductsState;

// A window holding two screens side by side, the overlay installed on it.
class OverlayTest : public testing::Test {
 protected:
  OverlayTest() {
    window.resize(800, 600);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(first = new ScreenBase);
    row->addWidget(second = new ScreenBase);
    tapped = new ButtonContainer("Tap", [this] { ++taps; });
    (new QHBoxLayout(first))->addWidget(tapped);
    LoadingOverlay::instance().install(&window);
    window.show();
  }
  ~OverlayTest() override {
    LoadingOverlay::instance().hide();
    LoadingOverlay::instance().install(nullptr);
  }

  zelmora_test::ScopedThrottleClock clock;
  QWidget window;
  ScreenBase* first;
  ScreenBase* second;
  ButtonContainer* tapped;
  int taps = 0;
};

TEST_F(OverlayTest, OneFlagSharedByAllScreensAndNotCounted) {
  EXPECT_FALSE(first->loaderVisible());
  second->hideLoading();  // nothing shown: nothing happens
  EXPECT_FALSE(first->loaderVisible());

  first->showLoading();
  first->showLoading();
  EXPECT_TRUE(second->loaderVisible());
  ASSERT_NE(LoadingOverlay::instance().barrier(), nullptr);
  EXPECT_EQ(LoadingOverlay::instance().barrier()->geometry(), window.rect());
  EXPECT_TRUE(LoadingOverlay::instance().barrier()->isVisible());

  // One hide from the other screen ends two shows.
  second->hideLoading();
  EXPECT_FALSE(first->loaderVisible());
  EXPECT_EQ(LoadingOverlay::instance().barrier(), nullptr);
}

TEST_F(OverlayTest, BarrierAbsorbsTapsAndBackWhileShown) {
  auto* navigator = new Navigator;
  window.layout()->addWidget(navigator);
  navigator->open(std::make_unique<Route>(RouteSettings{"home"}, [] { return new QWidget; }));
  navigator->open(std::make_unique<Route>(RouteSettings{"detail"}, [] { return new QWidget; }));

  first->showLoading();
  QTest::mouseClick(tapped, Qt::LeftButton);
  QTest::keyClick(navigator, Qt::Key_Back);
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(navigator->depth(), 2);
  // The barrier stays above a page added while it is shown.
  auto* late = new QLabel("late", &window);
  late->show();
  QTest::qWait(0);
  EXPECT_EQ(window.children().last(), LoadingOverlay::instance().barrier());

  first->hideLoading();
  QTest::mouseClick(tapped, Qt::LeftButton);
  QTest::keyClick(navigator, Qt::Key_Back);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(navigator->depth(), 1);
}

QCoro::Task<> failAfter(CoroGate& gate) {
  co_await gate.wait();
  throw std::runtime_error("price list unreadable");
}

QCoro::Task<> succeedAfter(CoroGate& gate, bool& done) {
  co_await gate.wait();
  done = true;
}

TEST(ScreenBaseTest, RunReportsAFailureAfterAnAwait) {
  zelmora_test::CaughtUiFailures failures;
  ScreenBase screen;
  CoroGate gate;
  bool done = false;
  screen.run(failAfter(gate), "catalogue load");
  screen.run(succeedAfter(gate, done));
  EXPECT_TRUE(failures.lines.isEmpty());
  gate.open();
  EXPECT_TRUE(done);
  EXPECT_EQ(failures.lines, QStringList{"catalogue load | price list unreadable"});
}

TEST(ScreenBaseTest, GuardedCallbackDoesNothingOnceTheScreenIsGone) {
  auto* screen = new ScreenBase;
  int calls = 0;
  std::optional<QString> seen;
  auto plain = screen->guarded([&] { ++calls; });
  Completion completion = screen->guarded([&](std::optional<QString> error) { seen = error; });
  plain();
  completion(QString("refused"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, QString("refused"));
  delete screen;
  plain();
  completion(std::nullopt);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, QString("refused"));
}

TEST(ScreenBaseTest, ALanguageChangeRelabelsTheScreen) {
  struct Labelled : ScreenBase {
    int relabels = 0;
    void retranslate() override { ++relabels; }
  } screen;
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(&screen, &change);
  EXPECT_EQ(screen.relabels, 1);
}

class TitleCubit : public Cubit<ProductsState> {
 public:
  TitleCubit() : Cubit(ProductsState{}) {}
  void set(ProductsState s) { emitState(std::move(s)); }
};

TEST(BindStateTest, RendersAtOnceThenEveryChangeWhileTheWidgetLives) {
  TitleCubit holder;
  auto* widget = new QWidget;
  QStringList rendered;
  Binding binding = bindState(widget, holder, [&](const ProductsState& s) { rendered << s.title; });
  EXPECT_EQ(rendered, QStringList{"Products"});
  holder.set({"Drinks", holder.state().rows});
  EXPECT_EQ(rendered, (QStringList{"Products", "Drinks"}));
  delete widget;
  holder.set({"Food", holder.state().rows});
  EXPECT_EQ(rendered.size(), 2);
  binding.drop();  // after the widget: harmless
}

TEST(BindStateTest, SliceRendersOnlyWhenItsPartChangesAndDropEnds) {
  TitleCubit holder;
  QWidget widget;
  int listRenders = 0;
  Binding binding = bindSlice(
      &widget, holder, [](const ProductsState& s) { return s.rows; },
      [&](const auto&) { ++listRenders; });
  EXPECT_EQ(listRenders, 1);
  // A title change leaves the list alone; an equal but new vector is a change (identity).
  holder.set({"Drinks", holder.state().rows});
  EXPECT_EQ(listRenders, 1);
  holder.set({"Drinks", std::make_shared<const std::vector<ProductRow>>()});
  EXPECT_EQ(listRenders, 2);
  binding.drop();
  holder.set({"Drinks", std::make_shared<const std::vector<ProductRow>>()});
  EXPECT_EQ(listRenders, 2);
}

// The handler of a closed screen resumes with its bloc still alive; the bloc goes at its end.
// Without the run's shared ownership this is a use after free (the ASan preset reports it).
TEST(HolderLifetimeTest, ScreenClosedWhileItsHandlerAwaits) {
  LoadingOverlay::instance().install(nullptr);
  CoroGate gate;
  auto bloc = std::make_shared<ProductsBloc>([&gate]() -> QCoro::Task<std::vector<ProductRow>> {
    co_await gate.wait();
    co_return std::vector<ProductRow>{{"p1", "Tea", 250}};
  });
  std::weak_ptr<ProductsBloc> weak = bloc;
  auto* screen = new ProductsScreen(std::move(bloc));
  screen->reload();
  EXPECT_TRUE(screen->loaderVisible());
  delete screen;
  // Not an ASSERT: without the shared ownership the test goes on into the freed bloc, which the
  // ASan preset reports.
  EXPECT_FALSE(weak.expired()) << "the running handler must keep its holder";
  gate.open();
  EXPECT_TRUE(weak.expired()) << "the holder goes when its last run ends";
  // The screen was the window the overlay covered (none installed): it went down with it, so
  // the completion finding its screen gone leaves nothing up.
  EXPECT_FALSE(LoadingOverlay::instance().visible());
}

TEST(HolderLifetimeTest, DemoScreenRendersWhatItsHolderLoads) {
  CoroGate gate;
  auto bloc = std::make_shared<ProductsBloc>([&gate]() -> QCoro::Task<std::vector<ProductRow>> {
    co_await gate.wait();
    co_return std::vector<ProductRow>{{"p1", "Tea", 250}, {"p2", "Cake", 400}};
  });
  ProductsScreen screen(bloc);
  auto* title = screen.findChild<QLabel*>("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Products");
  screen.reload();
  gate.open();
  EXPECT_EQ(title->text(), "Products (2)");
  EXPECT_EQ(screen.model()->rowCount(), 2);
  EXPECT_EQ(screen.model()->index(1).data(TrailingRole).toString(), "4.00");
  EXPECT_FALSE(screen.loaderVisible());
  EXPECT_EQ(screen.lastError, std::nullopt);
}

TEST(AutoHideKeyboardTest, TapOutsideAControlTakesTheFocusFromTheField) {
  QWidget window;
  auto* body = new QWidget;
  auto* field = new QLineEdit(body);
  auto* empty = new QLabel("empty area", body);
  empty->move(0, 60);
  auto* wrapper = new AutoHideKeyboard(body, &window);
  wrapper->resize(300, 200);
  window.show();
  window.activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
  // A tap the field handles keeps the focus; a tap on the label reaches the wrapper.
  QTest::mouseClick(field, Qt::LeftButton);
  EXPECT_TRUE(field->hasFocus());
  QTest::mouseClick(empty, Qt::LeftButton);
  EXPECT_FALSE(field->hasFocus());
  // Nothing focused inside: a tap changes nothing.
  QTest::mouseClick(empty, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
  WindowsOSK::close();  // no touch keyboard here: nothing to send, nothing fails
}

}  // namespace
}  // namespace zelmora
