/*
 * Builds the shift info card in its wide and phone forms and opens the shift history sheet. In
 * both cards a ShiftCubit state goes to setInfoRows, which has shiftInfoTexts turn it into strings
 * and hands them to four ShiftInfoRow widgets. That path runs on state changes through bindState
 * and again on a language change, using the cubit's current state. The sheet's body comes from a
 * builder kept in one static slot shared by the whole program, so setHistoryContent has to run
 * before the sheet is opened for the history to appear.
 */
#include "app/presentation/features/shift/widgets/shift_info_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/date_time_utils.h"
#include "app/data/models/user_role.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// The nearest screen above `widget`, whose run() reports a failed task.
ScreenBase* screenOf(QWidget* widget) {
  // The search starts at `widget` itself, so a screen passed in finds itself. The result is null
  // when no ScreenBase is in the parent chain, and the caller has to handle that.
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* screen = qobject_cast<ScreenBase*>(w)) return screen;
  return nullptr;
}

// The card's white, rounded face.
class CardFace : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(AppColors::surface));
    const double radius = Scale::r(12);
    painter.drawRoundedRect(rect(), radius, radius);
  }
};

// Returned by reference: setHistoryContent writes the slot and showShiftHistory reads it. As a
// function-local static it is created on first use, whatever the initialisation order of other
// statics.
std::function<QWidget*()>& historyContent() {
  static std::function<QWidget*()> build;
  return build;
}

// The order must match the rows filled in setInfoRows, because the cards pair icon i with row i.
const QString kInfoIcons[4] = {u"assets/icons/ic_person.svg"_s, u"assets/icons/ic_clock.svg"_s,
                               u"assets/icons/ic_bill.svg"_s, u"assets/icons/ic_error.svg"_s};

// Taking the array by reference with its size makes the compiler reject an array that does not
// hold exactly four rows.
void setInfoRows(ShiftInfoRow* const (&rows)[4], const ShiftState& state, UserRole role) {
  const ShiftInfoTexts texts = shiftInfoTexts(state, role);
  const bool loading = state.status == ShiftStatus::loading;
  rows[0]->set(texts.roleLabel, texts.employeeName, loading);
  rows[1]->set(t().common().startShift(), texts.startTime, loading);
  rows[2]->set(t().common().soldOrders(), texts.soldOrders, loading);
  rows[3]->set(t().common().errorOrders(), texts.errorOrders, loading);
}

}  // namespace

// Computed on the first call and reused by later ones.
double shiftInfoMinWidth() {
  static const double minWidth = 170_w;
  return minWidth;
}

// The test uses 15% of the window but the result uses 16%, so the width steps up at the threshold.
// With a minimum of 170, a window of 1000 gives 150 < 170 and so 170, while a window of 1200 gives
// 180 and so 192, before Scale::px.
int shiftInfoCardWidth() {
  const double fifteen = Scale::sw(0.15);
  return Scale::px(fifteen < shiftInfoMinWidth() ? shiftInfoMinWidth() : Scale::sw(0.16));
}

// ---- row

ShiftInfoRow::ShiftInfoRow(const QString& icon, bool compact, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(12_w));
  auto* image = new SvgIcon(icon, {.width = 24, .height = 24});
  image->setObjectName(u"icon"_s);
  // Top alignment keeps the icon beside the title when the value wraps to a second line.
  row->addWidget(image, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(4_w));
  title_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  title_->setObjectName(u"title"_s);
  // Half a phone's width may not hold a title on one line.
  title_->setWordWrap(compact);
  value_ = new ElidedLabel({}, TextRole::titleMedium, 2);
  value_->setObjectName(u"value"_s);
  // The two placeholders are of different classes, so one branch is cast to QWidget* to give the
  // conditional a common type. The compact one gets no width of its own.
  skeleton_ = compact ? static_cast<QWidget*>(
                            new basekit::Skeleton(Scale::px(18_w), std::nullopt, Scale::px(12_r)))
                      : new Skeleton(Scale::px(16_w), Scale::px(80_w), Scale::px(4_r));
  skeleton_->setObjectName(u"skeleton"_s);
  skeleton_->hide();
  column->addWidget(title_);
  column->addWidget(value_);
  // Without an alignment the layout stretches the compact placeholder across the column; left
  // alignment keeps the other at its own width.
  if (compact)
    column->addWidget(skeleton_);
  else
    column->addWidget(skeleton_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
}

// Exactly one of value and placeholder is left visible. The value is stored even while loading, so
// value() returns it although it is hidden.
void ShiftInfoRow::set(const QString& title, const QString& value, bool loading) {
  loading_ = loading;
  title_->setText(title);
  value_->setFullText(value);
  value_->setVisible(!loading);
  skeleton_->setVisible(loading);
}

QString ShiftInfoRow::title() const {
  return title_->text();
}

QString ShiftInfoRow::value() const {
  return value_->fullText();
}

// ---- texts

ShiftInfoTexts shiftInfoTexts(const ShiftState& state, UserRole role) {
  // Without a shift the texts are an empty name, "..." as the start and "0" for both counts. The
  // role label comes from `role`, so it is there either way.
  ShiftInfoTexts texts;
  texts.roleLabel = toName(role);
  const std::optional<Shift>& shift = state.shift;
  texts.employeeName = shift ? shift->employeeName() : QString();
  // A shift can exist without a check-in time, so both are tested before the time is read.
  texts.startTime = shift && shift->checkInTime
                        ? DateTimeUtils::getDate(*shift->checkInTime, {.isShowHhMM = true})
                        : u"..."_s;
  texts.soldOrders = QString::number(shift ? shift->soldOrders : 0);
  texts.errorOrders = QString::number(shift ? shift->errorOrders : 0);
  return texts;
}

// ---- card

ShiftInfoWidget::ShiftInfoWidget(std::shared_ptr<UserCubit> user, std::shared_ptr<ShiftCubit> shift,
                                 QWidget* parent)
    : QWidget(parent), user_(std::move(user)), shift_(std::move(shift)) {
  setObjectName(u"shiftInfoCard"_s);
  setFixedWidth(shiftInfoCardWidth());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(16_w));

  auto* card = new CardFace;
  auto* inner = new QVBoxLayout(card);
  const int pad = Scale::px(16_w);
  inner->setContentsMargins(pad, pad, pad, pad);
  inner->setSpacing(Scale::px(20_w));
  title_ = new ThemedLabel({}, TextRole::titleLarge);
  title_->setObjectName(u"shiftInfoTitle"_s);
  inner->addWidget(title_);
  for (int i = 0; i < 4; ++i) {
    rows_[i] = new ShiftInfoRow(kInfoIcons[i]);
    rows_[i]->setObjectName(u"shiftInfoRow%1"_s.arg(i));
    inner->addWidget(rows_[i]);
  }
  column->addWidget(card);

  auto* history = new ButtonContainer(QString(),
                                      [this] {
                                        // The card neither waits for the sheet nor changes when it
                                        // closes.
                                        if (auto* screen = screenOf(this))
                                          screen->run(ShiftModal::showShiftHistory(this),
                                                      u"showShiftHistory"_s);
                                        else
                                          ShiftModal::showShiftHistory(this);
                                      },
                                      {.height = 48});
  history->setObjectName(u"shiftHistoryButton"_s);
  history_ = history;
  column->addWidget(history);
  column->addStretch(1);

  // Needs the title, the rows and the button in place, since it writes to all of them. The button
  // was made with an empty text and gets its label here.
  retranslate();
  // Uses the member because the parameter `shift` has been moved from.
  bindState(this, *shift_, [this](const ShiftState& state) { render(state); });
}

void ShiftInfoWidget::render(const ShiftState& state) {
  setInfoRows(rows_, state, user_ ? user_->role() : UserRole::unknown);
}

void ShiftInfoWidget::retranslate() {
  title_->setText(t().shift().shiftInfo());
  // The cast holds because history_ is only ever assigned the ButtonContainer made in the
  // constructor.
  static_cast<ButtonContainer*>(history_)->label()->setText(t().shift().history());
  render(shift_->state());
}

void ShiftInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// ---- phone card

ShiftInfoMobileWidget::ShiftInfoMobileWidget(std::shared_ptr<UserCubit> user,
                                             std::shared_ptr<ShiftCubit> shift, QWidget* parent)
    : QWidget(parent), user_(std::move(user)), shift_(std::move(shift)) {
  setObjectName(u"shiftInfoMobileCard"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(16_w);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(12_w));
  title_ = new ThemedLabel({}, TextRole::titleMedium);
  title_->setObjectName(u"shiftInfoTitle"_s);
  column->addWidget(title_);
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(Scale::px(12_w));
  grid->setVerticalSpacing(Scale::px(12_w));
  for (int i = 0; i < 4; ++i) {
    rows_[i] = new ShiftInfoRow(kInfoIcons[i], true);
    rows_[i]->setObjectName(u"shiftInfoRow%1"_s.arg(i));
    // Fills row by row: indexes 0 and 1 land in the first grid row, 2 and 3 in the second.
    grid->addWidget(rows_[i], i / 2, i % 2);
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  title_->setText(t().shift().shiftInfo());
  bindState(this, *shift_, [this](const ShiftState& state) { render(state); });
}

void ShiftInfoMobileWidget::render(const ShiftState& state) {
  setInfoRows(rows_, state, user_ ? user_->role() : UserRole::unknown);
}

void ShiftInfoMobileWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color(AppColors::fieldFill));
  const double radius = Scale::r(12);
  painter.drawRoundedRect(rect(), radius, radius);
}

void ShiftInfoMobileWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    title_->setText(t().shift().shiftInfo());
    // The row titles are translated texts too, so the rows are filled again along with the card
    // title.
    render(shift_->state());
  }
  QWidget::changeEvent(event);
}

// ---- history sheet

void ShiftModal::setHistoryContent(std::function<QWidget*()> build) {
  historyContent() = std::move(build);
}

// QCoro tasks start running when called, so the sheet opens even for a caller that drops the
// returned task.
QCoro::Task<> ShiftModal::showShiftHistory(QWidget* context) {
  // The builder runs at each opening, so it should return a new widget, and never null, as the
  // result is used on the next line.
  QWidget* content = historyContent() ? historyContent()() : new QWidget;
  content->setObjectName(u"shiftHistoryContent"_s);
  SheetOptions options;
  options.title = t().shift().shiftHistory();
  // On small devices the sheet takes between half and nine tenths of the window height: 400 to 720
  // for a window 800 high.
  if (kitIsSmallDevice()) {
    const int height = Scale::instance().windowSize().height();
    options.boxConstraints = BoxConstraints{.minHeight = height * 0.5, .maxHeight = height * 0.9};
  }
  (void)co_await BaseBottomSheet::show<bool>(context, content, std::move(options));
}

}  // namespace zelmora
