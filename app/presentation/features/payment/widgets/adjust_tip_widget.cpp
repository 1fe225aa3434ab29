/*
 * Lets the cashier pick a tip for an amount: a percentage, no tip, or a typed sum. The choices all
 * end in choose(), which stores the selection and tip, refreshes the totals and the faces, and
 * then reports the tip. Selections are numbered: 0 is no tip, 1 to n are the percentages in order,
 * and n + 1 is the custom field. Focus on the custom field selects it and starts an animation that
 * widens it over the "No tip" button; losing focus plays it back. Amounts are held in cents, for
 * dong as well.
 */
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/basekit/masked_text_controller.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The outline of unchosen controls; it keeps 3:1 on white.
constexpr QRgb kTipIdleBorder = AppColors::outline;

double gap() {
  return Scale::w(kitIsSmallDevice() ? 8 : 12);
}

// The face of a tip control. A chosen button is filled orange; the chosen custom field keeps
// its white face with an orange outline 4 wide. Otherwise white with a grey outline 2 wide.
class TipFace : public QWidget {
 public:
  // isField decides how a selection looks: an outline for the custom field, a filled face for a
  // button.
  explicit TipFace(bool isField = false, QWidget* parent = nullptr)
      : QWidget(parent), isField_(isField) {}
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool filled = selected_ && !isField_;
    const double width = Scale::w(filled ? 0 : selected_ ? 4 : 2);
    p.setPen(filled ? QPen(Qt::NoPen)
                    : QPen(color(selected_ ? AppColors::primary : kTipIdleBorder), width));
    p.setBrush(color(filled ? AppColors::primary : AppColors::surface));
    // A pen paints half its width on either side of the path, so the rectangle is moved in by that
    // half: an outline 4 wide moves it in by 2, and the stroke is not clipped at the widget's
    // edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2),
                      Scale::r(12), Scale::r(12));
  }

 private:
  bool isField_;
  bool selected_ = false;
};

// Plain handles for restyling a choice later; the struct does not delete the widgets.
struct Choice {
  InkwellWidget* button;
  TipFace* face;
  ThemedLabel* main;
  ThemedLabel* second;  // none for "No tip"
};

// Builds one tappable choice. The equal stretches above and below keep the labels centred
// vertically, and an empty second text creates no second label, leaving that pointer null.
Choice makeChoice(const QString& main, const QString& second, std::function<void()> onTap) {
  auto* face = new TipFace(false);
  auto* column = new QVBoxLayout(face);
  const int pad = Scale::px(Scale::w(8));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(0);
  auto* mainLabel = new ThemedLabel(main, TextRole::titleLarge, color(AppColors::text));
  mainLabel->setObjectName(u"choiceText"_s);
  mainLabel->setAlignment(Qt::AlignCenter);
  column->addStretch(1);
  column->addWidget(mainLabel);
  ThemedLabel* secondLabel = nullptr;
  if (!second.isEmpty()) {
    secondLabel = new ThemedLabel(second, TextRole::bodyMedium, color(AppColors::secondaryText));
    secondLabel->setObjectName(u"choiceAmount"_s);
    secondLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(secondLabel);
  }
  column->addStretch(1);
  auto* button = new InkwellWidget(face, std::move(onTap), {}, 12);
  button->setMinimumHeight(Scale::px(Scale::w(64)));
  button->setCursor(Qt::PointingHandCursor);
  return {button, face, mainLabel, secondLabel};
}

void showChoice(const Choice& choice, bool selected) {
  choice.face->setSelected(selected);
  // Full white on the orange face: white at 80 % would fall below 4.5:1.
  choice.main->setTextColor(color(selected ? AppColors::surface : AppColors::text));
  if (choice.second)
    choice.second->setTextColor(color(selected ? AppColors::surface : AppColors::secondaryText));
}

}  // namespace

// Defined here so that Choice and TipFace stay private to this file; the widget holds it through a
// unique_ptr.
struct AdjustTipChoices {
  std::vector<Choice> percents;
  Choice noTip;
};

// Works in cents and rounds halves away from zero: 15 % of 1250 is 187.5, giving 188. Dong has no
// smaller unit, so the result is rounded to a multiple of 100: 10 % of 3333300 is 333330, giving
// 333300.
double AdjustTipWidget::percentTip(double amountCents, int percent, Currency currency) {
  // The product first: amount x p is a whole number, so a half stays an exact half.
  const double cents = amountCents * percent / 100;
  if (currency == Currency::vnd) return std::round(cents / 100) * 100;
  return std::round(cents);
}

// The setting must not be null: currency and percentages are read from it once, here. initTip is a
// tip already given; it is added in the totals but is not part of what onTip reports.
AdjustTipWidget::AdjustTipWidget(double amount, std::function<void(double)> onTip,
                                 std::optional<double> initTip,
                                 std::shared_ptr<SettingCubit> setting,
                                 std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      amount_(amount),
      onTip_(std::move(onTip)),
      initTip_(initTip.value_or(0)),
      currency_(setting->state().currency),
      percents_(setting->tipOptions()) {
  setObjectName(u"adjustTip"_s);
  const bool dong = currency_ == Currency::vnd;

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(gap()));

  heading_ = new ThemedLabel({}, TextRole::headlineSmall, color(AppColors::text));
  heading_->setObjectName(u"tipHeading"_s);
  heading_->setAlignment(Qt::AlignCenter);
  column->addWidget(heading_);
  auto* totals = new QHBoxLayout;
  totals->setSpacing(0);
  total_ = new ThemedLabel({}, TextRole::titleLarge, color(AppColors::text));
  total_->setObjectName(u"tipTotal"_s);
  detail_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::secondaryText));
  detail_->setObjectName(u"tipTotalDetail"_s);
  totals->addStretch(1);
  totals->addWidget(total_);
  totals->addWidget(detail_);
  totals->addStretch(1);
  column->addLayout(totals);

  choices_ = std::make_unique<AdjustTipChoices>();
  if (!percents_.empty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(Scale::px(gap()));
    for (size_t i = 0; i < percents_.size(); ++i) {
      const double tip = percentTip(amount_, percents_[i], currency_);
      // Shifted by one because 0 means no tip: with three percentages they are 1 to 3 and the
      // custom field is 4.
      const int selection = static_cast<int>(i) + 1;
      Choice choice = makeChoice(QString::number(percents_[i]) + u"%"_s,
                                 formatCurrency(tip, {.currency = currency_}),
                                 [this, selection, tip] { choose(selection, tip); });
      choice.button->setObjectName(u"tip_"_s + QString::number(percents_[i]));
      row->addWidget(choice.button, 1);
      percentButtons_.push_back(choice.button);
      choices_->percents.push_back(choice);
    }
    column->addLayout(row);
  }

  customRow_ = new QHBoxLayout;
  customRow_->setSpacing(0);
  auto* box = new TipFace(true);
  customBox_ = box;
  customBox_->setObjectName(u"customTip"_s);
  // The width hint is ignored here and on "No tip", so the row's stretch factors alone set how the
  // two share the space.
  customBox_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  customBox_->setMinimumHeight(Scale::px(Scale::w(64)));
  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  customInput_ = new QLineEdit(customBox_);
  customInput_->setObjectName(u"customTipInput"_s);
  makeBareInput(customInput_, Theme::style(TextRole::titleLarge).size);
  customInput_->setAlignment(Qt::AlignCenter);
  customInput_->setInputMethodHints(Qt::ImhDigitsOnly);
  bindTextInput(customInput_, controller_);
  // Focus changes of the field arrive in eventFilter().
  customInput_->installEventFilter(this);
  // Digits enter from the right as on a cash register: the caret stays at the end.
  connect(customInput_, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
    const int end = static_cast<int>(customInput_->text().size());
    // A selection is left alone, so text can still be marked and replaced. Moving the caret emits
    // this signal again, but then the position equals the end and the handler stops.
    if (position != end && !customInput_->hasSelectedText()) customInput_->setCursorPosition(end);
  });
  auto* suffix = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::titleLarge);
  suffix->setObjectName(u"customTipSuffix"_s);
  auto* boxRow = new QHBoxLayout(customBox_);
  const int pad = Scale::px(Scale::w(12));
  boxRow->setContentsMargins(pad, 0, pad, 0);
  boxRow->addWidget(customInput_, 1);
  boxRow->addWidget(suffix);
  // Taken before connecting, so the starting text does not count as input.
  lastCustomText_ = controller_->text();
  connect(controller_, &TextController::changed, this, [this] {
    // Acts on real text changes only; any other notification would otherwise switch the choice to
    // the custom tip.
    if (controller_->text() == lastCustomText_) return;
    lastCustomText_ = controller_->text();
    takeCustom();
  });

  customGap_ = new QWidget;
  customGap_->setFixedWidth(Scale::px(gap()));
  // Created without text; retranslate() fills in the label below.
  choices_->noTip = makeChoice({}, {}, [this] { choose(0, 0); });
  noTip_ = choices_->noTip.button;
  noTip_->setObjectName(u"noTip"_s);
  noTip_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  noTipLabel_ = choices_->noTip.main;
  customRow_->addWidget(customBox_, 100);
  customRow_->addWidget(customGap_);
  customRow_->addWidget(noTip_, flex_);
  column->addLayout(customRow_);

  // "No tip" comes before the field: while the field has the focus it is gone.
  QWidget* previous = percentButtons_.empty() ? nullptr : percentButtons_.back();
  if (previous) QWidget::setTabOrder(previous, noTip_);
  QWidget::setTabOrder(noTip_, customInput_);

  animation_ = new TimedAnimation(kFlexDuration, std::move(timers), this);
  // The animation value is turned into the stretch of "No tip" against the field's fixed 100: 0
  // gives 100, an even split, 0.25 gives 75, and 1 gives 0, which hides the button.
  connect(animation_, &TimedAnimation::valueChanged, this,
          [this](double value) { setFlex(static_cast<int>(std::lround(100 * (1 - value)))); });

  // Fills the texts and marks the current selection without calling onTip_, so building the widget
  // reports nothing.
  retranslate();
  refreshLooks();
}

// Defined here because the unique_ptr needs the complete AdjustTipChoices to delete it.
AdjustTipWidget::~AdjustTipWidget() = default;

// The callback runs last, so it finds the widget already showing the new choice. It gets the bare
// tip, without initTip_, and is skipped when empty or when report is false.
void AdjustTipWidget::choose(int selection, double tip, bool report) {
  selection_ = selection;
  chosen_ = tip;
  refreshTotals();
  refreshLooks();
  if (report && onTip_) onTip_(tip);
}

void AdjustTipWidget::takeCustom() {
  bool ok = false;
  // Text that does not parse as a number, such as an empty field, counts as a tip of 0.
  const double units = cleanTextInputCurrency(controller_->text(), currency_).toDouble(&ok);
  choose(static_cast<int>(percents_.size()) + 1, Ex::toCent(ok ? units : 0));
}

// At 0 both widgets must be hidden as well: the gap has a fixed width and would still take room
// beside the field.
void AdjustTipWidget::setFlex(int value) {
  flex_ = value;
  customRow_->setStretchFactor(noTip_, value);
  noTip_->setVisible(value > 0);
  customGap_->setVisible(value > 0);
}

void AdjustTipWidget::refreshTotals() {
  // With an amount of 5000, an earlier tip of 200 and a chosen tip of 750, the total reads 5950
  // cents and the detail 5000 plus 950.
  const double shown = chosen_ + initTip_;
  const CurrencyFormat format{.currency = currency_};
  total_->setText(t().common().total() + u": "_s + formatCurrency(amount_ + shown, format));
  detail_->setText(u" ("_s + formatCurrency(amount_, format) + u" + "_s +
                   formatCurrency(shown, format) + u" "_s + t().common().tip().toLower() + u")"_s);
}

// Compares each choice with selection_, so marking one also clears the one chosen before.
void AdjustTipWidget::refreshLooks() {
  for (size_t i = 0; i < choices_->percents.size(); ++i)
    showChoice(choices_->percents[i], selection_ == static_cast<int>(i) + 1);
  showChoice(choices_->noTip, selection_ == 0);
  // The cast holds because the constructor creates customBox_ as a TipFace.
  static_cast<TipFace*>(customBox_)
      ->setSelected(selection_ == static_cast<int>(percents_.size()) + 1);
}

QString AdjustTipWidget::totalsText() const {
  return total_->text() + detail_->text();
}

bool AdjustTipWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == customInput_) {
    if (event->type() == QEvent::FocusIn) {
      animation_->forward();
      // Entering the field already selects and reports its present value, even before a digit is
      // typed.
      takeCustom();
    } else if (event->type() == QEvent::FocusOut) {
      // Only the layout goes back; the custom tip stays chosen.
      animation_->reverse();
    }
  }
  // The event is only observed, so the field still handles its own focus.
  return QWidget::eventFilter(watched, event);
}

// The percentage buttons show just numbers and sums, so they need no new text here.
void AdjustTipWidget::retranslate() {
  heading_->setText(t().payment().suggestionTipDesc());
  noTipLabel_->setText(t().payment().noTip());
  refreshTotals();
}

void AdjustTipWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
