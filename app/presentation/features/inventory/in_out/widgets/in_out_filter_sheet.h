#pragma once

// The filter sheet of the phone movements: a working copy of the filter edited by a date range,
// a code and a material field, and the type, source and destination selects. "Confirm" applies
// the copy (only when it differs), "Clear" lifts every limit (only while one is set); closing
// it otherwise drops the copy. The two fields hand their trimmed text to the copy 300 ms after
// the last key; "Confirm" and its enabling take what the fields show even before that.

#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>
#include <memory>

#include "app/basekit/text_controller.h"
#include "app/common/utils/keyed_timers.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_bloc.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class DateRangePickerWidget;
class InventoryCubit;
class SearchInputWidget;
class SelectBottomSheetWidget;
class SelectWarehouseVendorWidget;
class TimerScheduler;

struct InOutFilterSheetDeps {
  InvInOutFilter filter;  // in force
  std::function<void(const InvInOutFilter&)> onApply;
  std::function<void()> onClear;
  std::shared_ptr<InventoryCubit> inventory;  // the sources and destinations; none: none
  std::shared_ptr<TimerScheduler> timers;     // none: Qt timers
};

class InvInOutFilterBottomSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kSearchWait{300};
  static inline const QString kCodeTag = QStringLiteral("in-out-search-transaction-code");
  static inline const QString kNameTag = QStringLiteral("in-out-search-ingredient-name");

  explicit InvInOutFilterBottomSheet(InOutFilterSheetDeps deps, QWidget* parent = nullptr);
  ~InvInOutFilterBottomSheet() override;

  const InvInOutFilter& localFilter() const { return local_; }
  // The copy with what the two fields show now.
  InvInOutFilter shownFilter() const;
  bool hasChanges() const { return !(shownFilter() == deps_.filter); }
  bool hasFilter() const { return !(shownFilter() == InvInOutFilter{}); }

  DateRangePickerWidget* dateRange() const { return dateRange_; }
  SearchInputWidget* codeField() const { return code_; }
  SearchInputWidget* nameField() const { return name_; }
  SelectBottomSheetWidget* typeSelect() const { return type_; }
  SelectWarehouseVendorWidget* sourceSelect() const { return source_; }
  SelectWarehouseVendorWidget* destinationSelect() const { return destination_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  ButtonContainer* clearButton() const { return clear_; }
  TextController* codeController() { return &codeText_; }
  TextController* nameController() { return &nameText_; }

  void updateFilter(const InvInOutFilterNullableChanges& changes);
  void apply();
  void clear();

 private:
  void textChanged(const QString& tag);
  void rebuildSelects();
  void render();
  void close();

  InOutFilterSheetDeps deps_;
  InvInOutFilter local_;
  TextController codeText_;
  TextController nameText_;
  KeyedDebouncer debouncer_;
  DateRangePickerWidget* dateRange_;
  SearchInputWidget* code_;
  SearchInputWidget* name_;
  QVBoxLayout* selects_;
  SelectBottomSheetWidget* type_ = nullptr;
  SelectWarehouseVendorWidget* source_ = nullptr;
  SelectWarehouseVendorWidget* destination_ = nullptr;
  ButtonContainer* confirm_;
  ButtonContainer* clear_;
  bool closing_ = false;
};

}  // namespace zelmora
