/*
 * Lets the user set up a stock take, count its lines and save it as a draft or as completed. The
 * warehouse id, stock figures and lines live in the audit cubit: edits go into it and come back
 * through render(), which passes them to the header, the quick-add panel and the line list. The
 * page keeps the name field, the search text and the flags for layout, edits and saving. On a
 * narrow page the ingredient list moves into a side panel that lies over the form. Saving flushes
 * pending input, validates, and then creates or updates.
 */
#include "app/presentation/features/inventory/audit/screens/inventory_audit_modify_screen.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/bloc/audit_detail_cubit.h"
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_list.h"
#include "app/presentation/features/inventory/audit/widgets/ingredient_item_modifier_widget.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/features/inventory/common/widgets/inventory_form_parts.h"
#include "app/presentation/features/inventory/common/widgets/select_bottom_sheet_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// The rule names the card's object, so its white face does not spread to the widgets inside.
// Setting the layout hands it and its widgets to the card.
QWidget* auditFormCard(QLayout* inside, const QString& name) {
  auto* card = new QWidget;
  card->setObjectName(name);
  card->setAttribute(Qt::WA_StyledBackground);
  card->setStyleSheet(u"QWidget#%1 { background: white; border-radius: 12px; }"_s.arg(name));
  card->setLayout(inside);
  return card;
}

// An icon over a line of text: the hints of an empty body or an empty list.
QWidget* auditFormHint(const QString& icon, const QString& text, const QString& name,
                       ThemedLabel** label) {
  // `label` must not be null: the new text label is written through it unchecked, and styled
  // through it afterwards.
  auto* box = new QWidget;
  box->setObjectName(name);
  auto* column = new QVBoxLayout(box);
  // This stretch and the one after the text keep the icon and the text together in the middle of
  // the height.
  column->addStretch(1);
  SvgIcon::Options options;
  options.width = options.height = 48;
  options.tint = color(AppColors::secondaryText);
  column->addWidget(new SvgIcon(icon, options), 0, Qt::AlignHCenter);
  *label = new ThemedLabel(text, TextRole::bodyMedium, color(AppColors::secondaryText));
  (*label)->setAlignment(Qt::AlignCenter);
  (*label)->setWordWrap(true);
  column->addWidget(*label);
  column->addStretch(1);
  return box;
}

}  // namespace

// Converts the page's lines into the items that are saved. The difference is count minus stock, so
// 8 counted against 10 in stock gives -2 and a surplus is positive. A line without a count would
// go out as 0, but onSave() gets here only after validateForm() has found a count on each line.
std::vector<InventoryAuditItemModel> auditItemsOf(
    const std::vector<IngredientItemModifierDataProps>& lines) {
  std::vector<InventoryAuditItemModel> items;
  items.reserve(lines.size());
  for (const IngredientItemModifierDataProps& line : lines) {
    const double actual = line.actualQty.value_or(0);
    items.push_back({.ingredientId = line.ingredientId,
                     .inStockQty = line.inStockQty,
                     .actualQty = actual,
                     .differenceQty = actual - line.inStockQty,
                     .measureUnitCode = line.measureUnitCode});
  }
  return items;
}

// Builds the widgets first and binds the cubits last, because render() writes to the widgets.
// Labels created empty get their texts from retranslate() or from the renders that follow.
InventoryAuditModifyScreen::InventoryAuditModifyScreen(InventoryAuditModifyScreenDeps deps,
                                                       QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inventoryAuditModifyScreen"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new TabletAppBar(t().inventory().inventoryCheckSheet());
  column->addWidget(appBar_);

  auto* page = new QVBoxLayout;
  page->setContentsMargins(qRound(16_w), qRound(12_w), qRound(16_w), qRound(8_w));
  page->setSpacing(qRound(12_w));

  // The set-up header: the summary row over the warehouse and name fields.
  auto* header = new QVBoxLayout;
  header->setContentsMargins(qRound(16_w), qRound(12_w), qRound(16_w), qRound(12_w));
  header->setSpacing(qRound(10_w));
  auto* summaryFace = new QWidget;
  summaryFace->setObjectName(u"auditSummaryFace"_s);
  summaryFace->setAttribute(Qt::WA_StyledBackground);
  auto* summaryRow = new QHBoxLayout(summaryFace);
  summaryRow->setContentsMargins(qRound(12_w), qRound(8_w), qRound(12_w), qRound(8_w));
  summaryRow->setSpacing(qRound(12_w));
  SvgIcon::Options mark;
  mark.width = mark.height = 28;
  summaryIcon_ = new SvgIcon(u"assets/icons/ic_transaction_list.svg"_s, mark);
  summaryRow->addWidget(summaryIcon_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(qRound(2_w));
  summaryTitle_ = new ThemedLabel(QString(), TextRole::titleSmall);
  summaryTitle_->setObjectName(u"auditSummaryTitle"_s);
  summarySubtitle_ =
      new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::secondaryText));
  summarySubtitle_->setObjectName(u"auditSummarySubtitle"_s);
  summarySubtitle_->setWordWrap(true);  // a narrow form wraps it rather than cut it
  texts->addWidget(summaryTitle_);
  texts->addWidget(summarySubtitle_);
  summaryRow->addLayout(texts, 1);
  SvgIcon::Options arrow;
  arrow.width = arrow.height = 20;
  arrow.tint = color(AppColors::text);
  summaryArrow_ = new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, arrow);
  summaryRow->addWidget(summaryArrow_);
  summary_ = new InkwellWidget(summaryFace, [this] {
    // Without a warehouse the fields have to stay open, so there is nothing to fold.
    if (!deps_.audit->warehouseId()) return;
    expanded_ = !expanded_;
    renderHeader();
  });
  summary_->setObjectName(u"auditSummaryRow"_s);
  header->addWidget(summary_);

  fields_ = new QWidget;
  fields_->setObjectName(u"auditSetupFields"_s);
  // A QBoxLayout rather than a QHBoxLayout, because resizeEvent() turns it into a column on a
  // narrow page; contentRow_ is one for the same reason.
  fieldsRow_ = new QBoxLayout(QBoxLayout::LeftToRight, fields_);
  fieldsRow_->setContentsMargins(0, 0, 0, 0);
  fieldsRow_->setSpacing(qRound(12_w));
  // An empty holder that keeps the select's place in the row, since rebuildWarehouseSelect()
  // replaces the select itself.
  warehouseSlot_ = new QWidget;
  auto* slot = new QVBoxLayout(warehouseSlot_);
  slot->setContentsMargins(0, 0, 0, 0);
  fieldsRow_->addWidget(warehouseSlot_, 1, Qt::AlignTop);
  CustomTextFormFieldOptions name;
  name.hintText = t().inventory().enterName();
  name.fillColor = color(AppColors::surface);
  // Spaces alone count as no name, the same rule hasCompleteMetadata() applies.
  name.validator = [](const QString& text) -> std::optional<QString> {
    if (text.trimmed().isEmpty()) return t().inventory().pleaseEnterName();
    return std::nullopt;
  };
  // Typing refreshes the error and the summary but never folds the fields. With a warehouse
  // chosen, the first letter already makes the set-up complete, and folding then would hide the
  // field under the user's hands.
  name.onChanged = [this](const QString&) {
    name_->validate();
    renderHeader();
  };
  // Once editing has ended, a complete set-up may fold away.
  name.onEditingComplete = [this] {
    name_->validate();
    syncMetadataCollapsed();
  };
  name_ = new CustomTextFormField(name);
  name_->setObjectName(u"auditName"_s);
  fieldsRow_->addWidget(name_, 1, Qt::AlignTop);
  header->addWidget(fields_);
  fieldsReveal_ = new FadeReveal(fields_, kFieldsFade, true, deps_.timers);
  page->addWidget(auditFormCard(header, u"auditSetupHeader"_s));

  // The body: the warehouse hint, or the quick-add panel beside (or above) the counted lines.
  ThemedLabel* hintText = nullptr;
  hint_ = auditFormHint(u"assets/icons/ic_inventory_warehouse.svg"_s,
                        u"Please select a warehouse first"_s, u"auditWarehouseHint"_s, &hintText);
  page->addWidget(hint_, 1);
  content_ = new QWidget;
  content_->setObjectName(u"auditFormContent"_s);
  contentRow_ = new QBoxLayout(QBoxLayout::LeftToRight, content_);
  contentRow_->setContentsMargins(0, 0, 0, 0);
  contentRow_->setSpacing(qRound(12_w));
  // Holds the quick-add panel that rebuildQuickAdd() creates, so a replacement lands in the same
  // place.
  quickAddSlot_ = new QWidget;
  quickAddSlot_->setObjectName(u"auditQuickAddSlot"_s);
  auto* quickColumn = new QVBoxLayout(quickAddSlot_);
  quickColumn->setContentsMargins(qRound(12_w), qRound(12_w), qRound(12_w), qRound(12_w));
  quickAddSlot_->setAttribute(Qt::WA_StyledBackground);
  quickAddSlot_->setStyleSheet(
      u"QWidget#auditQuickAddSlot { background: white; border-radius: 12px; }"_s);
  // Side by side, the panel and the lines share the width 4 to 5: of 900 pixels to share they get
  // about 400 and 500.
  contentRow_->addWidget(quickAddSlot_, 4);

  auto* linesColumn = new QVBoxLayout;
  linesColumn->setContentsMargins(qRound(12_w), qRound(12_w), qRound(12_w), qRound(12_w));
  linesColumn->setSpacing(qRound(8_w));
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(qRound(8_w));
  linesTitle_ = new ThemedLabel(QString(), TextRole::titleSmall);
  titleRow->addWidget(linesTitle_);
  linesBadge_ = new ThemedLabel(QString(), TextRole::labelSmall, color(AppColors::surface));
  linesBadge_->setObjectName(u"auditLinesBadge"_s);
  linesBadge_->setStyleSheet(u"background: %1; border-radius: 9px; padding: 1px 7px;"_s.arg(
      color(AppColors::primary).name()));
  titleRow->addWidget(linesBadge_);
  // On the phone the search takes the rest of the row; a fixed width would pass its edge.
  const bool phone = AppHandler::instance().isSmallDevice();
  if (!phone) titleRow->addStretch(1);
  CustomTextFormFieldOptions find;
  find.hintText = t().inventory().search();
  find.showSearchIcon = true;
  find.fillColor = color(AppColors::fieldFill);
  // The text is kept in search_ because each later render filters the lines by it again, not only
  // the one started here.
  find.onChanged = [this](const QString& text) {
    search_ = text;
    render();
  };
  linesSearch_ = new CustomTextFormField(find);
  linesSearch_->setObjectName(u"auditLinesSearch"_s);
  if (!phone) linesSearch_->setFixedWidth(qRound(220_w));
  titleRow->addWidget(linesSearch_, phone ? 1 : 0);
  linesColumn->addLayout(titleRow);
  emptyLines_ = new ThemedLabel(u"Scan or search ingredients below to add counted items"_s,
                                TextRole::bodyMedium, color(AppColors::secondaryText));
  emptyLines_->setObjectName(u"auditLinesEmpty"_s);
  emptyLines_->setAlignment(Qt::AlignCenter);
  emptyLines_->setWordWrap(true);
  linesColumn->addWidget(emptyLines_, 1);
  // The row number passed to onChanged is ignored: the list may be filtered, so its rows need not
  // match the cubit's. Lines are identified by ingredient id instead.
  lines_ = new IngredientItemModifierList(
      {.onChanged =
           [this](int, const IngredientItemModifierDataProps& line) {
             onChangeIngredientItem(line);
           },
       .onRemove = [this](const QString& id) { removeSelectedItem(id); },
       .timers = deps_.timers});
  linesColumn->addWidget(lines_, 1);
  linesPanel_ = auditFormCard(linesColumn, u"auditLinesPanel"_s);
  contentRow_->addWidget(linesPanel_, 5);
  page->addWidget(content_, 1);
  column->addLayout(page, 1);

  auto* bottom = new QWidget;
  bottom->setObjectName(u"auditFormBottomBar"_s);
  auto* bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(qRound(16_w), qRound(12_w), qRound(16_w), qRound(12_w));
  bottomRow->setSpacing(qRound(16_w));
  ButtonOptions draftOptions;
  draftOptions.height = 48;
  draftOptions.background = color(AppColors::disabled);
  // Both save buttons carry the same tag, so that they are throttled as one.
  draftOptions.throttleTag = u"auditFormSave"_s;
  draftLabel_ = new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::text));
  draft_ = new ButtonContainer(
      draftLabel_, [this] { run(onSave(true), u"audit save"_s); }, draftOptions);
  draft_->setObjectName(u"auditDraft"_s);
  ButtonOptions completedOptions;
  completedOptions.height = 48;
  completedOptions.throttleTag = u"auditFormSave"_s;
  completedLabel_ = new ThemedLabel(QString(), TextRole::titleSmall, color(AppColors::surface));
  completed_ = new ButtonContainer(
      completedLabel_, [this] { run(onSave(false), u"audit save"_s); }, completedOptions);
  completed_->setObjectName(u"auditCompleted"_s);
  bottomRow->addWidget(draft_, 1);
  bottomRow->addWidget(completed_, 1);
  column->addWidget(bottom);

  bindState(this, *deps_.audit, [this](const AuditDetailState&) { render(); });
  bindSlice(
      this, *deps_.inventory, [](const InventoryState& s) { return s.warehouses; },
      [this](const SharedList<WarehouseModel>& w) {
        // The select gets its options when it is made, so a new list of warehouses needs a new
        // select. The summary also shows the warehouse's name, hence the render.
        warehouses_ = w;
        rebuildWarehouseSelect();
        render();
      });
  retranslate();
  // Without an id the form starts a new take and there is nothing to load.
  if (deps_.auditId) {
    const QString id = *deps_.auditId;
    afterFirstLayout(this,
                     [this, id] { run(deps_.audit->getInventoryAudit(id), u"audit load"_s); });
  }
}

InventoryAuditModifyScreen::~InventoryAuditModifyScreen() = default;

// Leaves out deleted warehouses and those without an id, which could not be stored as the choice.
// Until the list arrives there are no options.
std::vector<SelectOption> InventoryAuditModifyScreen::offeredWarehouses() const {
  std::vector<SelectOption> options;
  if (!warehouses_) return options;
  for (const WarehouseModel& w : *warehouses_)
    if (!w.deletedAt && w.id) options.push_back({w.name.value_or(QString()), *w.id});
  return options;
}

// Replaces the select instead of updating it, as its options, choice and texts are given when it
// is made. This happens on a new warehouse list, a changed id, a change of language, and when the
// user declines to switch warehouse.
void InventoryAuditModifyScreen::rebuildWarehouseSelect() {
  const std::optional<QString>& chosen = deps_.audit->warehouseId();
  // Read before the old select is hidden, because hiding it moves the focus away and the answer
  // would be lost.
  const bool hadFocus = warehouse_ && warehouse_->isAncestorOf(QApplication::focusWidget());
  // The old select may be the caller: it goes at the next turn of the loop.
  if (warehouse_) {
    warehouse_->hide();
    // Without a parent the old select leaves the slot's layout at once, although the object itself
    // lives on until deleteLater() takes effect.
    warehouse_->setParent(nullptr);
    warehouse_->deleteLater();
  }
  // render() compares this with the cubit's id and rebuilds the select only when they differ.
  shownWarehouseId_ = chosen;
  warehouse_ = new SelectBottomSheetWidget(
      warehouseFieldOptions(offeredWarehouses(), chosen, [this](std::optional<QString> id) {
        run(onWarehouseChanged(std::move(id)), u"audit warehouse"_s);
      }));
  warehouse_->setObjectName(u"auditWarehouseSelect"_s);
  warehouseSlot_->layout()->addWidget(warehouse_);
  if (hadFocus) warehouse_->field()->setFocus(Qt::OtherFocusReason);
  // A newly made widget joins the end of the focus chain, so the order has to be laid down again.
  rebuildTabOrder();
}

// Whether the panel has its own search list is fixed when it is made, so going from wide to narrow
// or back needs a new one. Changes to stock and selection alone go through update() in
// renderBody().
void InventoryAuditModifyScreen::rebuildQuickAdd() {
  const AuditDetailState& state = deps_.audit->state();
  // A callback of the old panel may still be running, so it is taken out of the slot now and
  // deleted later.
  if (quickAdd_) {
    quickAdd_->hide();
    quickAdd_->setParent(nullptr);
    quickAdd_->deleteLater();
  }
  // Records the layout this panel was made for; renderBody() compares it with narrow_ to see
  // whether the panel still fits.
  quickAddNarrow_ = narrow_;
  AuditQuickAddOptions options{
      .ingredientQuantities = state.ingredientQuantities,
      .selectedIngredientIds = selectedIds(),
      .onSelectIngredient = [this](const QString& id) { selectIngredient(id); },
      .onRemoveIngredient = [this](const QString& id) { removeSelectedItem(id); },
      .showSearchPanel = !narrow_,
      .frameSource = deps_.frameSource,
      .timers = deps_.timers};
  // Only the narrow panel, which has no search list of its own, gets a way to open the side panel.
  if (narrow_) options.onOpenIngredientList = [this] { openSidePanel(); };
  quickAdd_ = new AuditQuickAddWidget(std::move(options));
  quickAddSlot_->layout()->addWidget(quickAdd_);
  rebuildTabOrder();
}

// Links the inputs from the set-up fields through quick-add and the lines to the save buttons.
// Each link starts at the widget linked before it, so the calls must stay in this order. Until the
// warehouse select exists there is no starting point and nothing is linked.
void InventoryAuditModifyScreen::rebuildTabOrder() {
  if (!warehouse_) return;
  QWidget* last = warehouse_->field();
  const auto next = [&last](QWidget* w) {
    // A widget that is absent is passed over and `last` stays put, so the chain closes around the
    // gap: without a camera button the list button follows the code field.
    if (!w) return;
    setTabOrder(last, w);
    last = w;
  };
  next(name_->input());
  if (quickAdd_) {
    next(quickAdd_->scanPanel()->field()->input());
    next(quickAdd_->scanPanel()->cameraButton());
    next(quickAdd_->scanPanel()->listButton());
    // The search field is tested before its input is asked for, since next() can only catch a null
    // it is handed directly.
    if (quickAdd_->searchField()) next(quickAdd_->searchField()->input());
    next(quickAdd_->tiles());
  }
  next(linesSearch_->input());
  next(lines_->view());
  next(draft_);
  next(completed_);
}

QSet<QString> InventoryAuditModifyScreen::selectedIds() const {
  QSet<QString> ids;
  for (const auto& line : *deps_.audit->state().selectedIngredientQuantities)
    ids.insert(line.ingredientId);
  return ids;
}

std::vector<IngredientItemModifierDataProps> InventoryAuditModifyScreen::listedLines() const {
  const auto& all = *deps_.audit->state().selectedIngredientQuantities;
  if (search_.isEmpty()) return all;
  const QString query = search_.toLower();
  std::vector<IngredientItemModifierDataProps> listed;
  for (const auto& line : all)
    if (line.name.toLower().contains(query)) listed.push_back(line);
  return listed;
}

bool InventoryAuditModifyScreen::hasCompleteMetadata() const {
  return deps_.audit->warehouseId() && !name_->controller().text().trimmed().isEmpty();
}

// Folds the set-up fields once the warehouse and the name are both given, and unfolds them when
// either is missing. It is called when the name is finished or the warehouse changes, not from
// render(), because otherwise fields the user had reopened would fold again at the next change of
// a line.
void InventoryAuditModifyScreen::syncMetadataCollapsed() {
  const bool next = !hasCompleteMetadata();
  if (next == expanded_) return;
  expanded_ = next;
  renderHeader();
}

void InventoryAuditModifyScreen::render() {
  // lines_ is null until the constructor has made the list, and renderBody() could not run before
  // that.
  if (!lines_) return;
  const AuditDetailState& state = deps_.audit->state();
  // Editing starts with the stored name.
  if (!nameTaken_ && state.audit) {
    // Taken once only: a later state must not bring the stored name back after the user has
    // cleared the field. A name typed before the take arrived is kept as well.
    nameTaken_ = true;
    if (name_->controller().text().isEmpty() && state.audit->name)
      name_->controller().setText(*state.audit->name);
  }
  // The guard matters because most states only change lines; replacing the select for those would
  // disturb it for nothing.
  if (state.warehouseId != shownWarehouseId_) rebuildWarehouseSelect();
  renderHeader();
  renderBody();
}

// When the set-up is complete the summary shows the trimmed name over a line such as "Main store •
// 3 items"; otherwise it shows the page title and a prompt. The count covers all lines, whatever
// the search shows.
void InventoryAuditModifyScreen::renderHeader() {
  const std::optional<QString>& chosen = deps_.audit->warehouseId();
  const QString trimmed = name_->controller().text().trimmed();
  const bool complete = hasCompleteMetadata();
  if (complete) {
    // This text remains when the list has not arrived or the chosen warehouse is no longer among
    // the undeleted ones.
    QString warehouse = t().inventory().selectWarehouse();
    if (warehouses_)
      for (const WarehouseModel& w : *warehouses_)
        if (!w.deletedAt && w.id == chosen) warehouse = w.name.value_or(QString());
    summaryTitle_->setText(trimmed);
    summarySubtitle_->setText(
        warehouse + u" • "_s +
        QString::number(deps_.audit->state().selectedIngredientQuantities->size()) + u" items"_s);
  } else {
    summaryTitle_->setText(t().inventory().inventoryCheckSheet());
    summarySubtitle_->setText(u"Select warehouse and name to start counting"_s);
  }
  summaryIcon_->setAsset(complete ? u"assets/icons/ic_check_circle.svg"_s
                                  : u"assets/icons/ic_transaction_list.svg"_s);
  summaryIcon_->setTint(color(complete ? AppColors::success : AppColors::secondaryText));
  summary_->child()->setStyleSheet(
      u"QWidget#auditSummaryFace { background: %1; border-radius: 10px; }"_s.arg(
          color(complete ? AppColors::primaryLight : AppColors::fieldFill).name()));
  // The row cannot fold anything before a warehouse is chosen, so it is made inactive and also
  // taken out of the keyboard's path.
  summary_->setInactive(!chosen);
  summary_->setFocusPolicy(chosen ? Qt::StrongFocus : Qt::NoFocus);
  summaryArrow_->setVisible(chosen.has_value());
  summaryArrow_->setRotation(expanded_ ? 180 : 0);
  // Until a warehouse is chosen the fields show whatever expanded_ says. The name field appears
  // only after the choice, so the set-up runs warehouse first, then name.
  fieldsReveal_->setShown(expanded_ || !chosen);
  name_->setVisible(chosen.has_value());
}

// Brings everything below the header in line with the cubit. Besides render(), resizeEvent() calls
// it after a change of layout and validateForm() after clearing the search.
void InventoryAuditModifyScreen::renderBody() {
  const AuditDetailState& state = deps_.audit->state();
  const bool chosen = state.warehouseId.has_value();
  hint_->setVisible(!chosen);
  content_->setVisible(chosen);
  // The side panel picks from the warehouse's stock, so it cannot stay open without a warehouse.
  if (!chosen) closeSidePanel();
  // The panel is made on first need, and made again when the page has become narrow or wide since.
  if (!quickAdd_ || quickAddNarrow_ != narrow_) rebuildQuickAdd();
  // One set serves both quick-add panels, so they agree on which ingredients are already in the
  // take.
  const QSet<QString> ids = selectedIds();
  quickAdd_->update(state.ingredientQuantities, ids);
  if (sideQuickAdd_) sideQuickAdd_->update(state.ingredientQuantities, ids);
  const auto& all = *state.selectedIngredientQuantities;
  std::vector<IngredientItemModifierDataProps> listed = listedLines();
  // The badge counts the whole take, not the search result: with 12 lines and 2 matches it still
  // reads 12.
  linesBadge_->setText(QString::number(all.size()));
  linesBadge_->setVisible(!all.empty());
  // Depends on all lines rather than the listed ones; otherwise a search without matches would
  // hide the very field needed to clear it.
  linesSearch_->setVisible(!all.empty());
  emptyLines_->setVisible(listed.empty());
  lines_->setVisible(!listed.empty());
  // Comes last because the move empties `listed`, which the two visibility checks above still
  // read.
  lines_->setLines(makeSharedList(std::move(listed)));
}

void InventoryAuditModifyScreen::resizeEvent(QResizeEvent* event) {
  ScreenBase::resizeEvent(event);
  const bool narrow = width() < kNarrowWidth;
  // The side panel belongs to no layout, so it has to be kept at the right edge by hand: a 360
  // pixel panel on an 800 pixel page starts at x = 440.
  if (side_) {
    const int w = inventorySidePanelWidth(width(), kSidePanelWidth);
    side_->setGeometry(width() - w, 0, w, height());
  }
  // Most resizes do not cross kNarrowWidth and end here. If no quick-add panel exists yet, the
  // code goes on, so that one is built for the current width.
  if (narrow == narrow_ && quickAdd_) return;
  narrow_ = narrow;
  fieldsRow_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  contentRow_->setDirection(narrow_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
  // Stacked, the panel gets no share of the spare height and the lines take it; side by side the 4
  // to 5 split returns.
  contentRow_->setStretch(0, narrow_ ? 0 : 4);
  contentRow_->setStretch(1, 5);
  // A wide page shows the search list inside the quick-add panel, so the side panel is no longer
  // needed.
  if (!narrow_) closeSidePanel();
  // narrow_ must already be updated here, as renderBody() uses it to decide whether to replace the
  // quick-add panel.
  renderBody();
}

// Lays a second quick-add panel, with its search list, over the right side of the form. It does
// nothing when one is already open or no warehouse is chosen.
void InventoryAuditModifyScreen::openSidePanel() {
  if (side_ || !deps_.audit->warehouseId()) return;
  const AuditDetailState& state = deps_.audit->state();
  // Noted before the panel can take the focus, so that closeSidePanel() can hand it back.
  sideOpener_ = QApplication::focusWidget();
  side_ = new QWidget(this);
  side_->setObjectName(u"auditSidePanel"_s);
  side_->setAttribute(Qt::WA_StyledBackground);
  side_->setStyleSheet(u"QWidget#auditSidePanel { background: white; }"_s);
  auto* column = new QVBoxLayout(side_);
  column->setContentsMargins(qRound(12_w), qRound(16_w), qRound(12_w), qRound(16_w));
  // One listener at a time takes a reader's burst: the side panel's while it is open.
  if (quickAdd_) quickAdd_->setScanning(false);
  sideQuickAdd_ = new AuditQuickAddWidget(
      {.ingredientQuantities = state.ingredientQuantities,
       .selectedIngredientIds = selectedIds(),
       .onSelectIngredient = [this](const QString& id) { selectIngredient(id); },
       .onRemoveIngredient = [this](const QString& id) { removeSelectedItem(id); },
       .showSearchPanel = true,
       .frameSource = deps_.frameSource,
       .timers = deps_.timers});
  column->addWidget(sideQuickAdd_);
  const int w = inventorySidePanelWidth(width(), kSidePanelWidth);
  side_->setGeometry(width() - w, 0, w, height());
  side_->show();
  side_->raise();
}

// Removes the side panel and gives scanning and focus back to the form. It may be called when none
// is open, as renderBody() and resizeEvent() do.
void InventoryAuditModifyScreen::closeSidePanel() {
  if (!side_) return;
  // Asked before hiding, which would move the focus. It is handed back only if the panel held it,
  // so a user already working elsewhere is not pulled away.
  const bool hadFocus = side_->isAncestorOf(QApplication::focusWidget());
  // The call can come from a pick inside the panel, so the panel must outlive its own callback.
  // The pointers are cleared right away, which keeps renderBody() from updating a panel on its way
  // out.
  side_->deleteLater();
  side_->hide();
  side_ = nullptr;
  sideQuickAdd_ = nullptr;
  if (quickAdd_) {
    quickAdd_->setScanning(true);
    if (hadFocus) returnSidePanelFocus(sideOpener_, quickAdd_->scanPanel()->field()->input());
  }
}

// Escape works from the inside out: it closes the side panel first, then asks about unsaved lines,
// and only otherwise reaches the base class.
void InventoryAuditModifyScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && side_) {
    closeSidePanel();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && hasUnsavedLines()) {
    event->accept();
    // While the question is open, further presses are still consumed but do not ask a second time.
    if (!askingToLeave_) run(confirmLeave(), u"audit leave"_s);
    return;
  }
  ScreenBase::keyPressEvent(event);
}

// Once the last line is removed there is no count left to lose, so an edited but empty take does
// not ask.
bool InventoryAuditModifyScreen::hasUnsavedLines() const {
  return linesEdited_ && !deps_.audit->state().selectedIngredientQuantities->empty();
}

QCoro::Task<> InventoryAuditModifyScreen::confirmLeave() {
  QPointer<InventoryAuditModifyScreen> self(this);
  // Set before the wait and cleared after either answer; if it stayed set, Escape would be
  // swallowed and never ask again.
  askingToLeave_ = true;
  bool confirmed = false;
  co_await handleConfirmDialog(
      this, t().inventory().invAuditLeaveConfirm(), [&confirmed] { confirmed = true; },
      {.title = t().common().notification(), .cancelLabel = t().common().cancel()});
  // Comes before the flag is cleared, since a destroyed page has no member left to write to.
  if (!self) co_return;
  askingToLeave_ = false;
  if (confirmed) triggerBackControl(this);
}

// Adds the picked ingredient to the take as a line in the unit of its stock entry. The first entry
// with that id is used, and an id without an entry leaves the take unchanged and is logged.
void InventoryAuditModifyScreen::selectIngredient(const QString& id) {
  const AuditDetailState& state = deps_.audit->state();
  for (const IngredientQuantityModel& stock : *state.ingredientQuantities) {
    if (stock.ingredientId.value_or(QString()) != id) continue;
    linesEdited_ = true;
    deps_.audit->addSelectedIngredientQuantity(
        IngredientQuantityExtension::toIngredientItemModifierDataProps(
            stock, stock.measureUnitCode.value_or(QString())));
    // On the phone the panel covers the form: a pick closes it.
    if (side_ && AppHandler::instance().isSmallDevice()) closeSidePanel();
    return;
  }
  logger().e(u"InventoryAuditModifyScreen.selectIngredient"_s,
             u"ingredient %1 is not among the warehouse's stock lines"_s.arg(id));
}

void InventoryAuditModifyScreen::removeSelectedItem(const QString& id) {
  if (id.isEmpty()) return;
  linesEdited_ = true;
  deps_.audit->removeSelectedIngredientQuantity(id);
}

// Copies the cubit's lines, changes the one with the same ingredient and hands the whole list
// back, which leads to a new render. If that ingredient has been removed meanwhile, nothing
// changes and the take is not marked as edited.
void InventoryAuditModifyScreen::onChangeIngredientItem(
    const IngredientItemModifierDataProps& line) {
  std::vector<IngredientItemModifierDataProps> lines =
      *deps_.audit->state().selectedIngredientQuantities;
  for (IngredientItemModifierDataProps& held : lines) {
    if (held.ingredientId != line.ingredientId) continue;
    held = held.copyWith({.actualQty = line.actualQty,
                          .inStockQty = line.inStockQty,
                          .measureUnitCode = line.measureUnitCode});
    linesEdited_ = true;
    deps_.audit->initSelectedIngredientQuantities(std::move(lines));
    return;
  }
}

// Checks everything before giving its verdict, so that the name and the open line can show their
// errors together instead of one per press. A warehouse and at least one line are required.
bool InventoryAuditModifyScreen::validateForm() {
  const AuditDetailState& state = deps_.audit->state();
  bool ok = state.warehouseId.has_value() && !state.selectedIngredientQuantities->empty();
  // The name field is hidden until a warehouse is chosen, so its error would not be seen before
  // that.
  if (state.warehouseId && !name_->validate()) ok = false;
  if (IngredientItemModifierWidget* live = lines_->liveEditor(); live && !live->validate())
    ok = false;
  // Every line must be counted, listed or not: an uncounted one is shown and focused.
  const auto& all = *state.selectedIngredientQuantities;
  // Looks through all lines of the take, not just those the search lists, and stops at the first
  // without a count. A count of 0 is a count and passes; only an unset one does not.
  const auto uncounted =
      std::find_if(all.begin(), all.end(), [](const auto& line) { return !line.actualQty; });
  if (uncounted == all.end()) return ok;
  const QString id = uncounted->ingredientId;
  std::vector<IngredientItemModifierDataProps> listed = listedLines();
  auto at = std::find_if(listed.begin(), listed.end(),
                         [&id](const auto& line) { return line.ingredientId == id; });
  // The search hides the line in question. Emptying both search_ and the field lists every line
  // again, so the second lookup finds it and there is a row to open.
  if (at == listed.end()) {
    search_.clear();
    linesSearch_->controller().clear();
    renderBody();
    listed = listedLines();
    at = std::find_if(listed.begin(), listed.end(),
                      [&id](const auto& line) { return line.ingredientId == id; });
  }
  // editRow() takes a row of the displayed list, hence the distance from its start: the third
  // listed line is row 2.
  lines_->editRow(static_cast<int>(at - listed.begin()));
  // Validating the editor that was just opened makes the missing count visible as an error.
  if (IngredientItemModifierWidget* live = lines_->liveEditor()) live->validate();
  return false;
}

// Both save buttons come here and differ only in the status they store. All that is sent is copied
// or moved out of the state before the wait, so the request does not depend on the page staying
// open.
QCoro::Task<> InventoryAuditModifyScreen::onSave(bool draft) {
  // Drops a press while an earlier save is still running. The flag is set only after validation,
  // so a rejected form can be saved again as soon as it is corrected.
  if (saving_) co_return;
  // A quantity typed just before the press is still waiting for its pause.
  lines_->flush();
  if (!validateForm()) {
    ToastContainer::showError(this, t().inventory().pleaseFillInAllRequiredFields(),
                              t().inventory().error());
    co_return;
  }
  const AuditDetailState& state = deps_.audit->state();
  std::vector<InventoryAuditItemModel> items = auditItemsOf(*state.selectedIngredientQuantities);
  const QString name = name_->controller().text();
  const QString warehouseId = state.warehouseId.value_or(QString());
  const StatusAuditEnum status = draft ? StatusAuditEnum::draft : StatusAuditEnum::success;
  QPointer<InventoryAuditModifyScreen> self(this);
  auto audit = deps_.audit;
  // Decides between updating and creating, and later which wording the toasts use.
  const std::optional<QString> id = deps_.auditId;
  saving_ = true;
  showLoading();
  bool done = false;
  if (id)
    done = co_await audit->onUpdateAudit(*id, std::move(items), name, status, warehouseId);
  else
    done = co_await audit->onCreateAudit(std::move(items), name, status, warehouseId);
  // If the page has gone there are no flags or loading state to restore, and no toast is shown.
  if (!self) co_return;
  hideLoading();
  saving_ = false;
  // After a failure the page stays open with its lines, and linesEdited_ remains set, so the user
  // can try again and Escape still asks before leaving.
  if (!done) {
    ToastContainer::showError(this,
                              id ? t().inventory().updateFailed() : t().inventory().createFailed(),
                              t().inventory().error());
    co_return;
  }
  // pop() may destroy this page, so the window is fetched beforehand to carry the success toast.
  QWidget* host = window();
  // The lines are stored now, so leaving no longer needs the question.
  linesEdited_ = false;
  if (Navigator* navigator = Navigator::of(this); navigator && navigator->canPop())
    navigator->pop();
  ToastContainer::showSuccess(
      host, id ? t().inventory().updateSuccessfully() : t().inventory().createSuccessfully(),
      t().inventory().success());
}

// Applies a choice made in the select. A first choice, the same warehouse again, or a take without
// lines goes straight through; only a change that would discard lines is confirmed first.
QCoro::Task<> InventoryAuditModifyScreen::onWarehouseChanged(std::optional<QString> warehouseId) {
  QPointer<InventoryAuditModifyScreen> self(this);
  auto audit = deps_.audit;
  const std::optional<QString> current = audit->warehouseId();
  // Counted lines carry the stock figures of their warehouse: another one, or none, starts them
  // again, so the user is asked first.
  if (current && warehouseId != current && !audit->state().selectedIngredientQuantities->empty()) {
    bool confirmed = false;
    co_await handleConfirmDialog(
        this, t().inventory().invAuditChangeWarehouseConfirm(), [&confirmed] { confirmed = true; },
        {.title = t().inventory().selectWarehouse(), .cancelLabel = t().common().cancel()});
    if (!self) co_return;
    if (!confirmed) {
      // The select already shows the new choice while the cubit still has the old id. As that id
      // has not changed, render() would not rebuild the select, so it is set back here.
      rebuildWarehouseSelect();
      co_return;
    }
    // The lines go before the id changes, so no state pairs the old warehouse's stock figures with
    // the new warehouse.
    audit->initSelectedIngredientQuantities({});
  }
  audit->setWarehouseId(std::move(warehouseId));
  // Folds the set-up if a name was already given, and unfolds it if the warehouse was cleared.
  syncMetadataCollapsed();
}

// The warehouse select receives its texts when it is made, so it is rebuilt rather than
// relabelled; render() then rewrites the summary.
void InventoryAuditModifyScreen::retranslate() {
  linesTitle_->setText(t().inventory().selectIngredient());
  draftLabel_->setText(t().inventory().draft());
  completedLabel_->setText(t().common().completed());
  name_->input()->setPlaceholderText(t().inventory().enterName());
  linesSearch_->input()->setPlaceholderText(t().inventory().search());
  rebuildWarehouseSelect();
  render();
}

// A route without the expected arguments yields no page. The frame source and the timers are not
// set here and keep their defaults.
void registerAuditModifyPage(InventoryRoutes& routes) {
  routes.setPage<AuditDetailCubit>(
      InventoryRouteName::auditModify,
      [](std::shared_ptr<AuditDetailCubit> audit, const InventorySection&,
         const RouteSettings& settings) -> QWidget* {
        const auto* args = routeArgument<InventoryAuditModifyArgs>(settings);
        if (!args) return nullptr;
        return new InventoryAuditModifyScreen(
            {.auditId = args->id,
             .audit = std::move(audit),
             .inventory = ServiceLocator::instance().get<InventoryCubit>()});
      });
}

}  // namespace zelmora
