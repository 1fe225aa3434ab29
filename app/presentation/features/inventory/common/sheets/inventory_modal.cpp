/*
 * Puts a content widget into a titled bottom sheet whose height is capped at a share of the
 * screen, then waits for that sheet to close. The show operations share one path: build the
 * content, take the frame from pickerSheet, hand both to BaseBottomSheet::show and await the
 * result. The bool the wait yields is dropped, so the callback or bloc handed to the content is
 * the link back to the caller.
 */
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/inbound/screens/request_inbound_detail_screen.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {
namespace {

// One slot for the whole process, made on first use and empty until setSearchTimers fills it; an
// empty pointer is passed on to the option sheet as it is.
std::shared_ptr<TimerScheduler>& searchTimers() {
  static std::shared_ptr<TimerScheduler> timers;
  return timers;
}

}  // namespace

// Sets the height limit alone; the other limits keep the defaults of BoxConstraints.
SheetOptions InventoryModal::pickerSheet(QString title) {
  SheetOptions sheet;
  sheet.title = std::move(title);
  BoxConstraints limits;
  limits.maxHeight = Scale::sh(kPickerHeightShare);
  sheet.boxConstraints = limits;
  return sheet;
}

// The slot keeps its value until the next call, so a test that sets virtual time has to pass an
// empty pointer to bring back the initial state.
void InventoryModal::setSearchTimers(std::shared_ptr<TimerScheduler> timers) {
  searchTimers() = std::move(timers);
}

QCoro::Task<> InventoryModal::showSelectBottomSheet(QWidget* context,
                                                    std::function<void(const QVariant&)> onChanged,
                                                    std::vector<SelectOption> options,
                                                    std::optional<QString> searchHint,
                                                    QVariant selectedValue, bool showSearch,
                                                    QString title) {
  auto* content = new SelectOptionBottomContent({.options = std::move(options),
                                                 .selectedValue = std::move(selectedValue),
                                                 .showSearch = showSearch,
                                                 .searchHint = std::move(searchHint),
                                                 .onSelected = std::move(onChanged),
                                                 .timers = searchTimers()});
  auto shown = BaseBottomSheet::show<bool>(context, content, pickerSheet(std::move(title)));
  co_await std::move(shown);
}

QCoro::Task<> InventoryModal::showSelectVendorAndWarehouse(
    QWidget* context,
    std::function<void(const std::optional<QString>&, std::optional<bool>)> onChanged,
    std::optional<QString> selectedId, std::vector<VendorModel> vendors,
    std::vector<WarehouseModel> warehouses) {
  auto* content = new SelectVendorAndWarehouseBottomContent({.vendors = std::move(vendors),
                                                             .warehouses = std::move(warehouses),
                                                             .selectedId = std::move(selectedId),
                                                             .onChanged = std::move(onChanged)});
  auto shown = BaseBottomSheet::show<bool>(context, content,
                                           pickerSheet(t().inventory().selectWarehouseOrVendor()));
  co_await std::move(shown);
}

QCoro::Task<> InventoryModal::showConfirmQuantity(QWidget* context,
                                                  std::shared_ptr<RequestInboundDetailBloc> bloc) {
  auto* content = new confirm_quantity::ConfirmQuantityBottomSheet(std::move(bloc));
  // The default sheet's width, its lines' height up to 70 % of the screen.
  SheetOptions sheet = pickerSheet(t().inventory().invModalsConfirmQuantity());
  // These limits replace the ones pickerSheet has just set, which give no width. Clearing the
  // minimum lets a request with few lines make a short sheet; on a screen 1000 high the cap is
  // 700.
  BoxConstraints limits = BaseBottomSheet::constraintsFor({});
  limits.minHeight = 0;
  limits.maxHeight = Scale::sh(kPickerHeightShare);
  sheet.boxConstraints = limits;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(sheet));
  co_await std::move(shown);
}

}  // namespace zelmora
