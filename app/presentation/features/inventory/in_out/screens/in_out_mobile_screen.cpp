/*
 * Shows the movement list on a phone and turns taps, pulls, typing and F5 into events for the
 * bloc. States come back through render, which fills the group model and hands the filter to the
 * header; the results of refreshes and pull-ups come back through event callbacks, which end the
 * pull indicators. The search field delays its text and builds its filter from the last one it was
 * given, so render must keep that one current. Coroutines that open a sheet or the request editor
 * check that the screen still exists before they use it again after a wait.
 */
#include "app/presentation/features/inventory/in_out/screens/in_out_mobile_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/common/bloc/timer_scheduler.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/features/inventory/in_out/widgets/in_out_groups.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_texts.h"
#include "app/presentation/features/inventory/in_out/widgets/transaction_item_widget.h"
#include "app/presentation/features/inventory/shell/inventory_cubit_scope.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/kit/auto_hide_keyboard.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/floating_bars.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/pinned_header_list.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

int phonePx(double units) {
  return Scale::px(Scale::w(units));
}

// A new-request action's arrow, in the card colours' ink.
class ActionGlyph : public QWidget {
 public:
  explicit ActionGlyph(TransactionKind kind) : kind_(kind) {
    setFixedSize(phonePx(24), phonePx(24));
    // The tap has to reach the InkwellWidget entry that the arrow sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintTransactionKindGlyph(p, rect(), kind_, color(AppColors::text));
  }

 private:
  TransactionKind kind_;
};

// The three entries of the new-request sheet; a tap closes it with the entry's type.
class CreateActionsContent : public QWidget {
 public:
  CreateActionsContent() {
    setObjectName(u"inOutCreateActions"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, phonePx(8));
    column->setSpacing(0);
    using T = inventory::TransactionTypeEnum;
    for (const T type : {T::importFromVendorsToWarehouses, T::transferFromWarehousesToWarehouses,
                         T::transferFromWarehousesToVendors}) {
      auto* face = new QWidget;
      auto* row = new QHBoxLayout(face);
      row->setContentsMargins(phonePx(16), phonePx(14), phonePx(16), phonePx(14));
      row->setSpacing(phonePx(12));
      row->addWidget(new ActionGlyph(transactionKindOf(type)));
      auto* title = new ThemedLabel(inventory::title(type), TextRole::titleMedium);
      title->setWordWrap(true);  // the distribution's title takes two lines on a small phone
      row->addWidget(title, 1);
      // The navigator is looked up at the tap, since this content is built before the sheet that
      // shows it. The type travels as an int, which showInOutCreateActions casts back.
      auto* entry = new InkwellWidget(face, [this, type] {
        if (Navigator* navigator = Navigator::of(this)) navigator->pop(static_cast<int>(type));
      });
      // A type without a value leaves just the prefix as the object name.
      entry->setObjectName(u"inOutCreate_"_s + inventory::value(type).value_or(QString()));
      entry->setAccessibleName(inventory::title(type));
      entries_.push_back(entry);
      column->addWidget(entry);
    }
  }
  const std::vector<InkwellWidget*>& entries() const { return entries_; }

 private:
  std::vector<InkwellWidget*> entries_;
};

// A field of blanks counts as no code: "  A1 " gives "A1", "   " gives none.
std::optional<QString> trimmedCode(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

}  // namespace

// ---- code search --------------------------------------------------------------------------------

SearchTransactionCodeWidget::SearchTransactionCodeWidget(
    const InvInOutFilter& filter, std::function<void(const InvInOutFilter&)> onSearch,
    std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      filter_(filter),
      onSearch_(std::move(onSearch)),
      text_(filter.transactionCode.value_or(QString())),
      debouncer_(std::move(timers)) {
  setObjectName(u"inOutCodeSearch"_s);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  field_ = new SearchInputWidget(t().inventory().invSearchCodePlaceholder(), &text_);
  layout->addWidget(field_);
  if (QLineEdit* input = field_->field()->input())
    input->setInputMethodHints(Qt::ImhNoPredictiveText);
  // The text seen last, kept from one run of the slot below to the next: a change signal that
  // leaves the text as it was starts no search. It is updated even while setFilter writes the
  // field, so that text is not taken for an edit later.
  auto last = std::make_shared<QString>(text_.text());
  connect(&text_, &TextController::changed, this, [this, last] {
    if (text_.text() == *last) return;
    *last = text_.text();
    if (following_) return;
    // Each edit under the same tag starts the wait anew: keys at 0 and 200 ms give one search at
    // 500 ms. The filter is built when the wait ends, not at the key press, so other fields
    // changed in between are kept.
    debouncer_.debounce(kTag, kSearchWait, [this] {
      if (onSearch_) onSearch_(searched());
    });
  });
}

InvInOutFilter SearchTransactionCodeWidget::searched() const {
  const auto code = trimmedCode(text_.text());
  // Goes through copyWithNullable because copyWith takes an absent code as "no change" and could
  // not clear it when the field is emptied.
  return filter_.copyWithNullable({.transactionCode = [code] { return code; }});
}

// Writes the field only for a code that differs both from the last filter's and from the trimmed
// text. A changed date therefore leaves a half-typed code alone, and after typing "A1 " the code
// "A1" coming back does not take the blank away.
void SearchTransactionCodeWidget::setFilter(const InvInOutFilter& filter) {
  const bool codeChanged = filter.transactionCode != filter_.transactionCode;
  filter_ = filter;
  if (!codeChanged || trimmedCode(text_.text()) == filter.transactionCode) return;
  // Set just around setText: the changed slot runs inside that call and has to find it true.
  following_ = true;
  text_.setText(filter.transactionCode.value_or(QString()));
  following_ = false;
}

std::optional<InvInOutFilter> SearchTransactionCodeWidget::flush() {
  if (!debouncer_.isPending(kTag)) return std::nullopt;
  // Cancelled before sending, or the same search would run a second time when the wait ends.
  debouncer_.cancel(kTag);
  const InvInOutFilter next = searched();
  if (onSearch_) onSearch_(next);
  // Returned as well as sent, so the caller can use it without relying on the bloc's state having
  // taken it in yet.
  return next;
}

// ---- filter button ------------------------------------------------------------------------------

InOutFilterButton::InOutFilterButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(u"inOutFilterButton"_s);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(t().inventory().invModalsFilter());
  // The scaled 40 can fall below the smallest touch target, in which case the target's size wins;
  // the face and the icon's place both follow from the result.
  const int side = std::max(phonePx(kSize), Theme::kMinTouchTarget);
  setFixedSize(side, side);
  icon_ = new SvgIcon(u"assets/icons/ic_filter.svg"_s,
                      {.width = 20, .height = 20, .tint = QColor::fromRgba(kEmptyIcon)}, this);
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Centred by hand, as the button has no layout; the fixed size keeps the place right.
  icon_->move((side - icon_->sizeHint().width()) / 2, (side - icon_->sizeHint().height()) / 2);
}

void InOutFilterButton::setFilterSet(bool set) {
  if (set == set_) return;
  set_ = set;
  icon_->setTint(QColor::fromRgba(set ? kSetIcon : kEmptyIcon));
  update();
}

QColor InOutFilterButton::faceColor() const {
  return QColor::fromRgba(set_ ? kSetFace : kEmptyFace);
}

// The constructor fixed the size, so the current size is also the wanted one; layouts get it from
// here.
QSize InOutFilterButton::sizeHint() const {
  return size();
}

// QAbstractButton leaves all drawing to its subclasses; the icon is a child widget and appears on
// top of this face.
void InOutFilterButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(faceColor());
  p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
}

// ---- header -------------------------------------------------------------------------------------

InvInOutHeaderWidget::InvInOutHeaderWidget(const InvInOutFilter& filter,
                                           std::function<void(const InvInOutFilter&)> onSearch,
                                           std::function<void()> onFilter,
                                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"inOutHeader"_s);
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(phonePx(16), phonePx(3), phonePx(16), phonePx(3));
  row->setSpacing(phonePx(8));
  search_ = new SearchTransactionCodeWidget(filter, std::move(onSearch), std::move(timers));
  row->addWidget(search_, 1);
  filter_ = new InOutFilterButton;
  connect(filter_, &QAbstractButton::clicked, this, [onFilter = std::move(onFilter)] {
    if (onFilter) onFilter();
  });
  row->addWidget(filter_);
  // The search was built with this filter already; the call is needed for the button's first
  // colours.
  setFilter(filter);
}

void InvInOutHeaderWidget::setFilter(const InvInOutFilter& filter) {
  search_->setFilter(filter);
  // Compared with an empty filter, not with the bloc's default: the starting range of 30 days
  // already counts as set, and so does a code alone.
  filter_->setFilterSet(!(filter == InvInOutFilter{}));
}

// ---- screen -------------------------------------------------------------------------------------

InvInOutScreen::InvInOutScreen(InOutMobileScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"inOutMobileScreen"_s);
  // Filled in before the header and the list are built, as both take the timers, and showEvent
  // uses them without a test.
  if (!deps_.timers) deps_.timers = qtTimerScheduler();
  setAutoFillBackground(true);
  QPalette face = palette();
  face.setColor(QPalette::Window, color(AppColors::surface));
  setPalette(face);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new InventoryContentAppBar(t().inventory().invInOutTransactionsTitle());
  column->addWidget(appBar_);

  header_ = new InvInOutHeaderWidget(
      deps_.bloc->state().filter,
      [this](const InvInOutFilter& filter) { deps_.bloc->add(SetMobileFilterEvent{filter}); },
      [this] { run(showFilter(), u"InvInOutScreen.filter"_s); }, deps_.timers);
  model_ = new InOutGroupModel(this);
  view_ = new QListView;
  view_->setObjectName(u"inOutGroups"_s);
  view_->setModel(model_);
  view_->setItemDelegate(new InOutGroupDelegate(view_));
  view_->setFrameShape(QFrame::NoFrame);
  view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setFocusPolicy(Qt::StrongFocus);
  view_->setAccessibleName(t().inventory().invInOutTransactionsTitle());
  // Lets the surface colour of the screen behind the list show through.
  view_->setStyleSheet(u"QListView { background: transparent; }"_s);
  pinned_ = new PinnedHeaderList(
      view_, header_, phonePx(InvInOutHeaderWidget::kHeight), PinnedHeaderList::Form::scrollsAway,
      [this] { onRefresh(); }, deps_.timers);
  pinned_->refresher()->setOnLoad([this] { onLoading(); });
  column->addWidget(new AutoHideKeyboard(pinned_), 1);

  add_ = new FloatingAddButton(this, view_);
  add_->setObjectName(u"inOutAdd"_s);
  add_->setAccessibleName(t().common().add());
  connect(add_, &QAbstractButton::clicked, this,
          [this] { run(showCreateTransactionActions(), u"InvInOutScreen.create"_s); });

  // Tab goes from the search to the filter button, the list and the add button; without these
  // calls Qt would follow the order in which the widgets were made.
  setTabOrder(header_->search()->field()->field()->input(), header_->filterButton());
  setTabOrder(header_->filterButton(), view_);
  setTabOrder(view_, add_);
  // Bound last, since render uses the model, the header and the pinned list.
  bindState(this, *deps_.bloc, [this](const InvInOutMobileState& s) { render(s); });
}

InvInOutScreen::~InvInOutScreen() {
  // The screen may be closed before the wait begun in showEvent has run out.
  firstLoad_.cancel();
}

QWidget* InvInOutScreen::firstFocus() {
  return header_->search()->field()->field()->input();
}

void InvInOutScreen::showEvent(QShowEvent* event) {
  ScreenBase::showEvent(event);
  // Qt sends a show event each time the screen is shown again; the first load belongs to the first
  // one alone.
  if (started_) return;
  started_ = true;
  // Looked up here and not in the constructor: the scope is searched for above the screen, so the
  // screen must have its place among its parents.
  if (!deps_.inventory) deps_.inventory = InventoryCubitScope::of(this);
  // After the first layout.
  QPointer<InvInOutScreen> self(this);
  firstLoad_ = deps_.timers->callAfter(std::chrono::milliseconds(0), [self] {
    if (self) self->deps_.bloc->add(LoadInitialTransactionsEvent{});
  });
}

void InvInOutScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    // The same pair of calls as after a new request: the controller is told that a refresh begins,
    // and the callback of the event sent by onRefresh later reports the end to that same
    // controller.
    pinned_->refresher()->controller()->requestRefresh();
    onRefresh();
    event->accept();
    return;
  }
  ScreenBase::keyPressEvent(event);
}

void InvInOutScreen::render(const InvInOutMobileState& state) {
  model_->setTransactions(state.transactions);
  // A search sent by the header comes back here as the state's filter; the field recognises its
  // own text in it and is not rewritten.
  header_->setFilter(state.filter);
  // The list started again (a refresh, a new filter): the pull-up may ask once more.
  if (state.page != shownPage_) {
    if (state.page == 1) pinned_->refresher()->controller()->clearAllLoaded();
    shownPage_ = state.page;
  }
}

void InvInOutScreen::onRefresh() {
  // Held by QPointer, as the answer may arrive after the list is gone. A refresh overtaken by a
  // newer load reports no error and so ends as completed.
  QPointer<PullToRefresh> pull(pinned_->refresher());
  deps_.bloc->add(RefreshTransactionsEvent{[pull](std::optional<QString> error) {
    if (!pull) return;
    if (error)
      pull->controller()->refreshFailed();
    else
      pull->controller()->refreshCompleted();
  }});
}

void InvInOutScreen::onLoading() {
  QPointer<InvInOutScreen> self(this);
  deps_.bloc->add(LoadMoreTransactionsEvent{[self](std::optional<QString> error) {
    if (!self) return;
    RefreshController* paging = self->pinned_->refresher()->controller();
    // The error goes first, because after a failure hasReachMax still describes the page before.
    // On success askPage has emitted the new state before this callback runs, so the flag already
    // counts the added rows. At the end of the list onLoadMore asks nothing and calls back without
    // an error, which leads to setAllLoaded.
    if (error)
      paging->loadFailed();
    else if (self->deps_.bloc->state().hasReachMax)
      paging->setAllLoaded();
    else
      paging->loadCompleted();
  }});
}

QCoro::Task<> InvInOutScreen::showFilter() {
  // A search still waiting is carried out first: the sheet opens on the filter it makes.
  const InvInOutFilter filter = header_->search()->flush().value_or(deps_.bloc->state().filter);
  if (deps_.showFilter) {
    // The filter is a local of this coroutine, so the reference holds during the wait. Nothing
    // after the wait touches the screen, which is why no QPointer is kept here.
    co_await deps_.showFilter(this, filter);
    co_return;
  }
  co_await InventoryModal::showInOutFilterBottomSheet(this, deps_.bloc, deps_.inventory, filter,
                                                      deps_.timers);
}

QCoro::Task<> InvInOutScreen::showCreateTransactionActions() {
  QPointer<InvInOutScreen> self(this);
  // A copy that lives in this coroutine: the function has to last through the wait even if the
  // screen and its deps_ are destroyed meanwhile.
  auto choose = deps_.chooseAction ? deps_.chooseAction : showInOutCreateActions;
  const std::optional<inventory::TransactionTypeEnum> type = co_await choose(this);
  if (!self || !type) co_return;
  co_await self->openCreateTransaction(*type);
}

QCoro::Task<> InvInOutScreen::openCreateTransaction(inventory::TransactionTypeEnum type) {
  QPointer<InvInOutScreen> self(this);
  const auto result = co_await deps_.section.push<bool>(
      RouteSettings{InventoryRouteName::inboundModify,
                    RequestInboundModifyArgs{nullptr, inventory::value(type)}});
  // Any result but true leaves the list as it is; after true it is loaded again from the first
  // page.
  if (!self || result != true) co_return;
  self->pinned_->refresher()->controller()->requestRefresh();
  self->onRefresh();
}

QCoro::Task<std::optional<inventory::TransactionTypeEnum>> showInOutCreateActions(
    QWidget* context) {
  auto chosen = co_await BaseBottomSheet::show<int>(context, new CreateActionsContent, {});
  if (!chosen) co_return std::nullopt;
  // The cast checks nothing: it relies on CreateActionsContent closing the sheet with one of its
  // three types as an int. Another entry there must keep to this.
  co_return static_cast<inventory::TransactionTypeEnum>(*chosen);
}

}  // namespace zelmora
