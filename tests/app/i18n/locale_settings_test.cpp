/*
 * Checks how the chosen locale, the loaded text tables and the objects that show them stay in
 * step. A switch goes through LocaleSettings::setLocaleRaw, whose task may need the event loop
 * while the Vietnamese table is built; TranslationProvider and the widgets then learn of the
 * change. The fixture clears the Vietnamese texts before each test, because they are shared by the
 * process and a table built earlier would hide the waiting step.
 */
#include "app/i18n/locale_settings.h"

#include <gtest/gtest.h>

#include <QtCore/QEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <memory>

#include "app/i18n/translation_provider.h"
#include "tests/support/task_runner.h"

namespace zelmora {
namespace {

using namespace Qt::Literals::StringLiterals;
using zelmora_test::runTask;
using zelmora_test::start;

class LocaleSettingsTest : public ::testing::Test {
 protected:
  // Each test sees the Vietnamese texts load for the first time.
  void SetUp() override { i18n_testing::resetVietnameseTexts(); }

  // A separate object from LocaleSettings::instance(), so a locale chosen in one test is not
  // carried into the next through this field.
  LocaleSettings settings;
};

TEST_F(LocaleSettingsTest, StartsInEnglishWithOnlyTheEnglishTable) {
  EXPECT_EQ(settings.currentLocale(), AppLocale::en);
  EXPECT_EQ(settings.currentTranslations()->locale(), AppLocale::en);
  // Null marks a table that has not been built yet, so callers of translationsFor have to check
  // for it.
  EXPECT_EQ(settings.translationsFor(AppLocale::vi), nullptr);
  // The process-wide table before any locale is chosen.
  EXPECT_EQ(t().locale(), LocaleSettings::instance().currentLocale());
  EXPECT_EQ(t().common().loading(),
            LocaleSettings::instance().currentTranslations()->common().loading());
}

TEST_F(LocaleSettingsTest, CodesChooseTheirLocale) {
  struct Case {
    QString code;
    AppLocale expected;
  };
  // The expected locales alternate, starting from English, so each step is a real switch and a
  // call that left the old locale in place would fail. An unknown code and a null string both give
  // English.
  for (const Case& c : {Case{u"vi-VN"_s, AppLocale::vi}, Case{u"fr"_s, AppLocale::en},
                        Case{u"vi"_s, AppLocale::vi}, Case{u"EN"_s, AppLocale::en},
                        Case{u"vi_VN"_s, AppLocale::vi}, Case{QString(), AppLocale::en}}) {
    SCOPED_TRACE(c.code.toStdString());
    EXPECT_EQ(runTask(settings.setLocaleRaw(c.code)), c.expected);
    EXPECT_EQ(settings.currentLocale(), c.expected);
    EXPECT_EQ(settings.currentTranslations()->locale(), c.expected);
  }
}

TEST_F(LocaleSettingsTest, TwoQuickSwitchesBuildVietnameseOnce) {
  TranslationProvider provider(settings);
  QSignalSpy changed(&provider, &TranslationProvider::translationsChanged);

  // Neither call turns the event loop, so the first task stays suspended in the build while the
  // second one starts.
  auto first = start(settings.setLocaleRaw(u"vi"_s));
  auto second = start(settings.setLocaleRaw(u"vi"_s));
  // The second does not wait for the build: the locale is set, the texts are still English.
  ASSERT_TRUE(second->done);
  EXPECT_EQ(second->get(), AppLocale::vi);
  EXPECT_FALSE(first->done);
  EXPECT_EQ(settings.currentLocale(), AppLocale::vi);
  EXPECT_EQ(settings.currentTranslations()->locale(), AppLocale::en);
  EXPECT_EQ(provider.translations().locale(), AppLocale::en);

  // Waiting runs the event loop, which lets the build finish and the first task resume; 5000 is
  // the limit in milliseconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->done; }, 5000));
  EXPECT_EQ(first->get(), AppLocale::vi);
  EXPECT_EQ(provider.translations().locale(), AppLocale::vi);
  EXPECT_EQ(provider.translations().common().loading(), u"Đang tải..."_s);
  // Two requests, one build, one signal: the second request must not announce a change of its own.
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(LocaleSettingsTest, SwitchingBackKeepsTheBuiltTables) {
  TranslationProvider provider(settings);
  const std::shared_ptr<const Translations> english = settings.currentTranslations();
  runTask(settings.setLocaleRaw(u"vi"_s));
  const std::shared_ptr<const Translations> vietnamese = settings.currentTranslations();
  ASSERT_EQ(vietnamese->locale(), AppLocale::vi);

  // en -> vi again completes without a build: no turn of the event loop is needed.
  EXPECT_EQ(start(settings.setLocaleRaw(u"en"_s))->get(), AppLocale::en);
  EXPECT_EQ(settings.currentTranslations(), english);
  // Addresses are compared, not texts, so a rebuilt table with equal content would fail.
  // References handed out earlier stay usable across switches for the same reason.
  EXPECT_EQ(&provider.translations(), english.get());
  auto back = start(settings.setLocaleRaw(u"vi"_s));
  ASSERT_TRUE(back->done);
  EXPECT_EQ(settings.currentTranslations(), vietnamese);
  EXPECT_EQ(&provider.translations(), vietnamese.get());
  // Both tables keep their namespace objects.
  EXPECT_EQ(&vietnamese->kds(), &settings.translationsFor(AppLocale::vi)->kds());
}

TEST_F(LocaleSettingsTest, ProvidersAreFoundFromBelowAndFollowEverySwitch) {
  // The root owns the provider and the screen, and the screen owns the button, so a search from
  // the button passes two parents. The second provider has no parent and is owned by otherOwner.
  QObject root;
  auto* provider = new TranslationProvider(settings, &root);
  auto* other = new TranslationProvider(settings, nullptr);
  std::unique_ptr<TranslationProvider> otherOwner(other);
  QObject* screen = new QObject(&root);
  QObject* button = new QObject(screen);

  EXPECT_EQ(TranslationProvider::of(button), provider);
  EXPECT_EQ(TranslationProvider::of(provider), provider);
  EXPECT_EQ(&translationsOf(button), &provider->translations());
  QObject outside;
  // Without a provider above, of() returns null while translationsOf throws, so only the first
  // suits code that may run outside the tree.
  EXPECT_EQ(TranslationProvider::of(&outside), nullptr);
  EXPECT_THROW(translationsOf(&outside), std::logic_error);

  runTask(settings.setLocaleRaw(u"vi"_s));
  EXPECT_EQ(translationsOf(button).locale(), AppLocale::vi);
  EXPECT_EQ(translationsOf(button).common().countItem({.n = 1}),
            settings.currentTranslations()->common().countItem({.n = 1}));
  // A provider follows the settings object it was given, whether or not it sits in an object tree.
  EXPECT_EQ(other->translations().locale(), AppLocale::vi);
}

// The application passes a posted LanguageChange on to its windows by posting again.
void deliverPosted() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
}

// A widget that counts the language changes it is told about.
class Labelled : public QWidget {
 public:
  int changes = 0;

 protected:
  // Counts first, then hands the event to QWidget so that its normal handling still takes place.
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::LanguageChange) ++changes;
    QWidget::changeEvent(event);
  }
};

TEST_F(LocaleSettingsTest, EveryWidgetIsToldOfASwitch) {
  // Changes posted by earlier switches are delivered before counting.
  deliverPosted();
  Labelled window;
  // Allocated on the heap because the window deletes its children; a child on the stack declared
  // after the window would be destroyed first, but this one needs no delete.
  auto* child = new Labelled();
  child->setParent(&window);
  runTask(settings.setLocaleRaw(u"vi"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.changes > 0 && child->changes > 0; }, 5000));
  // Whatever is still queued is delivered before the count is stored, or a late event would look
  // like the result of the next call.
  deliverPosted();
  const int before = child->changes;

  // Choosing the locale already in force changes nothing.
  runTask(settings.setLocaleRaw(u"vi-VN"_s));
  deliverPosted();
  EXPECT_EQ(child->changes, before);

  runTask(settings.setLocaleRaw(u"en"_s));
  // Asks for more changes rather than exactly one, since a switch may reach the child more than
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return child->changes > before; }, 5000));
}

}  // namespace
}  // namespace zelmora
