#pragma once

// "/inbound/modify": a stock request created or edited. The header (type, from, to, invoice
// date, code) folds into a summary once its four values are given; once a source is chosen the
// material area follows (the picker beside the lines, or in a narrow form the scan bar over the
// lines with the picker in a side panel). Confirm saves and closes with true; Cancel and back
// leave at once with no result.

#include <QCoro/QCoroTask>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/data/models/inventory/request_transaction_model.h"
#include "app/data/models/inventory/transaction_enums.h"
#include "app/presentation/features/inventory/inbound/widgets/request_material_list_widget.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/widgets/sheets/geo_bottom_sheet.h"

class QVBoxLayout;

namespace zelmora {

class BarcodeBuffer;
class ConfirmationButtonGroupWidget;
class DateTimeField;
class FormState;
class InkwellWidget;
class InventoryRoutes;
class RequestInboundEditBloc;
class SingleTextField;
class SvgIcon;
class TabletAppBar;
class TimedAnimation;
class ThemedLabel;
class VendorWarehouseDropdown;
struct RequestInboundEditState;

namespace request_form {

// "NHAP", "XUAT", "LC", else "INV".
QString transactionCodePrefix(std::optional<inventory::TransactionTypeEnum> type);
// The prefix, "-" and the local time as "yyyyMMddHHmm".
QString generateRequestCode(std::optional<inventory::TransactionTypeEnum> type,
                            const QDateTime& when);

// A form dropdown whose taps open the option sheet; only a different choice sets the field and
// calls `onChanged`.
class GeoDropdownBase : public QWidget {
  Q_OBJECT

 public:
  DropdownFieldBase* field() const { return field_; }
  // A tap: the sheet (nothing for an empty list); ends when it closes.
  virtual QCoro::Task<> open() = 0;

 protected:
  explicit GeoDropdownBase(QWidget* parent) : QWidget(parent) {}
  void setField(DropdownFieldBase* field);
  // "Not be empty".
  static std::optional<QString> requiredText();
  bool eventFilter(QObject* watched, QEvent* event) override;

  DropdownFieldBase* field_ = nullptr;
};

template <typename T>
class GeoDropdown : public GeoDropdownBase {
 public:
  struct Options {
    std::optional<T> initialValue;
    QString label;
    QString name;
    std::vector<GeoBottomItem<T>> items;
    QString sheetTitle;
    std::function<void(const T&)> onChanged;
    FormState* form = nullptr;
  };

  explicit GeoDropdown(Options options, QWidget* parent = nullptr)
      : GeoDropdownBase(parent), options_(std::move(options)) {
    std::vector<ChoiceItem<T>> choices;
    for (const GeoBottomItem<T>& item : options_.items)
      if (item.value) choices.push_back({.value = *item.value, .label = item.label});
    dropdown_ = new DropdownField<T>(
        {.initialValue = options_.initialValue,
         .isRequired = true,
         .items = std::move(choices),
         .name = options_.name,
         .label = options_.label,
         .validator = [](const std::optional<T>& v) { return v ? std::nullopt : requiredText(); },
         .form = options_.form});
    setField(dropdown_);
  }

  DropdownField<T>* dropdown() const { return dropdown_; }
  // The sheet's choice, as `open` applies it.
  void choose(const std::optional<T>& value) {
    if (!value || dropdown_->state().value() == value) return;
    dropdown_->state().didChange(value);
    if (options_.onChanged) options_.onChanged(*value);
  }
  QCoro::Task<> open() override {
    if (options_.items.empty()) co_return;
    QPointer<GeoDropdownBase> self(this);
    const std::optional<T> picked =
        co_await GeoBottomSheet::show<T>(this, options_.items, options_.sheetTitle);
    if (self) choose(picked);
  }

 private:
  Options options_;
  DropdownField<T>* dropdown_;
};

// The header's frame: the summary bar ("<from> → <to>", the code), then the fields while open.
class InboundMetadataSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFadeMs = 180;

  InboundMetadataSection(QWidget* content, std::shared_ptr<TimerScheduler> timers,
                         QWidget* parent = nullptr);

  struct Values {
    bool compact = false;
    bool expanded = true;
    bool complete = false;
    QString sourceLabel;
    QString destinationLabel;
    QString code;
    std::function<void()> onToggle;  // none: the bar does nothing and has no arrow
  };
  void setValues(Values values);
  const Values& values() const { return values_; }

  InkwellWidget* summary() const { return summary_; }
  ThemedLabel* route() const { return route_; }
  ThemedLabel* code() const { return code_; }
  QWidget* arrow() const;
  QWidget* content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Values values_;
  std::shared_ptr<TimerScheduler> timers_;
  InkwellWidget* summary_;
  QWidget* bar_;
  SvgIcon* icon_;
  ThemedLabel* route_;
  ThemedLabel* code_;
  SvgIcon* arrow_;
  QWidget* content_;
};

// The narrow form's card that opens the picker panel: "Material", "<n> ingredients • <m> added".
class InboundQuickAddButton : public QWidget {
  Q_OBJECT

 public:
  explicit InboundQuickAddButton(std::function<void()> onTap, QWidget* parent = nullptr);
  void setCounts(int available, int added);
  ThemedLabel* countsLine() const { return counts_; }
  InkwellWidget* button() const { return button_; }

 private:
  InkwellWidget* button_;
  ThemedLabel* counts_;
};

}  // namespace request_form

class RequestInboundModifyScreen : public ScreenBase {
  Q_OBJECT

 public:
  static constexpr int kCompactWidth = 600;
  static constexpr double kPanelWidth = 360;
  static constexpr int kKeyboardMs = 180;  // the side panel's content following the keyboard

  RequestInboundModifyScreen(std::shared_ptr<const RequestTransactionDetailModel> transactionDetail,
                             std::optional<inventory::TransactionTypeEnum> transactionType,
                             std::shared_ptr<RequestInboundEditBloc> bloc,
                             request_form::MaterialListOptions materialOptions = {},
                             QWidget* parent = nullptr);
  ~RequestInboundModifyScreen() override;

  bool isUpdate() const { return detail_ != nullptr; }
  bool isCompact() const { return compact_; }
  bool isMetadataExpanded() const { return metadataExpanded_; }

  TabletAppBar* appBar() const { return appBar_; }
  FormState* form() const { return form_; }
  request_form::GeoDropdown<inventory::TransactionTypeEnum>* typeField() const { return type_; }
  VendorWarehouseDropdown* sourceField() const { return source_; }
  VendorWarehouseDropdown* destinationField() const { return destination_; }
  DateTimeField* dateField() const { return date_; }
  // "The request is dated when it is created", under the date of a new request only.
  ThemedLabel* dateNote() const { return dateNote_; }
  SingleTextField* codeField() const { return code_; }
  InkwellWidget* refreshCode() const { return refresh_; }
  request_form::InboundMetadataSection* metadata() const { return section_; }
  request_form::InboundQuickAddButton* quickAdd() const { return quickAdd_; }
  request_form::RequestInboundMaterialListWidget* materials() const { return materials_; }
  // The side panel and its picker; none while closed.
  QWidget* sidePanel() const { return panel_; }
  request_form::RequestInboundMaterialListWidget* panelPicker() const { return panelPicker_; }
  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }

  // What the fields do, as a user's change runs it.
  void onUpdateTransactionType(inventory::TransactionTypeEnum type);
  void onUpdateSourceId(const QString& id);
  void onUpdateDestinationId(const QString& id);
  void onDateChanged(const std::optional<QDateTime>& when);
  void refreshGeneratedCode();
  void toggleMetadata();
  void openSidePanel();
  void closeSidePanel();
  QCoro::Task<> onSubmit();
  // The on-screen keyboard's height (0: closed); follows the input method. The side panel's
  // content moves up over it.
  void setKeyboardInset(int inset);
  // How far the side panel's content stands lifted now.
  int panelLift() const { return panelLift_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The material area's focused field, found again after the area is rebuilt for a new width.
  struct MaterialFocus {
    enum class Kind { none, scan, search, line, other } kind = Kind::none;
    QString text;  // what the scan or search field held
    int card = -1;
    QString name;
    qsizetype nth = 0;
  };
  MaterialFocus materialFocus() const;
  void restoreMaterialFocus(const MaterialFocus& focus);
  void render(const RequestInboundEditState& state);
  void rebuildParties(const RequestInboundEditState& state);
  void rebuildMaterialArea(bool hasSource);
  void patchFields(const RequestTransactionDetailModel& detail);
  void syncMetadataCollapsed();
  void renderMetadata();
  bool hasCompleteMetadata() const;
  std::optional<inventory::TransactionTypeEnum> selectedType() const;
  QDateTime selectedDate() const;
  void leave();
  void placePanelContent();
  // True for the Enter that ends a reader's burst while a control other than a text input has
  // the focus: it must not press Confirm.
  bool isScannerEnter(QEvent* event);

  std::shared_ptr<const RequestTransactionDetailModel> detail_;
  std::optional<inventory::TransactionTypeEnum> argumentType_;
  std::shared_ptr<RequestInboundEditBloc> bloc_;
  request_form::MaterialListOptions materialOptions_;
  std::unique_ptr<BarcodeBuffer> scanGuard_;
  bool started_ = false;
  bool compact_ = false;
  bool metadataExpanded_ = true;
  bool patching_ = false;
  bool hadSource_ = false;
  std::optional<RequestTransactionDetailModel> patchedFrom_;
  // What the party pickers were built from.
  std::optional<inventory::TransactionTypeEnum> partiesType_;
  std::optional<QString> partiesSource_, partiesDestination_;
  const void* partiesLists_[2] = {nullptr, nullptr};

  TabletAppBar* appBar_;
  FormState* form_;
  QWidget* fields_;
  QVBoxLayout* partiesBox_;
  request_form::GeoDropdown<inventory::TransactionTypeEnum>* type_;
  VendorWarehouseDropdown* source_ = nullptr;
  VendorWarehouseDropdown* destination_ = nullptr;
  DateTimeField* date_;
  ThemedLabel* dateNote_ = nullptr;
  SingleTextField* code_;
  InkwellWidget* refresh_;
  request_form::InboundMetadataSection* section_;
  QWidget* gap_;
  QVBoxLayout* materialBox_;
  request_form::InboundQuickAddButton* quickAdd_ = nullptr;
  request_form::RequestInboundMaterialListWidget* materials_ = nullptr;
  QWidget* panelBarrier_ = nullptr;
  QWidget* panel_ = nullptr;
  QPointer<QWidget> panelOpener_;  // what had the focus when the panel opened
  request_form::RequestInboundMaterialListWidget* panelPicker_ = nullptr;
  ConfirmationButtonGroupWidget* buttons_;
  int keyboardInset_ = 0;
  int panelLift_ = 0;
  TimedAnimation* keyboardMove_ = nullptr;
};

// "/inbound/modify" in the section's table.
void registerInboundModifyPage(InventoryRoutes& routes);

}  // namespace zelmora
