// The customer relationship road against the sample shop started with "--crm", in a program of
// its own: the manager of the dollar shop (editing a customer is hers) opens "Customers" from
// the side menu, reads the totals and the chips, pages the table to its end, narrows it by a
// search and by a tier, adds a customer through the sale's form, closes Jordan Lee's sheet (page
// 1 again), opens Phạm Minh Anh's 360 page, her full order list from "See all", edits her note
// through the sale's sheet and goes back to the sale screen.

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_form_widget.h"
#include "app/presentation/features/crm/bloc/crm_customer_list_bloc.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_kpi_strip.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/phone_number_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "tests/end_to_end/program_rig.h"

namespace crm_road_walk {
namespace {

using namespace zelmora_e2e;
using namespace Qt::Literals::StringLiterals;

class CrmRoadEndToEndTest : public ::testing::Test {};

TEST_F(CrmRoadEndToEndTest, TheManagerWalksTheCustomerRelationshipRoad) {
  if (processEnvironment.isStep) GTEST_SKIP() << "the parent of the customer road";
  ShopProgram shop({u"--crm"_s});
  ASSERT_TRUE(shopStarted(shop));
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  EXPECT_TRUE(runStep(home.path(), "CrmRoadEndToEndTest", "CrmRoadStep", {kSfShopZone}))
      << "sample shop:\n"
      << shop.output().toStdString();
  const auto logged = [&](const QString& line) {
    return QTest::qWaitFor([&] { return shop.output().contains(line); }, 5000);
  };
  EXPECT_TRUE(logged(u"crm POST /api/v1/kiosk/customers -> 200"_s)) << "Lê Hoa added";
  EXPECT_TRUE(logged(u"crm PUT /api/v1/kiosk/customers -> 200"_s)) << "her note saved";
  EXPECT_EQ(refusedCalls(shop.output()), QStringList()) << shop.output().toStdString();
}

// Typed key by key; a letter outside ASCII goes as the text of an unnamed key.
void typeText(QWidget* field, const QString& text) {
  for (const QChar ch : text) {
    if (ch.unicode() < 0x80)
      QTest::keyClick(field, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

QStringList rowNames(zelmora::CrmCustomerScreen* screen) {
  QStringList names;
  for (int i = 0; i < screen->model()->rowCount(); ++i)
    names << screen->model()->index(i, 0).data(zelmora::TitleRole).toString();
  return names;
}

void clickRow(zelmora_test::ScopedThrottleClock& throttle, zelmora::CrmCustomerScreen* screen,
              int row, bool edit) {
  QListView* table = screen->table();
  table->scrollTo(screen->model()->index(row, 0));
  QApplication::processEvents();
  const QRect box = table->visualRect(screen->model()->index(row, 0));
  throttle.clock->advance(std::chrono::seconds(1));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    edit ? QPoint(box.right() - 20, box.center().y())
                         : QPoint(box.left() + 120, box.center().y()));
  QApplication::processEvents();
}

void scrollToEnd(zelmora::CrmCustomerScreen* screen) {
  QScrollBar* bar = screen->table()->verticalScrollBar();
  bar->setValue(bar->maximum());
}

// The customer sheet closed by Escape, as a keyboard user leaves it, once it shows.
bool closeTopSheet(QWidget* window) {
  QPointer<zelmora::CustomerDetailWidget> sheet;
  if (!QTest::qWaitFor(
          [&] {
            sheet = window->findChild<zelmora::CustomerDetailWidget*>();
            return sheet && sheet->isVisible();
          },
          5000))
    return false;
  QWidget* at = QApplication::focusWidget();
  QTest::keyClick(at && sheet->isAncestorOf(at) ? at : sheet.data(), Qt::Key_Escape);
  return QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 5000);
}

TEST_F(CrmRoadEndToEndTest, CrmRoadStep) {
  if (!processEnvironment.isStep)
    GTEST_SKIP() << "run by the customer road as a program of its own";
  using namespace zelmora;
  ProgramWindow program(QSize(1280, 800));
  ASSERT_TRUE(program.started());
  zelmora_test::ScopedThrottleClock throttle;
  signInManager(program, throttle, u"Zel Café Mission Street"_s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromSideMenu(throttle, u"entryCustomers"_s));
  ASSERT_TRUE(program.waitForRoute(RouteName::crm, 10000)) << program.topRoute().toStdString();
  QPointer<CrmCustomerScreen> list = program.window().findChild<CrmCustomerScreen*>();
  ASSERT_TRUE(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->body() == u"rows"_s; }, 15000))
      << list->body().toStdString();

  // The totals of the sample data and the chips: "All", then the tiers.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->kpiStrip()->cards()[0]->valueLabel()->text() == u"28"_s; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->chips().size() > 1; }, 10000));
  EXPECT_EQ(list->chips().front()->accessibleName(), t().crm().filterAll());
  QWidget* gold = nullptr;
  for (QWidget* chip : list->chips())
    if (chip->accessibleName() == u"Gold"_s) gold = chip;
  ASSERT_TRUE(gold);
  EXPECT_EQ(list->model()->rowCount(), 20);

  // Paged to the end: the other 8 and no more.
  scrollToEnd(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 28; }, 10000));
  scrollToEnd(list);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return list->footer()->status() == LoadStatus::noMore; }, 10000));
  EXPECT_EQ(list->model()->rowCount(), 28);

  // "nguyen" narrows the rows once typed.
  QLineEdit* search = list->searchField()->input();
  search->setFocus();
  QTest::keyClicks(search, u"nguyen"_s);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList names = rowNames(list);
        return !names.isEmpty() && names.size() < 20 &&
               names.filter(u"nguyen"_s, Qt::CaseInsensitive).size() >= 1;
      },
      10000))
      << rowNames(list).join(u", "_s).toStdString();
  tap(throttle, list->searchField()->clearButton());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 20; }, 10000));

  // "Gold" narrows them, "All" restores.
  tap(throttle, gold);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->model()->rowCount() > 0 && list->model()->rowCount() < 20; }, 10000));
  tap(throttle, list->chips().front());
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 20; }, 10000));

  // "Add customer": the sale's form; Lê Hoa with a new number heads the list.
  tap(throttle, list->addButton());
  CustomerFormWidget* form = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (form = program.window().findChild<CustomerFormWidget*>()) != nullptr; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 5000));
  form->phoneField()->input()->setFocus();
  QTest::keyClicks(form->phoneField()->input(), u"912000177"_s);  // +84, the field's code
  form->firstNameField()->input()->setFocus();
  typeText(form->firstNameField()->input(), u"Lê"_s);
  form->lastNameField()->input()->setFocus();
  QTest::keyClicks(form->lastNameField()->input(), u"Hoa"_s);
  QTest::qWait(1500);  // the number's look-up answers first
  QPointer<CustomerFormWidget> adding(form);
  tap(throttle, form->confirmButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return adding.isNull() || !adding->isVisible(); }, 10000))
      << "the sheet stays: " << form->phoneField()->input()->text().toStdString() << " | "
      << form->firstNameField()->input()->text().toStdString() << " | "
      << form->lastNameField()->input()->text().toStdString() << " | " << [&] {
           QStringList shown;
           for (QLabel* label : form->findChildren<QLabel*>())
             if (label->isVisible() && !label->text().isEmpty()) shown << label->text();
           return shown.join(u" / "_s).toStdString();
         }();
  QStringList toasts;
  EXPECT_TRUE(waitForToast(list, t().crm().customerAdded(), toasts, 15000))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !rowNames(list).isEmpty() && rowNames(list).front().contains(u"Hoa"_s); },
      10000))
      << rowNames(list).join(u", "_s).toStdString();

  // Jordan Lee's edit button: the sale's sheet; closed, the list starts again at page 1.
  scrollToEnd(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 20; }, 10000));
  const int jordan = static_cast<int>(rowNames(list).indexOf(u"Jordan Lee"_s));
  ASSERT_GE(jordan, 0) << rowNames(list).join(u", "_s).toStdString();
  clickRow(throttle, list, jordan, true);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return program.window().findChild<CustomerDetailWidget*>() != nullptr; }, 5000));
  ASSERT_TRUE(closeTopSheet(&program.window()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 20; }, 10000));

  // Phạm Minh Anh's row, on the second page: her 360 page.
  scrollToEnd(list);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > 20; }, 10000));
  const int anh = static_cast<int>(rowNames(list).indexOf(u"Minh Anh Phạm"_s));
  ASSERT_GE(anh, 0) << rowNames(list).join(u", "_s).toStdString();
  clickRow(throttle, list, anh, false);
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetail, 10000))
      << program.topRoute().toStdString();
  QPointer<CrmCustomerDetailScreen> detail = program.window().findChild<CrmCustomerDetailScreen*>();
  ASSERT_TRUE(detail);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* orders = detail->section(u"orders"_s);
        return detail->body() == u"content"_s && orders && orders->shown() == u"content"_s &&
               detail->section(u"stats"_s)->shown() == u"content"_s;
      },
      15000));
  EXPECT_EQ(detail->appBar()->titleLabel()->fullText(), u"Minh Anh Phạm"_s);
  EXPECT_TRUE(detail->content()->findChild<ElidedLabel*>(u"heroMemberSince"_s));
  auto* chip = detail->content()->findChild<CrmChip*>(u"heroTierChip"_s);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->label()->text(), u"VIP"_s);
  EXPECT_EQ(detail->content()->findChild<ThemedLabel*>(u"heroPoints"_s)->text(), u"320"_s);
  auto* recent = detail->section(u"orders"_s)->findChild<CrmRecentOrders*>();
  ASSERT_TRUE(recent && recent->card()->action()) << "six recent orders give See all";

  // "See all": her orders under their captions to the end.
  tap(throttle, recent->card()->action());
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetailList, 10000));
  QPointer<CrmDetailListScreen> orders = program.window().findChild<CrmDetailListScreen*>();
  ASSERT_TRUE(orders);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return orders->body() == u"content"_s && orders->allLoaded()->isVisible(); }, 15000));
  QStringList titles;
  for (int i = 0; i < orders->model()->rowCount(); ++i)
    titles << orders->model()->index(i, 0).data(TitleRole).toString();
  EXPECT_FALSE(titles.front().startsWith(u"#"_s)) << "grouped under captions";
  Navigator::popOf(orders);
  ASSERT_TRUE(program.waitForRoute(RouteName::crmDetail, 10000));

  // "Edit": the sale's sheet on its edit tab; a new note saved, the sheet closed, the page again.
  tap(throttle, detail->editButton());
  CustomerDetailWidget* sheet = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (sheet = program.window().findChild<CustomerDetailWidget*>()) != nullptr; },
      5000));
  EXPECT_EQ(sheet->currentIndex(), CustomerDetailWidget::kEditTab);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sheet->form()->noteField()->state().isEnabled(); }, 10000));
  sheet->form()->noteField()->state().didChange(u"Prefers the terrace"_s);
  tap(throttle, sheet->form()->confirmButton());
  toasts.clear();
  EXPECT_TRUE(waitForToast(sheet, kitText("main.customerUpdatedSuccess"), toasts, 15000))
      << toasts.join(u'|').toStdString();
  ASSERT_TRUE(closeTopSheet(&program.window()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->body() == u"content"_s; }, 15000));

  // Back to the list, then "Back to main app".
  Navigator::popOf(detail);
  ASSERT_TRUE(program.waitForRoute(RouteName::crm, 10000));
  tap(throttle, list->backButton());
  EXPECT_TRUE(program.waitForRoute(RouteName::home, 10000)) << program.topRoute().toStdString();
}

}  // namespace
}  // namespace crm_road_walk
