/*
 * Builds the two sheets with which gift cards are put towards an order, and the row that shows one
 * applied card. GCBottomSheet sends a typed code to the payment bloc, works out a proposal from
 * the answer and opens GCEditBottomSheet through PaymentModal. That sheet checks the amount, sends
 * it to the bloc as an edit event and closes with true once it is accepted. Neither sheet changes
 * the list itself: the rows are rebuilt from giftCardGroups in the bloc's state. Amounts are kept
 * in cents and become currency units just for the text field.
 */
#include "app/presentation/features/payment/widgets/gift_card_sheets.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/basekit/masked_text_controller.h"
#include "app/basekit/text_controller.h"
#include "app/common/di/app_handler.h"
#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/payment/bloc/payment_bloc.h"
#include "app/presentation/features/payment/sheets/payment_modal.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/network_image.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr double kGCItemHeight = 86;
constexpr double kGCImageSize = 44;
constexpr double kGCGap = 12;
constexpr double kGCSheetPadding = 16;

// Falls back to US dollars when there is no setting cubit, so callers may pass a null pointer.
Currency currencyOf(const std::shared_ptr<SettingCubit>& setting) {
  return setting ? setting->state().currency : Currency::usd;
}

QString money(double cents, Currency currency) {
  return formatCurrency(cents, {.currency = currency});
}

// No pen is used, so the fill runs to the widget's edges without an outline. The radius is passed
// unscaled and scaled here.
void paintGCPanel(QWidget* widget, QColor fill, double radius) {
  QPainter p(widget);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(widget->rect()), Scale::r(radius), Scale::r(radius));
}

// A small tappable row (icon, optional text) that Tab reaches and Return presses.
InkwellWidget* gcTapTarget(const QString& icon, QColor tint, const QString& text,
                           std::function<void()> onTap) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(Scale::px(Scale::w(4)), Scale::px(Scale::w(4)), Scale::px(Scale::w(4)),
                          Scale::px(Scale::w(4)));
  row->setSpacing(Scale::px(Scale::w(4)));
  row->addWidget(
      new SvgIcon(assetPath(icon), SvgIcon::Options{.width = 18, .height = 18, .tint = tint}));
  if (!text.isEmpty()) row->addWidget(new ThemedLabel(text, TextRole::titleSmall, tint));
  // Passed without a move because the keyboard handler on the next line needs the function too.
  auto* tap = new InkwellWidget(face, onTap, {}, 8);
  activateByKeyboard(tap, std::move(onTap));
  return tap;
}

}  // namespace

// The card's own entry is skipped by id, so looking up a card that is already applied does not
// count its present use against itself. With 10,000 due and 3,000 used by other cards, 7,000 is
// left: a card with 5,000 remaining is proposed at 5,000, one with 9,000 at 7,000.
double giftCardProposal(const PaymentState& state, const GiftCardCode& card) {
  double others = 0;
  if (state.giftCardGroups)
    for (const GiftCardCode& applied : *state.giftCardGroups)
      if (applied.id != card.id) others += applied.usedAmount;
  double rest = state.totalPay() - others;
  // When the other cards cover the whole total, the rest is zero or negative. That becomes 0, as
  // does a total that is not a finite number; otherwise min could return a negative proposal.
  if (!std::isfinite(rest) || !(rest > 0)) rest = 0;
  return std::min(card.remainingBalance, rest);
}

QString giftCardFieldText(double cents, Currency currency) {
  // The dong has no minor unit: 52,500.50 đ is written 52.500, never rounded up past it.
  const double unit = currency == Currency::vnd ? 100 : 1;
  // The tiny addition keeps a quotient that floating point left just under a whole number from
  // losing a full unit: 1,998.9999999999998 gives 1,999. For 52,500.50 đ, 5,250,050 cents become
  // 52,500.5, then 52,500, then 5,250,000 cents before conversion.
  const double whole = std::floor(cents / unit + 1e-9) * unit;
  return formatInputCurrency(roundWithCurrency(convertDollar(whole), currency), currency);
}

QString giftCardLookupMessage(const QString& error) {
  return error == u"error"_s ? kitText("payment.redeemCodeInvalid")
                             : kitText("common.networkFailed");
}

// ---- one applied card -------------------------------------------------------------------------

GCItemWidget::GCItemWidget(const GiftCardCode& card, std::function<void()> onEdit,
                           std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent) {
  // The card is read here and not kept, and nothing updates the labels later. A changed card
  // therefore needs a new widget, which is how renderCards treats it.
  setObjectName(u"giftCardItem"_s);
  setFixedHeight(Scale::px(Scale::w(kGCItemHeight)));
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(pad);
  // Both the gift card and its image are optional; if either is missing, the picture widget gets
  // an empty string.
  const QString image = card.giftCard && card.giftCard->image ? *card.giftCard->image : QString();
  auto* picture = new NetworkImageWidget(image, Scale::w(kGCImageSize), Scale::w(kGCImageSize));
  picture->setObjectName(u"image"_s);
  row->addWidget(picture, 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(Scale::px(Scale::w(2)));
  name_ = new ElidedLabel(card.giftCard ? card.giftCard->name.value_or(QString()) : QString(),
                          TextRole::titleMedium, color(AppColors::text));
  name_->setObjectName(u"name"_s);
  column->addWidget(name_);
  balance_ = new ThemedLabel(formatCurrency(card.balance), TextRole::bodyMedium,
                             color(AppColors::secondaryText));
  balance_->setObjectName(u"balance"_s);
  column->addWidget(balance_);
  used_ = new ThemedLabel(t().payment().youUsedValue({.value = formatCurrency(card.usedAmount)}),
                          TextRole::bodyMedium, color(AppColors::text));
  used_->setObjectName(u"used"_s);
  column->addWidget(used_);
  column->addStretch(1);
  row->addLayout(column, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(Scale::px(Scale::w(8)));
  edit_ = gcTapTarget(u"assets/icons/ic_pencil_filled.svg"_s, color(AppColors::primary),
                      kitText("common.edit"), std::move(onEdit));
  edit_->setObjectName(u"edit"_s);
  actions->addWidget(edit_);
  remove_ = gcTapTarget(u"assets/icons/ic_close.svg"_s, color(AppColors::secondaryText), {},
                        std::move(onRemove));
  remove_->setObjectName(u"remove"_s);
  // The cross has no text, so assistive tools need a name for it.
  remove_->setAccessibleName(kitText("common.delete"));
  actions->addWidget(remove_);
  row->addLayout(actions);
  row->setAlignment(actions, Qt::AlignTop);
}

void GCItemWidget::paintEvent(QPaintEvent*) {
  paintGCPanel(this, color(AppColors::fieldFill), 12);
}

// ---- the code and the applied cards ----------------------------------------------------------

GCBottomSheet::GCBottomSheet(std::shared_ptr<PaymentBloc> bloc,
                             std::shared_ptr<SettingCubit> setting, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)), setting_(std::move(setting)) {
  setObjectName(u"giftCardSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int edge = Scale::px(Scale::w(kGCSheetPadding));
  column->setContentsMargins(edge, 0, edge, edge);
  column->setSpacing(Scale::px(Scale::w(kGCGap)));

  auto* top = new QHBoxLayout;
  top->setSpacing(Scale::px(Scale::w(8)));
  CustomTextFormField::Options fieldOptions;
  fieldOptions.hintText = kitText("payment.inputRedeemCode");
  code_ = new CustomTextFormField(fieldOptions);
  code_->setObjectName(u"redeemCode"_s);
  top->addWidget(code_, 1);
  ButtonOptions addOptions;
  addOptions.height = Theme::kIconButtonSize;
  addOptions.throttleTag = u"giftCardAdd"_s;
  auto* addIcon =
      new SvgIcon(assetPath(u"assets/icons/ic_add.svg"_s),
                  SvgIcon::Options{.width = 20, .height = 20, .tint = color(AppColors::surface)});
  if (AppHandler::instance().isSmallDevice()) {
    // The phone keeps the field wide: a square button with the icon alone.
    addOptions.width = Theme::kIconButtonSize;
    addOptions.padding = QMargins();
    add_ = new ButtonContainer(
        addIcon, [this] { onAddGiftCard(); }, addOptions);
    add_->setAccessibleName(kitText("payment.addGiftCard"));
  } else {
    auto* addText = new ThemedLabel(kitText("payment.addGiftCard"), TextRole::titleMedium,
                                    color(AppColors::surface));
    addOptions.padding = QMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0);
    add_ = new ButtonContainer(
        addText, [this] { onAddGiftCard(); }, addOptions, addIcon);
  }
  add_->setObjectName(u"addGiftCard"_s);
  add_->setDefaultFor(code_);  // Return in the code field looks it up
  top->addWidget(add_);
  column->addLayout(top);

  auto* scroll = new TransparentScrollArea;
  scroll_ = scroll;
  list_ = new QWidget;
  rows_ = new QVBoxLayout(list_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(Scale::px(Scale::w(kGCGap)));
  scroll->setContent(list_);
  column->addWidget(scroll, 1);
  empty_ = new QLabel;
  empty_->setObjectName(u"empty"_s);
  empty_->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                        .scaledToHeight(Scale::px(Scale::w(120)), Qt::SmoothTransformation));
  empty_->setAlignment(Qt::AlignCenter);
  column->addWidget(empty_);
  setMinimumHeight(Scale::px(Scale::w(260)));

  // Bound last, because renderCards uses add_, rows_, scroll_ and empty_, which must exist by the
  // time it runs. Selecting giftCardGroups alone keeps other payment changes from rebuilding the
  // rows.
  bindSlice(
      this, *bloc_, [](const PaymentState& s) { return s.giftCardGroups; },
      [this](const SharedList<GiftCardCode>& cards) { renderCards(cards); });
}

GCBottomSheet::~GCBottomSheet() = default;

QWidget* GCBottomSheet::firstFocus() {
  return code_->editor();
}

// The layout can also hold the closing stretch, whose item has no widget; the cast yields null for
// it and it is left out.
std::vector<GCItemWidget*> GCBottomSheet::items() const {
  std::vector<GCItemWidget*> found;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* item = qobject_cast<GCItemWidget*>(rows_->itemAt(i)->widget())) found.push_back(item);
  return found;
}

// Rebuilds the whole list instead of comparing it with the old one, so pointers from items() are
// good only until the next call. The counter goes up for an empty list too.
void GCBottomSheet::renderCards(const SharedList<GiftCardCode>& cards) {
  ++builds_;
  // A row's own tap (remove) leads here: the old rows go once that tap is over.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    // The stretch has no widget, so only its layout item is deleted. A row is hidden at once
    // because deleteLater waits for the event loop, and until then it would still be seen among
    // the new rows.
    if (QWidget* row = item->widget()) {
      row->hide();
      row->deleteLater();
    }
    delete item;
  }
  // A null list and an empty one mean the same here: the picture replaces the scroll area.
  const bool none = !cards || cards->empty();
  empty_->setVisible(none);
  scroll_->setVisible(!none);
  if (none) return;
  // New widgets join the end of the tab chain, so the order is set by hand: the add button, then
  // Edit and remove of the first row, then those of the second, and so on.
  QWidget* previous = add_;
  for (const GiftCardCode& card : *cards) {
    // Both handlers hold their own copy of the card, as the list it came from may be replaced
    // while the row is on screen. Edit passes no amount, so the sheet starts from the card's used
    // amount, and false leaves the code field as it is. Removing is an ordinary edit with an
    // amount of 0.
    auto* item = new GCItemWidget(
        card, [this, card] { run(openEdit(card, std::nullopt, false), u"giftCardEdit"_s); },
        [this, card] {
          // A refused removal leaves the card listed and says nothing.
          bloc_->add(EditGiftCardCodeEvent{.giftCardCode = card.copyWith(0)});
        });
    rows_->addWidget(item);
    item->show();
    QWidget::setTabOrder(previous, item->editButton());
    QWidget::setTabOrder(item->editButton(), item->removeButton());
    previous = item->removeButton();
  }
  // Takes up the spare height, so a few rows stay at the top instead of spreading out.
  rows_->addStretch(1);
}

// Looks up the trimmed code and, if a card is found, goes on to the amount sheet. Nothing is
// applied here; that happens when the amount sheet sends its own event.
void GCBottomSheet::onAddGiftCard() {
  const QString code = code_->controller().text().trimmed();
  // A code that is too short is refused here, without showing the loading state or asking the
  // bloc.
  if (code.size() < PaymentBloc::kMinCodeLength) {
    ToastContainer::showError(this, kitText("payment.redeemCodeInvalid"),
                              kitText("common.notification"));
    return;
  }
  showLoading();
  bloc_->add(GetGiftCardCodeEvent{
      .code = code,
      .callback = guarded([this](std::optional<QString> error, std::optional<GiftCardCode> card) {
        // Comes before the branches, so a failed lookup also ends the loading state.
        hideLoading();
        if (error || !card) {
          // An answer with neither an error nor a card is treated as "error", which reads as an
          // invalid code.
          ToastContainer::showError(this, giftCardLookupMessage(error.value_or(u"error"_s)),
                                    kitText("common.notification"));
          return;
        }
        // Reads the state when the answer arrives, not when the lookup began, so cards applied or
        // removed in between are counted.
        const double proposal = giftCardProposal(bloc_->state(), *card);
        run(openEdit(*card, proposal, true), u"giftCardEdit"_s);
      })});
}

// Parameters are taken by value because the coroutine outlives the call that started it; a
// reference to a caller's temporary would dangle after the first suspension.
QCoro::Task<> GCBottomSheet::openEdit(GiftCardCode card, std::optional<double> initAmount,
                                      bool fromLookup) {
  // The amount sheet can stay open for a long time, and this sheet may be destroyed meanwhile. The
  // pointer then turns null, and members are not touched after the await.
  QPointer<GCBottomSheet> self(this);
  auto shown =
      PaymentModal::showEditGiftCardModal(this, std::move(card), bloc_, setting_, initAmount);
  const std::optional<bool> applied = co_await std::move(shown);
  // The code is cleared only after a looked-up card was applied. If the amount sheet closes
  // without a result, the code stays and can be looked up again.
  if (self && fromLookup && applied.value_or(false)) code_->controller().clear();
}

// ---- the amount of one card ------------------------------------------------------------------

GCEditBottomSheet::GCEditBottomSheet(GiftCardCode card, std::optional<double> initAmount,
                                     std::shared_ptr<PaymentBloc> bloc,
                                     std::shared_ptr<SettingCubit> setting, QWidget* parent)
    : QWidget(parent),
      card_(std::move(card)),
      bloc_(std::move(bloc)),
      currency_(currencyOf(setting)) {
  setObjectName(u"giftCardEditSheet"_s);
  const bool dong = currency_ == Currency::vnd;
  const bool small = AppHandler::instance().isSmallDevice();
  auto* outer = new QVBoxLayout(this);
  const int edge = Scale::px(Scale::w(kGCSheetPadding));
  outer->setContentsMargins(edge, 0, edge, edge);
  outer->setSpacing(Scale::px(Scale::w(kGCGap)));
  // Half a small phone's screen does not hold it all: there the rest scrolls above Apply.
  QVBoxLayout* column = outer;
  // From here column is the scrolled body on a small device and outer otherwise. Apply is added to
  // outer, so it stays in view on both.
  if (small) {
    auto* body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(outer->spacing());
    auto* scroll = new TransparentScrollArea;
    scroll->setObjectName(u"editScroll"_s);
    scroll->setContent(body);
    outer->addWidget(scroll, 1);
  }

  auto* description = new ThemedLabel(kitText("payment.editGCDescription"), TextRole::bodyMedium,
                                      color(AppColors::secondaryText));
  description->setObjectName(u"description"_s);
  description->setWordWrap(true);
  column->addWidget(description);

  auto* info = new QHBoxLayout;
  info->setSpacing(Scale::px(Scale::w(kGCGap)));
  auto* naming = new QVBoxLayout;
  naming->setSpacing(Scale::px(Scale::w(2)));
  auto* name =
      new ElidedLabel(card_.giftCard ? card_.giftCard->name.value_or(QString()) : QString(),
                      TextRole::titleMedium, color(AppColors::text));
  name->setObjectName(u"name"_s);
  naming->addWidget(name);
  // Without an expiry date the label is not made and expiry_ stays null, so users of expiryLabel()
  // must check it.
  if (card_.expiredTime) {
    expiry_ = new ThemedLabel(
        kitText("common.expirationDate") +
            DateTimeUtils::getDate(*card_.expiredTime, {.currency = currency_, .isShowHhMM = true}),
        TextRole::bodySmall, color(AppColors::secondaryText));
    expiry_->setObjectName(u"expiry"_s);
    naming->addWidget(expiry_);
  }
  // The phone has no room beside the name: the balances go below it.
  auto* balances = small ? naming : new QVBoxLayout;
  balances->setSpacing(Scale::px(Scale::w(2)));
  balance_ = new ThemedLabel(t().payment().balanceValue({.value = money(card_.balance, currency_)}),
                             TextRole::bodyMedium, color(AppColors::text));
  balance_->setObjectName(u"balance"_s);
  balances->addWidget(balance_);
  const QString remaining = money(card_.remainingBalance, currency_);
  remain_ = new ThemedLabel(small ? kitText("payment.remainBalance") + u": "_s + remaining
                                  : t().payment().remainBalanceValue({.value = remaining}),
                            TextRole::bodyMedium, color(AppColors::text));
  remain_->setObjectName(u"remain"_s);
  balances->addWidget(remain_);
  info->addLayout(naming, 1);
  // On a small device balances is the naming layout itself, which info already holds, so it may be
  // added only when it is a separate layout.
  if (!small) {
    balance_->setAlignment(Qt::AlignRight);
    remain_->setAlignment(Qt::AlignRight);
    info->addLayout(balances);
  }
  column->addLayout(info);

  controller_ = new MoneyMaskedTextController(dong ? 0 : 2, dong ? u"."_s : u","_s, 0, this);
  // Allowed to be empty before it is cleared, so the sheet can open with a blank field and its
  // placeholder. typedCents reads a blank field as 0.
  controller_->setAllowEmpty(true);
  controller_->clear();
  field_ = new QWidget;
  field_->setObjectName(u"amountField"_s);
  field_->setMinimumHeight(Scale::px(Scale::w(Theme::kIconButtonSize)));
  auto* fieldRow = new QHBoxLayout(field_);
  fieldRow->setContentsMargins(0, 0, Scale::px(Scale::w(12)), 0);
  fieldRow->setSpacing(Scale::px(Scale::w(12)));
  prefix_ = new ThemedLabel(dong ? u"đ"_s : u"$"_s, TextRole::titleMedium, color(AppColors::text));
  prefix_->setObjectName(u"prefix"_s);
  prefix_->setAlignment(Qt::AlignCenter);
  prefix_->setMinimumWidth(Scale::px(Scale::w(Theme::kIconButtonSize)));
  // The box behind the sign is painted on field_ by eventFilter; a background of the label's own
  // would cover it.
  prefix_->setAutoFillBackground(false);
  fieldRow->addWidget(prefix_);
  input_ = new QLineEdit;
  input_->setObjectName(u"amount"_s);
  makeBareInput(input_, Theme::style(TextRole::titleMedium).size);
  input_->setPlaceholderText(kitText("payment.inputBalance"));
  input_->setInputMethodHints(Qt::ImhDigitsOnly);
  bindTextInput(input_, controller_);
  // Two filters lead to eventFilter: this one reports focus changes of the input, the one on
  // field_ below lets a plain QWidget be painted without a subclass.
  input_->installEventFilter(this);
  // Digits enter from the right as on a cash register: the caret stays at the end.
  connect(input_, &QLineEdit::cursorPositionChanged, this, [this](int, int position) {
    // Moving the caret emits this signal again, but then the position equals the end and it stops.
    // A selection is left alone, so the text can still be selected and replaced.
    const int end = static_cast<int>(input_->text().size());
    if (position != end && !input_->hasSelectedText()) input_->setCursorPosition(end);
  });
  fieldRow->addWidget(input_, 1);
  field_->installEventFilter(this);
  column->addWidget(field_);
  column->addStretch(1);

  ButtonOptions applyOptions;
  applyOptions.height = Theme::kIconButtonSize;
  applyOptions.throttleTag = u"giftCardApply"_s;
  apply_ = new ButtonContainer(
      kitText("common.apply"), [this] { onEditGiftCardCode(); }, applyOptions);
  apply_->setObjectName(u"apply"_s);
  apply_->setDefaultFor(this);
  outer->addWidget(apply_);
  setFocusProxy(input_);

  // A proposal wins over the card's used amount. The field stays blank if the start is 0 or above
  // the remaining balance: with 5,000 remaining, 5,000 is filled in and 5,001 is not.
  const double start = initAmount.value_or(card_.usedAmount);
  if (start > 0 && start <= card_.remainingBalance)
    controller_->setText(giftCardFieldText(start, currency_));
  // Connected after the prefill, so writing the starting amount does not run onUpdateBalance.
  connect(controller_, &TextController::changed, this, [this] { onUpdateBalance(); });
}

GCEditBottomSheet::~GCEditBottomSheet() = default;

bool GCEditBottomSheet::eventFilter(QObject* watched, QEvent* event) {
  // The border colour and width depend on the input's focus, but it is field_ that draws them, so
  // it must be told to repaint. The event itself still goes on to the input.
  if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    field_->update();
  if (watched == field_ && event->type() == QEvent::Paint) {
    QPainter p(field_);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = input_->hasFocus();
    const double border = focused ? 2 : 1;
    p.setPen(QPen(color(focused ? AppColors::primary : AppColors::outline), border));
    p.setBrush(color(AppColors::surface));
    // A stroke is centred on its path, so the box is inset by half the border to keep the line
    // inside the widget: 1 for the focused border of 2, 0.5 for the plain one.
    const QRectF box =
        QRectF(field_->rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.drawRoundedRect(box, Scale::r(8), Scale::r(8));
    // The prefix box: a light face behind the currency sign.
    QRectF sign = QRectF(prefix_->geometry()).adjusted(border, border, 0, -border);
    // Starts at the inner edge of the border so the fill does not paint over it: with a border of
    // 2 the box begins at 1 and the sign at 2.
    sign.setLeft(box.left() + border / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::fieldFill));
    p.drawRoundedRect(sign, Scale::r(7), Scale::r(7));
    // Painting is finished here, so the event does not reach field_. Its child widgets get paint
    // events of their own and appear on top.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void GCEditBottomSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The amount is what this sheet is for: it has the focus, so digits typed at once reach it
  // (the sheet's frame would hand the focus to its first control).
  QTimer::singleShot(0, input_, [this] {
    // The sheet may have been hidden again before the timer fired. With input_ as the timer's
    // context, the call is dropped if the input is destroyed first.
    if (!input_->isVisible()) return;
    input_->setFocus(Qt::OtherFocusReason);
    // The scroll area exists only on a small device, where the field may lie below the visible
    // part.
    if (auto* scroll = findChild<QScrollArea*>(u"editScroll"_s))
      scroll->ensureWidgetVisible(field_);
  });
}

double GCEditBottomSheet::typedCents() const {
  bool ok = false;
  const double units = cleanTextInputCurrency(controller_->text(), currency_).toDouble(&ok);
  return ok ? Ex::toCent(units) : 0;
}

void GCEditBottomSheet::onUpdateBalance() {
  // The cap is the whole amount due; the other cards are checked on Apply.
  const double payable = bloc_->state().totalPay();
  // Rewriting the text can bring control back here, but giftCardFieldText rounds down, so the new
  // amount is not above the cap and the second pass ends. With 4,000 cents due, typing 45 dollars
  // gives 4,500 and the field goes back to 40 dollars.
  if (typedCents() > payable) controller_->setText(giftCardFieldText(payable, currency_));
}

void GCEditBottomSheet::onEditGiftCardCode() {
  const double cents = typedCents();
  const auto refuse = [this] {
    ToastContainer::showError(this, kitText("common.amountInvalid"),
                              kitText("common.notification"));
  };
  // Both ends are allowed. The full remaining balance may be used, and 0, which a blank field also
  // gives, sends the same edit as the remove cross in the list.
  if (cents < 0 || cents > card_.remainingBalance) {
    refuse();
    return;
  }
  // The answer may come after the sheet has closed, so the callback holds a guarded pointer
  // instead of this.
  QPointer<GCEditBottomSheet> self(this);
  bloc_->add(EditGiftCardCodeEvent{
      .giftCardCode = card_.copyWith(cents), .callback = [self](std::optional<QString> error) {
        if (!self) return;
        // A refusal keeps the sheet open with the typed amount, so it can be corrected and applied
        // again.
        if (error) {
          ToastContainer::showError(self, kitText("common.amountInvalid"),
                                    kitText("common.notification"));
          return;
        }
        // This true is the result openEdit waits for; after a lookup it clears the code field.
        if (auto* navigator = Navigator::of(self)) navigator->pop(true);
      }});
}

}  // namespace zelmora
