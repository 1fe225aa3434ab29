/*
 * Builds one 1280 by 900 page on a four-column grid, fills it with buttons, small controls,
 * placeholders and a short list, and saves a grab of it as a PNG. The picture is read back from
 * disk, so the size and the two sampled colours are checked on the saved file and not on the live
 * widgets. A running row counter places the pieces, so the order of the addWidget calls decides
 * the layout.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListView>

#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/theme.h"
#include "tests/app/presentation/kit/demo_screen.h"
#include "tests/app/presentation/kit/kit_test_support.h"
#include "tests/support/png_file.h"
#include "tests/support/test_paths.h"

namespace zelmora {
namespace {

// Every kit piece on one page, rendered to build/default/bin/screenshots/kit_demo.png for a
// reviewer to look at.
TEST(KitDemoPageTest, RendersToAPng) {
  zelmora_test::ScopedDesignScale scale;
  Theme::apply(*qApp);
  QWidget page;
  page.setObjectName("kitDemo");
  page.setAutoFillBackground(true);
  page.resize(1280, 900);
  auto* grid = new QGridLayout(&page);
  grid->setSpacing(16);
  int row = 0;
  // Puts a heading across all four columns and steps the counter on, so the next piece starts on
  // the row beneath. The counter is captured by reference; a copy would leave the pieces on top of
  // the heading.
  auto section = [&](const QString& name) {
    grid->addWidget(new ThemedLabel(name, TextRole::displaySmall), row++, 0, 1, 4);
  };

  section("Buttons");
  auto* primary = new ButtonContainer("Pay", [] {});
  primary->setObjectName("primary");
  grid->addWidget(primary, row, 0);
  auto* loading = new ButtonContainer("Loading", [] {});
  loading->setLoading(true);
  grid->addWidget(loading, row, 1);
  auto* disabled = new ButtonContainer("Disabled", [] {});
  disabled->setInactive(true);
  grid->addWidget(disabled, row, 2);
  // The last cell of the line carries the row++. Without it the controls would land in the same
  // row as the buttons.
  grid->addWidget(ButtonContainer::outline([] {}, "Outline"), row++, 3);

  // A nested row lets these controls take one grid cell across all columns instead of stretching
  // each to a column's width.
  auto* controls = new QWidget;
  auto* controlsRow = new QHBoxLayout(controls);
  controlsRow->addWidget(new CheckBoxWidget(true, {}));
  controlsRow->addWidget(new CheckBoxWidget(false, {}));
  controlsRow->addWidget(new SwitchWidget(true, {}));
  controlsRow->addWidget(new SwitchWidget(false, {}));
  controlsRow->addWidget(new ShowMoreWidget({}, false));
  controlsRow->addWidget(new ActionButton("assets/icons/ic_subtract.svg", {}));
  controlsRow->addWidget(new ActionButton("assets/icons/ic_add.svg", {}, Qt::white));
  SvgIcon::Options tinted;
  tinted.tint = color(AppColors::primary);
  controlsRow->addWidget(new SmallButtonContainer(
      new SvgIcon("assets/icons/ic_add.svg", {16, 16, {}, BoxFit::contain, Qt::white}), {}));
  controlsRow->addWidget(new SvgIcon("assets/icons/ic_done.svg", tinted));
  controlsRow->addWidget(new ButtonGoBack(std::function<void()>()));
  controlsRow->addStretch(1);
  grid->addWidget(controls, row++, 0, 1, 4);

  section("Placeholders");
  grid->addWidget(new Skeleton(48, 200, 8), row, 0);
  grid->addWidget(new basekit::Skeleton(48, std::nullopt, 8), row, 1);
  grid->addWidget(new NetworkImageWidget("", 48.0, 48.0), row, 2);
  grid->addWidget(new RefreshCompleteWidget, row++, 3);
  // The two separators share a row: this one covers columns 0 and 1, the next covers 2 and 3.
  grid->addWidget(new SeparatorWidget(1, color(AppColors::disabledLabel)), row, 0, 1, 2);
  grid->addWidget(new SeparatorWidget(3, color(AppColors::secondaryLabel), false), row++, 2, 1, 2);
  grid->addWidget(new LoadMoreFooter(LoadStatus::loading), row, 0);
  // The counter stays put here because the list goes into the same row, in columns 2 and 3.
  grid->addWidget(new LoadMoreFooter(LoadStatus::failed), row, 1);

  // The page is the model's parent, so the model is deleted with it at the end of the test.
  auto* model = new RecordListModel<zelmora_test::ProductRow>(
      [](const zelmora_test::ProductRow& r, int role) -> QVariant {
        if (role == TitleRole) return r.name;
        if (role == SubtitleRole) return "SKU " + r.id;
        // Dividing by 100.0 and keeping two decimals turns 250 into 2.50.
        if (role == TrailingRole) return QString::number(r.priceCents / 100.0, 'f', 2);
        if (role == StruckRole) return r.id == "3";
        return {};
      },
      [](const zelmora_test::ProductRow& r) { return r.id; }, &page);
  model->setRows(std::make_shared<const std::vector<zelmora_test::ProductRow>>(
      std::vector<zelmora_test::ProductRow>{
          {"1", "Iced tea", 250}, {"2", "Cheesecake", 475}, {"3", "Voided latte", 390}}));
  auto* list = new QListView;
  list->setModel(model);
  list->setItemDelegate(new ListRowDelegate(list));
  grid->addWidget(list, row, 2, 2, 2);
  // The list covers two rows, and the pre-increment puts this piece in the second of them, beside
  // the list's lower half.
  grid->addWidget(new EmptyWidget("assets/images/normal_empty.png", "An error has occurred"), ++row,
                  0, 1, 2);
  grid->setRowStretch(row, 1);

  page.show();
  const QImage shot = page.grab().toImage();
  const QString folder = zelmora_test::binPath(u"screenshots");
  // mkpath also succeeds when the folder is already there, so repeated runs pass.
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString file = folder + "/kit_demo.png";
  ASSERT_TRUE(zelmora_test::writePng(shot, file));
  const QImage saved(file);
  // An unreadable file loads as an empty image, so this stops the test before any pixel is read
  // out of range.
  ASSERT_EQ(saved.size(), QSize(1280, 900));
  // The primary button's face is brand orange, the disabled one grey.
  EXPECT_EQ(QColor(saved.pixel(primary->geometry().center() + QPoint(0, 20))).rgb(),
            QColor::fromRgba(AppColors::primary).rgb());
  EXPECT_EQ(QColor(saved.pixel(disabled->geometry().topLeft() + QPoint(20, 4))).rgb(),
            QColor(0xFFE9EAEC).rgb());
  // The application object outlives this test, so its style sheet is emptied to keep it off the
  // tests that follow.
  qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace zelmora
