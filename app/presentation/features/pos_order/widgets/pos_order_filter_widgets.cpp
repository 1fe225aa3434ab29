/*
 * Draws the controls that narrow the order history and turns taps, typing and date picks into
 * first-page loads. A handler fills a GetPosOrdersArgs with only what the user changed and passes
 * it to reload(), which starts the cubit's load without waiting. The answer returns as cubit
 * state: bindState feeds it to the render() methods, which recolour the tabs, date, filter button
 * and tags. While that state is loading, PointerBarrier swallows clicks on the status tabs and the
 * filter controls. Timers, callbacks and coroutines can outlive a widget, so they check alive_ or
 * a QPointer before touching members.
 */
#include "app/presentation/features/pos_order/widgets/pos_order_filter_widgets.h"

#include <QtCore/QDateTime>
#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/di/app_handler.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/keyed_timers.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_interactor.h"
#include "app/presentation/features/pos_order/sheets/pos_order_modal.h"
#include "app/presentation/features/pos_order/widgets/pos_order_filter_bottom_sheet.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/form/date_time_field.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

namespace c = pos_order_colors;

int barGap(double n) {
  return Scale::px(Scale::w(n));
}

// These strings become suffixes of object names such as "statusTab_", so they come from toJson and
// not from the displayed toName text.
QString wireName(PosOrderStatusEnum status) {
  return QString::fromUtf8(toJson(status));
}
QString wireName(PosOrderTypeEnum type) {
  return QString::fromUtf8(toJson(type));
}

// The box is inset by half a pixel on each side because a pen is centred on the outline: a 100 by
// 40 widget gets a box from 0.5 to 99.5 and from 0.5 to 39.5, and a one-pixel border is not cut
// off at the edge. Without a border there is no pen, only the fill.
void paintFace(QWidget* widget, QColor face, std::optional<QColor> border, double radius) {
  QPainter painter(widget);
  painter.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::px(Scale::w(radius));
  const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(border ? QPen(*border, Scale::px(Scale::w(1))) : QPen(Qt::NoPen));
  painter.setBrush(face);
  painter.drawRoundedRect(box, r, r);
}

// The parameters are taken by value so that they live in the coroutine frame. The shared_ptr keeps
// the cubit alive across the await even if the widget that started the load is destroyed
// meanwhile.
QCoro::Task<> getOrders(std::shared_ptr<PosOrderCubit> cubit, QString shopId,
                        GetPosOrdersArgs args) {
  if (!cubit) co_return;
  co_await cubit->onGetPosOrders(std::move(shopId), std::move(args));
}

// A first-page load with `args` (page index set here).
void reload(const PosOrderViews& views, GetPosOrdersArgs args) {
  // Overrides whatever page the caller had set: a changed filter gives a different result list, in
  // which an old page number has no meaning.
  args.pageIndex = 1;
  // Returns without waiting for the load to finish; callers learn of the result through the
  // cubit's state or through args.callback.
  unawaited(getOrders(views.cubit, views.currentShopId(), std::move(args)));
}

// Falls back to the id when no employee matches, which is also what happens while the employee
// list is still empty.
QString employeeName(const std::vector<ShiftEmployee>& employees, const QString& id) {
  for (const ShiftEmployee& e : employees)
    if (e.id == id) return e.fullName();
  return id;
}

// The result points into `tables`, so the caller must keep that TableState alive while using it.
// Null means either that there is no group map or that the group is not in it.
const std::vector<TableInfo>* tablesOfGroup(const TableState& tables, const QString& groupId) {
  if (!tables.tableGroupMap) return nullptr;
  for (const auto& [id, list] : *tables.tableGroupMap)
    if (id == groupId) return &list;
  return nullptr;
}

}  // namespace

// ---- pieces --------------------------------------------------------------------------------

PosOrderChip::PosOrderChip(const QString& text, std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(new ThemedLabel(text, TextRole::labelLarge), std::move(onTap), {}, 8, parent),
      label_(static_cast<ThemedLabel*>(child())) {
  // label_ is the very ThemedLabel handed to the InkwellWidget base, which is why the unchecked
  // cast of child() holds. Passing another widget to the base would break it.
  label_->setAlignment(Qt::AlignCenter);
  layout()->setContentsMargins(barGap(16), barGap(8), barGap(16), barGap(8));
  // A fixed policy keeps the chip at the size of its text; spare room in a row goes to the stretch
  // or to the neighbours.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setMinimumHeight(Scale::px(Scale::w(40)));
}

// The label changes at once, but the face and border are only stored here and drawn by paintEvent,
// so update() is needed to make them visible.
void PosOrderChip::setLook(QColor face, QColor text, std::optional<QColor> border, bool bold) {
  face_ = face;
  border_ = border;
  label_->setTextColor(text);
  QFont font = label_->font();
  font.setBold(bold);
  label_->setFont(font);
  update();
}

void PosOrderChip::setText(const QString& text) {
  label_->setText(text);
}

void PosOrderChip::paintEvent(QPaintEvent* event) {
  // The face goes first because the base class paints over it; in the other order the fill would
  // cover what the base draws.
  paintFace(this, face_, border_, 8);
  InkwellWidget::paintEvent(event);
}

PointerBarrier::PointerBarrier(QWidget* covered) : QObject(covered), covered_(covered) {}

PointerBarrier::~PointerBarrier() {
  // qApp is null once the application object is gone, and a widget may be destroyed after that.
  if (active_ && qApp) qApp->removeEventFilter(this);
}

void PointerBarrier::setActive(bool active) {
  // render() calls this for each state it receives, so an unchanged value must do nothing.
  // Installing and removing therefore stay paired, and active_ tells the destructor whether there
  // is a filter to remove.
  if (active == active_ || !qApp) return;
  active_ = active;
  if (active)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

// The filter sits on the application and so sees events for all widgets; it consumes only the
// listed pointer types, and only when the target is the covered widget or lies inside it. Key
// events pass through.
bool PointerBarrier::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchEnd: {
      // A click also passes through here for the window object, which is not a QWidget; the cast
      // then gives null and the event goes on until it reaches the real target widget.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && covered_ && (widget == covered_ || covered_->isAncestorOf(widget))) return true;
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// ---- status tabs ---------------------------------------------------------------------------

PosOrderStatusListWidget::PosOrderStatusListWidget(PosOrderViews views, QWidget* parent)
    : QWidget(parent), views_(std::move(views)), barrier_(new PointerBarrier(this)) {
  setObjectName(u"posOrderStatusTabs"_s);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  scroll_ = scroll;
  scroll->setObjectName(u"statusTabsScroll"_s);
  scroll->setFocusPolicy(Qt::NoFocus);  // the tabs take the focus; nothing is left to scroll
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* strip = new QWidget;
  strip_ = strip;
  // The strip is watched for layout requests, which is how the bar learns that a tab has changed
  // its size.
  strip->installEventFilter(this);
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(barGap(8));
  for (PosOrderStatusEnum status : availableStatus()) {
    auto* tab = new PosOrderChip(toName(status), [this, status] { changeStatus(status); });
    tab->setObjectName(u"statusTab_"_s + wireName(status));
    row->addWidget(tab);
    tabs_.emplace_back(status, tab);
  }
  // Takes the spare width so that the tabs stay together at the left.
  row->addStretch();
  scroll->setWidget(strip);
  // On a small device the strip can be wider than the window, so it needs drag scrolling, and its
  // tabs are watched for focus.
  if (AppHandler::instance().isSmallDevice()) {
    enableDragScrolling(scroll);
    // A tab reached by keyboard, or chosen, comes into view.
    for (const auto& [status, chip] : tabs_) chip->installEventFilter(this);
  }
  // Has to follow the loop that adds the tabs, since it measures the strip's size hint.
  fitHeight();
  outer->addWidget(scroll);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (views_.cubit) bindState(this, *views_.cubit, [this](const PosOrderState& s) { render(s); });
}

QSize PosOrderStatusListWidget::sizeHint() const {
  // A scroll area's own hint stops at 36 lines of text wide, whatever its content needs.
  return {strip_->sizeHint().width(), QWidget::sizeHint().height()};
}

bool PosOrderStatusListWidget::eventFilter(QObject* watched, QEvent* event) {
  // The tabs' text follows the window's scale: the bar asks for their new room.
  if (watched == strip_ && event->type() == QEvent::LayoutRequest) {
    // The limits are refreshed first, then updateGeometry() makes the parent layout read them. The
    // event itself is not consumed, so the strip still lays itself out.
    fitHeight();
    updateGeometry();
  }
  // Tabs have this filter only on a small device, so elsewhere a focus change never scrolls the
  // strip.
  if (event->type() == QEvent::FocusIn)
    if (auto* chip = qobject_cast<PosOrderChip*>(watched)) scroll_->ensureWidgetVisible(chip, 0, 0);
  return QWidget::eventFilter(watched, event);
}

void PosOrderStatusListWidget::fitHeight() {
  // Every tab whole at the scale in use: the bar never takes less than their room (the title
  // beside it gives way first), so nothing is left to scroll to.
  const QSize tabs = strip_->sizeHint();
  scroll_->setFixedHeight(tabs.height());
  // A phone window is narrower than the six tabs: there the strip scrolls sideways instead.
  setMinimumWidth(AppHandler::instance().isSmallDevice() ? 0 : tabs.width());
}

// Null if the status was not in availableStatus() when the tabs were built.
PosOrderChip* PosOrderStatusListWidget::tab(PosOrderStatusEnum status) const {
  for (const auto& [value, chip] : tabs_)
    if (value == status) return chip;
  return nullptr;
}

void PosOrderStatusListWidget::render(const PosOrderState& state) {
  // Blocks further taps on the tabs until the running load has left the loading status.
  barrier_->setActive(state.status == PosOrderStatus::loading);
  for (const auto& [status, chip] : tabs_) {
    const bool selected = status == state.currentStatus;
    // Only the waiting tab is marked for a new order. Selected, it has the dark face with the
    // on-dark mark colour; not selected, the grey face with the on-grey one; its text is bold in
    // both cases.
    const bool highlighted = state.hasNewOrder && status == PosOrderStatusEnum::waiting;
    const QColor face(selected ? c::kDark : c::kGreyFace);
    QColor text(selected ? QColor(Qt::white) : QColor(c::kDark));
    if (highlighted) text = QColor(selected ? c::kNewOrderOnDark : c::kNewOrderOnGrey);
    // Bold type or a new name can change a tab's width; the strip then gets a layout request, and
    // eventFilter() refits the bar.
    chip->setLook(face, text, std::nullopt, highlighted);
    chip->setText(toName(status));
    if (selected && AppHandler::instance().isSmallDevice())
      scroll_->ensureWidgetVisible(chip, 0, 0);
  }
}

// The selection is not changed here. The tab looks selected only when a state with this
// currentStatus reaches render().
void PosOrderStatusListWidget::changeStatus(PosOrderStatusEnum status) {
  GetPosOrdersArgs args;
  args.orderStatus = status;
  reload(views_, std::move(args));
}

// ---- type tabs -----------------------------------------------------------------------------

PosOrderTypeWidget::PosOrderTypeWidget(PosOrderViews views, QWidget* parent)
    : QWidget(parent), views_(std::move(views)) {
  setObjectName(u"posOrderTypeTabs"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(barGap(8));
  for (PosOrderTypeEnum type :
       {PosOrderTypeEnum::all, PosOrderTypeEnum::dine_in, PosOrderTypeEnum::to_go}) {
    auto* tab = new PosOrderChip(toName(type), [this, type] { onChangeTab(type); });
    tab->setObjectName(u"typeTab_"_s + wireName(type));
    row->addWidget(tab);
    tabs_.emplace_back(type, tab);
  }
  // Fixed in both directions, so the search field beside it takes the spare width.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  if (views_.cubit) bindState(this, *views_.cubit, [this](const PosOrderState& s) { render(s); });
}

// The switch names each type and has no default, so a compiler can warn when a type is added; the
// return after it serves `all` and values outside the enum. background() is built the same way,
// and a new type needs a colour in both.
QColor PosOrderTypeWidget::accent(PosOrderTypeEnum type) {
  switch (type) {
    case PosOrderTypeEnum::dine_in:
      return QColor(c::kDineInText);
    case PosOrderTypeEnum::to_go:
      return QColor(c::kToGoText);
    case PosOrderTypeEnum::all:
      break;
  }
  return QColor(c::kAllText);
}

QColor PosOrderTypeWidget::background(PosOrderTypeEnum type) {
  switch (type) {
    case PosOrderTypeEnum::dine_in:
      return QColor(c::kDineInFace);
    case PosOrderTypeEnum::to_go:
      return QColor(c::kToGoFace);
    case PosOrderTypeEnum::all:
      break;
  }
  return QColor(c::kGreyFace);
}

PosOrderChip* PosOrderTypeWidget::tab(PosOrderTypeEnum type) const {
  for (const auto& [value, chip] : tabs_)
    if (value == type) return chip;
  return nullptr;
}

void PosOrderTypeWidget::render(const PosOrderState& state) {
  for (const auto& [type, chip] : tabs_) {
    const bool selected = type == state.currentType;
    // An unselected tab gets a border in its own face colour, so it looks borderless; selecting it
    // changes only the outline, while face and text keep the colours of the type.
    chip->setLook(background(type), accent(type), selected ? accent(type) : background(type),
                  false);
    chip->setText(toName(type));
  }
}

void PosOrderTypeWidget::onChangeTab(PosOrderTypeEnum type) {
  // Without a shop id there is nothing to load, so the tap is dropped.
  if (views_.currentShopId().isEmpty()) return;
  GetPosOrdersArgs args;
  args.type = type;
  reload(views_, std::move(args));
}

// ---- header --------------------------------------------------------------------------------

PosOrderHeaderWidget::PosOrderHeaderWidget(PosOrderViews views, QWidget* parent)
    : QWidget(parent), views_(std::move(views)), alive_(std::make_shared<bool>(true)) {
  setObjectName(u"posOrderHeader"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(barGap(12));
  status_ = new PosOrderStatusListWidget(views_);
  // The stretch factor gives all spare width to the status tabs; the refresh button keeps its own
  // size.
  row->addWidget(status_, 1);

  icon_ = new SvgIcon(u"assets/icons/ic_refresh.svg"_s,
                      {.width = 20, .height = 20, .tint = QColor(Qt::white)});
  auto* content = new QWidget;
  auto* inner = new QHBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(barGap(8));
  inner->addWidget(icon_);
  auto* text = new ThemedLabel(t().common().refresh(), TextRole::labelLarge, QColor(Qt::white));
  text->setObjectName(u"refreshText"_s);
  inner->addWidget(text);
  ButtonOptions options;
  options.height = 40;
  options.background = QColor(c::kDark);
  options.throttleTag = u"posOrderRefresh"_s;
  auto* refresh = new ButtonContainer(
      content, [this] { refreshOrder(); }, options);
  refresh->setObjectName(u"refreshOrders"_s);
  row->addWidget(refresh);

  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  rotation_ = new QVariantAnimation(this);
  rotation_->setStartValue(0.0);
  rotation_->setEndValue(360.0);
  rotation_->setDuration(kTurnMs);
  // A loop count of -1 runs until stop() is called. As 0 and 360 degrees look the same, the jump
  // back at the end of each turn is not seen.
  rotation_->setLoopCount(-1);
  connect(rotation_, &QVariantAnimation::valueChanged, icon_,
          [this](const QVariant& v) { icon_->setRotation(v.toDouble()); });
}

// Later work tests whether its weak pointer can still be locked, so it is the release of alive_
// along with the other members that switches it off.
PosOrderHeaderWidget::~PosOrderHeaderWidget() {
  *alive_ = false;
}

bool PosOrderHeaderWidget::isTurning() const {
  return rotation_->state() == QAbstractAnimation::Running;
}

void PosOrderHeaderWidget::refreshOrder() {
  // Starting an animation that already runs does nothing, so a second refresh does not make the
  // icon jump back to zero.
  rotation_->start();
  GetPosOrdersArgs args;
  std::weak_ptr<bool> alive = alive_;
  // The argument is ignored: the icon stops turning whatever the callback is given. The weak
  // pointer matters because the args travel with the load and may outlive this header.
  args.callback = [this, alive](const std::optional<QString>&) {
    if (alive.lock()) stopTurningLater();
  };
  reload(views_, std::move(args));
}

// The icon turns on for kStopDelayMs after the callback, so even a very quick answer shows some
// motion. The scheduler from views_ is used if there is one, otherwise the Qt one.
void PosOrderHeaderWidget::stopTurningLater() {
  std::weak_ptr<bool> alive = alive_;
  const auto timers = views_.timers ? views_.timers : qtTimerScheduler();
  timers->callAfter(std::chrono::milliseconds(kStopDelayMs), [this, alive] {
    if (!alive.lock()) return;
    rotation_->stop();
    // stop() leaves the icon at whatever angle it had reached, for example 137 degrees, so it is
    // set upright by hand.
    icon_->setRotation(0);
  });
}

// ---- date filter ---------------------------------------------------------------------------

DateFilterWidget::DateFilterWidget(std::function<void()> onTap, std::function<void()> onClear,
                                   QWidget* parent)
    : InkwellWidget(new QWidget, std::move(onTap), {}, 8, parent) {
  setObjectName(u"dateFilter"_s);
  auto* row = new QHBoxLayout(child());
  row->setContentsMargins(barGap(12), barGap(8), barGap(12), barGap(8));
  row->setSpacing(barGap(8));
  row->addWidget(new SvgIcon(u"assets/icons/ic_calendar_second.svg"_s,
                             {.width = 20, .height = 20, .tint = QColor(c::kDark)}));
  label_ = new ThemedLabel({}, TextRole::bodyMedium, QColor(c::kDark));
  label_->setObjectName(u"dateFilterText"_s);
  row->addWidget(label_);
  clear_ = new InkwellWidget(new SvgIcon(u"assets/icons/ic_close.svg"_s,
                                         {.width = 16, .height = 16, .tint = QColor(c::kDark)}),
                             std::move(onClear));
  clear_->setObjectName(u"dateFilterClear"_s);
  row->addWidget(clear_);
  // Stays hidden until setDate() gets a non-empty text.
  clear_->hide();
  setMinimumHeight(Scale::px(Scale::w(40)));
}

// The currency picks the order of day and month: day 9 of month 5 begins with 09/05 for vnd and
// with 05/09 otherwise. Text that is not a date shows the placeholder in the same order.
void DateFilterWidget::setDate(const QString& dateText, Currency currency) {
  const bool dong = currency == Currency::vnd;
  if (DateTimeUtils::isDate(dateText))
    label_->setText(DateTimeUtils::date(dateText, dong ? u"dd/MM/yyyy"_s : u"MM/dd/yyyy"_s));
  else
    label_->setText(dong ? u"dd/mm/yyyy"_s : u"mm/dd/yyyy"_s);
  // Depends on the text being non-empty, not on its being a valid date, so an unreadable value
  // shows the placeholder but can still be cleared.
  clear_->setVisible(!dateText.isEmpty());
}

QString DateFilterWidget::labelText() const {
  return label_->text();
}

void DateFilterWidget::paintEvent(QPaintEvent* event) {
  paintFace(this, QColor(Qt::white), QColor(AppColors::outline), 8);
  InkwellWidget::paintEvent(event);
}

// ---- tags ----------------------------------------------------------------------------------

FilterTag::FilterTag(const QString& text, std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(barGap(10), barGap(4), barGap(6), barGap(4));
  row->setSpacing(barGap(6));
  label_ = new ThemedLabel(text, TextRole::bodyMedium, QColor(c::kTagText));
  row->addWidget(label_);
  remove_ = new InkwellWidget(new SvgIcon(u"assets/icons/ic_close.svg"_s,
                                          {.width = 14, .height = 14, .tint = QColor(c::kTagText)}),
                              std::move(onRemove));
  // Gives the 14-unit icon a 24-unit area to tap.
  remove_->setMinimumSize(Scale::px(Scale::w(24)), Scale::px(Scale::w(24)));
  row->addWidget(remove_);
}

QString FilterTag::text() const {
  return label_->text();
}

void FilterTag::paintEvent(QPaintEvent*) {
  paintFace(this, QColor(c::kTagFace), QColor(c::kTagBorder), 16);
}

// Builds tags from the state alone, in a fixed order: group, tables, creator, manager. Names are
// looked up in `tables` and `employees`; a missing employee falls back to the id, while a missing
// group or table name never shows an id.
std::vector<FilterTagSpec> activeFilterTags(const PosOrderState& state, const TableState& tables,
                                            const std::vector<ShiftEmployee>& employees) {
  using Kind = FilterTagSpec::Kind;
  std::vector<FilterTagSpec> tags;
  if (!state.isAdvancedFiltered()) return tags;
  const auto& texts = t().posOrder();
  // To-go orders get no group or table tag, even if the state still holds those ids.
  const bool tablesCount = state.currentType != PosOrderTypeEnum::to_go;
  // Table names are searched only inside the chosen group, so without a group there is no table
  // tag either.
  if (tablesCount && state.tableGroupId) {
    const QString& groupId = *state.tableGroupId;
    if (tables.tableGroups)
      for (const TableGroup& group : *tables.tableGroups)
        if (group.id == groupId) {
          if (group.name && !group.name->isEmpty())
            tags.push_back({Kind::tableGroup, texts.tableGroup() + u": "_s + *group.name});
          break;
        }
    const std::vector<TableInfo>* groupTables = tablesOfGroup(tables, groupId);
    std::optional<QString> value;
    // A single tableId wins over tableIds; the list is looked at only when no single table is set.
    if (state.tableId) {
      if (groupTables)
        for (const TableInfo& table : *groupTables)
          if (table.id == state.tableId) value = table.name.value_or(QString());
    } else if (state.tableIds && !state.tableIds->empty()) {
      const auto& ids = *state.tableIds;
      // Three or more ids give only their count, so three ids produce the text for n = 3. One or
      // two are listed by name, in the order of the group and not in the order they were picked.
      if (ids.size() > 2) {
        value = texts.tablesSelected({.n = static_cast<long long>(ids.size())});
      } else if (groupTables) {
        QStringList names;
        for (const TableInfo& table : *groupTables)
          if (table.id && std::find(ids.begin(), ids.end(), *table.id) != ids.end())
            names << table.name.value_or(QString());
        // If none of the ids is found in the group, the value stays unset and no tag is made.
        if (!names.isEmpty()) value = names.join(u", "_s);
      }
    }
    if (value) tags.push_back({Kind::table, texts.table() + u": "_s + *value});
  }
  // An empty id counts as no choice, the same as an unset one.
  if (state.employeeCreatedId && !state.employeeCreatedId->isEmpty())
    tags.push_back({Kind::creator, texts.employeeCreated() + u": "_s +
                                       employeeName(employees, *state.employeeCreatedId)});
  if (state.employeeManageId && !state.employeeManageId->isEmpty())
    tags.push_back({Kind::manager, texts.employeeManage() + u": "_s +
                                       employeeName(employees, *state.employeeManageId)});
  return tags;
}

// ---- filter bar ----------------------------------------------------------------------------

PosOrderTabWidget::PosOrderTabWidget(PosOrderViews views, QWidget* parent)
    : QWidget(parent),
      views_(std::move(views)),
      debouncer_(std::make_unique<KeyedDebouncer>(views_.timers)),
      alive_(std::make_shared<bool>(true)) {
  setObjectName(u"posOrderFilterBar"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(barGap(12));

  bar_ = new QWidget;
  bar_->setObjectName(u"filterControls"_s);
  auto* barColumn = new QVBoxLayout(bar_);
  barColumn->setContentsMargins(0, 0, 0, 0);
  barColumn->setSpacing(barGap(12));
  typeLine_ = new QHBoxLayout;
  typeLine_->setContentsMargins(0, 0, 0, 0);
  mainLine_ = new QHBoxLayout;
  mainLine_->setContentsMargins(0, 0, 0, 0);
  mainLine_->setSpacing(barGap(12));
  barColumn->addLayout(typeLine_);
  barColumn->addLayout(mainLine_);

  types_ = new PosOrderTypeWidget(views_);
  CustomTextFormField::Options search;
  search.hintText = t().posOrder().searchPosOrderHint();
  search.showSearchIcon = true;
  search.showClearButton = true;
  search.onChanged = [this](const QString& text) { onSearch(text); };
  search_ = new CustomTextFormField(search);
  search_->setObjectName(u"posOrderSearch"_s);
  if (search_->input()) search_->input()->setObjectName(u"posOrderSearchInput"_s);
  date_ = new DateFilterWidget(
      [this] {
        // The date is read from the cubit at the moment of the tap, so the picker opens on the
        // date then in force.
        const QString current =
            views_.cubit ? views_.cubit->state().currentDate.value_or(QString()) : QString();
        unawaited(handleOpenDatePicker(current));
      },
      [this] {
        GetPosOrdersArgs args;
        // A date is cleared with an empty text, whereas the table and employee fields are cleared
        // with a function that returns nullopt.
        args.date = QString();
        reload(views_, std::move(args));
      });
  filterIcon_ = new SvgIcon(u"assets/icons/ic_filter.svg"_s,
                            {.width = 20, .height = 20, .tint = QColor(c::kDark)});
  filterFace_ = new QWidget;
  filterFace_->setObjectName(u"advancedFilterFace"_s);
  // Without this the palette's Window colour, which render() uses to mark an active filter, would
  // not be painted.
  filterFace_->setAutoFillBackground(true);
  auto* faceRow = new QHBoxLayout(filterFace_);
  faceRow->setContentsMargins(barGap(10), barGap(10), barGap(10), barGap(10));
  faceRow->addWidget(filterIcon_);
  filterButton_ = new InkwellWidget(filterFace_, [this] { unawaited(openFilterSheet()); });
  filterButton_->setObjectName(u"advancedFilter"_s);
  filterButton_->setMinimumSize(Scale::px(Scale::w(40)), Scale::px(Scale::w(40)));

  mainLine_->addWidget(search_, 1);
  mainLine_->addWidget(date_);
  mainLine_->addWidget(filterButton_);
  // Places the type tabs in front of the search field; it needs types_ and both line layouts to
  // exist. The first resize then corrects the choice for the real width.
  arrange(true);
  column_->addWidget(bar_);
  // Covers only the controls, so the tags below still take clicks during a load.
  barrier_ = new PointerBarrier(bar_);

  tags_ = new QWidget;
  tags_->setObjectName(u"filterTags"_s);
  tagRow_ = new QHBoxLayout(tags_);
  tagRow_->setContentsMargins(0, 0, 0, 0);
  tagRow_->setSpacing(barGap(8));
  column_->addWidget(tags_);
  tags_->hide();

  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
  // Binding comes after the build because render() uses the barrier, the date field, the filter
  // face and the tag row.
  if (views_.cubit) bindState(this, *views_.cubit, [this](const PosOrderState& s) { render(s); });
  unawaited(loadEmployees());
}

// Cancelling drops a search that is still waiting out its delay; the alive_ check inside the
// search callback guards the same case.
PosOrderTabWidget::~PosOrderTabWidget() {
  *alive_ = false;
  debouncer_->cancel(kSearchKey);
}

// arranged_ lets the first call through even if oneLine_ already holds the same value. After that
// only a real switch does any work, so resizing within one arrangement moves nothing.
void PosOrderTabWidget::arrange(bool oneLine) {
  if (arranged_ && oneLine == oneLine_) return;
  arranged_ = true;
  oneLine_ = oneLine;
  // Taken out of both lines because the current one is not looked up; removing a widget that a
  // layout does not hold has no effect.
  typeLine_->removeWidget(types_);
  mainLine_->removeWidget(types_);
  if (oneLine)
    mainLine_->insertWidget(0, types_);
  else
    typeLine_->addWidget(types_, 0, Qt::AlignLeft);
  bar_->updateGeometry();
  updateGeometry();
}

void PosOrderTabWidget::fixTabOrder() {
  // Reading order, whichever line the type tabs stand on.
  QWidget* previous = types_->tab(PosOrderTypeEnum::to_go);
  for (QWidget* next : {static_cast<QWidget*>(search_->input()), search_->clearButton(),
                        static_cast<QWidget*>(date_), static_cast<QWidget*>(date_->clearControl()),
                        static_cast<QWidget*>(filterButton_)}) {
    // The search input or its clear button may be missing. `previous` is then left as it is, and
    // the chain joins the neighbours directly, for example search input to date.
    if (!next) continue;
    QWidget::setTabOrder(previous, next);
    previous = next;
  }
}

void PosOrderTabWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Done on show because setTabOrder() needs both widgets in the same window, and by now the bar
  // sits in its final one.
  fixTabOrder();
}

void PosOrderTabWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A width of exactly kOneLineWidth still counts as one line.
  arrange(width() >= kOneLineWidth);
}

void PosOrderTabWidget::render(const PosOrderState& state) {
  barrier_->setActive(state.status == PosOrderStatus::loading);
  date_->setDate(state.currentDate.value_or(QString()), views_.currentCurrency());
  const bool marked = state.isAdvancedFiltered();
  // Works on a copy so that only the Window colour changes and the other palette roles are kept.
  QPalette palette = filterFace_->palette();
  palette.setColor(QPalette::Window, marked ? QColor(c::kFilterMarkFace) : QColor(Qt::white));
  filterFace_->setPalette(palette);
  filterIcon_->setTint(marked ? QColor(c::kFilterMarkIcon) : QColor(c::kDark));
  filterButton_->setProperty("marked", marked);
  renderTags(state);
}

std::vector<FilterTagSpec> PosOrderTabWidget::shownTags() const {
  if (!views_.cubit) return {};
  return activeFilterTags(views_.cubit->state(), views_.currentTables(), employees_);
}

void PosOrderTabWidget::renderTags(const PosOrderState& state) {
  // A tag's own x may be what reloaded: take the old tags out now, free them later.
  while (QLayoutItem* item = tagRow_->takeAt(0)) {
    if (QWidget* old = item->widget()) {
      old->hide();
      // Detaching at once keeps an old tag from being found by name among the children, as the new
      // tags reuse the same object names until it is really deleted.
      old->setParent(nullptr);
      old->deleteLater();
    }
    // takeAt() hands the item over to the caller. Deleting it does not delete the widget, and the
    // stretch at the end is an item without any widget.
    delete item;
  }
  const std::vector<FilterTagSpec> tags =
      activeFilterTags(state, views_.currentTables(), employees_);
  // Follows the filter state and not the number of tags, so the row can be visible while it is
  // empty.
  tags_->setVisible(state.isAdvancedFiltered());
  for (const FilterTagSpec& spec : tags) {
    // Copied out because `spec` refers into the local `tags` vector, which is gone by the time the
    // tag is tapped.
    const FilterTagSpec::Kind kind = spec.kind;
    auto* tag = new FilterTag(spec.text, [this, kind] { removeTag(kind); });
    static const char* const names[] = {"tagTableGroup", "tagTable", "tagCreator", "tagManager"};
    // The name is picked by the numeric value of the kind, so the array must follow the order of
    // the Kind enum and grow with it.
    const QString name = QString::fromLatin1(names[static_cast<int>(kind)]);
    tag->setObjectName(name);
    tag->removeControl()->setObjectName(name + u"Remove"_s);
    tagRow_->addWidget(tag);
  }
  tagRow_->addStretch();
}

void PosOrderTabWidget::removeTag(FilterTagSpec::Kind kind) {
  using Kind = FilterTagSpec::Kind;
  GetPosOrdersArgs args;
  // A function returning nullopt says "clear this field", which differs from leaving the function
  // unset, as happens for the filters that are not being removed.
  const auto none = [] { return std::optional<QString>(); };
  switch (kind) {
    case Kind::tableGroup:
      // The tables belong to the group, so removing the group drops the single table and the table
      // list with it.
      args.tableGroupId = none;
      args.tableId = none;
      args.tableIds = [] { return std::optional<std::vector<QString>>(); };
      break;
    case Kind::table: {
      std::vector<QString> all;
      // Held in a local because tablesOfGroup() returns a pointer into it; a temporary would be
      // gone before the loop.
      const TableState tables = views_.currentTables();
      const auto& group = views_.cubit->state().tableGroupId;
      if (group)
        if (const auto* list = tablesOfGroup(tables, *group))
          for (const TableInfo& table : *list)
            if (table.id && !table.id->isEmpty()) all.push_back(*table.id);
      args.tableId = none;
      // `all` is captured by value, as the function can be called after removeTag() has returned.
      args.tableIds = [all] { return std::optional(all); };
      break;
    }
    case Kind::creator:
      args.employeeCreatedId = none;
      break;
    case Kind::manager:
      args.employeeManageId = none;
      break;
  }
  reload(views_, std::move(args));
}

// All input shares one key, so each change replaces the waiting search: typing "abc" quickly gives
// one load, with "abc". Emptying the field sends an empty filter in the same way.
void PosOrderTabWidget::onSearch(const QString& text) {
  std::weak_ptr<bool> alive = alive_;
  debouncer_->debounce(kSearchKey, std::chrono::milliseconds(kSearchDelayMs), [this, alive, text] {
    if (!alive.lock()) return;
    GetPosOrdersArgs args;
    args.filter = text;
    reload(views_, std::move(args));
  });
}

QCoro::Task<> PosOrderTabWidget::handleOpenDatePicker(QString currentDate) {
  // The picker can stay open for long, and the widget may be destroyed meanwhile; the QPointer
  // then turns null.
  QPointer<PosOrderTabWidget> self(this);
  // Starts at the date in force, or today if there is none. Today is also passed as the last date.
  const QDate initial = DateTimeUtils::isDate(currentDate)
                            ? DateTimeUtils::parseDateFromString(currentDate).toQDateTime().date()
                            : DateTimeUtils::now().toQDateTime().date();
  const QDate last = DateTimeUtils::now().toQDateTime().date();
  // Copied into the coroutine frame so that the function outlives views_ if the widget goes while
  // the picker is open.
  auto pick = views_.pickDate;
  std::optional<QDate> picked;
  if (pick) {
    auto shown = pick(this, initial, last);
    picked = co_await std::move(shown);
  } else {
    auto shown = CustomDatePicker::show(this, initial, last);
    picked = co_await std::move(shown);
  }
  // Closing the picker without a choice leaves the date filter as it was.
  if (!self || !picked) co_return;
  GetPosOrdersArgs args;
  // The day is sent as midnight with milliseconds, so the time part always reads 00:00:00.000.
  args.date = QDateTime(*picked, QTime(0, 0)).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
  reload(views_, std::move(args));
}

QCoro::Task<> PosOrderTabWidget::loadEmployees() {
  auto interactor = views_.interactor;
  if (!interactor) co_return;
  std::weak_ptr<bool> alive = alive_;
  // Filled as a local and moved into employees_ only after the alive check, because `this` may be
  // gone once the await returns.
  std::vector<ShiftEmployee> loaded;
  try {
    auto response = co_await interactor->getShiftEmployees();
    // An answer without data counts as an empty list.
    loaded = response.data.value_or(std::vector<ShiftEmployee>{});
  } catch (...) {
    co_return;  // the tags show ids
  }
  if (!alive.lock()) co_return;
  employees_ = std::move(loaded);
  // Tags drawn before the list arrived show ids; drawing them again puts in the names.
  if (views_.cubit) renderTags(views_.cubit->state());
}

// Nothing follows the await, so no member is touched after the sheet closes.
QCoro::Task<> PosOrderTabWidget::openFilterSheet() {
  auto shown = PosOrderModal::showAdvancedFilterModal(this, views_);
  co_await std::move(shown);
}

}  // namespace zelmora
