/*
 * Edits a copy of the filter in force and hands it back only on confirmation. Select choices pass
 * through updateFilter, picked days are written to local_ directly, and typed text reaches local_
 * through the debouncer; each path ends in render, which sets the state of the buttons. Since
 * typed text may still be waiting, decisions rest on shownFilter, which lays the fields' current
 * text over local_. Applying or clearing cancels the waiting timers, sets closing_ and then pops
 * the sheet. The coroutine at the end builds the sheet and turns both outcomes into bloc events.
 */
#include "app/presentation/features/inventory/in_out/widgets/in_out_filter_sheet.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/data/models/inventory/transaction_enums.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"
#include "app/presentation/features/inventory/in_out/bloc/in_out_mobile_bloc.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_state.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int sheetPx(double units) {
  return Scale::px(Scale::w(units));
}

// Blank text becomes no limit at all: "  A1 " gives "A1", while "   " gives nullopt. Without this,
// a field holding only spaces would differ from an unset limit and enable "Confirm".
std::optional<QString> trimmedOrNone(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// The initializers after deps_ read from deps_, not from the moved-from parameter, so deps_ has to
// stay declared before local_, the two text controllers and the debouncer.
InvInOutFilterBottomSheet::InvInOutFilterBottomSheet(InOutFilterSheetDeps deps, QWidget* parent)
    : QWidget(parent),
      deps_(std::move(deps)),
      local_(deps_.filter),
      codeText_(deps_.filter.transactionCode.value_or(QString())),
      nameText_(deps_.filter.ingredientName.value_or(QString())),
      debouncer_(deps_.timers) {
  setObjectName(u"inOutFilterSheet"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  // The sheet's margin on the phone: the fields never touch the screen's edges.
  column->setContentsMargins(sheetPx(16), 0, sheetPx(16), sheetPx(16));
  column->setSpacing(sheetPx(8));
  dateRange_ = new DateRangePickerWidget(tr.invFiltersDateRange(), inOutShownDate(local_.fromDate),
                                         inOutShownDate(local_.toDate),
                                         [this](const QDateTime& from, const QDateTime& to) {
                                           // The days bypass updateFilter because no select
                                           // depends on them; render then writes the resulting
                                           // range back into the picker.
                                           local_ = withPickedDays(local_, from, to);
                                           render();
                                         });
  dateRange_->setObjectName(u"inOutFilterDateRange"_s);
  column->addWidget(dateRange_);
  code_ = new SearchInputWidget(tr.invSearchCodePlaceholder(), &codeText_);
  code_->setObjectName(u"inOutFilterCode"_s);
  column->addWidget(code_);
  name_ = new SearchInputWidget(tr.invSearchIngredientPlaceholder(), &nameText_);
  name_->setObjectName(u"inOutFilterIngredient"_s);
  column->addWidget(name_);
  // Only a change of the text restarts the wait; the caret alone does not.
  auto lastCode = std::make_shared<QString>(codeText_.text());
  // The last text sits behind a shared pointer because the lambda is not mutable and could not
  // change a plain copy it had captured.
  connect(&codeText_, &TextController::changed, this, [this, lastCode] {
    if (codeText_.text() == *lastCode) return;
    *lastCode = codeText_.text();
    textChanged(kCodeTag);
  });
  auto lastName = std::make_shared<QString>(nameText_.text());
  connect(&nameText_, &TextController::changed, this, [this, lastName] {
    if (nameText_.text() == *lastName) return;
    *lastName = nameText_.text();
    textChanged(kNameTag);
  });
  selects_ = new QVBoxLayout;
  selects_->setContentsMargins(0, 0, 0, 0);
  selects_->setSpacing(sheetPx(8));
  column->addLayout(selects_);
  column->addSpacing(sheetPx(8));  // 16 above the buttons

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(sheetPx(12));
  confirm_ = new ButtonContainer(t().common().confirm(), [this] { apply(); },
                                 {.height = 44, .throttleTag = u"inOutFilterConfirm"_s});
  confirm_->setObjectName(u"inOutFilterConfirm"_s);
  buttons->addWidget(confirm_, 1);
  clear_ = new ButtonContainer(
      tr.invActionsClear(), [this] { clear(); },
      {.height = 44, .background = color(AppColors::error), .throttleTag = u"inOutFilterClear"_s});
  clear_->setObjectName(u"inOutFilterClear"_s);
  buttons->addWidget(clear_, 1);
  column->addLayout(buttons);
  confirm_->setDefaultFor(this);

  // This has to follow the creation of the fields and buttons, since the tab order set inside runs
  // from name_ to confirm_ and clear_.
  rebuildSelects();
  // The selects are handed their lists when they are built, so vendors or warehouses that arrive
  // later need a rebuild to show up.
  if (deps_.inventory)
    bindSlice(
        this, *deps_.inventory,
        [](const InventoryState& s) { return std::make_pair(s.vendors, s.warehouses); },
        [this](const auto&) { rebuildSelects(); });
  render();
}

InvInOutFilterBottomSheet::~InvInOutFilterBottomSheet() {
  // A hand-over still waiting belongs to a sheet that is gone.
  debouncer_.cancelAll();
}

InvInOutFilter InvInOutFilterBottomSheet::shownFilter() const {
  const auto code = trimmedOrNone(codeText_.text());
  const auto name = trimmedOrNone(nameText_.text());
  // The values are wrapped in functions so that "set to none" differs from "leave alone": an
  // emptied code field returns nullopt and lifts the code limit, while the dates, type and parties
  // keep their values from local_.
  return local_.copyWithNullable(
      {.ingredientName = [name] { return name; }, .transactionCode = [code] { return code; }});
}

// The tag keys the wait, so typing in one field does not cancel the hand-over of the other. The
// text is read when the timer fires rather than when it is set, and the captured this stays valid
// because the destructor cancels what is waiting.
void InvInOutFilterBottomSheet::textChanged(const QString& tag) {
  render();  // "Confirm" follows what the fields show at once
  debouncer_.debounce(tag, kSearchWait, [this, tag] {
    const auto value = trimmedOrNone((tag == kCodeTag ? codeText_ : nameText_).text());
    InvInOutFilterNullableChanges changes;
    (tag == kCodeTag ? changes.transactionCode : changes.ingredientName) = [value] {
      return value;
    };
    updateFilter(changes);
  });
}

// Replaces the named values in local_ and rebuilds the selects only if the type, source or
// destination really changed. A text hand-over therefore leaves the select widgets alone and only
// refreshes the buttons and the date range.
void InvInOutFilterBottomSheet::updateFilter(const InvInOutFilterNullableChanges& changes) {
  const InvInOutFilter before = local_;
  local_ = local_.copyWithNullable(changes);
  if (local_.transactionType != before.transactionType || local_.fromId != before.fromId ||
      local_.toId != before.toId)
    rebuildSelects();
  render();
}

// Throws the three selects away and builds new ones from local_ and the inventory state. The
// position of a focused select is remembered first, because the widget holding the focus is about
// to be hidden and deleted.
void InvInOutFilterBottomSheet::rebuildSelects() {
  QWidget* focused = focusWidget();
  int focusedAt = -1;
  // The three selects are created together, so type_ stands for all of them; it is null only on
  // the first call, from the constructor.
  if (type_) {
    QWidget* old[] = {type_, source_, destination_};
    for (int i = 0; i < 3; ++i)
      if (focused && (old[i] == focused || old[i]->isAncestorOf(focused))) focusedAt = i;
    // An old one may be inside its own callback (the choice just made): it goes later.
    for (QWidget* w : old) {
      selects_->removeWidget(w);
      w->hide();
      w->deleteLater();
    }
  }
  const auto& tr = t().inventory();
  std::vector<SelectOption> types;
  // The loop includes unknown itself, with an empty label, and relies on the enumerators being
  // contiguous from 0 up to it. A type added after unknown would not be offered.
  for (int i = 0; i <= static_cast<int>(inventory::TransactionTypeEnum::unknown); ++i) {
    const auto type = static_cast<inventory::TransactionTypeEnum>(i);
    types.push_back(
        {type == inventory::TransactionTypeEnum::unknown ? QString() : inventory::title(type), i});
  }
  type_ = new SelectBottomSheetWidget(
      {.hintText = tr.selectTransactionType(),
       .options = std::move(types),
       .value = local_.transactionType ? QVariant(static_cast<int>(*local_.transactionType))
                                       : QVariant(),
       .clearable = true,
       .onChanged = [this](const QVariant& value) {
         std::optional<inventory::TransactionTypeEnum> type;
         // An invalid QVariant means no choice and lifts the type limit. Testing isValid rather
         // than the number keeps the type with value 0 selectable.
         if (value.isValid()) type = static_cast<inventory::TransactionTypeEnum>(value.toInt());
         updateFilter({.transactionType = [type] { return type; }});
       }});
  type_->setObjectName(u"inOutFilterType"_s);
  selects_->addWidget(type_);
  std::vector<VendorModel> vendors;
  std::vector<WarehouseModel> warehouses;
  // Without a cubit both lists stay empty, and the source and destination selects are still built.
  if (deps_.inventory) {
    vendors = *deps_.inventory->state().vendors;
    warehouses = *deps_.inventory->state().warehouses;
  }
  // Builds the source or the destination select, told apart by the flag. The inner callback copies
  // the flag, since it runs long after this lambda's references have ended.
  const auto party = [&](const std::optional<QString>& chosen, const QString& hint, bool from) {
    auto* select = new SelectWarehouseVendorWidget(
        {.vendors = vendors,
         .warehouses = warehouses,
         .selectedId = chosen,
         .onChanged =
             [this, from](const std::optional<QString>& id, std::optional<bool>) {
               InvInOutFilterNullableChanges changes;
               (from ? changes.fromId : changes.toId) = [id] { return id; };
               updateFilter(changes);
             },
         .hintText = hint});
    selects_->addWidget(select);
    return select;
  };
  source_ = party(local_.fromId, tr.invFiltersSelectSource(), true);
  source_->setObjectName(u"inOutFilterSource"_s);
  destination_ = party(local_.toId, tr.invFiltersSelectDestination(), false);
  destination_->setObjectName(u"inOutFilterDestination"_s);
  // Qt puts newly created widgets at the end of the focus chain, so after each rebuild the chain
  // is laid again: name, type, source, destination, "Confirm", "Clear".
  setTabOrder(name_->field()->input(), type_->field());
  setTabOrder(type_->field(), source_->field());
  setTabOrder(source_->field(), destination_->field());
  setTabOrder(destination_->field(), confirm_);
  setTabOrder(confirm_, clear_);
  QWidget* again[] = {type_->field(), source_->field(), destination_->field()};
  // The index is 0, 1 or 2 for a select that had the focus and -1 otherwise; the new select in the
  // same place takes it over, so keyboard users keep their position.
  if (focusedAt >= 0) again[focusedAt]->setFocus(Qt::OtherFocusReason);
}

void InvInOutFilterBottomSheet::render() {
  dateRange_->setRange(inOutShownDate(local_.fromDate), inOutShownDate(local_.toDate));
  // Both tests compare shownFilter, so "Confirm" goes inactive again as soon as the edits return
  // to the filter in force, even while a text hand-over is waiting.
  confirm_->setInactive(!hasChanges());
  clear_->setVisible(hasFilter());
}

// Confirming 100 ms after the last key still applies the typed text: the pending timer is dropped
// and shownFilter reads the fields directly.
void InvInOutFilterBottomSheet::apply() {
  if (closing_ || !hasChanges()) return;
  // What the fields show counts, a hand-over still waiting included.
  debouncer_.cancelAll();
  local_ = shownFilter();
  // Set before the callback runs, so a second press, or a call made from within onApply, returns
  // at the guard instead of applying and popping twice.
  closing_ = true;
  if (deps_.onApply) deps_.onApply(local_);
  close();
}

void InvInOutFilterBottomSheet::clear() {
  // The test looks at what the sheet shows, not at the filter in force: text typed a moment ago is
  // enough for "Clear" to act. local_ is left as it is, because onClear carries the result and the
  // sheet closes.
  if (closing_ || !hasFilter()) return;
  debouncer_.cancelAll();
  closing_ = true;
  if (deps_.onClear) deps_.onClear();
  close();
}

void InvInOutFilterBottomSheet::close() {
  // Outside a Navigator nothing is popped, yet closing_ stays set, so the sheet takes no further
  // apply or clear.
  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
}

QCoro::Task<> InventoryModal::showInOutFilterBottomSheet(QWidget* context,
                                                         std::shared_ptr<InvInOutMobileBloc> bloc,
                                                         std::shared_ptr<InventoryCubit> inventory,
                                                         InvInOutFilter filter,
                                                         std::shared_ptr<TimerScheduler> timers) {
  if (!bloc) co_return;
  // The callbacks hold the bloc weakly; if it is gone when a button is pressed, no event is sent
  // and the sheet just closes.
  std::weak_ptr<InvInOutMobileBloc> holder = bloc;
  auto* content =
      new InvInOutFilterBottomSheet({.filter = filter,
                                     .onApply =
                                         [holder](const InvInOutFilter& next) {
                                           if (auto b = holder.lock())
                                             b->add(SetMobileFilterEvent{next});
                                         },
                                     .onClear =
                                         [holder] {
                                           // A default-built filter is the same value that
                                           // hasFilter compares against, so it stands for "no
                                           // limits".
                                           if (auto b = holder.lock())
                                             b->add(SetMobileFilterEvent{InvInOutFilter{}});
                                         },
                                     .inventory = std::move(inventory),
                                     .timers = std::move(timers)});
  SheetOptions sheet;
  sheet.title = t().inventory().invModalsFilter();
  sheet.phoneHeight = PhoneSheetHeight::upTo90;
  BoxConstraints limits;
  limits.maxHeight = Scale::sh(0.9);
  sheet.boxConstraints = limits;
  auto shown = BaseBottomSheet::show<bool>(context, content, std::move(sheet));
  // The task ends only when the awaited sheet result arrives; its bool is dropped, since the
  // callbacks have already delivered the outcome.
  co_await std::move(shown);
}

}  // namespace zelmora
