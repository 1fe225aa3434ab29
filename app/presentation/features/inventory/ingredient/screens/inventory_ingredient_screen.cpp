/*
 * Lists the ingredients page by page and starts adding, editing, deleting and label printing from
 * its rows. User input changes search_, page_ or pageSize_, and loadData turns these into a
 * request to the shared cubit. The answer returns as a new state, and bindSlice then leads to
 * render. Forms and deletions go through a separate detail cubit, followed by the base page's
 * reload helpers. Printing is a chain of coroutines, from finding printers through the choice
 * sheet to the job, and each checks after waiting that the page still exists.
 */
#include "app/presentation/features/inventory/ingredient/screens/inventory_ingredient_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/utils/utils_context.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/ingredient/bloc/ingredient_detail_cubit.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_form_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_item_widget.h"
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_qr_sheet.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The part of the inventory state this page depends on. Equality covers the failure flag and the
// total as well as the rows, so a change in any of them makes two slices differ.
struct IngredientPageSlice {
  SharedList<IngredientModel> rows;
  int total = 0;
  bool failed = false;
  bool operator==(const IngredientPageSlice&) const = default;
};

int designPx(double width) {
  return Scale::px(Scale::w(width));
}

}  // namespace

// The base is initialised before deps_, so deps.timers is read while deps is still whole; the move
// comes afterwards.
InventoryIngredientScreen::InventoryIngredientScreen(InventoryIngredientScreenDeps deps,
                                                     QWidget* parent)
    : InventoryListPage({.key = u"ingredient"_s,
                         .title = t().inventory().invIngredientTitle(),
                         .searchHint = t().inventory().invIngredientSearchPlaceholder(),
                         .addText = [] { return t().inventory().invIngredientAddIngredient(); },
                         .searchTag = kSearchTag,
                         .emptyIcon = u"assets/icons/ic_inventory_material.svg"_s,
                         .timers = deps.timers},
                        parent),
      deps_(std::move(deps)) {
  setObjectName(u"inventoryIngredientScreen"_s);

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
  list_ = new IngredientListView(
      UtilsContext::current().currency(),
      [this](const QString& control, const IngredientModel& ingredient) {
        // Each row control ends in one action. A delete needs an id, and a tap on the SKU of an
        // ingredient without one matches no branch and does nothing. The edit control and the row
        // itself both open the form.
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
          choosePrintLabelMode({ingredient});
          return;
        }
        if (control == IngredientRowControl::edit || control == IngredientRowControl::row)
          openForm(ingredient);
      });
  contentColumn->addWidget(listArea(list_,
                                    [this]() -> QCoro::Task<> {
                                      // Page 1 again; the pull ends at once (a failed page
                                      // arrives as an empty one).
                                      page_ = 1;
                                      loadData();
                                      co_return;
                                    }),
                           1);
  pagination_ = new PaginationWidget(
      {}, [this](int page) { onPageChanged(page); }, [this](int size) { onPageSizeChanged(size); });
  pagination_->setObjectName(u"ingredientPagination"_s);
  contentColumn->addWidget(pagination_);
  // Content, empty state and load error share the body with equal stretch; render decides which
  // are visible.
  body()->addWidget(content_, 1);
  body()->addWidget(emptyState(), 1);
  body()->addWidget(loadErrorView(), 1);

  if (phoneLayout()) {
    // Page 1 of the search only: the count line says how many match.
    pagination_->hide();
    // Print (with a SKU) and delete (when it may go), 18 % of the card each.
    list_->setSwipeActions(
        [this](int row) {
          // Built on request from the rows of that moment. A missing list or an index outside it
          // gives no actions.
          std::vector<RowAction> actions;
          const auto& rows = list_->rowsModel()->rows();
          if (!rows || row < 0 || row >= int(rows->size())) return actions;
          // Copied, because the print action may run after a refresh has replaced the rows; it
          // then still prints the ingredient that was swiped.
          const IngredientModel ingredient = (*rows)[static_cast<std::size_t>(row)];
          if (ingredient.sku && !ingredient.sku->isEmpty())
            actions.push_back({.name = u"ingredientSwipePrint"_s,
                               .icon = u"assets/icons/ic_print.svg"_s,
                               .disabledIcon = u"assets/icons/ic_print.svg"_s,
                               .label = t().inventory().invIngredientPrintLabelTitle(),
                               .run = [this, ingredient] { choosePrintLabelMode({ingredient}); }});
          // An absent canDelete counts as no, so the delete action appears only when the model
          // says so and there is an id to delete.
          if (ingredient.canDelete.value_or(false) && ingredient.id)
            actions.push_back({.name = u"ingredientSwipeDelete"_s,
                               .icon = u"assets/icons/ic_delete_circle.svg"_s,
                               .disabledIcon = u"assets/icons/ic_delete_circle_disabled.svg"_s,
                               .label = t().common().delete_(),
                               .run = [this, id = *ingredient.id] { deleteIngredient(id); }});
          return actions;
        },
        0.18);
  } else {
    QWidget::setTabOrder(addButton(), list_);
  }

  // The slice only signals a change; render reads the cubit's full state itself, which lets
  // retranslate call it too.
  bindSlice(
      this, *deps_.cubit,
      [](const InventoryState& s) {
        return IngredientPageSlice{s.ingredients, s.ingredientsTotal, s.ingredientsFailed};
      },
      [this](const IngredientPageSlice&) { render(); });
  // Fills in the texts and draws the state the cubit already holds, so the page does not depend on
  // a later change to show something.
  retranslate();
}

// The base goes first, so that the texts render sets, such as those of the empty state, are the
// ones that remain.
void InventoryIngredientScreen::retranslate() {
  InventoryListPage::retranslate();
  render();
}

// Requests the page described by search_, page_ and pageSize_, so callers set these first. An
// empty search is sent as no filter, and the offset counts rows: page 3 with 20 a page starts at
// (3 - 1) * 20 = 40.
void InventoryIngredientScreen::loadData() {
  const std::optional<QString> filter =
      search_.isEmpty() ? std::nullopt : std::optional<QString>(search_);
  run(deps_.cubit->getAllIngredientsPaginated(filter, pageSize_, (page_ - 1) * pageSize_),
      u"InventoryIngredientScreen::loadData"_s);
}

// Trimming makes a search of spaces alone equal to no search. The page returns to 1 because the
// old number belonged to the previous result and may lie past the end of the new one.
void InventoryIngredientScreen::searchSettled(const QString& typed) {
  search_ = typed.trimmed();
  page_ = 1;
  loadData();
}

void InventoryIngredientScreen::onPageChanged(int page) {
  page_ = page;
  loadData();
}

void InventoryIngredientScreen::onPageSizeChanged(int size) {
  pageSize_ = size;
  // A page number means another place under a new size: page 5 starts at row 40 with 10 a page,
  // but at row 200 with 50.
  page_ = 1;
  loadData();
}

// Draws from the cubit's state and this page's own search_, page_ and pageSize_. It may instead
// ask for another page and leave the drawing to the answer.
void InventoryIngredientScreen::render() {
  const InventoryState& state = deps_.cubit->state();
  const int shown = int(state.ingredients->size());
  const int total = state.ingredientsTotal;
  // The last row of the last page went: the last page that still has rows.
  if (shown == 0 && page_ > 1 && total > 0) {
    // With 20 rows left at 10 a page, page 3 is empty and pageCount gives 2, so page 2 is loaded.
    // Returning early keeps the empty state from showing in between.
    const int last = std::max(1, PaginationWindow::pageCount(total, pageSize_));
    // Steps back only if the page lies past the end. An empty answer for a page that should exist
    // is drawn as it is, which avoids requesting the same page over and over.
    if (last < page_) {
      page_ = last;
      loadData();
      return;
    }
  }
  list_->rowsModel()->setRows(state.ingredients);
  const bool empty = shown == 0;
  // The list needs both rows and a load that did not fail, so a failure hides the rows still held
  // in the state.
  content_->setVisible(!empty && !state.ingredientsFailed);
  emptyState()->setVisible(empty);
  showLoadFailure(state.ingredientsFailed);
  // The wording depends on the search: without one there are no ingredients yet, with one nothing
  // matched.
  setEmptyTexts(search_.isEmpty() ? t().inventory().invIngredientNoIngredientsYet()
                                  : t().inventory().invIngredientNoIngredientsFound());
  const QString word = t().inventory().invIngredientTitle().toLower();
  // 20 rows of 57 read "20 / 57" and then the title in lower case; when all rows fit on the page,
  // the total is left out.
  count_->setText(shown < total ? u"%1 / %2 %3"_s.arg(shown).arg(total).arg(word)
                                : u"%1 %2"_s.arg(shown).arg(word));
  pagination_->setParams({.currentPage = page_, .totalItems = total, .pageSize = pageSize_});
}

// Without an ingredient the form opens with none to edit. A detail cubit is requested for each
// opening, and the list is reloaded through reloadAfterSheet.
void InventoryIngredientScreen::openForm(std::optional<IngredientModel> ingredient) {
  // Holds its own reference to the unit list while the form is being created from it.
  const SharedList<UnitModel> units = deps_.cubit->state().units;
  run(reloadAfterSheet(IngredientFormWidget::show(this, deps_.makeDetail(), std::move(ingredient),
                                                  *units, deps_.timers)),
      u"InventoryIngredientScreen::openForm"_s);
}

namespace {

// A free function that touches nothing of the screen. Its parameters are taken by value so that
// the cubit and the id last through the wait, and the cubit is closed only after the answer has
// arrived.
QCoro::Task<bool> deleteIngredientOnce(std::shared_ptr<IngredientDetailCubit> detail, QString id) {
  const bool deleted = co_await detail->deleteIngredient(id);
  detail->close();
  co_return deleted;
}

}  // namespace

void InventoryIngredientScreen::deleteIngredient(const QString& id) {
  if (id.isEmpty()) return;
  // The answer to the question may come after the page is gone, so the callback keeps a guarded
  // pointer and not this.
  QPointer<InventoryIngredientScreen> self(this);
  confirmDelete(t().inventory().invIngredientDeleteTitle(),
                t().inventory().invIngredientDeleteConfirm(), [self, id] {
                  if (!self) return;
                  // The failure text is passed as a function, so it is looked up only when needed
                  // and in the language then in use.
                  self->run(self->reloadAfterDelete(
                                deleteIngredientOnce(self->deps_.makeDetail(), id),
                                [] { return t().inventory().invIngredientDeleteFailed(); }),
                            u"InventoryIngredientScreen::delete"_s);
                });
}

void InventoryIngredientScreen::choosePrintLabelMode(std::vector<IngredientModel> materials) {
  run(runLabels(std::move(materials)), u"InventoryIngredientScreen::labels"_s);
}

// Finds the printers, lets the user choose one and a print mode, then prints. It is a member
// coroutine, so members may be used after a wait only once self has been checked.
QCoro::Task<> InventoryIngredientScreen::runLabels(std::vector<IngredientModel> materials) {
  QPointer<InventoryIngredientScreen> self(this);
  showLoading();
  // With no station source set, an empty list is produced and the flow ends in the same "no
  // printer" message. The inline lambda captures nothing, so its task does not depend on the
  // lambda object, which is gone after this statement.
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
  // Preselects the printer used last, matched by id because its position may differ in a new list.
  // If it is no longer there, index 0 stays selected and is remembered instead.
  int selected = 0;
  for (int i = 0; i < int(stations.size()); ++i)
    if (lastLabelPrinter_ && stations[std::size_t(i)].id == *lastLabelPrinter_) selected = i;
  lastLabelPrinter_ = stations[std::size_t(selected)].id;
  // Shared by the sheet's callback, which writes it, and this coroutine, which reads it after the
  // sheet closes. The callback also has its own copy of the stations, so an index means the same
  // printer on both sides.
  auto chosen = std::make_shared<int>(selected);
  auto* sheet = new IngredientLabelSheet(stations, selected, [self, chosen, stations](int index) {
    *chosen = index;
    if (self) self->lastLabelPrinter_ = stations[std::size_t(index)].id;
  });
  SheetOptions options;
  BoxConstraints limits = BaseBottomSheet::constraintsFor(options);
  // Removes the lower height limit, so the sheet may be as low as its content.
  limits.minHeight = 0;
  options.boxConstraints = limits;
  options.routeSettings = RouteSettings{u"ingredientLabel"_s};
  auto shown = BaseBottomSheet::show<int>(this, sheet, options);
  const std::optional<int> mode = co_await std::move(shown);
  // Closing the sheet without a mode prints nothing, though a printer picked in it stays
  // remembered in lastLabelPrinter_.
  if (!self || !mode) co_return;
  co_await self->printIngredientLabels(std::move(materials),
                                       static_cast<IngredientLabelPrintMode>(*mode),
                                       stations[std::size_t(*chosen)]);
}

QCoro::Task<> InventoryIngredientScreen::printIngredientLabels(
    std::vector<IngredientModel> materials, IngredientLabelPrintMode mode,
    POSPrinterDevice station) {
  QPointer<InventoryIngredientScreen> self(this);
  // Ingredients whose SKU is missing or blank are left out without a message as long as one label
  // remains: three ingredients, one of them without a SKU, give two labels.
  std::vector<IngredientLabelData> labels;
  for (const IngredientModel& m : materials)
    if (m.sku && !m.sku->trimmed().isEmpty()) labels.push_back(toIngredientLabelData(m));
  if (labels.empty()) {
    ToastContainer::showError(this, t().inventory().invIngredientSkuRequiredToPrintLabel(),
                              t().inventory().error());
    co_return;
  }
  // Tested before showLoading, so leaving here does not keep a loading indicator on the screen.
  if (!deps_.printLabels) co_return;
  PrintCancellation cancel;
  showLoading([cancel]() mutable { cancel.cancel(); });
  // Counted before the labels are moved into the print call, because the success message needs the
  // number afterwards.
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
  // Reached whenever the print call returns false, whatever the cause; the message names the
  // printer chosen.
  ToastContainer::showError(this,
                            t().inventory().invIngredientFailedToPrintLabel(
                                {.printer = labelPrinterDisplayName(station)}),
                            t().inventory().error());
}

// Supplies the screen's dependencies as functions, so the detail cubit and the printer list are
// fetched when an action needs them, not when the page opens.
void registerInventoryIngredientPage(InventoryRoutes& routes) {
  routes.setPage(
      InventoryRouteName::materials,
      [](const InventorySection& section, const RouteSettings&) -> QWidget* {
        // The holder this opening of the section hands its pages.
        std::shared_ptr<InventoryCubit> cubit = InventoryCubitScope::of(section.navigator);
        // Falls back to the service locator when the navigator has no cubit in scope, so the page
        // can also open outside such a scope.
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
