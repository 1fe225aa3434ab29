/*
 * Builds the vendors list page and keeps it in step with the shared cubit's state. A changed
 * vendor list or failure flag, a settled search and a retranslation all end in `render`, which
 * filters the list afresh and sets which parts of the page are visible. Row controls, phone swipes
 * and the add button lead to two entry points, `openForm` and `deleteVendor`. Each form and each
 * confirmed delete gets its own detail cubit, and the work is then handed to the base page's
 * reload helpers.
 */
#include "app/presentation/features/inventory/vendor/screens/inventory_vendor_screen.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_detail_cubit.h"
#include "app/presentation/features/inventory/vendor/bloc/vendor_rules.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_form_widget.h"
#include "app/presentation/features/inventory/vendor/widgets/vendor_item_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/row_action_pane.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

int vendorPagePx(double width) {
  return Scale::px(Scale::w(width));
}

// The part of the shared state that triggers a redraw, compared member by member. A further state
// field that `render` comes to depend on has to be added here too, or its changes go unnoticed.
struct VendorListSlice {
  SharedList<VendorModel> vendors;
  bool failed = false;
  bool operator==(const VendorListSlice&) const = default;
};

// Takes the cubit by value, so the coroutine frame owns it until the delete has answered. It
// serves this one delete and is closed before the answer is passed on.
QCoro::Task<bool> deleteVendorOnce(std::shared_ptr<VendorDetailCubit> detail, QString id) {
  const bool deleted = co_await detail->deleteVendor(id);
  detail->close();
  co_return deleted;
}

}  // namespace

// The base is initialised before the members, so `deps.timers` is copied there before `deps` is
// moved into `deps_`.
InventoryVendorScreen::InventoryVendorScreen(InventoryVendorScreenDeps deps, QWidget* parent)
    : InventoryListPage({.key = u"vendor"_s,
                         .title = t().inventory().invVendorsTitle(),
                         .searchHint = t().inventory().invVendorsSearchPlaceholder(),
                         .addText = [] { return t().inventory().invVendorsAddVendor(); },
                         .searchTag = kSearchTag,
                         .emptyIcon = u"assets/icons/ic_shop.svg"_s,
                         .greyPage = true,
                         .timers = deps.timers},
                        parent),
      deps_(std::move(deps)) {
  setObjectName(u"inventoryVendorScreen"_s);

  content_ = new QWidget;
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(vendorPagePx(12));
  // The summary: an orange-tinted band with the number of vendors shown.
  summary_ = new RoundedFace(color(AppColors::primaryLight), Scale::r(12));
  summary_->setObjectName(u"vendorSummary"_s);
  auto* summaryRow = new QHBoxLayout(summary_);
  summaryRow->setContentsMargins(vendorPagePx(16), vendorPagePx(12), vendorPagePx(16),
                                 vendorPagePx(12));
  summaryRow->setSpacing(vendorPagePx(8));
  summaryRow->addWidget(
      new SvgIcon(u"assets/icons/ic_shop.svg"_s,
                  {.width = 20, .height = 20, .tint = color(AppColors::primary)}));
  summaryLabel_ = new ThemedLabel({}, TextRole::titleSmall);
  summaryLabel_->setObjectName(u"vendorSummaryLabel"_s);
  summaryRow->addWidget(summaryLabel_);
  count_ = new ThemedLabel({}, TextRole::titleSmall, color(AppColors::primary));
  count_->setObjectName(u"vendorCount"_s);
  QFont bold = count_->font();
  bold.setBold(true);
  count_->setFont(bold);
  summaryRow->addWidget(count_);
  summaryRow->addStretch(1);
  contentColumn->addWidget(summary_);

  list_ = new VendorListView([this](const QString& control, const VendorModel& vendor) {
    if (control == VendorRowControl::remove) {
      // A vendor without an id is not deleted.
      if (vendor.id) deleteVendor(*vendor.id);
      return;
    }
    // Every control name other than `remove` opens the form with that row's vendor.
    openForm(vendor);
  });
  contentColumn->addWidget(listArea(list_, [this] { return deps_.cubit->getAllVendors(); }), 1);
  // All three get the same stretch; `render` decides which of them are visible.
  body()->addWidget(content_, 1);
  body()->addWidget(emptyState(), 1);
  body()->addWidget(loadErrorView(), 1);

  if (phoneLayout()) {
    // Every vendor card swipes to its delete, a fifth of the card.
    list_->setSwipeActions(
        [this](int row) {
          std::vector<RowAction> actions;
          const auto& vendors = list_->rowsModel()->rows();
          // The model may have no list, or a shorter one than the row number assumes; both give no
          // actions. With three vendors, rows 0 to 2 pass and row 3 does not.
          if (!vendors || row < 0 || row >= int(vendors->size())) return actions;
          // The action captures the id, not the row number, so it still means the same vendor if
          // the rows are replaced before it runs.
          const std::optional<QString> id = (*vendors)[static_cast<std::size_t>(row)].id;
          actions.push_back({.name = u"vendorSwipeDelete"_s,
                             .icon = u"assets/icons/ic_delete_circle.svg"_s,
                             .disabledIcon = u"assets/icons/ic_delete_circle_disabled.svg"_s,
                             .label = t().common().delete_(),
                             .run = [this, id] {
                               if (id) deleteVendor(*id);
                             }});
          return actions;
        },
        0.2);
  } else {
    // There is no swipe in this layout; Tab goes from the add button to the list.
    QWidget::setTabOrder(addButton(), list_);
  }

  // Only a new vendor list (or its failure) redraws; other changes of the shared state do not.
  bindSlice(
      this, *deps_.cubit,
      [](const InventoryState& s) {
        return VendorListSlice{s.vendors, s.vendorsFailed};
      },
      [this](const VendorListSlice&) { render(); });
  // The summary labels were created without texts; this call fills them in and draws whatever the
  // cubit already holds.
  retranslate();
}

void InventoryVendorScreen::retranslate() {
  InventoryListPage::retranslate();
  summaryLabel_->setText(t().inventory().invVendorsTitle());
  // The texts of the empty state are chosen in `render`, so it has to run again for them to follow
  // the language.
  render();
}

void InventoryVendorScreen::loadData() {
  run(deps_.cubit->getAllVendors(), u"InventoryVendorScreen::loadData"_s);
}

void InventoryVendorScreen::searchSettled(const QString& typed) {
  // Lower-cased, not trimmed: spaces match only names or codes holding them.
  search_ = typed.toLower();
  render();
}

std::vector<VendorModel> InventoryVendorScreen::shownVendors() const {
  const SharedList<VendorModel>& vendors = deps_.cubit->state().vendors;
  // A null list gives no rows, just like a search without a match; `render` tells the two apart
  // through `anyLive`.
  return vendors ? filterVendors(*vendors, search_) : std::vector<VendorModel>{};
}

void InventoryVendorScreen::render() {
  const SharedList<VendorModel>& vendors = deps_.cubit->state().vendors;
  std::vector<VendorModel> shown = shownVendors();
  // This and the row count are taken before `shown` is moved into the model.
  const bool empty = shown.empty();
  const int rows = int(shown.size());
  list_->rowsModel()->setRows(makeSharedList(std::move(shown)));
  const bool failed = deps_.cubit->state().vendorsFailed;
  // A failure hides the rows even if the state still holds vendors.
  content_->setVisible(!empty && !failed);
  emptyState()->setVisible(empty);
  showLoadFailure(failed);
  // Looks at the unfiltered list to choose the empty texts. If two vendors are held and both are
  // deleted, this is false and the page says there are none yet; with one live vendor and a search
  // that matches nothing, it is true and the page says none were found.
  const bool anyLive = vendors && std::any_of(vendors->begin(), vendors->end(),
                                              [](const VendorModel& v) { return !v.deletedAt; });
  if (!anyLive)
    setEmptyTexts(t().inventory().invVendorsNoVendorsYet(), t().inventory().invVendorsAddVendor());
  else
    setEmptyTexts(t().inventory().invVendorsNoVendorsFound(),
                  t().inventory().invVendorsSearchPlaceholder());
  count_->setText(QString::number(rows));
  // A newly loaded list fades its rows in.
  const void* loaded = vendors.get();
  // The exchange stores the new address and yields the previous one, so a loaded list fades in at
  // most once; a search or a retranslation keeps the address and does not animate. The address is
  // noted even when no row is shown, so clearing the search later does not start the fade. The
  // pointer is only compared, never read through.
  if (loaded != std::exchange(shownList_, loaded) && !empty)
    list_->fadeInRows(rows, kRowFadeMs, phoneLayout() ? kPhoneRowStaggerMs : kRowStaggerMs,
                      deps_.timers);
}

void InventoryVendorScreen::openForm(std::optional<VendorModel> vendor) {
  run(reloadAfterSheet(
          VendorFormWidget::show(this, deps_.makeDetail(), std::move(vendor), deps_.timers)),
      u"InventoryVendorScreen::openForm"_s);
}

void InventoryVendorScreen::deleteVendor(const QString& id) {
  // An empty id ends here, before any question is asked.
  if (id.isEmpty()) return;
  // The confirmation may be answered after the page is gone; the guarded pointer is null by then
  // and the callback does nothing. The detail cubit is made inside the callback, not before the
  // question.
  QPointer<InventoryVendorScreen> self(this);
  confirmDelete(
      t().inventory().invVendorsDeleteVendor(), t().inventory().invVendorsDeleteConfirm(),
      [self, id] {
        if (!self) return;
        self->run(self->reloadAfterDelete(deleteVendorOnce(self->deps_.makeDetail(), id),
                                          [] { return t().inventory().invVendorsDeleteFailed(); }),
                  u"InventoryVendorScreen::delete"_s);
      });
}

void registerInventoryVendorPage(InventoryRoutes& routes) {
  routes.setPage(
      InventoryRouteName::vendors,
      [](const InventorySection& section, const RouteSettings&) -> QWidget* {
        // The holder this opening of the section hands its pages.
        std::shared_ptr<InventoryCubit> cubit = InventoryCubitScope::of(section.navigator);
        // Without a cubit from the section's scope, the service locator supplies one. `timers` is
        // left unset below, so the page runs on Qt timers.
        if (!cubit) cubit = ServiceLocator::instance().get<InventoryCubit>();
        return new InventoryVendorScreen(
            {.cubit = std::move(cubit),
             .makeDetail = [] { return ServiceLocator::instance().get<VendorDetailCubit>(); }});
      });
}

}  // namespace zelmora
