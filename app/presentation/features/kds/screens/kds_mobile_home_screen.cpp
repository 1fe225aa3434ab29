/*
 * Runs the kitchen's order list on a phone and the views that cover it. The order, config, history
 * and table holders, the clock, and the chosen filter and sort all feed rebuild(), which works out
 * the visible orders and the chip counts in one step and hands them to the card list and the
 * chips. Card taps go to the shared action mixins or open the detail. Two flags and selected_
 * decide which view covers the list, and showView() turns them into widgets, so a view is opened
 * or closed by changing that state first and calling showView() after.
 */
#include "app/presentation/features/kds/screens/kds_mobile_home_screen.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/error_routing.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_history_completed_bloc.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/screens/kds_mobile_history_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_hold_order_screen.h"
#include "app/presentation/features/kds/screens/kds_mobile_order_detail_screen.h"
#include "app/presentation/features/kds/time_service.h"
#include "app/presentation/features/kds/widgets/kds_filter_dialog.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_list_view.h"
#include "app/presentation/features/kds/widgets/kds_ticket_list_view.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/form/choice_fields.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kOrangeInk = 0xFFB8470E;  // the design's 0xFFFB7331, deepened for text on white

// Lays an icon and a label in a row, with a down arrow when asked. The box has no parent yet, so
// the caller must put it into a widget that takes it over; the label becomes the box's child
// through the layout.
QWidget* iconText(const QString& asset, QColor tint, ThemedLabel* label, bool arrow = false) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(Scale::px(Scale::w(4)), 0, Scale::px(Scale::w(4)), 0);
  row->setSpacing(Scale::px(Scale::w(6)));
  row->addWidget(SvgIcon::passive(asset, 18, tint));
  row->addWidget(label);
  if (arrow) row->addWidget(SvgIcon::passive(u"assets/icons/ic_arrow_down.svg"_s, 18, tint));
  // The icon is only 18 high, so the box itself must provide the height a finger needs.
  box->setMinimumHeight(Theme::kMinTouchTarget);
  return box;
}

}  // namespace

// ---- chip ------------------------------------------------------------------------------------

KdsMobileFilterChip::KdsMobileFilterChip(QString label, std::function<void()> onTap,
                                         QWidget* parent)
    : QWidget(parent), label_(std::move(label)), onTap_(std::move(onTap)) {
  // Strong focus lets the chip be reached by Tab as well as by tap, which keyPressEvent() depends
  // on. The label is painted by hand, so assistive tools learn it only from the accessible name.
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(label_);
}

// The badge grows with the digits, so a new count may need a new width. The early return matters
// because rebuild() calls this on each clock tick, mostly with an unchanged count.
void KdsMobileFilterChip::setCount(int count) {
  if (count == count_) return;
  count_ = count;
  setFixedSize(sizeHint());
  update();
}

// Repaints without resizing: sizeHint() measures the bold label in both states, so the chips
// beside this one do not shift when the selection moves.
void KdsMobileFilterChip::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

// Label and accessible name change together, and the fixed size is taken again because the text
// sets the width.
void KdsMobileFilterChip::setLabel(const QString& label) {
  label_ = label;
  setAccessibleName(label_);
  setFixedSize(sizeHint());
  update();
}

QColor KdsMobileFilterChip::faceColor() const {
  return QColor(selected_ ? kSelectedFace : kFace);
}

QColor KdsMobileFilterChip::textColor() const {
  return selected_ ? QColor(Qt::white) : QColor(kText);
}

namespace {

// The selected chip is told apart by weight as well as by color.
QFont chipFont(bool selected) {
  QFont f = Theme::font(TextRole::labelLarge);
  f.setWeight(selected ? QFont::Bold : QFont::Medium);
  return f;
}

}  // namespace

// Adds up the chip from left to right: 14 of margin, the label, a gap of 8, the badge and 10 of
// margin. At scale 1, a label 60 wide and a count 7 wide give a badge of max(22, 17) = 22 and a
// width of 114. A count 16 wide would give a badge of 26. paintEvent() places its parts by the
// same figures, so change both together.
QSize KdsMobileFilterChip::sizeHint() const {
  const QFont f = chipFont(true);
  const QFont small = Theme::font(TextRole::labelMedium);
  const double badge =
      std::max(Scale::w(22), card_paint::textWidth(QString::number(count_), small) + Scale::w(10));
  const double w =
      Scale::w(14) + card_paint::textWidth(label_, f) + Scale::w(8) + badge + Scale::w(10);
  return {static_cast<int>(std::ceil(w)),
          std::max(Theme::kMinTouchTarget, Scale::px(Scale::w(40)))};
}

// Places the badge from the right edge and gives the label what is left, ending 4 before the
// badge. For the chip of 114 at scale 1, the box runs from 1 to 113, the badge from 81 to 103 and
// the label from 15 to 77, which is room enough for its 60.
void KdsMobileFilterChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset of 1 leaves room for the focus frame: its pen is 2 wide and centered on this edge,
  // so half of it falls outside the box.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  card_paint::fillRounded(p, box, box.height() / 2, faceColor());
  const QFont f = chipFont(selected_);
  const QFont small = Theme::font(TextRole::labelMedium);
  const QString count = QString::number(count_);
  const double badgeW = std::max(Scale::w(22), card_paint::textWidth(count, small) + Scale::w(10));
  const double badgeH = Scale::w(22);
  const QRectF badge(box.right() - Scale::w(10) - badgeW, box.center().y() - badgeH / 2, badgeW,
                     badgeH);
  const QRectF text(box.left() + Scale::w(14), box.top(), badge.left() - box.left() - Scale::w(18),
                    box.height());
  card_paint::drawLine(p, text, label_, f, textColor().rgba());
  card_paint::fillRounded(p, badge, badgeH / 2,
                          QColor(selected_ ? kSelectedBadgeFace : kBadgeFace));
  card_paint::drawLine(p, badge, count, small, selected_ ? 0xFFFFFFFF : kText, Qt::AlignCenter);
  if (hasFocus()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(AppColors::focusFrame), 2));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }
}

// Accepted so that the press stops at the chip and is not passed on to the widgets behind it; the
// tap itself waits for the release.
void KdsMobileFilterChip::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void KdsMobileFilterChip::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Sliding off the chip before letting go cancels the tap.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// Return, Enter and Space do the same as a tap. Other keys go to the base class, so they can still
// reach the parent widgets.
void KdsMobileFilterChip::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (onTap_) onTap_();
      return event->accept();
    default:
      QWidget::keyPressEvent(event);
  }
}

// ---- screen ----------------------------------------------------------------------------------

KdsMobileHomeScreen::KdsMobileHomeScreen(KdsMobileHomeDeps deps, bool canGoBack, QWidget* parent)
    : ScreenBase(parent),
      KdsOrderActionMixin(deps.orders, deps.printer),
      KdsOrderItemActionMixin(deps.orders, deps.printer),
      deps_(std::move(deps)),
      clock_(deps_.clock ? deps_.clock : &TimeService::instance()),
      now_(clock_->now()) {
  // The two mixins are bases and are set up before deps_, so they could copy their holders from
  // `deps` before it was moved away. From there on only deps_ may be read, as the clock's
  // initializer does.
  setObjectName(u"kdsMobileHome"_s);
  setAutoFillBackground(true);
  listPage_ = new QWidget(this);
  listPage_->setObjectName(u"kdsMobileListPage"_s);
  auto* column = new QVBoxLayout(listPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildAppBar(canGoBack));
  column->addWidget(buildChips());
  column->addWidget(buildSortRow());

  auto* area = new QWidget(listPage_);
  area_ = new QStackedLayout(area);
  // Holding, priority and detail work on the whole order. Completing an order and tapping a line
  // go through hostFor(), which can show a line as busy while the action runs.
  list_ = new KdsMobileOrderListView(
      {.detail = [this](const KdsOrder& o) { openDetail(o); },
       .hold = [this](const KdsOrder& o) { onPutOrderOnHoldPicker(o, this); },
       .priority = [this](const KdsOrder& o) { onToggleOrderPriorityForOrder(o, this); },
       .complete = [this](const KdsOrder& o) { onCompleteOrder(o, hostFor(o, std::nullopt)); },
       .line = [this](const KdsOrder& o, const KdsOrderItem& line,
                      int index) { onLine(o, line, index); }},
      area);
  area_->addWidget(list_);
  spinnerPage_ = new QWidget(area);
  spinnerPage_->setObjectName(u"kdsMobileSpinner"_s);
  auto* spin = new QVBoxLayout(spinnerPage_);
  spin->addStretch(1);
  spin->addWidget(new LoadingIndicator(color(AppColors::primary), 32, 1000), 0, Qt::AlignCenter);
  spin->addStretch(1);
  area_->addWidget(spinnerPage_);
  empty_ = new ThemedLabel(QString(), TextRole::bodyLarge, QColor(0xFF5F6870), area);
  empty_->setObjectName(u"kdsMobileNoOrders"_s);
  empty_->setAlignment(Qt::AlignCenter);
  area_->addWidget(empty_);
  column->addWidget(area, 1);
  // The list page stays in this stack for the life of the screen; the other views are added when
  // opened and removed when closed, by showView().
  views_ = new QStackedLayout(this);
  views_->addWidget(listPage_);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFFF4F5F5));
  setPalette(pal);

  // Each holder is optional and bound only if present. The history holder is watched for its
  // orders alone, since this screen uses no more of it than their number.
  if (deps_.orders) bindState(this, *deps_.orders, [this](const KdsOrderState&) { rebuild(); });
  if (deps_.config) bindState(this, *deps_.config, [this](const KdsConfigState&) { rebuild(); });
  if (deps_.history)
    bindSlice(
        this, *deps_.history, [](const KdsHistoryCompletedState& s) { return s.orders; },
        [this](const auto&) { rebuild(); });
  if (deps_.tables) bindState(this, *deps_.tables, [this](const TableState&) { rebuild(); });
  // The time is stored first because rebuild() reads it. The detail and hold views have no clock
  // of their own and get the same tick; the history view takes no time and is left out.
  connect(clock_, &TimeService::currentTime, this, [this](const DateTime& tick) {
    now_ = tick;
    rebuild();
    if (detail_) detail_->setNow(now_);
    if (hold_) hold_->setNow(now_);
  });
  // The labels were created with empty text and get it here, after which the first rebuild() fills
  // in counts and orders without waiting for a change.
  retranslate();
  rebuild();
}

KdsMobileHomeScreen::~KdsMobileHomeScreen() = default;

// Creates either the back button or the menu button, so code that touches back_ or menu_ must
// check for null, as retranslate() does. The buttons carry icons only; their accessible names are
// set in retranslate().
QWidget* KdsMobileHomeScreen::buildAppBar(bool canGoBack) {
  auto* bar = new QWidget(this);
  bar->setObjectName(u"kdsMobileAppBar"_s);
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, Qt::white);
  bar->setPalette(pal);
  bar->setFixedHeight(Scale::px(Scale::w(56)));
  auto* row = new QHBoxLayout(bar);
  const int pad = Scale::px(Scale::w(8));
  row->setContentsMargins(pad, 0, pad, 0);
  row->setSpacing(0);
  if (canGoBack) {
    back_ =
        new AppBarIconButton({.icon = u"assets/icons/app_bar_arrow_back_16.svg"_s, .onTap = [this] {
                                if (deps_.onBack) deps_.onBack();
                              }});
    back_->setObjectName(u"kdsMobileBack"_s);
    row->addWidget(back_);
  } else {
    menu_ = new AppBarIconButton({.icon = u"assets/icons/ic_drawable.svg"_s, .onTap = [this] {
                                    if (deps_.onMenu) deps_.onMenu();
                                  }});
    menu_->setObjectName(u"kdsMobileMenu"_s);
    row->addWidget(menu_);
  }
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, QColor(0xFF22313F), bar);
  title_->setObjectName(u"kdsMobileTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  row->addWidget(title_, 1);
  historyButton_ = new AppBarIconButton({.icon = u"assets/icons/ic_kds_history_complete.svg"_s,
                                         .onTap = [this] { setShowingHistory(true); },
                                         .highlighted = true});
  historyButton_->setObjectName(u"kdsMobileHistory"_s);
  row->addWidget(historyButton_);
  holdsButton_ = new AppBarIconButton({.icon = u"assets/icons/ic_kds_hold.svg"_s,
                                       .onTap = [this] { setShowingHolds(true); },
                                       .highlighted = true});
  holdsButton_->setObjectName(u"kdsMobileHolds"_s);
  row->addWidget(holdsButton_);
  clearAll_ = new AppBarIconButton(
      {.icon = u"assets/icons/ic_clean.svg"_s, .onTap = [this] { onConfirmClearAll(); }});
  clearAll_->setObjectName(u"kdsMobileClearAll"_s);
  row->addWidget(clearAll_);
  setting_ = new AppBarIconButton({.icon = u"assets/icons/ic_setting.svg"_s, .onTap = [this] {
                                     if (deps_.openSetting) deps_.openSetting();
                                   }});
  setting_->setObjectName(u"kdsMobileSetting"_s);
  row->addWidget(setting_);
  refresh_ = new AppBarIconButton({.icon = u"assets/icons/ic_refresh.svg"_s,
                                   .onTap =
                                       [this] {
                                         if (deps_.orders)
                                           deps_.orders->add(KdsLoadAllOrderEvent{});
                                       },
                                   .highlighted = true});
  refresh_->setObjectName(u"kdsMobileRefresh"_s);
  row->addWidget(refresh_);
  return bar;
}

QWidget* KdsMobileHomeScreen::buildChips() {
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, Scale::px(Scale::w(8)), pad, Scale::px(Scale::w(8)));
  row->setSpacing(Scale::px(Scale::w(8)));
  // Makes one filter chip. The type is captured by value because the tap comes long after this
  // function has returned; the label stays empty until retranslate().
  const auto chip = [&](const QString& name, KdsMobileFilterType type) {
    auto* c = new KdsMobileFilterChip(
        QString(), [this, type] { setFilter(type); }, strip);
    c->setObjectName(name);
    row->addWidget(c);
    return c;
  };
  chipAll_ = chip(u"kdsMobileChipAll"_s, KdsMobileFilterType::all);
  chipDineIn_ = chip(u"kdsMobileChipDineIn"_s, KdsMobileFilterType::dineIn);
  chipToGo_ = chip(u"kdsMobileChipToGo"_s, KdsMobileFilterType::takeaway);
  // These two open their views; neither is ever drawn selected.
  chipHolds_ = new KdsMobileFilterChip(
      QString(), [this] { setShowingHolds(true); }, strip);
  chipHolds_->setObjectName(u"kdsMobileChipHolds"_s);
  row->addWidget(chipHolds_);
  chipHistory_ = new KdsMobileFilterChip(
      QString(), [this] { setShowingHistory(true); }, strip);
  chipHistory_->setObjectName(u"kdsMobileChipHistory"_s);
  row->addWidget(chipHistory_);
  row->addStretch(1);
  // The strip can be wider than a phone, so it sits in a scroll area. Both scroll bars are off, as
  // a bar would take height from a strip that is only one chip high.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"kdsMobileChips"_s);
  scroll->setWidget(strip);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setAutoFillBackground(true);
  QPalette pal = scroll->palette();
  pal.setColor(QPalette::Window, Qt::white);
  scroll->setPalette(pal);
  strip->setAutoFillBackground(true);
  strip->setPalette(pal);
  // Measured while the labels are still empty, which does no harm: a chip's height does not depend
  // on its text.
  scroll->setFixedHeight(strip->sizeHint().height());
  return scroll;
}

// Puts sorting on the left and filtering on the right. The filter dialog works on the holders it
// is given and its result is not read here; a change in them reaches the list through the
// bindings.
QWidget* KdsMobileHomeScreen::buildSortRow() {
  auto* rowBox = new QWidget(this);
  auto* row = new QHBoxLayout(rowBox);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, Scale::px(Scale::w(4)), pad, Scale::px(Scale::w(4)));
  sortLabel_ = new ThemedLabel(QString(), TextRole::labelLarge, QColor(0xFF22313F));
  sortButton_ = new InkwellWidget(
      iconText(u"assets/icons/ic_sort_desc.svg"_s, QColor(0xFF22313F), sortLabel_, true),
      [this] { chooseSort(); });
  sortButton_->setObjectName(u"kdsMobileSort"_s);
  row->addWidget(sortButton_);
  row->addStretch(1);
  filterLabel_ = new ThemedLabel(QString(), TextRole::labelLarge, QColor(kOrangeInk));
  filterButton_ = new InkwellWidget(
      iconText(u"assets/icons/ic_filter.svg"_s, QColor(kOrangeInk), filterLabel_), [this] {
        run(KdsModal::showTableFilterModal(
                this, {.config = deps_.config, .orders = deps_.orders, .tables = deps_.tables}),
            u"kdsMobileFilter"_s);
      });
  filterButton_->setObjectName(u"kdsMobileFilter"_s);
  row->addWidget(filterButton_);
  return rowBox;
}

// Sets texts and names but creates nothing, so it can be run again. It needs the widgets in place,
// which is why the constructor calls it after the builders. New texts for the screen belong here
// rather than in the builders.
void KdsMobileHomeScreen::retranslate() {
  title_->setText(t().kds().kdsMobileOrdersTitle());
  if (back_) back_->setAccessibleName(t().common().back());
  if (menu_) menu_->setAccessibleName(kitText("main.menuManagement"));
  clearAll_->setToolTip(t().common().clearAll());
  clearAll_->setAccessibleName(t().common().clearAll());
  setting_->setToolTip(t().common().setting());
  setting_->setAccessibleName(t().common().setting());
  refresh_->setAccessibleName(t().common().refresh());
  chipAll_->setLabel(t().kds().kdsFilterAll());
  chipDineIn_->setLabel(t().kds().kdsServiceTypeDineIn());
  chipToGo_->setLabel(t().kds().kdsServiceTypeToGo());
  chipHolds_->setLabel(t().kds().kdsMenuHold());
  chipHistory_->setLabel(t().kds().kdsMenuRecall());
  historyButton_->setToolTip(t().kds().kdsMenuRecall());
  historyButton_->setAccessibleName(t().kds().kdsMenuRecall());
  holdsButton_->setToolTip(t().kds().kdsMenuHold());
  holdsButton_->setAccessibleName(t().kds().kdsMenuHold());
  sortLabel_->setText(sortText());
  sortButton_->setAccessibleName(sortText());
  filterLabel_->setText(t().kds().kdsFilterButton());
  filterButton_->setAccessibleName(t().kds().kdsFilterButton());
  empty_->setText(t().kds().kdsMobileNoOrders());
  // The cards live in the list's viewport, so that is what has to be redrawn for their own texts.
  list_->viewport()->update();
}

QString KdsMobileHomeScreen::sortText() const {
  return t().kds().kdsMobileSortBy({.sort = kdsMobileSortName(sort_)});
}

// Choosing the current filter again changes nothing and skips the rebuild.
void KdsMobileHomeScreen::setFilter(KdsMobileFilterType filter) {
  if (filter == filter_) return;
  filter_ = filter;
  rebuild();
}

// The button's text names the sort in use, so the text and the accessible name must follow each
// change before the list is put in its new sequence.
void KdsMobileHomeScreen::setSort(KdsMobileSortType sort) {
  if (sort == sort_) return;
  sort_ = sort;
  sortLabel_->setText(sortText());
  sortButton_->setAccessibleName(sortText());
  rebuild();
}

// Opens a pick list and applies the answer when it comes. The labels are made from `sorts` in the
// same sequence, so the index that comes back also picks the sort: 1 gives oldest. A sort added to
// the vector needs no other change here.
void KdsMobileHomeScreen::chooseSort() {
  const std::vector<KdsMobileSortType> sorts = {
      KdsMobileSortType::fastest, KdsMobileSortType::oldest, KdsMobileSortType::newest};
  QStringList labels;
  for (KdsMobileSortType s : sorts) labels << kdsMobileSortName(s);
  // The lambda captures nothing and takes its values as parameters. Parameters are copied into the
  // coroutine and survive the wait, while captures would be lost with the lambda object at the end
  // of this statement.
  run(
      [](QPointer<KdsMobileHomeScreen> self, QStringList labels, QString title,
         std::vector<KdsMobileSortType> sorts) -> QCoro::Task<> {
        const std::optional<int> chosen = co_await defaultPickListOpener()(self, labels, title);
        // The screen may have been closed while the pick list was open, which leaves `self` null.
        // No choice, or an index outside the list, keeps the present sort.
        if (!self || !chosen || *chosen < 0 || *chosen >= static_cast<int>(sorts.size())) co_return;
        self->setSort(sorts[static_cast<std::size_t>(*chosen)]);
      }(this, labels, sortText(), sorts),
      u"kdsMobileSort"_s);
}

// Computes the whole list view anew from the holders' states, now_, filter_ and sort_. Orders and
// config are required; without tables a null goes in, and without history its count is 0. It runs
// on each tick as well as on changes, so it must stay free of side effects beyond the widgets.
void KdsMobileHomeScreen::rebuild() {
  if (!deps_.orders || !deps_.config) return;
  const KdsOrderState& orders = deps_.orders->state();
  const KdsConfigState& config = deps_.config->state();
  const TableState* tables = deps_.tables ? &deps_.tables->state() : nullptr;
  const int history = deps_.history ? static_cast<int>(deps_.history->state().orders->size()) : 0;
  shown_ = kdsMobileOrderList(*orders.orders, config, tables, now_, filter_, sort_,
                              static_cast<int>(orders.holdOrders->size()), history);
  chipAll_->setCount(shown_.counts.all);
  chipDineIn_->setCount(shown_.counts.dineIn);
  chipToGo_->setCount(shown_.counts.toGo);
  chipHolds_->setCount(shown_.counts.holds);
  chipHistory_->setCount(shown_.counts.history);
  chipHolds_->setSelected(filter_ == KdsMobileFilterType::hold);
  chipAll_->setSelected(filter_ == KdsMobileFilterType::all);
  chipDineIn_->setSelected(filter_ == KdsMobileFilterType::dineIn);
  chipToGo_->setSelected(filter_ == KdsMobileFilterType::takeaway);
  // Starts from the list's present inputs, so the fields not set here, the card face among them,
  // keep their values.
  KdsMobileCardInputs inputs = list_->inputs();
  inputs.transitionTimes = config.transitionTimes;
  inputs.fontSize = config.appearance.fontSize;
  inputs.now = now_;
  list_->setInputs(inputs);
  list_->setOrders(std::make_shared<const std::vector<KdsOrder>>(shown_.orders));
  // The spinner is for a load with nothing to show yet; a reload over existing orders keeps the
  // cards up. With 5 orders loaded and a filter that passes none, the empty text shows, even while
  // loading.
  if (orders.status == KdsOrderStatus::loading && orders.orders->empty())
    area_->setCurrentWidget(spinnerPage_);
  else if (!shown_.orders.empty())
    area_->setCurrentWidget(list_);
  else
    area_->setCurrentWidget(empty_);
}

KdsActionHost KdsMobileHomeScreen::hostFor(const KdsOrder& order, std::optional<int> line) {
  const QString key = kdsTicketKey(order, 0);
  QPointer<KdsMobileOrderListView> list(list_);
  return {this, [list, key, line](bool busy) {
            if (list) list->setBusyLine(key, busy ? line : std::nullopt);
          }};
}

void KdsMobileHomeScreen::onLine(const KdsOrder& order, const KdsOrderItem& line, int index) {
  // Serving needs the line's id, and recalling also the order's id. Both are read here without a
  // check, so the action chosen for a line that lacks them has to be none. A recall takes back the
  // line's full quantity; for a line of 3, all 3.
  switch (kdsMobileLineAction(order, line)) {
    case KdsMobileLineAction::none:
      return;
    case KdsMobileLineAction::serveOne:
      onServingItem(*line.id, hostFor(order, index));
      return;
    case KdsMobileLineAction::recallAll:
      onRecallItem(*order.id, *line.id, line.qty, hostFor(order, index));
      return;
  }
}

void KdsMobileHomeScreen::onConfirmClearAll() {
  if (!deps_.orders) return;
  // The dialog's callback sends the clear, and the inner callback starts the reload only if no
  // error came back. Each holds its own share of the order holder, because the answer arrives
  // after this method has returned.
  run(handleConfirmDialog(
          this, t().common().clearAllItemConfirm(),
          [this, orders = deps_.orders] {
            orders->add(KdsOrderClearOrders{guarded([this, orders](std::optional<QString> error) {
              if (error) {
                ToastContainer::showError(this, t().common().servedAllFailed(),
                                          t().common().notification());
                return;
              }
              orders->add(KdsLoadAllOrderEvent{});
            })});
          }),
      u"kdsMobileClearAll"_s);
}

// Tells the holder which order is chosen and keeps a copy in selected_. The copy lets the detail
// stay open even if a later load no longer brings the order.
void KdsMobileHomeScreen::openDetail(const KdsOrder& order) {
  if (deps_.orders) deps_.orders->add(KdsOrderSelectOrder{order});
  selected_ = order;
  showView();
}

// Changes the flag first and lets showView() build or drop the view; the view's own back button
// comes through here with false.
void KdsMobileHomeScreen::setShowingHolds(bool on) {
  showingHolds_ = on;
  showView();
}

void KdsMobileHomeScreen::setShowingHistory(bool on) {
  showingHistory_ = on;
  showView();
}

namespace {

// Later: the view's own button may still be running the tap that closed it.
template <typename View>
void dropView(QStackedLayout* views, View*& view) {
  if (!view) return;
  // Taking a widget out of the layout does not delete it, and it is still a child of the screen,
  // so it has to be hidden by hand. Clearing the pointer at once keeps later clock ticks away from
  // it and makes the next opening build a new view.
  views->removeWidget(view);
  view->hide();
  view->deleteLater();
  view = nullptr;
}

}  // namespace

// Drops the views whose flags are off, then shows the first that applies: history, holds, detail,
// list. A covered view is kept, so closing the history returns to the holds or the detail that lay
// under it.
void KdsMobileHomeScreen::showView() {
  if (!showingHistory_) dropView(views_, history_);
  if (!showingHolds_) dropView(views_, hold_);
  if (showingHistory_) {
    // Closing drops the view, so each opening builds a new one, whose constructor asks for a fresh
    // load and whose search starts empty.
    if (!history_) {
      history_ = new KdsMobileHistoryOrderScreen(
          deps_.history, deps_.orders, deps_.config, [this] { setShowingHistory(false); }, this);
      views_->addWidget(history_);
    }
    views_->setCurrentWidget(history_);
    return;
  }
  if (showingHolds_) {
    if (!hold_) {
      // Gets the present time at once, so its cards need not wait for the next tick.
      hold_ = new KdsMobileHoldOrderScreen(
          deps_.orders, deps_.config, now_, [this] { setShowingHolds(false); }, this);
      views_->addWidget(hold_);
    }
    views_->setCurrentWidget(hold_);
    return;
  }
  // With nothing chosen the detail is dropped as well, and the list page comes back.
  if (!selected_) {
    closeDetail();
    views_->setCurrentWidget(listPage_);
    return;
  }
  // selected_ is read only when the detail is built; a detail already open is kept as it is. To
  // show another order, the open one has to be closed first.
  if (!detail_) {
    detail_ =
        new KdsMobileOrderDetailScreen(*selected_, now_, deps_.orders, deps_.config, deps_.printer,
                                       {.host = this,
                                        .back =
                                            [this] {
                                              selected_.reset();
                                              showView();
                                            },
                                        .hold =
                                            [this] {
                                              if (!selected_) return;
                                              // Copied before the reset, which would destroy the
                                              // order. The detail is closed first, and the picker
                                              // then opens over the home screen, which outlives
                                              // it.
                                              const KdsOrder order = *selected_;
                                              selected_.reset();
                                              showView();
                                              onPutOrderOnHoldPicker(order, this);
                                            },
                                        .priority =
                                            [this] {
                                              // Unlike hold, this leaves the detail open.
                                              if (selected_)
                                                onToggleOrderPriorityForOrder(*selected_, this);
                                            }},
                                       this);
    views_->addWidget(detail_);
  }
  views_->setCurrentWidget(detail_);
}

// Drops only the widget. While selected_ is still set, the next showView() may build the detail
// again, so the callers that mean to close it reset selected_ first.
void KdsMobileHomeScreen::closeDetail() {
  dropView(views_, detail_);
}

QWidget* KdsMobileHomeScreen::shownView() const {
  return views_->currentWidget();
}

// Holds have a chip, but it opens a view instead of filtering the list, so the hold filter gives
// null and callers must check for it.
KdsMobileFilterChip* KdsMobileHomeScreen::chip(KdsMobileFilterType filter) const {
  switch (filter) {
    case KdsMobileFilterType::all:
      return chipAll_;
    case KdsMobileFilterType::dineIn:
      return chipDineIn_;
    case KdsMobileFilterType::takeaway:
      return chipToGo_;
    case KdsMobileFilterType::hold:
      break;
  }
  return nullptr;
}

QWidget* KdsMobileHomeScreen::shownArea() const {
  return area_->currentWidget();
}

QWidget* KdsMobileHomeScreen::spinner() const {
  return spinnerPage_;
}

QWidget* KdsMobileHomeScreen::emptyText() const {
  return empty_;
}

// Focus starts on the first filter chip, past the buttons of the bar, whose first one differs with
// the way the screen was opened.
QWidget* KdsMobileHomeScreen::firstFocus() {
  return chipAll_;
}

}  // namespace zelmora
