/*
 * Lets the user count cash by denomination or type a total, saves the count, then settles the
 * shift's net cash with the cash safe. Digits reach one of two text entries through the keypad;
 * their change signals update the count cubit, and render() draws cells and total from its state.
 * The focused denomination decides which entry is filled. syncing_ mutes those signals while code
 * edits an entry, and busy_ marks a request under way. Confirm runs as a coroutine in two steps,
 * save and then safe, and has to check that the page still exists after an await before touching
 * it.
 */
#include "app/presentation/features/shift/screens/shift_cash_count_screen.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/basekit/text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/presentation/features/shift/bloc/shift_management_cubit.h"
#include "app/presentation/features/shift/shift_types.h"
#include "app/presentation/features/shift/widgets/panel_pieces.h"
#include "app/presentation/features/shift/widgets/shift_home_panels.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/numeric_keyboard.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/dialogs/confirm_password_popup.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// ---- a cell -------------------------------------------------------------------------------------

DenominationItemWidget::DenominationItemWidget(DenominationType type, std::function<void()> onTap,
                                               bool phone, QWidget* parent)
    : QWidget(parent), type_(type), onTap_(std::move(onTap)), phone_(phone) {
  setObjectName(u"denomination_%1"_s.arg(int(type)));
  setFixedHeight(panelPx(phone_ ? 120 : 156));
  auto* column = new QVBoxLayout(this);
  // A phone's tile holds the 32 label and the 48 count in 120: tighter margins, the subtotal in
  // the label's row at its bottom right.
  column->setContentsMargins(panelPx(12), panelPx(phone_ ? 4 : 8), panelPx(12),
                             panelPx(phone_ ? 4 : 8));
  column->setSpacing(panelPx(phone_ ? 2 : 4));
  label_ = panelText("denominationLabel", TextRole::titleLarge, this);
  label_->setText(denominationLabel(type));
  label_->setAlignment(Qt::AlignCenter);
  subtotal_ =
      panelText("denominationSubtotal", TextRole::bodyMedium, this, AppColors::secondaryText);
  subtotal_->setAlignment(Qt::AlignCenter);
  count_ = panelText("denominationCount", TextRole::displaySmall, this);
  count_->setAlignment(Qt::AlignCenter);
  if (phone_) {
    label_->setDesignSize(32);
    count_->setDesignSize(48);
    // The two columns share the width equally, whatever their labels.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's width is known only after layout and changes with the tile, so eventFilter()
    // fits the text again on a resize. The Ignored policy above keeps a long label from widening
    // its column.
    label_->installEventFilter(this);
    auto* top = new QHBoxLayout;
    top->setSpacing(panelPx(4));
    // The label takes the free width, while the subtotal keeps the size its own text needs.
    top->addWidget(label_, 1);
    top->addWidget(subtotal_, 0, Qt::AlignBottom | Qt::AlignRight);
    column->addLayout(top);
  } else {
    column->addWidget(label_);
    column->addWidget(subtotal_);
  }
  column->addWidget(new SeparatorWidget(1, color(AppColors::switchTrackOff), false, 2, this));
  column->addWidget(count_, 1);
  // A filler: it keeps its place in the grid but shows nothing and takes no focus. The paint,
  // mouse and key handlers test for it as well.
  if (type == DenominationType::none) {
    label_->hide();
    subtotal_->hide();
    count_->hide();
    setFocusPolicy(Qt::NoFocus);
  } else {
    setFocusPolicy(Qt::StrongFocus);
  }
}

// Each run starts from the design size again, so a label that was shrunk can grow back when its
// tile widens. The trial font then loses one pixel at a time. If a text is 120 wide at 32 pixels
// and the room is 100, it ends near 26, since 120 * 26 / 32 is about 98.
void DenominationItemWidget::fitLabel() {
  // 32 units where the label has room; a narrower one ("$100 Bill(s)" on a small phone) goes
  // down until it fits, never below the smallest text.
  label_->setUnscaledSize(0);
  // Before the first layout there may be no width, and measuring against it would shrink the text
  // to the minimum.
  const int room = label_->width();
  if (room <= 0) return;
  QFont font = label_->font();
  int pixels = font.pixelSize();
  while (pixels > Theme::kMinTextPixels &&
         QFontMetrics(font).horizontalAdvance(label_->text()) > room)
    font.setPixelSize(--pixels);
  // A label that already fits is left at its scaled size, with no fixed pixel size put on it.
  if (pixels != label_->font().pixelSize()) label_->setUnscaledSize(pixels);
}

// Installed on phone tiles only. The event is passed on to the base, so the label still handles
// its own resize.
bool DenominationItemWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::Resize) fitLabel();
  return QWidget::eventFilter(watched, event);
}

// The count always shows, 0 included, while the subtotal is left blank unless it is above 0.
void DenominationItemWidget::setCell(const DenominationCount& count, bool focused) {
  focused_ = focused;
  count_->setText(QString::number(count.count));
  const double subtotal = count.total();
  subtotal_->setText(subtotal > 0 ? formatCurrency(subtotal) : QString());
  // The border that marks the focused cell is drawn in paintEvent(), not by a child, so the tile
  // itself must be repainted.
  update();
}

QString DenominationItemWidget::countText() const {
  return count_->text();
}
QString DenominationItemWidget::subtotalText() const {
  return subtotal_->text();
}

void DenominationItemWidget::paintEvent(QPaintEvent*) {
  if (type_ == DenominationType::none) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = focused_ ? panelPx(4) : 1;
  // A pen is centred on its path, so the box is drawn in by half the pen's width. With a 4 pixel
  // border that is 2 on each side, which keeps the whole stroke inside the widget.
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.setPen(QPen(color(focused_ ? AppColors::primary : AppColors::switchTrackOff), width));
  painter.setBrush(color(AppColors::surface));
  painter.drawRoundedRect(box, Scale::px(Scale::r(12)), Scale::px(Scale::r(12)));
}

void DenominationItemWidget::mouseReleaseEvent(QMouseEvent* event) {
  // The tap counts on release and only inside the tile, so dragging off before letting go cancels
  // it.
  if (rect().contains(event->position().toPoint()) && onTap_ && type_ != DenominationType::none)
    onTap_();
  QWidget::mouseReleaseEvent(event);
}

void DenominationItemWidget::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
       event->key() == Qt::Key_Enter) &&
      onTap_ && type_ != DenominationType::none) {
    onTap_();
    return;
  }
  // Cells lie in two columns in reading order, so up and down are two cells away and left and
  // right one. From cell 3, the right one of the second row, Up leads to 1 and Left to 2.
  const int step = event->key() == Qt::Key_Left    ? -1
                   : event->key() == Qt::Key_Right ? 1
                   : event->key() == Qt::Key_Up    ? -2
                   : event->key() == Qt::Key_Down  ? 2
                                                   : 0;
  if (step != 0 && move_) {
    move_(step);
    return;
  }
  // The base ignores keys it has no use for, so digits and Backspace travel up to the page, whose
  // keyPressEvent() hands them to the keypad.
  QWidget::keyPressEvent(event);
}

// ---- the page -----------------------------------------------------------------------------------

ShiftCashCountScreen::ShiftCashCountScreen(CashCountPageDeps deps, QWidget* parent)
    : ShiftCashCountScreen(std::move(deps), false, parent) {}

ShiftCashCountMobileScreen::ShiftCashCountMobileScreen(CashCountPageDeps deps, QWidget* parent)
    : ShiftCashCountScreen(std::move(deps), true, parent) {
  // The base constructor has already named the page; this later call replaces that name.
  setObjectName(u"shiftCashCountMobileScreen"_s);
}

// currency_ is read out of deps_, so deps_ has to be declared before it in the class. The currency
// is taken once and then fixes the grid's denominations, the keypad's mode and how a typed total
// is parsed.
ShiftCashCountScreen::ShiftCashCountScreen(CashCountPageDeps deps, bool phone, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), phone_(phone), currency_(deps_.count->currency()) {
  setObjectName(u"shiftCashCountScreen"_s);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  if (phone_) {
    auto* bar = new MainAppBar(kitText("common.cashCount"));
    bar->setObjectName(u"cashCountAppBar"_s);
    top->addWidget(bar);
  }
  auto* outer = new QVBoxLayout;
  top->addLayout(outer, 1);
  outer->setContentsMargins(panelPx(16), panelPx(phone_ ? 12 : 20), panelPx(16), panelPx(10));
  outer->setSpacing(panelPx(12));

  // The header's figures.
  auto* figures = new QWidget;
  figures->setObjectName(u"cashCountInfoHeader"_s);
  // The whole width on a phone.
  if (!phone_) {
    figures->setMinimumWidth(panelPx(250));
    figures->setMaximumWidth(panelPx(300));
  }
  auto* figureColumn = new QVBoxLayout(figures);
  figureColumn->setContentsMargins(0, 0, 0, 0);
  figureColumn->setSpacing(panelPx(2));
  // The order of these keys is the order of figures_, which renderHeader() fills by index:
  // withdrawal, current count, net cash.
  for (const char* key : {"shiftManagement.cashCountTotalWithdrawal",
                          "shiftManagement.currentCashCount", "shiftManagement.cashCountNetCash"}) {
    auto* row = new QHBoxLayout;
    auto* label =
        panelText("cashCountFigureLabel", TextRole::bodyMedium, figures, AppColors::secondaryText);
    label->setText(kitText(key) + u':');
    auto* value = panelText("cashCountFigure", TextRole::titleSmall, figures);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    row->addWidget(value, 1);
    figureColumn->addLayout(row);
    figures_.push_back(value);
  }
  if (phone_)
    outer->addWidget(figures);
  else
    outer->addWidget(new ShiftAppBarWidget(kitText("common.cashCount"), figures, QMargins()));

  auto* panel = new QWidget;
  makePanelCard(panel, u"cashCountPanel"_s);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(panelPx(20), panelPx(16), panelPx(20), panelPx(16));
  panelColumn->setSpacing(panelPx(12));
  auto* prompt = panelText("cashCountPrompt", TextRole::titleMedium, panel);
  prompt->setText(kitText("shiftManagement.enterDenominations"));
  prompt->setWordWrap(phone_);
  panelColumn->addWidget(prompt);
  auto* halves = new QHBoxLayout;
  halves->setSpacing(panelPx(32));
  panelColumn->addLayout(halves, 1);
  outer->addWidget(panel, 1);

  // The grid.
  auto* gridHost = new QWidget;
  auto* grid = new QGridLayout(gridHost);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(panelPx(phone_ ? 24 : 48));
  grid->setVerticalSpacing(panelPx(phone_ ? 24 : 12));
  const auto& types = denominationsOf(currency_);
  for (size_t i = 0; i < types.size(); ++i) {
    const DenominationType type = types[i];
    auto* cell = new DenominationItemWidget(
        type, [this, type] { tapCell(type); }, phone_);
    cell->setMove([this, cell](int step) { moveFocus(cell, step); });
    // Two cells to a row: index 5 lands in row 2, column 1.
    grid->addWidget(cell, int(i / 2), int(i % 2));
    // render() pairs cells_ with the state's counts by index, so both must list the denominations
    // in the same order.
    cells_.push_back(cell);
  }
  // The first row after the cells takes the spare height, which keeps the tiles together at the
  // top. Five cells fill rows 0 to 2, and (5 + 1) / 2 = 3 is the empty one.
  grid->setRowStretch(int((types.size() + 1) / 2), 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  halves->addWidget(
      panelScroll("cashCountGridScroll", gridHost, "cashCountGrid", Qt::Vertical, panel), 1);

  // The total, the keypad, Confirm; on a phone the total and Confirm below the grid.
  auto* input = phone_ ? static_cast<QBoxLayout*>(new QHBoxLayout)
                       : static_cast<QBoxLayout*>(new QVBoxLayout);
  input->setSpacing(panelPx(12));
  totalBox_ = new InkwellWidget(new QWidget, [this] { tapTotal(); });
  totalBox_->setObjectName(u"cashCountTotalBox"_s);
  // Lets the box paint the background and border of the style sheet that render() gives it.
  totalBox_->setAttribute(Qt::WA_StyledBackground);
  auto* totalRow = new QHBoxLayout(static_cast<InkwellWidget*>(totalBox_)->child());
  totalRow->setContentsMargins(panelPx(16), panelPx(12), panelPx(16), panelPx(12));
  auto* totalLabel = panelText("cashCountTotalLabel", TextRole::titleMedium, totalBox_);
  totalLabel->setText(kitText("common.total") + u" : "_s);
  total_ = panelText("cashCountTotal", TextRole::headlineSmall, totalBox_);
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  totalRow->addWidget(totalLabel);
  totalRow->addWidget(total_, 1);
  input->addWidget(totalBox_, phone_ ? 1 : 0);
  // The entries hold what is being typed, not what is displayed. Keeping the total and the count
  // apart lets the keypad change over without mixing their digits.
  totalEntry_ = new TextController({}, this);
  countEntry_ = new TextController({}, this);
  keypad_ = new NumericKeyboardController(
      totalEntry_,
      currency_ == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal, true);
  keypad_->setObjectName(u"cashCountKeypad"_s);
  keypad_->setCurrency(currency_);
  if (phone_)
    keypad_->hide();  // the rules stay: typed digits go through it
  else
    input->addWidget(keypad_, 1);
  ButtonOptions confirm;
  confirm.height = 48;
  confirm.throttleTag = u"cashCountConfirm"_s;
  // Written with this-> because the local options named confirm hide the method of the same name.
  confirm_ = new ButtonContainer(
      kitText("common.confirm"), [this] { runReporting(this->confirm(), u"cashCount.confirm"_s); },
      confirm);
  confirm_->setObjectName(u"cashCountConfirm"_s);
  input->addWidget(confirm_);
  if (phone_) {
    outer->addLayout(input);
    // The keyboard's focus: the tapped tile takes it for its count, the box for the total.
    totalBox_->setFocusPolicy(Qt::StrongFocus);
    // The signal covers the whole application, as focus may go from a tile to any widget;
    // focusLeft() sorts out the moves that matter. With this page as context, the connection ends
    // with it.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* from, QWidget* to) { focusLeft(from, to); });
  } else {
    halves->addLayout(input, 1);
  }

  // Typed digits go to the bound entry through the keypad.
  connect(totalEntry_, &TextController::changed, this, [this] {
    // Edits made by code and changes during teardown must not be written back to the cubit as if
    // the user had typed them.
    if (syncing_ || closing_) return;
    bool ok = false;
    // The text is in currency units and is converted before it goes to the cubit; text that
    // doesn't parse counts as 0.
    const double units = cleanTextInputCurrency(totalEntry_->text(), currency_).toDouble(&ok);
    deps_.count->updateTotal(ok ? Ex::toCent(units) : 0);
  });
  connect(countEntry_, &TextController::changed, this, [this] {
    if (syncing_ || closing_) return;
    bool ok = false;
    const double value = countEntry_->text().toDouble(&ok);
    // A count is a plain number of pieces, so unlike the total it is not converted. An emptied
    // entry sets the count to 0.
    deps_.count->updateDenominationValue(ok ? value : 0);
  });
  // A change in the count redraws the whole page, while a change in the shift touches only the
  // header's figures.
  bindState(this, *deps_.count, [this](const CashCountState&) { render(); });
  bindState(this, *deps_.holder, [this](const ShiftManagementState&) { renderHeader(); });
}

ShiftCashCountScreen::~ShiftCashCountScreen() {
  // Set first, so that entry and focus handlers triggered by the rest of this destructor return at
  // once.
  closing_ = true;
  if (busy_) LoadingOverlay::instance().hide();
  // The count cubit is closed along with the page; the holder is left open.
  if (deps_.count) deps_.count->close();
}

QString ShiftCashCountScreen::totalText() const {
  return total_->text();
}

QStringList ShiftCashCountScreen::headerFigures() const {
  QStringList out;
  for (ThemedLabel* f : figures_) out << f->text();
  return out;
}

void ShiftCashCountScreen::render() {
  const CashCountState& s = deps_.count->state();
  // Stops at the shorter of the two lists, so a difference in length can't read past either one.
  // With no denomination focused, the comparison is false for every cell.
  for (size_t i = 0; i < cells_.size() && i < s.counts.size(); ++i)
    cells_[i]->setCell(s.counts[i], s.focusedDenomination == cells_[i]->type());
  total_->setText(formatCurrency(s.cashTotal()));
  const bool focused = s.focusedDenomination.has_value();
  // The box is highlighted while no cell is focused, because digits then go to the total. The
  // selector names the box, so its children don't inherit the border.
  totalBox_->setStyleSheet(
      u"#cashCountTotalBox { background: %1; border: %2px solid %3; border-radius: %4px; }"_s
          .arg(color(AppColors::surface).name())
          .arg(focused ? 1 : panelPx(3))
          .arg(color(focused ? AppColors::switchTrackOff : AppColors::primary).name())
          .arg(Scale::px(Scale::r(12))));
  // The keypad types a count while a cell is focused, the total otherwise.
  if (focused) {
    keypad_->setController(countEntry_);
    keypad_->setMode(KeyboardLFnType::thousand, false);
  } else {
    keypad_->setController(totalEntry_);
    keypad_->setMode(
        currency_ == Currency::vnd ? KeyboardLFnType::thousand : KeyboardLFnType::decimal, true);
  }
  // A total of 0 can be confirmed, a negative one can't. busy_ is part of the test, so code that
  // changes it calls render() afterwards.
  confirm_->setInactive(busy_ || s.cashTotal() < 0);
  renderHeader();
}

// Without a shift the withdrawal and the net cash read as 0, while the middle figure still follows
// the count being entered.
void ShiftCashCountScreen::renderHeader() {
  const auto& shift = deps_.holder->state().shift;
  const double withdrawal = shift ? shift->totalAmountWithdrawal : 0;
  const double net = shift ? shift->netCash : 0;
  if (figures_.size() == 3) {
    figures_[0]->setText(formatCurrency(withdrawal));
    figures_[1]->setText(formatCurrency(deps_.count->state().cashTotal()));
    figures_[2]->setText(formatCurrency(net));
  }
}

// Works as a switch: a tap on the focused cell ends its entry, a tap on another one moves the
// entry there.
void ShiftCashCountScreen::tapCell(DenominationType type) {
  const CashCountState& s = deps_.count->state();
  // Changing countEntry_ emits its signal, which would write the new text back as a typed count;
  // the flag holds that off until the entry matches the chosen cell.
  syncing_ = true;
  if (s.focusedDenomination == type) {
    // The count stays; the entry is cleared.
    deps_.count->removeFocusedDenomination();
    countEntry_->clear();
  } else {
    deps_.count->focusDenomination(type);
    std::int64_t count = 0;
    // The state is read afresh here, after the call that focuses the cell.
    for (const DenominationCount& c : deps_.count->state().counts)
      if (c.type == type) count = c.count;
    // An existing count is loaded so that typing continues from it. A count of 0 gives an empty
    // entry, so the first digit doesn't follow a 0.
    countEntry_->setText(count > 0 ? QString::number(count) : QString());
  }
  syncing_ = false;
  render();
  // On a phone the tapped tile takes the keyboard's digits; its second tap gives them back.
  if (phone_) {
    for (DenominationItemWidget* c : cells_)
      if (c->type() == type) {
        // On the second tap the state has no focused denomination any more, so focusLeft() returns
        // early when the keyboard focus moves to the total box.
        if (deps_.count->state().focusedDenomination == type)
          c->setFocus(Qt::MouseFocusReason);
        else if (c->hasFocus())
          totalBox_->setFocus(Qt::OtherFocusReason);
      }
  }
}

// Ends a tile's entry when the keyboard focus goes somewhere that is not a tile, or nowhere at
// all. Pressing tile B while A is being counted moves Qt's focus first, with the state still
// naming A; since B is a tile nothing is cleared, and the release then runs tapCell() for B.
void ShiftCashCountScreen::focusLeft(QWidget* from, QWidget* to) {
  if (!phone_ || closing_ || !from) return;
  const std::optional<DenominationType> focused = deps_.count->state().focusedDenomination;
  if (!focused) return;
  const auto isCell = [this](const QWidget* w) {
    return std::find(cells_.begin(), cells_.end(), w) != cells_.end();
  };
  const auto cellOf = [this](DenominationType type) -> QWidget* {
    for (DenominationItemWidget* c : cells_)
      if (c->type() == type) return c;
    return nullptr;
  };
  // Only the focused tile's own focus counts; a tap on another tile focuses that one.
  if (from != cellOf(*focused) || (to && isCell(to))) return;
  syncing_ = true;
  deps_.count->removeFocusedDenomination();
  countEntry_->clear();
  syncing_ = false;
  render();
}

// The focus goes first, so the keypad returns to the total. Clearing the entry is muted, hence the
// explicit update to 0 below, which also covers an entry that was already empty.
void ShiftCashCountScreen::tapTotal() {
  syncing_ = true;
  deps_.count->removeFocusedDenomination();
  totalEntry_->clear();
  syncing_ = false;
  // An emptied total is a total of 0: every count goes back to 0.
  deps_.count->updateTotal(0);
  render();
}

// On a phone the keypad is hidden but still receives these keys, so its typing rules hold there
// too. It writes into whichever entry render() last gave it.
void ShiftCashCountScreen::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  if (text.size() == 1 && text.front().isDigit()) {
    keypad_->type(text);
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    keypad_->typeRemove();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ShiftCashCountScreen::moveFocus(DenominationItemWidget* from, int step) {
  const auto at = std::find(cells_.begin(), cells_.end(), from);
  if (at == cells_.end()) return;
  // Repeats the same step past filler cells and stops at the edge without wrapping. Going down
  // from cell 5 with a filler at 7 reaches 9 if it exists; otherwise the focus stays put. The
  // index is signed so that a step above the first row ends the loop.
  for (auto i = (at - cells_.begin()) + step; i >= 0 && i < std::ssize(cells_); i += step) {
    if (cells_[std::size_t(i)]->type() == DenominationType::none) continue;
    // Only the keyboard focus moves; the denomination being counted changes when the cell is
    // tapped or chosen with Space or Enter.
    cells_[std::size_t(i)]->setFocus(Qt::OtherFocusReason);
    return;
  }
}

void ShiftCashCountScreen::leave() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

QCoro::Task<> ShiftCashCountScreen::confirm() {
  // A second call while a request is under way would send it twice.
  if (busy_) co_return;
  QPointer<ShiftCashCountScreen> self(this);
  const auto holder = deps_.holder;
  const double cents = deps_.count->state().cashTotal();
  // A total that was already saved is not sent again. If the count went through but the safe step
  // failed, the next Confirm with the same total goes straight to the safe; a changed total is
  // saved anew.
  if (!savedCount_ || *savedCount_ != cents) {
    // The net cash the count is set against, read before the reload.
    const double net = holder->state().shift ? holder->state().shift->netCash : 0;
    busy_ = true;
    render();
    LoadingOverlay::instance().show(this);
    CaughtAnswer caught;
    ShiftAddCashCountRequest request;
    request.shopId = deps_.shopId ? deps_.shopId() : QString();
    request.cashCount = cents;
    co_await holder->addCashCount(caught.catcher(), std::move(request));
    LoadingOverlay::instance().hide();
    // The page may have been closed during the await, so no member may be touched before this
    // check.
    if (!self) co_return;
    busy_ = false;
    render();
    // No answer at all ends the attempt quietly, without a message and without marking the count
    // as saved.
    if (!caught.answered) co_return;
    if (caught.error) {
      ToastContainer::showError(this, shiftErrorMessage(*caught.error),
                                kitText("common.notification"));
      co_return;
    }
    // Stored only after a success, so a failed attempt is sent again on the next press. The net
    // cash is kept with it for a later retry of the safe step.
    savedCount_ = cents;
    netCashAtCount_ = net;
    ToastContainer::showSuccess(this, kitText("common.updateCashCountSuccess"),
                                kitText("common.notification"));
  }
  co_await balanceWithSafe(netCashAtCount_);
}

// Leaves at once when the safe is not active or there is nothing to settle. A positive net is
// offered as a deposit through the sheet; a negative one is withdrawn from the safe after a
// manager's approval.
QCoro::Task<> ShiftCashCountScreen::balanceWithSafe(double net) {
  QPointer<ShiftCashCountScreen> self(this);
  const auto holder = deps_.holder;
  if (!holder->isActiveCashSafe() || net == 0) co_return leave();
  const CashSafeQuestion ask = deps_.ask ? deps_.ask : ShiftManagementDialog::confirmCashSafeDialog;
  const std::optional<bool> answer =
      co_await ask(this,
                   net < 0 ? kitText("shiftManagement.netCashIsNegativeTitle")
                           : kitText("shiftManagement.netCashDepositToCashSafe"),
                   kitText("common.netCash") + u": "_s + formatCurrency(net));
  if (!self) co_return;
  // Closing the question and answering no are treated alike: the count is already saved, so the
  // page just closes.
  if (!answer || !*answer) co_return leave();
  if (net > 0) {
    // The deposit sheet; the page closes with it, however it closes.
    if (deps_.depositSheet)
      co_await deps_.depositSheet(this);
    else
      co_await ShiftManagementModal::showCashSafeModal(this, holder, currency_, deps_.verifier,
                                                       true);
    if (self) leave();
    co_return;
  }
  const QString approver = deps_.verifyManager ? co_await deps_.verifyManager(this)
                                               : co_await verifyManagerV2(this, deps_.verifier);
  if (!self) co_return;
  // An empty approver means there was no approval, so the page closes without a withdrawal.
  if (approver.isEmpty()) co_return leave();
  busy_ = true;
  render();
  LoadingOverlay::instance().show(this);
  CaughtAnswer caught;
  // The net is below 0 on this path. The transaction type carries the direction and the amount
  // goes in as a positive number: -500 becomes a withdrawal of 500.
  co_await holder->addCashSafe(approver, caught.catcher(), u"Balanced"_s,
                               CashSafeTransactionType::withdraws, std::abs(net),
                               CashSafeType::cash_count);
  LoadingOverlay::instance().hide();
  if (!self) co_return;
  busy_ = false;
  render();
  if (!caught.answered) co_return;
  // The page stays open after an error, so pressing Confirm again retries the withdrawal without
  // saving the count twice.
  if (caught.error) {
    ToastContainer::showError(this, kitText("common.somethingWentWrong"),
                              kitText("common.notification"));
    co_return;
  }
  // Found before leave(), while this page is still in the tree; the message is then shown on a
  // widget that outlasts the page.
  QPointer<QWidget> host = rootNavigatorOf(this);
  leave();
  if (host)
    ToastContainer::showSuccess(host, kitText("shiftManagement.cashSafeWithdrawSuccessfully"),
                                kitText("common.notification"));
}

}  // namespace zelmora
