/*
 * Builds the frame shared by the inventory list pages: app bar, toolbar with search and add
 * button, a content column, and the views for an empty list and a failed load. The first show, the
 * retry button, a successful delete and a closed sheet all lead to `loadData`; typing leads to
 * `searchSettled` after a debounced wait. On a phone, `listArea` adds pull-to-refresh and a round
 * add button in place of the toolbar's. Callbacks that may fire late hold a `QPointer` to the page
 * and check it first.
 */
#include "app/presentation/features/inventory/common/screens/inventory_list_page.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Scales a design width and rounds it to device pixels for layout calls, which take whole numbers.
int listPagePx(double width) {
  return Scale::px(Scale::w(width));
}

// Builds camel-case object names: the key "vendor" gives "Vendor", and so "addVendor".
QString capitalised(const QString& key) {
  return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

}  // namespace

// `debouncer_` is built from `frame_.timers`. Members are initialised in the order of their
// declaration, so `frame_` must stay declared before it.
InventoryListPage::InventoryListPage(Frame frame, QWidget* parent)
    : ScreenBase(parent),
      frame_(std::move(frame)),
      debouncer_(frame_.timers),
      phone_(AppHandler::instance().isSmallDevice()) {
  const QString key = frame_.key;
  // Without this the palette's window colour would not be painted.
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window,
                color(frame_.greyPage ? AppColors::background : AppColors::surface));
  setPalette(face);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(frame_.title));

  const int pad = listPagePx(phone_ ? 16 : 24);
  auto* bar = new QWidget;
  bar->setObjectName(key + u"Toolbar"_s);
  if (frame_.greyPage) {
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, color(AppColors::surface));
    bar->setPalette(white);
  }
  toolbar_ = new QHBoxLayout(bar);
  // On a grey page the toolbar is a band of its own and needs padding below; otherwise the
  // content's top margin makes the gap.
  toolbar_->setContentsMargins(pad, listPagePx(16), pad, frame_.greyPage ? listPagePx(16) : 0);
  toolbar_->setSpacing(listPagePx(12));
  search_widget_ = new SearchInputWidget(frame_.searchHint, &query_);
  search_widget_->setObjectName(key + u"Search"_s);
  toolbar_->addWidget(search_widget_, 1);
  auto* addFace = new QWidget;
  auto* addRow = new QHBoxLayout(addFace);
  addRow->setContentsMargins(0, 0, 0, 0);
  addRow->setSpacing(listPagePx(6));
  addRow->addWidget(
      new SvgIcon(u"assets/icons/ic_add.svg"_s, {.width = 16, .height = 16, .tint = Qt::white}));
  addText_ = new ThemedLabel(frame_.addText(), TextRole::labelLarge, Qt::white);
  addText_->setObjectName(u"add"_s + capitalised(key) + u"Text"_s);
  addRow->addWidget(addText_);
  add_ = new ButtonContainer(addFace, [this] { addPressed(); },
                             {.height = SearchInputWidget::kHeight,
                              .padding = QMargins(listPagePx(16), 0, listPagePx(16), 0)});
  add_->setObjectName(u"add"_s + capitalised(key));
  toolbar_->addWidget(add_);
  // The phone adds with the round button over the list.
  if (phone_) add_->hide();
  column->addWidget(bar);

  auto* content = new QWidget;
  body_ = new QVBoxLayout(content);
  body_->setContentsMargins(pad, listPagePx(frame_.greyPage ? 16 : 12), pad, listPagePx(16));
  body_->setSpacing(listPagePx(12));
  column->addWidget(content, 1);

  empty_ = new QWidget;
  empty_->setObjectName(key + u"Empty"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(listPagePx(8));
  // One part of the spare height goes above and two below, so the block sits above the middle: of
  // 300 spare pixels, 100 are above and 200 below.
  emptyColumn->addStretch(1);
  if (!frame_.emptyIcon.isEmpty()) {
    // The icon in an orange-tinted circle.
    auto* disc = new RoundedFace(color(AppColors::primaryLight), listPagePx(40));
    disc->setFixedSize(listPagePx(80), listPagePx(80));
    auto* discRow = new QHBoxLayout(disc);
    discRow->setContentsMargins(0, 0, 0, 0);
    discRow->addWidget(new SvgIcon(frame_.emptyIcon,
                                   {.width = 40, .height = 40, .tint = color(AppColors::primary)}),
                       0, Qt::AlignCenter);
    emptyColumn->addWidget(disc, 0, Qt::AlignHCenter);
  }
  emptyText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::secondaryText));
  emptyText_->setObjectName(key + u"EmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText_);
  emptyHint_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  emptyHint_->setObjectName(key + u"EmptyHint"_s);
  emptyHint_->setAlignment(Qt::AlignCenter);
  // An explicitly hidden child stays hidden when its parent is shown; `setEmptyTexts` shows it
  // once there is a hint.
  emptyHint_->hide();
  emptyColumn->addWidget(emptyHint_);
  emptyColumn->addStretch(2);

  // Title and text start blank and are filled by `retranslate`.
  loadErrorTitle_ = new ThemedLabel({}, TextRole::titleMedium);
  loadErrorText_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText));
  loadErrorText_->setAlignment(Qt::AlignCenter);
  retry_ = new ButtonContainer(t().common().retry(), [this] { loadData(); });
  retry_->setObjectName(key + u"Retry"_s);
  loadError_ = inventoryCentredPage(
      key + u"LoadError"_s, {inventoryErrorBadge(), loadErrorTitle_, loadErrorText_, retry_});
  loadError_->hide();

  QWidget::setTabOrder(search_widget_->field()->input(), add_);
  // Every change of the field, its text or its caret, restarts the wait.
  connect(&query_, &TextController::changed, this, [this] {
    // A signal that changes neither text nor caret must not restart the wait.
    if (query_.text() == lastQuery_ && query_.cursor() == lastCursor_) return;
    lastQuery_ = query_.text();
    lastCursor_ = query_.cursor();
    QPointer<InventoryListPage> self(this);
    debouncer_.debounce(frame_.searchTag, std::chrono::milliseconds(kSearchWaitMs), [self] {
      // The text is read when the wait ends, not when it was started.
      if (self) self->searchSettled(self->query_.text());
    });
  });
}

InventoryListPage::~InventoryListPage() {
  // Drops searches still waiting, so none fires for a page that is gone.
  debouncer_.cancelAll();
}

void InventoryListPage::addToolbarButton(QWidget* button) {
  // Inserted directly before the add button, which stays last in the toolbar.
  toolbar_->insertWidget(toolbar_->indexOf(add_), button);
  QWidget::setTabOrder(search_widget_->field()->input(), button);
  QWidget::setTabOrder(button, add_);
}

// Returns the widget the caller has to place: the list itself, or on a phone the refresher around
// it. `showList` toggles that same widget. `refresh` is used on a phone only.
QWidget* InventoryListPage::listArea(QAbstractScrollArea* list,
                                     std::function<QCoro::Task<>()> refresh) {
  list_ = list;
  if (!phone_) return listArea_ = list;
  QPointer<InventoryListPage> self(this);
  refresher_ = new PullToRefresh(
      list,
      [self, refresh = std::move(refresh)] {
        if (!self) return;
        // The inner coroutine takes everything as parameters, which are kept in its frame;
        // captures would die with the temporary closure. `refresh` is copied for each pull, as the
        // list can be pulled again. `refresher_` is read at the time of the pull, when it has been
        // assigned.
        self->run(
            [](QPointer<InventoryListPage> page, QPointer<PullToRefresh> pull,
               std::function<QCoro::Task<>()> refresh) -> QCoro::Task<> {
              if (refresh) co_await refresh();
              // Completed even without a `refresh` function, so that the pull indicator does not
              // stay. The refresher may have gone during the wait.
              if (pull) pull->controller()->refreshCompleted();
            }(self, self->refresher_, refresh),
            self->frame_.key + u"Page::refresh"_s);
      },
      frame_.timers);
  refresher_->setObjectName(frame_.key + u"Refresher"_s);
  phoneAdd_ = new FloatingAddButton(this, list);
  phoneAdd_->setObjectName(u"add"_s + capitalised(frame_.key));
  phoneAdd_->setAccessibleName(frame_.addText());
  connect(phoneAdd_, &QAbstractButton::clicked, this, [this] { addPressed(); });
  // Tab: the search, the list, the round button.
  QWidget::setTabOrder(search_widget_->field()->input(), list);
  QWidget::setTabOrder(list, phoneAdd_);
  return listArea_ = refresher_;
}

void InventoryListPage::showList(bool shown) {
  // Does nothing until `listArea` has been called.
  if (listArea_) listArea_->setVisible(shown);
}

void InventoryListPage::keyPressEvent(QKeyEvent* event) {
  // Insert creates, as the round button does.
  if (phone_ && event->key() == Qt::Key_Insert) {
    addPressed();
    event->accept();
    return;
  }
  ScreenBase::keyPressEvent(event);
}

void InventoryListPage::setEmptyTexts(const QString& title, const QString& hint) {
  emptyText_->setText(title);
  emptyHint_->setText(hint);
  emptyHint_->setVisible(!hint.isEmpty());
}

QWidget* InventoryListPage::firstFocus() {
  return search_widget_->field()->input();
}

void InventoryListPage::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // `exchange` returns the old value: false on the first show, which goes on to load, and true
  // afterwards, so showing the page again does not reload it.
  if (std::exchange(started_, true)) return;
  // The first load after the first layout.
  QTimer::singleShot(0, this, [self = QPointer<InventoryListPage>(this)] {
    if (self) self->loadData();
  });
}

void InventoryListPage::showLoadFailure(bool failed) {
  loadError_->setVisible(failed);
  // A failure replaces the empty view. Clearing the failure does not bring that view back; the
  // caller decides whether it is shown.
  if (failed) empty_->hide();
}

void InventoryListPage::retranslate() {
  addText_->setText(frame_.addText());
  loadErrorTitle_->setText(t().inventory().error());
  loadErrorText_->setText(t().common().somethingWentWrong());
  retry_->label()->setText(t().common().retry());
}

// Returns without waiting for the user, so work that depends on the answer belongs in `confirmed`.
void InventoryListPage::confirmDelete(const QString& title, const QString& question,
                                      std::function<void()> confirmed) {
  run(handleConfirmDialog(this, question, std::move(confirmed),
                          {.title = title,
                           .confirmLabel = t().common().delete_(),
                           .cancelLabel = t().common().cancel(),
                           .destructive = true,
                           .dismissible = true}),
      frame_.key + u"Page::confirmDelete"_s);
}

// QCoro tasks start when they are created, so the deletion is already under way when it is passed
// in. A success reloads the list; a refusal leaves it as it is and shows the text of `failed`,
// which is asked for only then.
QCoro::Task<> InventoryListPage::reloadAfterDelete(QCoro::Task<bool> deleting,
                                                   std::function<QString()> failed) {
  QPointer<InventoryListPage> self(this);
  std::shared_ptr<TimerScheduler> timers = frame_.timers;
  const bool deleted = co_await std::move(deleting);
  // The page may have been closed during the wait, so no member is touched before this check.
  if (!self) co_return;
  if (deleted) {
    self->loadData();
    co_return;
  }
  SnackBar::show(self, failed(), timers);
}

// Waits for the sheet to close; the task is a by-value parameter and so stays in this coroutine's
// frame until then.
QCoro::Task<> InventoryListPage::reloadAfterSheet(QCoro::Task<> sheet) {
  QPointer<InventoryListPage> self(this);
  co_await std::move(sheet);
  // Saved or not, the list is read again.
  if (self) self->loadData();
}

}  // namespace zelmora
