/*
 * Shows a single order in full and lets the kitchen serve, recall, prioritise, hold or complete
 * it. The constructor builds the fixed widgets once, and render() then refills them at the start,
 * on each orders or config state and on setNow(). Two copies of the order are in play: given_,
 * handed in at construction, and the live one that current() looks up by id in the orders bloc.
 * Serve, recall and complete run through the inherited kitchen actions, while back, priority and
 * hold go to the owner's callbacks. Item rows are rebuilt only when the lines differ from those
 * shown, so a clock tick leaves buttons and focus alone.
 */
#include "app/presentation/features/kds/screens/kds_mobile_order_detail_screen.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/bloc/kds_mobile_rules.h"
#include "app/presentation/features/kds/bloc/kds_order_bloc.h"
#include "app/presentation/features/kds/widgets/kds_mobile_order_card.h"
#include "app/presentation/kit/app_bar_buttons.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kDetailDark = 0xFF22313F;
constexpr QRgb kDetailGrey = 0xFF5F6870;  // the design's 0xFFA7ADB2 and grey texts, deepened
constexpr QRgb kDetailStepper =
    0xFFC0470B;  // the design's 0xFFFF6D00, deepened for the icon on white
constexpr QRgb kDetailGreen = 0xFF48C70C;
// Green text and icons use this darker ink, while kDetailGreen is kept for faces and borders. The
// two oranges below are split the same way.
constexpr QRgb kDetailServedInk = 0xFF2F7D08;
constexpr QRgb kDetailOrange = 0xFFFB7331;
constexpr QRgb kDetailOrangeInk = 0xFFB8470E;
constexpr QRgb kDetailPriorityInk = 0xFFB74B1E;
constexpr QRgb kDetailPriorityFace = 0xFFFDEFE9;

// A text on a rounded face.
class DetailFacedLabel final : public QWidget {
 public:
  DetailFacedLabel(QString text, QRgb ink, QRgb face, QWidget* parent = nullptr)
      : QWidget(parent), text_(std::move(text)), ink_(ink), face_(face) {
    // With a fixed policy the label stays at its sizeHint(), and the stretch in the badge row
    // takes the spare width.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  void set(const QString& text, QRgb ink, QRgb face) {
    text_ = text;
    ink_ = ink;
    face_ = face;
    updateGeometry();
    update();
  }
  QString text() const { return text_; }
  // The width is the text plus a scaled 16, which leaves 8 on each side because the text is drawn
  // centred. Rounding up keeps a fraction of a pixel from cutting the last letter.
  QSize sizeHint() const override {
    return {static_cast<int>(std::ceil(card_paint::textWidth(text_, font()) + Scale::w(16))),
            Scale::px(Scale::w(24))};
  }

 protected:
  // Hides QWidget::font(), so a font set on the widget has no effect on the text. Measuring and
  // painting both call this one and must keep doing so, or the face no longer fits its text.
  QFont font() const {
    QFont f = Theme::font(TextRole::labelMedium);
    f.setWeight(QFont::Bold);
    return f;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    card_paint::fillRounded(p, rect(), Scale::r(6), QColor(face_));
    card_paint::drawLine(p, rect(), text_, font(), ink_, Qt::AlignCenter);
  }

 private:
  QString text_;
  QRgb ink_, face_;
};

// The six-pixel progress bar.
class DetailProgressLine final : public QWidget {
 public:
  // The height of 6 belongs with the radius of 3 used in painting: half the height gives fully
  // round ends.
  explicit DetailProgressLine(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(6); }
  // Progress is a fraction of the width, from 0 to 1, and not a percentage.
  void set(double progress, QRgb bar) {
    progress_ = progress;
    bar_ = bar;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    card_paint::fillRounded(p, rect(), 3, QColor(0xFFE9EAEC));
    // At zero the grey track stands alone, without an empty rounded shape drawn over it.
    if (progress_ <= 0) return;
    QRectF done = rect();
    // On a bar 200 pixels wide, a progress of 0.25 fills the first 50.
    done.setWidth(rect().width() * progress_);
    card_paint::fillRounded(p, done, 3, QColor(bar_));
  }

 private:
  double progress_ = 0;
  QRgb bar_ = 0;
};

// A child widget does not paint its palette's window colour by itself, so the white needs both the
// auto fill and the palette entry. The parent owns the panel.
QWidget* detailPanel(QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, Qt::white);
  panel->setPalette(pal);
  return panel;
}

// The button comes back without a parent; the caller has to put it in a layout, which gives it
// one.
ButtonContainer* detailStepper(const QString& icon, QRgb ink, QRgb face, QRgb border,
                               std::function<void()> onTap) {
  ButtonOptions options;
  options.height = 40;
  options.width = 40;
  options.compact = true;
  options.decoration = BoxDecoration{
      .color = QColor(face), .borderColor = QColor(border), .borderWidth = 1.5, .radius = 8};
  options.throttleTag = u"kdsDetailStep"_s;
  return new ButtonContainer(SvgIcon::passive(icon, 18, QColor(ink)), std::move(onTap), options);
}

// The moment is turned into local time before it is formatted, so the kitchen reads its own clock
// time.
QString detailTime(const DateTime& at, const char* format) {
  DateFormatOptions options;
  options.format = QString::fromLatin1(format);
  return DateTimeUtils::getDate(at.toLocal(), options);
}

}  // namespace

// Both action mixins keep their own orders_, hence the qualified name wherever it is used here.
// host_ is worked out from the member callbacks_, since the parameter has been moved from by then;
// callbacks_ must therefore stay declared before host_ in the class. When no host is given, the
// screen itself is the host.
KdsMobileOrderDetailScreen::KdsMobileOrderDetailScreen(KdsOrder order, DateTime now,
                                                       std::shared_ptr<KdsOrderBloc> orders,
                                                       std::shared_ptr<KdsConfigCubit> config,
                                                       std::shared_ptr<KdsTicketPrinter> printer,
                                                       KdsMobileOrderDetailCallbacks callbacks,
                                                       QWidget* parent)
    : ScreenBase(parent),
      KdsOrderActionMixin(orders, printer),
      KdsOrderItemActionMixin(orders, printer),
      given_(std::move(order)),
      now_(now),
      config_(std::move(config)),
      callbacks_(std::move(callbacks)),
      host_(callbacks_.host ? callbacks_.host : this) {
  setObjectName(u"kdsMobileOrderDetail"_s);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFFF4F5F5));
  setPalette(pal);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // App bar.
  auto* bar = detailPanel(this);
  bar->setFixedHeight(Scale::px(Scale::w(56)));
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(Scale::px(Scale::w(8)), 0, Scale::px(Scale::w(8)), 0);
  back_ =
      new AppBarIconButton({.icon = u"assets/icons/app_bar_arrow_back_16.svg"_s, .onTap = [this] {
                              if (callbacks_.back) callbacks_.back();
                            }});
  back_->setObjectName(u"kdsDetailBack"_s);
  back_->setAccessibleName(t().common().back());
  barRow->addWidget(back_);
  auto* title = new ThemedLabel(t().kds().kdsMobileOrderDetailTitle(), TextRole::titleLarge,
                                QColor(kDetailDark), bar);
  title->setAlignment(Qt::AlignCenter);
  barRow->addWidget(title, 1);
  // The bar's flash reads the copy it was given, as the design has it.
  flash_ = new AppBarIconButton({.icon = u"assets/icons/ic_kds_order_prioritize.svg"_s,
                                 .onTap =
                                     [this] {
                                       if (callbacks_.priority) callbacks_.priority();
                                     },
                                 .highlighted = given_.priorityTime.has_value()});
  flash_->setObjectName(u"kdsDetailFlash"_s);
  flash_->setToolTip(t().kds().kdsPriorityFilterPriority());
  flash_->setAccessibleName(t().kds().kdsPriorityFilterPriority());
  barRow->addWidget(flash_);
  column->addWidget(bar);

  // Body.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"kdsDetailScroll"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // The body takes the width of the viewport, which lets long names and notes wrap and makes a
  // horizontal bar needless.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Keeps the scroll area itself out of the Tab order that renderLines() lays through the buttons.
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* body = new QWidget;
  body->setAutoFillBackground(false);
  auto* content = new QVBoxLayout(body);
  const int pad = Scale::px(Scale::w(16));
  content->setContentsMargins(pad, pad, pad, pad);
  content->setSpacing(Scale::px(Scale::w(12)));

  auto* summary = detailPanel(body);
  auto* summaryColumn = new QVBoxLayout(summary);
  summaryColumn->setContentsMargins(pad, pad, pad, pad);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  badges_ = new QWidget(summary);
  auto* badgeRow = new QHBoxLayout(badges_);
  badgeRow->setContentsMargins(0, 0, 0, 0);
  badgeRow->setSpacing(Scale::px(Scale::w(6)));
  // This stretch must stay the last item of the row. render() puts badges in front of it and, when
  // clearing, stops at one remaining item, which is this one.
  badgeRow->addStretch(1);
  left->addWidget(badges_);
  // The labels from here on start empty; the first render() at the end of the constructor fills
  // them.
  title_ = new ThemedLabel(QString(), TextRole::titleMedium, QColor(kDetailDark), summary);
  title_->setObjectName(u"kdsDetailTitle"_s);
  left->addWidget(title_);
  time_ = new ThemedLabel(QString(), TextRole::bodySmall, QColor(kDetailGrey), summary);
  time_->setObjectName(u"kdsDetailTime"_s);
  left->addWidget(time_);
  types_ = new ThemedLabel(QString(), TextRole::bodySmall, QColor(kDetailDark), summary);
  types_->setObjectName(u"kdsDetailTypes"_s);
  left->addWidget(types_);
  top->addLayout(left, 1);
  auto* right = new QVBoxLayout;
  pill_ = new ThemedLabel(QString(), TextRole::labelLarge, QColor(0xFFC0282A), summary);
  pill_->setObjectName(u"kdsDetailPill"_s);
  pill_->setAlignment(Qt::AlignRight);
  right->addWidget(pill_);
  relative_ = new ThemedLabel(QString(), TextRole::bodySmall, QColor(kDetailGrey), summary);
  relative_->setObjectName(u"kdsDetailRelative"_s);
  relative_->setAlignment(Qt::AlignRight);
  right->addWidget(relative_);
  right->addStretch(1);
  top->addLayout(right);
  summaryColumn->addLayout(top);
  auto* progressRow = new QHBoxLayout;
  progress_ = new ThemedLabel(QString(), TextRole::labelMedium, QColor(kDetailDark), summary);
  progress_->setObjectName(u"kdsDetailProgress"_s);
  percent_ = new ThemedLabel(QString(), TextRole::labelMedium, QColor(kDetailDark), summary);
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(percent_);
  summaryColumn->addLayout(progressRow);
  bar_ = new DetailProgressLine(summary);
  summaryColumn->addWidget(bar_);
  content->addWidget(summary);

  content->addWidget(new ThemedLabel(t().kds().kdsMobileItemsToPrepare(), TextRole::labelLarge,
                                     QColor(kDetailGrey)));
  auto* lines = detailPanel(body);
  // Stays empty until renderLines() puts one row in it for each shown line.
  linesBox_ = new QVBoxLayout(lines);
  linesBox_->setContentsMargins(pad, Scale::px(Scale::w(4)), pad, Scale::px(Scale::w(4)));
  content->addWidget(lines);
  content->addWidget(
      new ThemedLabel(t().kds().kdsMobileNotesTitle(), TextRole::labelLarge, QColor(kDetailGrey)));
  auto* notePanel = detailPanel(body);
  auto* noteBox = new QVBoxLayout(notePanel);
  noteBox->setContentsMargins(pad, pad, pad, pad);
  note_ = new ThemedLabel(QString(), TextRole::bodyMedium, QColor(kDetailDark), notePanel);
  note_->setObjectName(u"kdsDetailNote"_s);
  note_->setWordWrap(true);
  noteBox->addWidget(note_);
  content->addWidget(notePanel);
  content->addStretch(1);
  scroll->setWidget(body);
  column->addWidget(scroll, 1);

  // Bottom bar.
  auto* foot = detailPanel(this);
  auto* footRow = new QHBoxLayout(foot);
  footRow->setContentsMargins(pad, Scale::px(Scale::w(10)), pad, Scale::px(Scale::w(10)));
  footRow->setSpacing(Scale::px(Scale::w(8)));
  // Priority and hold differ only in border colour, so their options come from one place. The
  // complete button sets its own but shares the height and the throttle tag.
  const auto outlined = [](QRgb border, QRgb face) {
    ButtonOptions o;
    o.height = 44;
    o.decoration = BoxDecoration{
        .color = QColor(face), .borderColor = QColor(border), .borderWidth = 1, .radius = 10};
    o.throttleTag = u"kdsDetailBar"_s;
    return o;
  };
  priority_ = new ButtonContainer(
      new ThemedLabel(t().kds().kdsPriorityFilterPriority(), TextRole::labelLarge,
                      QColor(kDetailDark)),
      [this] {
        if (callbacks_.priority) callbacks_.priority();
      },
      outlined(0xFFA7ADB2, 0xFFFFFFFF));
  priority_->setObjectName(u"kdsDetailPriority"_s);
  footRow->addWidget(priority_, 1);
  hold_ = new ButtonContainer(
      new ThemedLabel(u"❚❚ "_s + t().kds().kdsMenuHold(), TextRole::labelLarge,
                      QColor(kDetailOrangeInk)),
      [this] {
        if (callbacks_.hold) callbacks_.hold();
      },
      outlined(kDetailOrange, 0xFFFFFFFF));
  hold_->setObjectName(u"kdsDetailHold"_s);
  footRow->addWidget(hold_, 1);
  ButtonOptions done;
  done.height = 44;
  done.throttleTag = u"kdsDetailBar"_s;
  complete_ = new ButtonContainer(
      t().kds().kdsMobileCompleteOrder(),
      [this] {
        // The live copy is completed, not the one given at the start. Going back comes last
        // because the callback may lead the owner to drop this screen, and current() and host()
        // both need it.
        onCompleteOrder(current(), host());
        if (callbacks_.back) callbacks_.back();
      },
      done);
  complete_->setObjectName(u"kdsDetailComplete"_s);
  footRow->addWidget(complete_, 1);
  column->addWidget(foot);

  // Binding waits until the whole tree exists, since render() writes to the labels and reaches the
  // bottom bar for the Tab order. Without a bloc the screen simply keeps showing given_.
  if (KdsOrderActionMixin::orders_)
    bindState(this, *KdsOrderActionMixin::orders_, [this](const KdsOrderState&) { render(); });
  if (config_) bindState(this, *config_, [this](const KdsConfigState&) { render(); });
  render();
}

// Badges and age are worked out against now_, so they move on when the owner passes a new time
// here and not by themselves.
void KdsMobileOrderDetailScreen::setNow(const DateTime& now) {
  now_ = now;
  render();
}

// Returns a copy, so the caller may keep it while the bloc moves on. An order that is no longer in
// the bloc's list falls back to given_, which keeps the screen filled.
KdsOrder KdsMobileOrderDetailScreen::current() const {
  // The check on the id matters: two empty optionals compare equal, so an order without an id
  // would otherwise match the first other one without an id.
  if (KdsOrderActionMixin::orders_ && given_.id)
    for (const KdsOrder& o : *KdsOrderActionMixin::orders_->state().orders)
      if (o.id == given_.id) return o;
  return given_;
}

KdsActionHost KdsMobileOrderDetailScreen::host() {
  return {host_.data(), {}};
}

// This getter and the ones after it read the labels back, so they tell what the last render() put
// on screen and compute nothing anew.
QString KdsMobileOrderDetailScreen::titleText() const {
  return title_->text();
}
QString KdsMobileOrderDetailScreen::timeText() const {
  return time_->text();
}
QString KdsMobileOrderDetailScreen::progressText() const {
  return progress_->text();
}
QString KdsMobileOrderDetailScreen::noteText() const {
  return note_->text();
}
QString KdsMobileOrderDetailScreen::pillText() const {
  return pill_->text();
}
QString KdsMobileOrderDetailScreen::relativeText() const {
  return relative_->text();
}
QString KdsMobileOrderDetailScreen::itemTypesText() const {
  return types_->text();
}

// Title, badges, note and priority colour follow the live copy, while the creation time and the
// age are taken from given_. The lines are settled before progress and rows, as both must describe
// the same list.
void KdsMobileOrderDetailScreen::render() {
  const KdsOrder order = current();
  // Its badges.
  auto* badgeRow = static_cast<QHBoxLayout*>(badges_->layout());
  while (badgeRow->count() > 1) {
    // takeAt() hands the layout item to the caller, so it is deleted here. Its widget is a
    // separate object and goes later, through the event loop.
    QLayoutItem* item = badgeRow->takeAt(0);
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  // Counts up so the badges keep their order: three of them land at 0, 1 and 2, and the stretch
  // ends up at 3.
  int at = 0;
  for (const KdsMobileBadge& b : kdsMobileBadges(order, now_))
    badgeRow->insertWidget(at++, new DetailFacedLabel(b.text, b.ink, b.face, badges_));
  title_->setText(kdsMobileTitleText(order));
  const QString shortTime = given_.createdAt ? detailTime(*given_.createdAt, "hh:mm a") : QString();
  const QString longTime =
      given_.createdAt ? detailTime(*given_.createdAt, "dd/MM/yyyy hh:mm a") : QString();
  time_->setText(shortTime + u" • "_s + longTime);
  std::vector<KdsOrderItem> lines = kdsMobileShownLines(order);
  // Only a live copy with no item list at all falls back to the given lines; a list that is there
  // but empty is shown as empty.
  if (!order.orderItems) lines = kdsMobileShownLines(given_);
  // The count is of lines, not of pieces: one line with a quantity of 5 counts as 1.
  types_->setText(u"🛍 "_s + t().kds().kdsMobileItemTypes({.count = lines.size()}) + u"   👤 "_s +
                  t().kds().kdsMobileMainChef());
  const KdsMobileAge age = kdsMobileAge(given_, now_);
  pill_->setText(kdsMobileAgePillText(age));
  relative_->setText(kdsMobileRelativeAgeText(age));
  const KdsMobileProgress p = kdsMobileProgress(lines);
  const KdsMobileProgressLook look = kdsMobileProgressLook(p.progress);
  progress_->setText(t().kds().kdsMobileDetailProgress({.served = p.served, .total = p.total}));
  progress_->setTextColor(QColor(look.text));
  percent_->setText(QString::number(p.percent) + u"%"_s);
  percent_->setTextColor(QColor(look.text));
  // The cast holds because the constructor puts a DetailProgressLine in bar_, a class known only
  // inside this .cpp.
  static_cast<DetailProgressLine*>(bar_)->set(p.progress, look.bar);
  // A missing note and an empty one are treated alike: both give the grey placeholder text.
  const QString note = order.note.value_or(QString());
  note_->setText(note.isEmpty() ? t().kds().kdsMobileNoNotes() : note);
  note_->setTextColor(QColor(note.isEmpty() ? kDetailGrey : kDetailDark));
  // The bottom bar's priority follows the current copy.
  const bool prioritised = order.priorityTime.has_value();
  // The label was handed to the button when it was built, so it is found again as its child. If
  // none is found, the colour stays as it is.
  if (auto* label = priority_->findChild<ThemedLabel*>())
    label->setTextColor(QColor(prioritised ? kDetailPriorityInk : kDetailDark));
  renderLines(lines);
}

void KdsMobileOrderDetailScreen::renderLines(const std::vector<KdsOrderItem>& lines) {
  // Leaving early keeps the buttons alive while only the clock or another order changes. The
  // second test lets the very first call through even when the order has no lines, because the Tab
  // order below still has to be set.
  if (lines == shownLines_ && !rows_.empty()) return;
  // Keep the keyboard on the same control of the same line across a rebuild.
  QWidget* focused = QApplication::focusWidget();
  int focusLine = -1, focusControl = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const QWidget* controls[] = {rows_[i].minus, rows_[i].plus, rows_[i].check};
    for (int c = 0; c < 3; ++c)
      if (controls[c] == focused) {
        focusLine = static_cast<int>(i);
        focusControl = c;
      }
  }
  shownLines_ = lines;
  // Later: the tap that led here may still be running in one of these buttons.
  for (LineRow& r : rows_) {
    // Deletion waits for the event loop, so the old row is taken out of the layout and hidden at
    // once; otherwise it could show beside its replacement until then.
    linesBox_->removeWidget(r.row);
    r.row->hide();
    r.row->deleteLater();
  }
  rows_.clear();
  for (const KdsOrderItem& line : lines) {
    // A line counts as served once the delivered quantity reaches the ordered one: 3 of 3 is
    // served, 2 of 3 is not.
    const bool served = line.deliveryQty >= line.qty;
    LineRow r;
    // Has no parent yet; adding it to linesBox_ at the end of the loop body hands it to the lines
    // panel.
    r.row = new QWidget;
    auto* row = new QHBoxLayout(r.row);
    row->setContentsMargins(0, Scale::px(Scale::w(6)), 0, Scale::px(Scale::w(6)));
    row->setSpacing(Scale::px(Scale::w(8)));
    auto* name = new ThemedLabel(line.productName.value_or(QString()), TextRole::titleSmall,
                                 QColor(kDetailDark));
    name->setWordWrap(true);
    r.name = name;
    row->addWidget(name, 1);
    r.chip = new ThemedLabel(QString::number(line.deliveryQty) + u"/"_s + QString::number(line.qty),
                             TextRole::labelLarge, QColor(served ? kDetailServedInk : kDetailDark));
    row->addWidget(r.chip);
    // The handlers capture the line by value because the vector behind it ends with render(). The
    // copy keeps the quantities of this build, and a changed line brings new rows with new copies.
    r.minus = detailStepper(u"assets/icons/ic_subtract.svg"_s, kDetailStepper, 0xFFFFFFFF,
                            kDetailStepper, [this, line] { onMinus(line); });
    r.minus->setObjectName(u"kdsDetailMinus"_s);
    r.minus->setAccessibleName(u"-"_s);
    row->addWidget(r.minus);
    r.served = new ThemedLabel(QString::number(line.deliveryQty), TextRole::titleSmall,
                               QColor(kDetailDark));
    r.served->setAlignment(Qt::AlignCenter);
    r.served->setMinimumWidth(Scale::px(Scale::w(20)));
    row->addWidget(r.served);
    r.plus = detailStepper(u"assets/icons/ic_add.svg"_s, kDetailStepper, 0xFFFFFFFF, kDetailStepper,
                           [this, line] { onPlus(line); });
    r.plus->setObjectName(u"kdsDetailPlus"_s);
    r.plus->setAccessibleName(u"+"_s);
    row->addWidget(r.plus);
    // Runs the same onPlus() as the plus button. A served line gets a white icon on a green face,
    // an open one a green icon on white.
    r.check = detailStepper(u"assets/icons/ic_check.svg"_s, served ? 0xFFFFFFFF : kDetailServedInk,
                            served ? kDetailGreen : 0xFFFFFFFF, kDetailGreen,
                            [this, line] { onPlus(line); });
    r.check->setObjectName(u"kdsDetailCheck"_s);
    r.check->setAccessibleName(t().kds().kdsMobileCompleteOrder());
    row->addWidget(r.check);
    linesBox_->addWidget(r.row);
    rows_.push_back(r);
  }
  // Reading order: the bar, each line's controls, the bottom bar.
  std::vector<QWidget*> chain = {back_->tapArea(), flash_->tapArea()};
  for (const LineRow& r : rows_) chain.insert(chain.end(), {r.minus, r.plus, r.check});
  chain.insert(chain.end(), {priority_, hold_, complete_});
  // Each pair links one control to the next, so the order has to be laid again after every
  // rebuild: new rows would otherwise come after the bottom bar. The rows are already in the panel
  // here, as Qt links only widgets of the same window.
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
  // If the list became shorter than the remembered row, the focus is not put back.
  if (focusLine >= 0 && focusLine < static_cast<int>(rows_.size())) {
    QWidget* controls[] = {rows_[focusLine].minus, rows_[focusLine].plus, rows_[focusLine].check};
    controls[focusControl]->setFocus(Qt::OtherFocusReason);
  }
}

// Does nothing on a full line, so 3 of 3 stops here while 2 of 3 goes on. The id is tested before
// it is read, as the serving action needs one.
void KdsMobileOrderDetailScreen::onPlus(const KdsOrderItem& line) {
  if (line.deliveryQty >= line.qty || !line.id) return;
  onServingItem(*line.id, host());
}

// The mirror of onPlus(): it stops at zero delivered and otherwise takes back one piece per tap.
// Recalling needs the order's id as well as the line's, so an order without one is left alone.
void KdsMobileOrderDetailScreen::onMinus(const KdsOrderItem& line) {
  if (line.deliveryQty <= 0 || !line.id) return;
  const KdsOrder order = current();
  if (!order.id) return;
  onRecallItem(*order.id, *line.id, 1, host());
}

QWidget* KdsMobileOrderDetailScreen::firstFocus() {
  // The same widget that opens the Tab chain in renderLines(), so the keyboard starts at its
  // beginning.
  return back_->tapArea();
}

}  // namespace zelmora
