#pragma once

// The inventory section's shared sheets, opened over the whole application. Each operation
// completes when its sheet closes; the sheets report through the caller's action.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace zelmora {

struct SheetOptions;

struct SelectOption;
struct VendorModel;
struct WarehouseModel;
class TimerScheduler;
class RequestInboundDetailBloc;
class InvInOutMobileBloc;
class InventoryCubit;
struct InvInOutFilter;

class InventoryModal {
 public:
  static constexpr double kPickerHeightShare = 0.7;

  // The option sheet, at most 70 % of the screen high, titled `title`.
  static QCoro::Task<> showSelectBottomSheet(QWidget* context,
                                             std::function<void(const QVariant&)> onChanged,
                                             std::vector<SelectOption> options,
                                             std::optional<QString> searchHint,
                                             QVariant selectedValue, bool showSearch,
                                             QString title);

  // The vendors then warehouses, titled "Select warehouse or vendor", at most 70 % high, none
  // disabled; the choice (an id and true for a vendor) goes to `onChanged` unchanged.
  static QCoro::Task<> showSelectVendorAndWarehouse(
      QWidget* context,
      std::function<void(const std::optional<QString>&, std::optional<bool>)> onChanged,
      std::optional<QString> selectedId, std::vector<VendorModel> vendors,
      std::vector<WarehouseModel> warehouses);

  // "Confirm quantity": the actual quantities of the request `bloc` holds, at most 70 % high;
  // the sheet shares the holder and leaves it open when it closes.
  static QCoro::Task<> showConfirmQuantity(QWidget* context,
                                           std::shared_ptr<RequestInboundDetailBloc> bloc);

  // "Filter" of the phone movements, at most 90 % of the screen high, over `filter`: its
  // "Confirm" and "Clear" give `bloc` the new filter. Ends when the sheet closes.
  static QCoro::Task<> showInOutFilterBottomSheet(QWidget* context,
                                                  std::shared_ptr<InvInOutMobileBloc> bloc,
                                                  std::shared_ptr<InventoryCubit> inventory,
                                                  InvInOutFilter filter,
                                                  std::shared_ptr<TimerScheduler> timers = {});

  // The frame of the picker sheets: titled, at most 70 % of the screen high.
  static SheetOptions pickerSheet(QString title);

  // The search wait of the option sheets opened from now on (tests: virtual time).
  static void setSearchTimers(std::shared_ptr<TimerScheduler> timers);
};

}  // namespace zelmora
