/*
 * Builds two bottom sheets for kitchen orders: one picks when an order put on hold is released,
 * the other shows a held order and can release it early. In the first, the cards, the preset list,
 * the duration boxes and the date field write into one shared choice object, and refresh() then
 * copies that object back into the widgets. A one-second timer repeats the copy, because a choice
 * can expire while the sheet is open. Confirming hands the release moment to the caller's callback
 * and then closes the sheet. The second sheet sends a release event to the order bloc and closes
 * once the bloc reports no error.
 */
#include "app/presentation/features/kds/widgets/kds_hold_dialogs.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/clock.h"
#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/keypad_keys.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The put-on-hold dialog takes each of its "now" values from here, so they share one clock and one
// unit. The division drops the part below a millisecond: 1,999 microseconds give 1.
std::int64_t holdNowMs() {
  return Clock::instance().nowMicroseconds() / 1000;
}

// One way of choosing the hold time: icon, title, description and a radio mark, on a face that
// turns light orange with an orange border while chosen. A tap or Space chooses it.
class HoldOptionCard final : public QWidget {
 public:
  HoldOptionCard(const QString& icon, const QString& title, const QString& description,
                 std::function<void()> onChoose, QWidget* parent = nullptr)
      : QWidget(parent), onChoose_(std::move(onChoose)) {
    // Strong focus lets both Tab and a click focus the card; without it keyPressEvent() would
    // never see Space.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    const int pad = Scale::px(Scale::w(16));
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(Scale::px(Scale::w(6)));
    icon_ = new SvgIcon(icon, {.width = 28, .height = 28});
    column->addWidget(icon_, 0, Qt::AlignHCenter);
    title_ = new ThemedLabel(title, TextRole::titleMedium);
    title_->setAlignment(Qt::AlignCenter);
    column->addWidget(title_);
    description_ = new ThemedLabel(description, TextRole::bodySmall);
    description_->setAlignment(Qt::AlignCenter);
    description_->setWordWrap(true);
    column->addWidget(description_);
    // Keeps the text clear of the radio mark, which is painted and so unknown to the layout. At
    // scale 1 this gap and the bottom margin reserve 28 + 16 = 44 px, while the mark reaches about
    // 38 px up from the bottom edge.
    column->addSpacing(Scale::px(Scale::w(28)));
    // Comes last because setSelected() writes to the icon and both labels, which must exist by
    // then.
    setSelected(false);
  }

  void setSelected(bool selected) {
    selected_ = selected;
    const QColor ink = selected ? color(AppColors::primary) : color(AppColors::text);
    icon_->setTint(selected ? ink : color(AppColors::disabledLabel));
    title_->setTextColor(ink);
    description_->setTextColor(selected ? ink : color(AppColors::secondaryText));
    // The radio mark is only painted, so assistive tools learn of the selection through this text.
    setAccessibleDescription(selected ? u"selected"_s : QString());
    update();
  }
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel inset leaves room for the outer half of the 1.5 px border, which the widget's
    // edge would otherwise cut off.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = Scale::r(12);
    p.setPen(selected_ ? QPen(color(AppColors::primary), 1.5) : Qt::NoPen);
    p.setBrush(QColor::fromRgba(selected_ ? KDSPutOrderOnHoldModal::kSelectedFill
                                          : KDSPutOrderOnHoldModal::kIdleFill));
    p.drawRoundedRect(box, radius, radius);
    // The radio mark at the foot.
    const double r = Scale::px(Scale::w(10));
    // Measured up from the foot: with scale 1 and a card 200 px high, the box ends at 199 and the
    // centre lies at 199 - 16 - 10 = 173.
    const QPointF centre(box.center().x(), box.bottom() - Scale::px(Scale::w(16)) - r);
    p.setPen(QPen(selected_ ? color(AppColors::primary) : color(AppColors::outline), 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, r, r);
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(color(AppColors::primary));
      p.drawEllipse(centre, r / 2, r / 2);
    }
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The card is chosen on release, and only while the pointer is still over it, so sliding off
    // before letting go cancels the tap.
    if (rect().contains(event->position().toPoint())) onChoose_();
  }
  // Accepting the press makes this card the receiver of the matching release; an ignored press
  // would travel on to the parent.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void keyPressEvent(QKeyEvent* event) override {
    // Return is left to the dialog: it confirms.
    if (event->key() == Qt::Key_Space) {
      onChoose_();
      event->accept();
      return;
    }
    // The base class ignores keys it has no use for, so they travel up to the parent; this is how
    // Return gets to the dialog.
    QWidget::keyPressEvent(event);
  }

 private:
  // Called without a check, so it must hold a callable: an empty std::function would throw.
  std::function<void()> onChoose_;
  SvgIcon* icon_;
  ThemedLabel* title_;
  ThemedLabel* description_;
  bool selected_ = false;
};

QString holdTypeTitle(KDSOrderOnHoldType type) {
  switch (type) {
    case KDSOrderOnHoldType::preset:
      return t().kds().kdsHoldQuickPreset();
    case KDSOrderOnHoldType::custom_time:
      return t().kds().kdsHoldCustomTimer();
    case KDSOrderOnHoldType::custom_date_time:
      return t().kds().kdsHoldCustomDatetime();
  }
  // Reached only by a value that no case above names; the title is then empty.
  return {};
}

}  // namespace

// ---- put on hold -----------------------------------------------------------------------------

KDSPutOrderOnHoldModal::KDSPutOrderOnHoldModal(std::function<void(DateTime)> onChosen,
                                               std::shared_ptr<TimerScheduler> timers,
                                               QWidget* parent)
    : ScreenBase(parent),
      onChosen_(std::move(onChosen)),
      timers_(timers ? std::move(timers) : qtTimerScheduler()),
      choice_(holdNowMs()) {
  // By now choice_ is seeded with the current time and timers_ holds the Qt scheduler if the
  // caller gave none. The widgets below rely on both.
  setObjectName(u"kdsPutOrderOnHold"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* cards = new QHBoxLayout;
  cards->setSpacing(Scale::px(Scale::w(12)));
  const struct {
    KDSOrderOnHoldType type;
    const char* icon;
    QString description;
  } options[] = {
      {KDSOrderOnHoldType::preset, "assets/icons/ic_kds_hold_quick.svg",
       t().kds().kdsHoldPresetTimeDec()},
      {KDSOrderOnHoldType::custom_time, "assets/icons/ic_kds_hold_timer.svg",
       t().kds().kdsHoldCustomTimeDec()},
      {KDSOrderOnHoldType::custom_date_time, "assets/icons/ic_kds_hold_date.svg",
       t().kds().kdsHoldCustomDateTimeDec()},
  };
  // The order of the options must follow the numeric values of the enum: refresh() and
  // optionCard() use the type as an index into cards_.
  for (const auto& option : options) {
    const KDSOrderOnHoldType type = option.type;
    auto* card = new HoldOptionCard(QString::fromLatin1(option.icon), holdTypeTitle(type),
                                    option.description, [this, type] { selectOnHoldType(type); });
    card->setObjectName(u"kdsHoldOption%1"_s.arg(static_cast<int>(type)));
    cards->addWidget(card, 1);
    cards_.push_back(card);
  }
  column->addLayout(cards);

  auto* readOutPanel = new RoundedFace(QColor::fromRgba(kIdleFill), Scale::r(12));
  auto* readOutRow = new QHBoxLayout(readOutPanel);
  const int pad = Scale::px(Scale::w(16));
  readOutRow->setContentsMargins(pad, pad, pad, pad);
  readOutTitle_ = new ThemedLabel(QString(), TextRole::titleMedium, color(AppColors::text));
  readOutRow->addWidget(readOutTitle_, 1);
  readOut_ = new ThemedLabel(QString(), TextRole::displaySmall, color(AppColors::primary));
  readOut_->setObjectName(u"kdsHoldReadOut"_s);
  readOut_->setDesignSize(32);
  readOutRow->addWidget(readOut_);
  column->addWidget(readOutPanel);

  auto* pickerPanel = new RoundedFace(QColor::fromRgba(kIdleFill), Scale::r(12));
  // The pages must be added in the same order as the cards, since refresh() shows the page whose
  // index equals the type's value: presets, then duration, then date and time.
  pickers_ = new QStackedLayout(pickerPanel);
  presets_ = new QListWidget;
  presets_->setObjectName(u"kdsHoldPresets"_s);
  presets_->setAccessibleName(holdTypeTitle(KDSOrderOnHoldType::preset));
  for (std::size_t i = 0; i < kdsOrderOnHoldPresetTimes.size(); ++i)
    presets_->addItem(KdsHoldTimeChoice::presetText(static_cast<int>(i)));
  for (int i = 0; i < presets_->count(); ++i) presets_->item(i)->setTextAlignment(Qt::AlignCenter);
  // Set before the signal is connected, so this first selection does not count as a user's pick.
  presets_->setCurrentRow(choice_.presetIndex());
  presets_->setFrameShape(QFrame::NoFrame);
  QFont presetFont = presets_->font();
  presetFont.setPixelSize(std::max(Theme::kMinTextPixels, Scale::px(Scale::sp(20))));
  presets_->setFont(presetFont);
  // The chosen preset in the orange of a chosen card; the keyboard walks them with the arrows.
  presets_->setStyleSheet(
      u"QListWidget { background: transparent; }"
      u"QListWidget::item { padding: 6px; color: %1; }"
      u"QListWidget::item:selected { background: %2; color: %3; }"_s.arg(
          color(AppColors::text).name(), QColor::fromRgba(kSelectedFill).name(),
          color(AppColors::primary).name()));
  // The list reports row -1 when nothing is current; that must not reach the choice as an index.
  connect(presets_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (syncing_ || row < 0) return;
    choice_.setPresetIndex(row);
    refresh();
  });
  pickers_->addWidget(presets_);

  auto* timer = new QWidget;
  auto* timerRow = new QHBoxLayout(timer);
  timerRow->addStretch(1);
  hours_ = new QSpinBox;
  hours_->setObjectName(u"kdsHoldHours"_s);
  // With the minutes box this spans 0 to 23 h 59 min, or 1,439 minutes. A longer duration in the
  // choice would be clamped by the box and shown wrongly.
  hours_->setRange(0, 23);
  hours_->setSuffix(u" h"_s);
  minutes_ = new QSpinBox;
  minutes_->setObjectName(u"kdsHoldMinutes"_s);
  minutes_->setRange(0, 59);
  minutes_->setSuffix(u" min"_s);
  for (QSpinBox* box : {hours_, minutes_}) {
    box->setMinimumWidth(Scale::px(Scale::w(120)));
    KeypadKeys::selectsWhenFocused(box);
    timerRow->addWidget(box);
    // A change in either box reads both, as the choice stores one total: 1 h and 30 min become 90
    // minutes.
    connect(box, &QSpinBox::valueChanged, this, [this] {
      if (syncing_) return;
      choice_.setCustomDuration(std::chrono::minutes(hours_->value() * 60 + minutes_->value()));
      refresh();
    });
  }
  timerRow->addStretch(1);
  pickers_->addWidget(timer);

  auto* moment = new QWidget;
  auto* momentRow = new QHBoxLayout(moment);
  dateTime_ = new QDateTimeEdit;
  dateTime_->setObjectName(u"kdsHoldDateTime"_s);
  dateTime_->setDisplayFormat(u"dd/MM/yyyy HH:mm"_s);
  dateTime_->setTimeSpec(Qt::LocalTime);
  // Typed digits count once the entry is done: a month typed "1", "2" passes January on its way
  // to December, and a passing moment in the past would put the field back under the typing.
  dateTime_->setKeyboardTracking(false);
  dateTime_->setMinimumWidth(Scale::px(Scale::w(260)));
  momentRow->addStretch(1);
  momentRow->addWidget(dateTime_);
  momentRow->addStretch(1);
  connect(dateTime_, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
    if (syncing_) return;
    // A moment already past is not taken: the wheel goes back to what was chosen.
    choice_.setDateTime(value.toMSecsSinceEpoch(), holdNowMs());
    refresh();
  });
  pickers_->addWidget(moment);
  column->addWidget(pickerPanel, 1);

  confirm_ = new ButtonContainer(t().common().confirm(), [this] { onConfirm(); });
  confirm_->setObjectName(u"kdsHoldConfirm"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  // Fills in what was built empty or unset: the title, the read-out, the selected card, the
  // visible page and the state of the confirm button.
  refresh();
  recheckEverySecond();
}

// Stops the pending tick; the callback's own QPointer check covers a tick that still arrives after
// the dialog has gone.
KDSPutOrderOnHoldModal::~KDSPutOrderOnHoldModal() {
  recheck_.cancel();
}

// Each call arms a single tick, and the tick arms the next one, so the chain ends by itself once
// the dialog is destroyed. Call it once per dialog, or several chains would run side by side.
void KDSPutOrderOnHoldModal::recheckEverySecond() {
  QPointer<KDSPutOrderOnHoldModal> self(this);
  recheck_ = timers_->callAfter(std::chrono::seconds(1), [self] {
    if (!self) return;
    self->refresh();
    self->recheckEverySecond();
  });
}

bool KDSPutOrderOnHoldModal::validateHoldTime() const {
  return choice_.isValid(holdNowMs());
}

// Runs when a card is tapped or chosen with Space. Only the choice changes here; refresh() then
// moves the highlight, the page and the read-out together.
void KDSPutOrderOnHoldModal::selectOnHoldType(KDSOrderOnHoldType type) {
  choice_.selectType(type, holdNowMs());
  refresh();
}

// First settles any unfinished typing, then tests the choice against the clock, and only then
// reports and closes. Both early exits leave the sheet open.
void KDSPutOrderOnHoldModal::onConfirm() {
  // Digits typed into the moment's last section are taken only when its entry ends, and a tap
  // leaves the focus in the field: what it shows is what is confirmed, or, when the choice
  // refuses it (already past), the field goes back and nothing is sent unseen.
  if (!confirmed_ && choice_.type() == KDSOrderOnHoldType::custom_date_time &&
      dateTime_->hasAcceptableInput()) {
    // Parsed before interpretText(), because that call may end with the field rewritten and the
    // typed text lost. The field's own locale and format are used so that the text reads the same
    // way here as in the field.
    const QDateTime typed =
        dateTime_->locale().toDateTime(dateTime_->text(), dateTime_->displayFormat());
    // Fires dateTimeChanged at once if the value differs, so the choice and the field are already
    // updated on the next line. If 10:05 was typed and refused at 10:20, the field shows the
    // earlier moment again, typed no longer matches it, and the method returns.
    dateTime_->interpretText();
    if (typed.isValid() && typed != dateTime_->dateTime()) return;
  }
  // Read once, so the validity test and the release moment rest on the same instant.
  const std::int64_t now = holdNowMs();
  if (confirmed_ || !choice_.isValid(now)) {
    refresh();
    return;
  }
  // Set before the callback and the close, so a second tap or Return while the sheet is closing
  // cannot report the hold twice.
  confirmed_ = true;
  const std::int64_t release = choice_.releaseMs(now);
  if (onChosen_) onChosen_(DateTime::fromMillisecondsSinceEpoch(release, false));
  Navigator::popOf(this);
}

// Indexes without a bounds check, so the type must be one that has a card.
QWidget* KDSPutOrderOnHoldModal::optionCard(KDSOrderOnHoldType type) const {
  return cards_[static_cast<std::size_t>(type)];
}

QString KDSPutOrderOnHoldModal::readOutText() const {
  return readOut_->text();
}

// Copies one way, from choice_ to the widgets; user input must reach choice_ before this runs or
// it is overwritten. Called after each accepted edit and on every tick.
void KDSPutOrderOnHoldModal::refresh() {
  const KDSOrderOnHoldType type = choice_.type();
  for (std::size_t i = 0; i < cards_.size(); ++i)
    static_cast<HoldOptionCard*>(cards_[i])->setSelected(static_cast<int>(i) ==
                                                         static_cast<int>(type));
  readOutTitle_->setText(holdTypeTitle(type));
  readOut_->setText(choice_.readOut());
  // The setters below emit the same signals as user edits. Without this flag, setting the hours
  // would store the new hours with the old minutes and call refresh() again from inside itself.
  // Any early return added before the reset would leave the pickers deaf.
  syncing_ = true;
  pickers_->setCurrentIndex(static_cast<int>(type));
  presets_->setCurrentRow(choice_.presetIndex());
  // Splits the total back into the two boxes: 135 minutes give 135 / 60 = 2 h and 135 % 60 = 15
  // min.
  const auto minutes = choice_.customDuration().count();
  hours_->setValue(static_cast<int>(minutes / 60));
  minutes_->setValue(static_cast<int>(minutes % 60));
  const std::int64_t now = holdNowMs();
  // Set only when changed: this runs every second, and a reset would undo digits being typed.
  const std::int64_t latest = now + KdsHoldTimeChoice::kLatestAheadMs;
  const QDateTime lowest = QDateTime::fromMSecsSinceEpoch(choice_.lowerBoundMs()).toLocalTime();
  // Rounded down to a whole minute, for example 90,500 ms to 60,000. The upper limit thus moves
  // once a minute; unrounded, it would differ on every tick and the range would be set each time.
  const QDateTime highest = QDateTime::fromMSecsSinceEpoch(latest - latest % 60'000).toLocalTime();
  if (dateTime_->minimumDateTime() != lowest || dateTime_->maximumDateTime() != highest)
    dateTime_->setDateTimeRange(lowest, highest);
  // Comes after the range, since the field holds its value within the limits in force when it is
  // set.
  const QDateTime chosen = QDateTime::fromMSecsSinceEpoch(choice_.selectedMs()).toLocalTime();
  if (dateTime_->dateTime() != chosen) dateTime_->setDateTime(chosen);
  syncing_ = false;
  // Recomputed on each tick, so the button turns inactive by itself when the chosen moment passes.
  confirm_->setInactive(!choice_.isValid(now));
}

// ---- held order ------------------------------------------------------------------------------

QString kdsHoldOrderItemText(const KdsOrderItem& item) {
  // A quantity of 2 and the name "Soup" give " x2 Soup", with the leading space. An item without a
  // name keeps its quantity and ends in a space.
  return u" x"_s + QString::number(item.qty) + u' ' + item.productName.value_or(QString());
}

// The sheet works on its own copy of the order and builds its texts once, so later changes to the
// order do not show while it is open.
KDSOrderOnHoldModal::KDSOrderOnHoldModal(KdsOrder order, std::shared_ptr<KdsOrderBloc> orders,
                                         QWidget* parent)
    : ScreenBase(parent), order_(std::move(order)), orders_(std::move(orders)) {
  setObjectName(u"kdsOrderOnHold"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* top = new QHBoxLayout;
  top->setSpacing(Scale::px(Scale::w(12)));
  top->addWidget(new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s, {.width = 24, .height = 24}));
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, color(AppColors::text));
  title_->setObjectName(u"kdsOrderOnHoldTitle"_s);
  QString title = t().kds().kdsOrderOrderId(
      {.orderId = order_.incrementId ? QString::number(*order_.incrementId) : QString()});
  // The table is named only for orders not marked to go, and a missing toGo counts as not marked.
  // Table "T4" adds " - T4" to the title.
  if (!order_.toGo.value_or(false) && order_.tableName && !order_.tableName->isEmpty())
    title += u" - "_s + *order_.tableName;
  title_->setText(title);
  top->addWidget(title_, 1);
  // An order without a hold time shows the current time instead.
  const DateTime until = order_.holdOrderTime ? *order_.holdOrderTime : DateTimeUtils::now();
  until_ = new ThemedLabel(
      t().kds().kdsOnHoldUntil({.dateTime = DateTimeUtils::getDate(until, {.isShowHhMM = true})}),
      TextRole::titleMedium, color(AppColors::secondaryText));
  until_->setObjectName(u"kdsOrderOnHoldUntil"_s);
  top->addWidget(until_);
  auto* release =
      new ButtonContainer(t().kds().kdsHoldOrderRelease(), [this] { onReleaseOrder(); });
  release->setObjectName(u"kdsReleaseOrder"_s);
  release_ = release;
  top->addWidget(release_);
  column->addLayout(top);
  // A missing item list is treated as an empty one, which leaves just the header row.
  for (const KdsOrderItem& item : order_.orderItems.value_or(std::vector<KdsOrderItem>{})) {
    const QString text = kdsHoldOrderItemText(item);
    lines_ << text;
    column->addWidget(new SeparatorWidget(1, color(AppColors::disabled), false));
    column->addWidget(new ThemedLabel(text, TextRole::bodyLarge, color(AppColors::text)));
  }
  column->addStretch(1);
}

QString KDSOrderOnHoldModal::titleText() const {
  return title_->text();
}

QString KDSOrderOnHoldModal::holdUntilText() const {
  return until_->text();
}

// Without an order id or a bloc nothing happens; the test comes before showLoading(), so no
// loading state is left behind with nobody to end it.
void KDSOrderOnHoldModal::onReleaseOrder() {
  if (!order_.id || !orders_) return;
  showLoading();
  // The answer may arrive after the sheet was closed, so the callback holds a weak pointer and
  // does nothing if the sheet is gone.
  QPointer<KDSOrderOnHoldModal> self(this);
  orders_->add(KdsReleaseOrderEvent{*order_.id, order_, [self](std::optional<QString> error) {
                                      if (!self) return;
                                      self->hideLoading();
                                      // Any error shows the same general network message, not its
                                      // own text. The sheet stays open with loading ended, so the
                                      // release can be tried again.
                                      if (error) {
                                        ToastContainer::showError(self,
                                                                  t().common().networkFailed());
                                        return;
                                      }
                                      Navigator::popOf(self);
                                    }});
}

// ---- openers ---------------------------------------------------------------------------------

namespace KdsModal {

// The chosen time travels only through onChosen, which runs before the sheet closes; the sheet's
// own result is discarded. Dismissing the sheet completes the task without calling onChosen.
QCoro::Task<> showHoldOrderConfigModal(QWidget* context, std::function<void(DateTime)> onChosen) {
  auto* dialog = new KDSPutOrderOnHoldModal(std::move(onChosen));
  co_await BaseBottomSheet::show<bool>(context, dialog,
                                       {.title = t().kds().kdsPutOrderOnHoldTitle()});
}

// Completes when the sheet closes, whether the order was released or the sheet dismissed; the
// caller is not told which.
QCoro::Task<> showOrderOnHoldModal(QWidget* context, std::shared_ptr<KdsOrderBloc> orders,
                                   KdsOrder order) {
  auto* sheet = new KDSOrderOnHoldModal(std::move(order), std::move(orders));
  co_await BaseBottomSheet::show<bool>(context, sheet, {.title = t().kds().kdsOrderOnHoldLabel()});
}

}  // namespace KdsModal

}  // namespace zelmora
