/*
 * Builds the desktop page of stock movements and registers it, beside the phone page, on the
 * inventory routes. State runs in a circle: the filter bar, the paging bar and the retry button
 * send events to the bloc, and the state that comes back goes through render, which refreshes the
 * filter bar, picks one of four stacked pages and numbers the cards. The first load waits for the
 * first show event, and the vendors and warehouses come from a separate cubit. Dropdowns are made
 * anew rather than updated, so the Tab order has to be chained again after each rebuild.
 */
#include "app/presentation/features/inventory/in_out/screens/in_out_screen.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QStackedWidget>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/di/app_handler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/widgets/date_range_picker_widget.h"
#include "app/presentation/features/inventory/common/widgets/describe_trans_type_widget.h"
#include "app/presentation/features/inventory/common/widgets/inventory_state_views.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/screens/in_out_mobile_screen.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_cubit.h"
#include "app/presentation/features/inventory/shell/bloc/inventory_state.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pagination_widget.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int movesPx(double units) {
  return Scale::px(Scale::w(units));
}

// A white block of the page with the design's padding; an empty one without content.
QWidget* movesSection(QWidget* content, const QString& name) {
  auto* section = new QWidget;
  section->setObjectName(name);
  // A plain child widget does not paint its palette's window colour unless it fills its
  // background; without this the page's own colour would show through the block.
  section->setAutoFillBackground(true);
  QPalette face = section->palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  section->setPalette(face);
  auto* column = new QVBoxLayout(section);
  const int pad = movesPx(12);
  column->setContentsMargins(pad, pad, pad, pad);
  // With no content the column stays empty but keeps its padding, which lets movesPlaceholders
  // fill it with its own layouts.
  if (content) column->addWidget(content);
  return section;
}

// Five grey cards shaped like a movement card while the first page loads.
QWidget* movesPlaceholders() {
  auto* page = new QWidget;
  page->setObjectName(u"placeholders"_s);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(movesPx(8));
  for (int i = 0; i < 5; ++i) {
    auto* card = movesSection(nullptr, u"placeholderCard"_s);
    // The cast is unchecked and holds only while movesSection installs a QVBoxLayout.
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(new basekit::Skeleton(32, 32, 8));
    auto* lines = new QVBoxLayout;
    lines->addWidget(new basekit::Skeleton(14, 160, 4));
    lines->addWidget(new basekit::Skeleton(12, 220, 4));
    head->addLayout(lines, 1);
    head->addWidget(new basekit::Skeleton(24, 80, 12));
    inner->addLayout(head);
    inner->addWidget(new basekit::Skeleton(20, 260, 6));
    auto* metrics = new QHBoxLayout;
    for (int b = 0; b < 3; ++b) metrics->addWidget(new basekit::Skeleton(36, std::nullopt, 8));
    inner->addLayout(metrics);
    column->addWidget(card);
  }
  // The stretch takes the spare height, so the cards stay packed at the top instead of spreading
  // out.
  column->addStretch(1);
  return page;
}

// A glyph of the error and empty views, in the theme's quiet grey.
ThemedLabel* movesGlyph(const QString& glyph) {
  auto* label =
      new ThemedLabel(glyph, TextRole::displayLarge, QColor::fromRgba(AppColors::secondaryText));
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// The round badge of a quick action with its arrow, white on the colour.
class ActionBadge : public QWidget {
 public:
  ActionBadge(TransactionActionButton::Icon icon, QRgb hue) : icon_(icon), hue_(hue) {
    setFixedSize(movesPx(28), movesPx(28));
    // Presses on the badge fall through to the widget beneath it, so the whole action reacts as
    // one tap target.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(hue_));
    p.drawEllipse(rect());
    // The arrow is laid out on a 28-unit grid and scaled to the real width: a badge 42 px wide
    // gives s = 1.5, hence a pen 3 px thick.
    const double s = width() / 28.0;
    p.setPen(QPen(Qt::white, 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Into the box (down-left) or out of it (up-right).
    const bool in = icon_ == TransactionActionButton::Icon::incoming;
    // Qt's y axis points down, so the incoming arrow from (19, 9) to (9, 19) runs down and to the
    // left; the outgoing one is the same line with its ends swapped.
    const QPointF tail = in ? QPointF(19 * s, 9 * s) : QPointF(9 * s, 19 * s);
    const QPointF tip = in ? QPointF(9 * s, 19 * s) : QPointF(19 * s, 9 * s);
    p.drawLine(tail, tip);
    // The head is two strokes of 6 units from the tip, one level and one upright, both turned back
    // towards the tail. For the incoming tip (9, 19) they end at (15, 19) and (9, 13).
    if (in) {
      p.drawLine(tip, QPointF(9 * s, 13 * s));
      p.drawLine(tip, QPointF(15 * s, 19 * s));
    } else {
      p.drawLine(tip, QPointF(13 * s, 9 * s));
      p.drawLine(tip, QPointF(19 * s, 15 * s));
    }
  }

 private:
  TransactionActionButton::Icon icon_;
  QRgb hue_;
};

// The tinted face and outline of a quick action.
class ActionFace : public QWidget {
 public:
  explicit ActionFace(QRgb hue) : hue_(hue) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(StockMoveColors::withOpacity(hue_, 28)), 1));
    p.setBrush(QColor::fromRgba(StockMoveColors::withOpacity(hue_, 8)));
    const double radius = movesPx(10);
    // The 1 px outline is centred on its path, so the half-pixel inset keeps it whole inside the
    // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }

 private:
  QRgb hue_;
};

}  // namespace

// ---- filter bar ---------------------------------------------------------------------------------

TransactionFilterWidget::TransactionFilterWidget(const InvInOutFilter& filter, OnChanged onChanged,
                                                 std::shared_ptr<TimerScheduler> timers,
                                                 QWidget* parent)
    : QWidget(parent),
      filter_(filter),
      onChanged_(std::move(onChanged)),
      codeText_(filter.transactionCode.value_or(QString())),
      nameText_(filter.ingredientName.value_or(QString())),
      debouncer_(std::move(timers)) {
  setObjectName(u"transactionFilter"_s);
  const auto& tr = t().inventory();
  flow_ = new FlowLayout(this, movesPx(16));
  flow_->setLineGap(movesPx(12));
  flow_->setContentsMargins(0, 0, 0, 0);
  // A picked range is merged into filter_ as it stands at the time of the pick, and filter_ itself
  // is not changed here. It moves on only when the owner hands a filter back through setFilter.
  dateRange_ = new DateRangePickerWidget(tr.invFiltersDateRange(), inOutShownDate(filter.fromDate),
                                         inOutShownDate(filter.toDate),
                                         [this](const QDateTime& from, const QDateTime& to) {
                                           if (onChanged_)
                                             onChanged_(withPickedDays(filter_, from, to));
                                         });
  dateRange_->setObjectName(u"transactionDateRange"_s);
  flow_->addWidget(dateRange_);
  code_ = new SearchFilterWidget(tr.transactionCode(), tr.invSearchCodePlaceholder(), &codeText_);
  code_->setObjectName(u"transactionCodeSearch"_s);
  flow_->addWidget(code_);
  name_ = new SearchFilterWidget(tr.invFiltersIngredient(), tr.invSearchIngredientPlaceholder(),
                                 &nameText_);
  name_->setObjectName(u"transactionIngredientSearch"_s);
  flow_->addWidget(name_);
  // Only a change of the text restarts the wait; the caret alone does not.
  auto lastCode = std::make_shared<QString>(codeText_.text());
  // The last text sits behind a shared pointer because the lambda's call operator is const and
  // could not change a string captured by value.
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
  // On this first call type_ is still null, so nothing is torn down, and onRebuilt is not yet set,
  // so nobody is told.
  rebuildDropdowns();
}

void TransactionFilterWidget::textChanged(const QString& tag) {
  // The wait is keyed by the field's tag, so typing in one field does not push back the other.
  // Both the text and filter_ are read when the wait ends, not when the key was pressed, so a
  // filter set meanwhile is kept in the result.
  debouncer_.debounce(tag, kSearchWait, [this, tag] {
    const bool code = tag == kCodeTag;
    const QString text = (code ? codeText_ : nameText_).text().trimmed();
    // The change is a function that returns an optional, which tells "clear this field" (returns
    // nullopt) from "leave it alone" (no function set). Typing "  AB1 " sets "AB1"; a field
    // holding only spaces clears the value.
    const auto value = [text] {
      return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    InvInOutFilterNullableChanges changes;
    (code ? changes.transactionCode : changes.ingredientName) = value;
    if (onChanged_) onChanged_(filter_.copyWithNullable(changes));
  });
}

void TransactionFilterWidget::setFilter(const InvInOutFilter& filter) {
  // Compared before filter_ is overwritten, because afterwards there would be nothing to compare
  // with. The dropdowns are rebuilt only when one of their own three values differs, so a new
  // state that changes just the page or the dates leaves them in place.
  const bool dropdowns = filter.transactionType != filter_.transactionType ||
                         filter.fromId != filter_.fromId || filter.toId != filter_.toId;
  // Must come before the rebuild, which reads the shown choices from filter_. The search texts are
  // left untouched, so a state arriving while the user types does not overwrite the input.
  filter_ = filter;
  dateRange_->setRange(inOutShownDate(filter.fromDate), inOutShownDate(filter.toDate));
  if (dropdowns) rebuildDropdowns();
}

void TransactionFilterWidget::setParties(const std::vector<VendorModel>& vendors,
                                         const std::vector<WarehouseModel>& warehouses) {
  // Entries without an id are dropped, since the id is what the filter stores; a missing or empty
  // name is shown with the "unknown" text instead. Vendor and warehouse ids end up in one list
  // with nothing to mark their kind.
  std::vector<Party> parties;
  const QString unknown = t().inventory().invStockUnknown();
  for (const auto& v : vendors)
    if (v.id) parties.push_back({*v.id, v.name && !v.name->isEmpty() ? *v.name : unknown});
  for (const auto& w : warehouses)
    if (w.id) parties.push_back({*w.id, w.name && !w.name->isEmpty() ? *w.name : unknown});
  // The comparison covers ids, names and order, so the same lists arriving again do not cost a
  // rebuild.
  if (parties == parties_) return;
  parties_ = std::move(parties);
  rebuildDropdowns();
}

std::vector<QWidget*> TransactionFilterWidget::tabStops() const {
  // The last three pointers are valid only until the next rebuildDropdowns, so callers should
  // fetch the list again rather than keep it. The destination must stay last: the screen links its
  // quick actions behind back().
  return {dateRange_->field(), code_->field(), name_->field(),
          type_->box(),        source_->box(), destination_->box()};
}

void TransactionFilterWidget::rebuildDropdowns() {
  // Read before the old dropdowns are hidden, because hiding a focused widget moves the focus
  // elsewhere.
  QWidget* focused = focusWidget();
  int focusedAt = -1;
  if (type_) {
    const DropdownFilterBase* old[] = {type_, source_, destination_};
    for (int i = 0; i < 3; ++i)
      if (focused && (old[i] == focused || old[i]->isAncestorOf(focused))) focusedAt = i;
    // An old one may be inside its own signal (the choice just made): it goes later.
    for (DropdownFilterBase* w : {type_, source_, destination_}) {
      // Taken out of the layout and hidden at once, so the old dropdowns neither hold space nor
      // show beside the new ones until the event loop deletes them.
      flow_->removeWidget(w);
      w->hide();
      w->deleteLater();
    }
  }
  const auto& tr = t().inventory();
  const QString all = t().common().all();
  using TypeFilter = DropdownFilterWidget<int>;
  // The entry without a value stands first and means "no restriction"; it is the one matching an
  // empty filter field.
  std::vector<TypeFilter::Item> types{{std::nullopt, all}};
  // The loop counts from 0 up to and including `unknown`, so it relies on the enum's values being
  // contiguous with `unknown` as the last. A type added after it would get no entry.
  for (int i = 0; i <= static_cast<int>(inventory::TransactionTypeEnum::unknown); ++i) {
    const auto type = static_cast<inventory::TransactionTypeEnum>(i);
    types.push_back(
        {i, type == inventory::TransactionTypeEnum::unknown ? QString() : inventory::title(type)});
  }
  const std::optional<int> shownType =
      filter_.transactionType ? std::optional<int>(static_cast<int>(*filter_.transactionType))
                              : std::nullopt;
  type_ = new TypeFilter(
      tr.transactionType(), tr.selectTransactionType(), shownType, types,
      [this](std::optional<int> chosen) {
        // Choosing "all" arrives as an empty optional, so type stays empty and the function below
        // returns nullopt, which clears the type in the filter instead of leaving the old one.
        std::optional<inventory::TransactionTypeEnum> type;
        if (chosen) type = static_cast<inventory::TransactionTypeEnum>(*chosen);
        if (onChanged_)
          onChanged_(filter_.copyWithNullable({.transactionType = [type] { return type; }}));
      },
      200, this);
  type_->setObjectName(u"transactionTypeFilter"_s);
  using PartyFilter = DropdownFilterWidget<QString>;
  std::vector<PartyFilter::Item> parties{{std::nullopt, all}};
  for (const Party& party : parties_) parties.push_back({party.id, party.name});
  // Source and destination offer the same parties and differ only in the field they read and
  // replace, fromId here and toId below.
  source_ = new PartyFilter(
      tr.invFiltersSelectSource(), all, filter_.fromId, parties,
      [this](std::optional<QString> id) {
        if (onChanged_) onChanged_(filter_.copyWithNullable({.fromId = [id] { return id; }}));
      },
      150, this);
  source_->setObjectName(u"transactionSourceFilter"_s);
  destination_ = new PartyFilter(
      tr.invFiltersSelectDestination(), all, filter_.toId, parties,
      [this](std::optional<QString> id) {
        if (onChanged_) onChanged_(filter_.copyWithNullable({.toId = [id] { return id; }}));
      },
      150, this);
  destination_->setObjectName(u"transactionDestinationFilter"_s);
  for (DropdownFilterBase* w : {type_, source_, destination_}) {
    flow_->addWidget(w);
    // A child created after its parent is already on screen stays invisible until it is shown
    // explicitly, which is the case on every later rebuild.
    w->show();
  }
  // New widgets join the end of the window's focus chain, so without these calls Tab would reach
  // the rebuilt dropdowns after everything else on the page.
  QWidget::setTabOrder(name_->field(), type_->box());
  QWidget::setTabOrder(type_->box(), source_->box());
  QWidget::setTabOrder(source_->box(), destination_->box());
  // Gives the focus to the successor of the dropdown that held it: if it was inside the source
  // filter, focusedAt is 1 and the new source box receives it. At -1 the focus is left alone.
  if (focusedAt >= 0)
    (focusedAt == 0 ? type_ : focusedAt == 1 ? source_ : destination_)->box()->setFocus();
  // Comes last, because the listener reads tabStops() and must find the new boxes there.
  if (onRebuilt) onRebuilt();
}

// ---- quick actions ------------------------------------------------------------------------------

TransactionActionButton::TransactionActionButton(const QString& label, Icon icon,
                                                 StockMoveColors::Look look,
                                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  // The face carries the visible content and is wrapped by the inkwell, which owns the tap. Label
  // and chevron let the mouse through for the same reason as the badge.
  auto* face = new ActionFace(look.hue);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(movesPx(12), movesPx(10), movesPx(12), movesPx(10));
  row->setSpacing(movesPx(10));
  row->addWidget(new ActionBadge(icon, look.hue));
  label_ = new ThemedLabel(label, TextRole::headlineSmall, QColor::fromRgba(look.text));
  label_->setObjectName(u"label"_s);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The stretch gives the label all spare width and so pushes the chevron to the far edge.
  row->addWidget(label_, 1);
  auto* chevron = new ThemedLabel(u"\u203A"_s, TextRole::displaySmall, QColor::fromRgba(look.text));
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(chevron);
  tap_ = new InkwellWidget(face, std::move(onTap));
  tap_->setObjectName(u"tap"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(tap_);
}

QString TransactionActionButton::label() const {
  return label_->text();
}

// ---- screen -------------------------------------------------------------------------------------

InvTransactionScreen::InvTransactionScreen(TransactionScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"invTransactionScreen"_s);
  // Filled in before the filter bar is made, since the bar shares this scheduler and showEvent
  // later calls it without a check.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  setAutoFillBackground(true);
  QPalette page = palette();
  page.setColor(QPalette::Window, color(StockMoveColors::page));
  setPalette(page);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(tr.transactionsTitle()));

  auto* body = new QWidget;
  auto* inner = new QVBoxLayout(body);
  const int pad = movesPx(16);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(movesPx(12));
  // The bar starts from the bloc's present filter, so deps must bring a bloc; there is no fallback
  // for a missing one as there is for the timers.
  filter_ = new TransactionFilterWidget(
      deps_.bloc->state().filter, [this](const InvInOutFilter& f) { onFilterChanged(f); },
      deps_.timers);
  inner->addWidget(movesSection(filter_, u"filterSection"_s));

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(movesPx(8));
  using T = inventory::TransactionTypeEnum;
  import_ = new TransactionActionButton(
      tr.importFromVendorsToWarehouses(), TransactionActionButton::Icon::incoming,
      StockMoveColors::receiveAction, [this] {
        run(openCreateTransaction(T::importFromVendorsToWarehouses), u"InvTransaction.import"_s);
      });
  import_->setObjectName(u"importFromVendorAction"_s);
  return_ = new TransactionActionButton(
      tr.transferFromWarehousesToVendors(), TransactionActionButton::Icon::outgoing,
      StockMoveColors::returnAction, [this] {
        run(openCreateTransaction(T::transferFromWarehousesToVendors), u"InvTransaction.return"_s);
      });
  return_->setObjectName(u"returnToVendorAction"_s);
  actionRow->addWidget(import_, 1);
  actionRow->addWidget(return_, 1);
  inner->addWidget(movesSection(actions, u"actionSection"_s));
  inner->addWidget(new TransferTypeHintWidget);

  // The order of the addWidget calls is a contract with render, which selects by index: 0
  // placeholders, 1 error, 2 empty, 3 rows. A page inserted in between would shift what render
  // shows.
  content_ = new QStackedWidget;
  content_->addWidget(movesPlaceholders());
  retry_ = new ButtonContainer(u"\u21BB  "_s + t().common().retry(), [this] { onRetry(); },
                               {.width = 160});
  retry_->setObjectName(u"retry"_s);
  content_->addWidget(inventoryCentredPage(
      u"error"_s, {SvgIcon::passive(u"assets/icons/ic_cloud_off.svg"_s, 56,
                                    QColor::fromRgba(AppColors::secondaryText)),
                   new ThemedLabel(tr.error(), TextRole::titleMedium),
                   new ThemedLabel(tr.failedToLoadTransactions(), TextRole::bodyMedium,
                                   QColor::fromRgba(AppColors::secondaryText)),
                   retry_}));
  content_->addWidget(inventoryCentredPage(
      u"empty"_s, {movesGlyph(u"\U0001F9FE"_s), new ThemedLabel(tr.noData(), TextRole::titleMedium),
                   new ThemedLabel(tr.invSearchCodePlaceholder(), TextRole::bodyMedium,
                                   QColor::fromRgba(AppColors::secondaryText))}));
  auto* rows = new QWidget;
  rows->setObjectName(u"rows"_s);
  auto* rowsColumn = new QVBoxLayout(rows);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  cards_ = new TransactionItemWidget;
  rowsColumn->addWidget(cards_, 1);
  pagination_ = new PaginationWidget(
      {}, [this](int page) { onPageChanged(page); }, [this](int size) { onPageSizeChanged(size); });
  pagination_->setObjectName(u"transactionPagination"_s);
  rowsColumn->addWidget(pagination_);
  content_->addWidget(rows);
  inner->addWidget(content_, 1);
  column->addWidget(new AutoHideKeyboard(body), 1);

  // Hooked up only now because chainTabOrder uses the actions, the cards and the paging bar, which
  // did not exist when the filter bar was built. That first rebuild therefore went unheard, and
  // the direct call below makes up for it.
  filter_->onRebuilt = [this] { chainTabOrder(); };
  chainTabOrder();
  // Bound after all widgets exist, since render touches the filter bar, the stack, the cards and
  // the paging bar.
  bindState(this, *deps_.bloc, [this](const InvInOutState& s) { render(s); });
}

InvTransactionScreen::~InvTransactionScreen() {
  // Drops a first load that is still pending when the screen goes away before the timer has fired.
  firstLoad_.cancel();
}

void InvTransactionScreen::chainTabOrder() {
  // Links each part to the one before it: destination dropdown, import, return, cards, paging
  // controls. The filter bar chains its own dropdowns internally, so only its last stop matters
  // here.
  setTabOrder(filter_->tabStops().back(), import_->tapTarget());
  setTabOrder(import_->tapTarget(), return_->tapTarget());
  setTabOrder(return_->tapTarget(), cards_->view());
  // The paging bar makes its controls again with every state: they follow the cards.
  QWidget* last = cards_->view();
  for (QWidget* control : pagination_->findChildren<QWidget*>()) {
    // Keeps only controls that Tab can reach: a strong focus policy contains the TabFocus bit and
    // passes, a click-only one does not. `last` moves on only for accepted controls, so skipped
    // ones leave no gap.
    if (!(control->focusPolicy() & Qt::TabFocus) || control->isHidden()) continue;
    setTabOrder(last, control);
    last = control;
  }
}

QWidget* InvTransactionScreen::firstFocus() {
  return filter_->dateRange()->field();
}

void InvTransactionScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Show events come again whenever the screen is hidden and reshown; the flag keeps the binding
  // and the first load to a single run.
  if (started_) return;
  started_ = true;
  // Looked up here rather than in the constructor because the scope is found above the screen,
  // which needs the screen to be placed in its parent first. A cubit passed in deps takes
  // precedence.
  if (!deps_.inventory) deps_.inventory = InventoryCubitScope::of(this);
  // With no cubit from either source the page still works, but the source and destination
  // dropdowns offer only "all". Otherwise only the two lists are watched; both are dereferenced,
  // so the state must hold non-null ones.
  if (deps_.inventory)
    bindSlice(
        this, *deps_.inventory,
        [](const InventoryState& s) { return std::make_pair(s.vendors, s.warehouses); },
        [this](const auto& lists) { filter_->setParties(*lists.first, *lists.second); });
  // After the first layout.
  QPointer<InvTransactionScreen> self(this);
  // A delay of 0 ms runs the load once control is back in the event loop. The callback holds a
  // QPointer, which turns null if the screen is destroyed first.
  firstLoad_ = deps_.timers->callAfter(std::chrono::milliseconds(0), [self] {
    if (self) self->deps_.bloc->add(GetTransactionsEvent{.page = 1});
  });
}

QString InvTransactionScreen::shownContent() const {
  return content_->currentWidget()->objectName();
}

void InvTransactionScreen::render(const InvInOutState& s) {
  filter_->setFilter(s.filter);
  using St = InvInOutStatus;
  // A missing list counts as empty. Rows take precedence over the status, so during a reload, or
  // after one that failed, the cards already loaded stay visible instead of giving way to
  // placeholders or the error page.
  const bool hasRows = s.transactions && !s.transactions->empty();
  int page = 3;
  // Without rows the status decides: initial counts as loading, so the page opens with
  // placeholders rather than a brief "no data", and any status other than failure then means a
  // truly empty result.
  if (!hasRows) {
    if (s.status == St::initial || s.status == St::loading)
      page = 0;
    else if (s.status == St::failure)
      page = 1;
    else
      page = 2;
  }
  content_->setCurrentIndex(page);
  // The second argument is the number of the first card across all pages: page 3 with 20 per page
  // gives (3 - 1) * 20 + 1 = 41.
  cards_->setRows(s.transactions, (s.page - 1) * s.take + 1);
  pagination_->setParams({.currentPage = s.page,
                          .totalItems = s.total,
                          .pageSize = s.take,
                          .isLoading = s.status == St::loading});
  // Has to follow setParams, which replaces the paging controls that the Tab order was linked to.
  chainTabOrder();
}

void InvTransactionScreen::onFilterChanged(const InvInOutFilter& filter) {
  // Nothing is changed on screen here; the bar shows the new filter once the bloc's next state
  // reaches render.
  deps_.bloc->add(SetInOutFilterEvent{filter});
}

void InvTransactionScreen::onPageChanged(int page) {
  deps_.bloc->add(GetTransactionsEvent{.page = page});
}

void InvTransactionScreen::onPageSizeChanged(int size) {
  // Goes back to page 1 because a page number means other rows under a new size: page 5 starts at
  // row 41 with 10 per page but at row 201 with 50.
  deps_.bloc->add(GetTransactionsEvent{.page = 1, .take = size});
}

void InvTransactionScreen::onRetry() {
  deps_.bloc->add(GetTransactionsEvent{.page = 1});
}

QCoro::Task<> InvTransactionScreen::openCreateTransaction(inventory::TransactionTypeEnum type) {
  // The coroutine may resume long after the screen is gone, so after the co_await it reaches the
  // screen only through this pointer, which lives in the coroutine's own frame.
  QPointer<InvTransactionScreen> self(this);
  // The null argument stands for "no existing request", so the editor starts a new one of the
  // given type.
  const auto result = co_await deps_.section.push<bool>(
      RouteSettings{InventoryRouteName::inboundModify,
                    RequestInboundModifyArgs{nullptr, inventory::value(type)}});
  // Only an explicit true reloads the list; an editor closed with false or without a result leaves
  // the current page as it is.
  if (self && result == true) self->onRetry();
}

void registerInOutPage(InventoryRoutes& routes) {
  // The layout is read when the page is built: the phone's list, or the desktop's pages.
  auto desktop = InventoryRoutes::withHolder<InvInOutBloc>([](std::shared_ptr<InvInOutBloc> holder,
                                                              const InventorySection& section,
                                                              const RouteSettings&) -> QWidget* {
    // The inventory cubit and the timers are left null on purpose of the defaults: the screen then
    // looks up the section's scope and makes Qt timers.
    return new InvTransactionScreen({.bloc = std::move(holder), .section = section});
  });
  auto phone = InventoryRoutes::withHolder<InvInOutMobileBloc>(
      [](std::shared_ptr<InvInOutMobileBloc> holder, const InventorySection& section,
         const RouteSettings&) -> QWidget* {
        return new InvInOutScreen({.bloc = std::move(holder), .section = section});
      });
  // The lambda keeps copies of both builders, as it outlives this function. The device size is
  // asked at each opening, so a change of size while a page is open does not swap it for the other
  // layout.
  routes.setPage(InventoryRouteName::inOut, [desktop, phone](const InventorySection& section,
                                                             const RouteSettings& s) {
    return AppHandler::instance().isSmallDevice() ? phone(section, s) : desktop(section, s);
  });
}

}  // namespace zelmora
