/*
 * Builds the ingredient page and drives its loading, editing, deleting and label printing. Search,
 * paging and finished edits change search_, page_ or pageSize_ and end in loadData, which asks the
 * cubit for one page; the slice bound in the constructor then calls render, which reads the
 * cubit's state and fills the list, count, empty view and pagination. Work that waits runs as
 * coroutines started through run, and these look at a QPointer to the screen after a wait before
 * they touch it again. The function at the end registers the page with its route and supplies its
 * dependencies.
 */
#include "app/presentation/features/inventory/screens/ingredient/inventory_ingredient_screen.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/common/di/service_locator.h"
#include "app/common/utils/utils_context.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/blocs/ingredient_detail/ingredient_detail_cubit.h"
#include "app/presentation/features/inventory/blocs/inventory/inventory_cubit.h"
#include "app/presentation/features/inventory/routes/inventory_routes.h"
#include "app/presentation/features/inventory/screens/ingredient/widgets/ingredient_form_widget.h"
#include "app/presentation/features/inventory/screens/ingredient/widgets/ingredient_item_widget.h"
#include "app/presentation/features/inventory/screens/ingredient/widgets/ingredient_qr_sheet.h"
#include "app/presentation/features/inventory/screens/inventory_root_screen.h"
#include "app/presentation/features/inventory/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/widgets/search_filter_widgets.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/snack_bar.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Holds the two state fields that drive a redraw. With the defaulted equality two slices are equal
// when both fields match, so a change to the units alone leaves them equal.
struct IngredientPageSlice {
  SharedList<IngredientModel> rows;
  int total = 0;
  bool operator==(const IngredientPageSlice&) const = default;
};

int designPx(double width) {
  return Scale::px(Scale::w(width));
}

}  // namespace

// debouncer_ takes the scheduler from deps_ and not from the deps parameter, which has been moved
// from by then. Members are initialised in declaration order, so deps_ has to stay declared before
// debouncer_.
InventoryIngredientScreen::InventoryIngredientScreen(InventoryIngredientScreenDeps deps,
                                                     QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)), debouncer_(deps_.timers) {
  setObjectName(u"inventoryIngredientScreen"_s);
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* appBar = new InventoryContentAppBar(t().inventory().invIngredientTitle());
  title_ = nullptr;
  column->addWidget(appBar);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  const int pad = designPx(24);
  bodyColumn->setContentsMargins(pad, designPx(16), pad, designPx(16));
  bodyColumn->setSpacing(designPx(12));

  auto* toolbar = new QHBoxLayout;
  toolbar->setSpacing(designPx(12));
  // The field writes into the screen's own query_, so the signal handler and the debounced search
  // below read the typed text from there and not from the widget.
  search_widget_ = new SearchInputWidget(t().inventory().invIngredientSearchPlaceholder(), &query_);
  search_widget_->setObjectName(u"ingredientSearch"_s);
  toolbar->addWidget(search_widget_, 1);
  auto* addFace = new QWidget;
  auto* addRow = new QHBoxLayout(addFace);
  addRow->setContentsMargins(0, 0, 0, 0);
  addRow->setSpacing(designPx(6));
  addRow->addWidget(
      new SvgIcon(u"assets/icons/ic_add.svg"_s, {.width = 16, .height = 16, .tint = Qt::white}));
  auto* addText = new ThemedLabel(t().inventory().invIngredientAddIngredient(),
                                  TextRole::labelLarge, Qt::white);
  addText->setObjectName(u"addIngredientText"_s);
  addRow->addWidget(addText);
  add_ = new ButtonContainer(addFace, [this] { openForm(); },
                             {.height = SearchInputWidget::kHeight,
                              .padding = QMargins(designPx(16), 0, designPx(16), 0)});
  add_->setObjectName(u"addIngredient"_s);
  toolbar->addWidget(add_);
  bodyColumn->addLayout(toolbar);

  // content_ and empty_ sit in the same column with the same stretch. render shows exactly one of
  // them, and since a hidden widget takes no room in a layout, the visible one fills the space.
  content_ = new QWidget;
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(designPx(12));
  auto* countRow = new QHBoxLayout;
  countRow->setSpacing(designPx(8));
  countRow->addWidget(new SvgIcon(u"assets/icons/ic_inventory_material.svg"_s,
                                  {.width = 18, .height = 18, .tint = color(AppColors::primary)}));
  count_ = new ThemedLabel({}, TextRole::titleSmall);
  count_->setObjectName(u"ingredientCount"_s);
  countRow->addWidget(count_, 1);
  contentColumn->addLayout(countRow);
  // The list reports a control's name together with the ingredient, and this handler maps it to an
  // action. Removing needs an id and the QR sheet needs a SKU; without them the tap does nothing.
  // Edit and the row itself both open the form.
  list_ = new IngredientListView(
      UtilsContext::current().currency(),
      [this](const QString& control, const IngredientModel& ingredient) {
        if (control == IngredientRowControl::remove) {
          if (ingredient.id) deleteIngredient(*ingredient.id);
          return;
        }
        if (control == IngredientRowControl::sku && ingredient.sku) {
          run(IngredientQrSheet::show(this, *ingredient.sku, ingredient.name),
              u"InventoryIngredientScreen::qr"_s);
          return;
        }
        if (control == IngredientRowControl::print) {
          // The label flow takes a list, so a single row is passed as a list of one.
          choosePrintLabelMode({ingredient});
          return;
        }
        if (control == IngredientRowControl::edit || control == IngredientRowControl::row)
          openForm(ingredient);
      });
  contentColumn->addWidget(list_, 1);
  pagination_ = new PaginationWidget(
      {}, [this](int page) { onPageChanged(page); }, [this](int size) { onPageSizeChanged(size); });
  pagination_->setObjectName(u"ingredientPagination"_s);
  contentColumn->addWidget(pagination_);
  bodyColumn->addWidget(content_, 1);

  empty_ = new QWidget;
  empty_->setObjectName(u"ingredientEmpty"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  // One part of stretch above and two below place the icon and text in the upper part of the page:
  // of 300 spare pixels, 100 go above and 200 below.
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(
      new SvgIcon(u"assets/icons/ic_inventory_material.svg"_s,
                  {.width = 56, .height = 56, .tint = color(AppColors::secondaryText)}),
      0, Qt::AlignHCenter);
  emptyText_ = new ThemedLabel({}, TextRole::titleMedium, color(AppColors::secondaryText));
  emptyText_->setObjectName(u"ingredientEmptyText"_s);
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText_);
  emptyColumn->addStretch(2);
  bodyColumn->addWidget(empty_, 1);
  column->addWidget(body, 1);

  // Tab goes from the search input to the add button and then to the list. The two calls form one
  // chain, so the second must start from add_, where the first ended.
  QWidget::setTabOrder(search_widget_->field()->input(), add_);
  QWidget::setTabOrder(add_, list_);

  // Every change of the field, its text or its caret, restarts the wait.
  connect(&query_, &TextController::changed, this, [this] {
    // A signal that brings neither new text nor a new caret position is dropped, so it can't push
    // back a search that is already waiting.
    if (query_.text() == lastQuery_ && query_.cursor() == lastCursor_) return;
    lastQuery_ = query_.text();
    lastCursor_ = query_.cursor();
    onSearchChanged();
  });
  // The callback ignores the slice it receives, because render also needs page_, pageSize_ and
  // search_ and reads the rows straight from the cubit.
  bindSlice(
      this, *deps_.cubit,
      [](const InventoryState& s) {
        return IngredientPageSlice{s.ingredients, s.ingredientsTotal};
      },
      [this](const IngredientPageSlice&) { render(); });
  // Fills the count, empty text and pagination during construction, before any load has been
  // started.
  retranslate();
}

InventoryIngredientScreen::~InventoryIngredientScreen() {
  debouncer_.cancelAll();
}

QWidget* InventoryIngredientScreen::firstFocus() {
  return search_widget_->field()->input();
}

// A widget gets a show event each time it reappears. std::exchange returns the old flag, so the
// first show passes with false and later ones stop here without loading again.
void InventoryIngredientScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  if (std::exchange(started_, true)) return;
  // The first load after the first layout.
  QTimer::singleShot(0, this, [self = QPointer<InventoryIngredientScreen>(this)] {
    if (self) self->loadData();
  });
}

// render takes the count and empty texts from t() on each call, so running it again is enough to
// bring them into the new language.
void InventoryIngredientScreen::retranslate() {
  render();
}

// Pages count from 1 while the cubit takes an offset, hence the subtraction: page 3 with 20 rows a
// page starts at offset 40. An empty search is sent as nullopt, meaning no filter, and not as an
// empty string.
void InventoryIngredientScreen::loadData() {
  const std::optional<QString> filter =
      search_.isEmpty() ? std::nullopt : std::optional<QString>(search_);
  run(deps_.cubit->getAllIngredientsPaginated(filter, pageSize_, (page_ - 1) * pageSize_),
      u"InventoryIngredientScreen::loadData"_s);
}

// search_ is the text last sent as a filter, while query_ follows the typing. Trimming turns a
// field of blanks into no filter. The page goes back to 1 because a narrower result may not reach
// the page that was open.
void InventoryIngredientScreen::onSearchChanged() {
  QPointer<InventoryIngredientScreen> self(this);
  debouncer_.debounce(kSearchTag, std::chrono::milliseconds(kSearchWaitMs), [self] {
    if (!self) return;
    self->search_ = self->query_.text().trimmed();
    self->page_ = 1;
    self->loadData();
  });
}

void InventoryIngredientScreen::onPageChanged(int page) {
  page_ = page;
  loadData();
}

// The old page number points at other rows once the size changes: page 3 starts at row 41 with 20
// a page but at row 101 with 50. Starting again at page 1 avoids landing past the end.
void InventoryIngredientScreen::onPageSizeChanged(int size) {
  pageSize_ = size;
  page_ = 1;
  loadData();
}

// Runs on slice changes and on retranslation. It may start a new load in place of drawing, so
// nothing should rely on the list being updated when it returns.
void InventoryIngredientScreen::render() {
  const InventoryState& state = deps_.cubit->state();
  const int shown = int(state.ingredients->size());
  const int total = state.ingredientsTotal;
  // The last row of the last page went: the last page that still has rows.
  if (shown == 0 && page_ > 1 && total > 0) {
    // With 20 rows a page, deleting the only row of page 3 leaves 40 in total and an empty page;
    // page_ drops to 2 and that page is loaded. The last < page_ test stops the reload from
    // repeating for a page that is already the last. Until the new rows arrive the old view stays
    // up, so the empty message doesn't flash.
    const int last = std::max(1, PaginationWindow::pageCount(total, pageSize_));
    if (last < page_) {
      page_ = last;
      loadData();
      return;
    }
  }
  list_->rowsModel()->setRows(state.ingredients);
  const bool empty = shown == 0;
  content_->setVisible(!empty);
  empty_->setVisible(empty);
  // With no search active the text says there are no ingredients yet; with one it says that none
  // were found.
  emptyText_->setText(search_.isEmpty() ? t().inventory().invIngredientNoIngredientsYet()
                                        : t().inventory().invIngredientNoIngredientsFound());
  const QString word = t().inventory().invIngredientTitle().toLower();
  // Shows both numbers only when the page holds part of the result: 20 rows out of 45 give "20 /
  // 45" before the word, while 7 out of 7 give just "7".
  count_->setText(shown < total ? u"%1 / %2 %3"_s.arg(shown).arg(total).arg(word)
                                : u"%1 %2"_s.arg(shown).arg(word));
  pagination_->setParams({.currentPage = page_, .totalItems = total, .pageSize = pageSize_});
}

// Without an ingredient the form opens for a new one; with one it opens to edit it.
void InventoryIngredientScreen::openForm(std::optional<IngredientModel> ingredient) {
  run(runForm(std::move(ingredient)), u"InventoryIngredientScreen::openForm"_s);
}

// Takes the ingredient by value because the coroutine goes on after openForm has returned, when a
// reference to the caller's object could dangle.
QCoro::Task<> InventoryIngredientScreen::runForm(std::optional<IngredientModel> ingredient) {
  QPointer<InventoryIngredientScreen> self(this);
  // The local handle keeps this unit list alive while the form is open, even if the cubit's state
  // moves on to another list, since *units is handed over below.
  const SharedList<UnitModel> units = deps_.cubit->state().units;
  auto shown = IngredientFormWidget::show(this, deps_.makeDetail(), std::move(ingredient), *units,
                                          deps_.timers);
  co_await std::move(shown);
  // Saved or not, the page is read again.
  if (self) self->loadData();
}

// Asks first and deletes only from the confirm callback. The dialog may outlast the screen, so the
// callback holds a QPointer and its own copy of the id.
void InventoryIngredientScreen::deleteIngredient(const QString& id) {
  if (id.isEmpty()) return;
  QPointer<InventoryIngredientScreen> self(this);
  run(handleConfirmDialog(this, t().inventory().invIngredientDeleteConfirm(),
                          [self, id] {
                            if (self)
                              self->run(self->runDelete(id),
                                        u"InventoryIngredientScreen::delete"_s);
                          },
                          {.title = t().inventory().invIngredientDeleteTitle(),
                           .confirmLabel = t().common().delete_()}),
      u"InventoryIngredientScreen::confirmDelete"_s);
}

// The local shared pointer keeps the detail cubit alive across the wait, even when the screen is
// destroyed meanwhile.
QCoro::Task<> InventoryIngredientScreen::runDelete(QString id) {
  QPointer<InventoryIngredientScreen> self(this);
  std::shared_ptr<IngredientDetailCubit> detail = deps_.makeDetail();
  std::shared_ptr<TimerScheduler> timers = deps_.timers;
  const bool deleted = co_await detail->deleteIngredient(id);
  // Closed before the check on self, so the cubit is closed even when the screen has gone.
  detail->close();
  if (!self) co_return;
  if (deleted) {
    // Reading the page again fills the gap with the next row; if the page is now empty, render
    // steps back to the last one with rows.
    self->loadData();
    co_return;
  }
  SnackBar::show(self, t().inventory().invIngredientDeleteFailed(), timers);
}

void InventoryIngredientScreen::choosePrintLabelMode(std::vector<IngredientModel> materials) {
  run(runLabels(std::move(materials)), u"InventoryIngredientScreen::labels"_s);
}

// Fetches the printers, lets the user pick printer and mode in a sheet, then prints. The loading
// state covers only the fetch and has to end before the sheet or the error toast appears.
QCoro::Task<> InventoryIngredientScreen::runLabels(std::vector<IngredientModel> materials) {
  QPointer<InventoryIngredientScreen> self(this);
  showLoading();
  // When no station source is set, an empty list stands in, so the flow ends in the same message
  // as having no printer.
  auto pending = deps_.stations
                     ? deps_.stations()
                     : []() -> QCoro::Task<std::vector<POSPrinterDevice>> { co_return {}; }();
  std::vector<POSPrinterDevice> stations = co_await std::move(pending);
  if (!self) co_return;
  hideLoading();
  if (stations.empty()) {
    ToastContainer::showError(this, t().inventory().invIngredientNoLabelPrinterConnected(),
                              t().inventory().error());
    co_return;
  }
  // Preselects the printer used last, found by id because its position may differ between fetches.
  // If it is no longer listed, index 0 stays selected; the list is known not to be empty here.
  int selected = 0;
  for (int i = 0; i < int(stations.size()); ++i)
    if (lastLabelPrinter_ && stations[std::size_t(i)].id == *lastLabelPrinter_) selected = i;
  lastLabelPrinter_ = stations[std::size_t(selected)].id;
  // The sheet's callback writes the index and this coroutine reads it after the sheet closes.
  // Shared ownership keeps the value valid whichever of the two ends first.
  auto chosen = std::make_shared<int>(selected);
  auto* sheet = new IngredientLabelSheet(stations, selected, [self, chosen, stations](int index) {
    *chosen = index;
    if (self) self->lastLabelPrinter_ = stations[std::size_t(index)].id;
  });
  SheetOptions options;
  BoxConstraints limits = BaseBottomSheet::constraintsFor(options);
  // Keeps the sheet's usual limits except the minimum height, so it may be as low as its content.
  limits.minHeight = 0;
  options.boxConstraints = limits;
  options.routeSettings = RouteSettings{u"ingredientLabel"_s};
  auto shown = BaseBottomSheet::show<int>(this, sheet, options);
  const std::optional<int> mode = co_await std::move(shown);
  // No mode means the sheet was closed without a choice, and nothing is printed.
  if (!self || !mode) co_return;
  co_await self->printIngredientLabels(std::move(materials),
                                       static_cast<IngredientLabelPrintMode>(*mode),
                                       stations[std::size_t(*chosen)]);
}

// Ingredients whose SKU is missing or blank are left out without a message as long as one label
// remains: of three ingredients with one lacking a SKU, two are printed and the toast counts two.
QCoro::Task<> InventoryIngredientScreen::printIngredientLabels(
    std::vector<IngredientModel> materials, IngredientLabelPrintMode mode,
    POSPrinterDevice station) {
  QPointer<InventoryIngredientScreen> self(this);
  std::vector<IngredientLabelData> labels;
  for (const IngredientModel& m : materials)
    if (m.sku && !m.sku->trimmed().isEmpty()) labels.push_back(toIngredientLabelData(m));
  if (labels.empty()) {
    ToastContainer::showError(this, t().inventory().invIngredientSkuRequiredToPrintLabel(),
                              t().inventory().error());
    co_return;
  }
  if (!deps_.printLabels) co_return;
  PrintCancellation cancel;
  showLoading([cancel]() mutable { cancel.cancel(); });
  // Counted before the call, because labels is moved into it and can't be relied on afterwards.
  const int count = int(labels.size());
  const bool printed = co_await deps_.printLabels(station, std::move(labels), mode, cancel);
  if (!self) co_return;
  hideLoading();
  if (printed) {
    ToastContainer::showSuccess(
        this,
        count == 1 ? t().inventory().invIngredientLabelPrintedSuccessfully()
                   : t().inventory().invIngredientLabelsPrintedSuccessfully({.count = count}),
        t().inventory().success());
    co_return;
  }
  ToastContainer::showError(this,
                            t().inventory().invIngredientFailedToPrintLabel(
                                {.printer = labelPrinterDisplayName(station)}),
                            t().inventory().error());
}

// The lambda runs when the route builds its page, so the cubit is looked up then and not at
// registration. The navigator's scope comes first and the service locator is the fallback. The
// detail cubit and the printers are fetched later still, when an action asks for them.
void registerInventoryIngredientPage(InventoryRoutes& routes) {
  routes.setPage(InventoryRouteName::materials, [](const RouteSettings&) -> QWidget* {
    // The holder the section shown now hands its pages.
    std::shared_ptr<InventoryCubit> cubit =
        InventoryCubitScope::of(InventoryRootScreen::navigator());
    if (!cubit) cubit = ServiceLocator::instance().get<InventoryCubit>();
    return new InventoryIngredientScreen(
        {.cubit = std::move(cubit),
         .makeDetail = [] { return ServiceLocator::instance().get<IngredientDetailCubit>(); },
         .stations = []() -> QCoro::Task<std::vector<POSPrinterDevice>> {
           co_return co_await ServiceLocator::instance().get<DataManager>()->getPrinters();
         },
         .printLabels = defaultLabelPrint()});
  });
}

}  // namespace zelmora
