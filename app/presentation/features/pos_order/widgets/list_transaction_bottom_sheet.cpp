/*
 * Shows the payment transactions of one order as cards in a scrolling sheet. The sheet binds to
 * the order-detail holder and asks it for the order after the first layout; render() then rebuilds
 * the whole list from the state it is given, as placeholders, cards or an empty picture. Each
 * transaction is first turned into plain texts and flags, and a card widget is built from those
 * alone. Fading is done by mixing colours, so text and card face must be computed from the same
 * base colour and opacity.
 */
#include "app/presentation/features/pos_order/widgets/list_transaction_bottom_sheet.h"
#include "app/common/di/app_handler.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

#include "app/common/utils/date_time_utils.h"
#include "app/common/utils/money_utils.h"
#include "app/common/utils/utils_context.h"
#include "app/data/models/pos_order.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Both rowInk() and paintEvent() start from this colour; if they differed, ink contrast would be
// measured against a face that is not the one painted.
constexpr QRgb kCardFace = AppColors::fieldFill;

// Weighted mean per channel: black ink on a white ground at 0.8 gives 0 * 0.8 + 255 * 0.2 = 51.
// The result is opaque, as qRgb() drops any alpha of the inputs.
QRgb blend(QRgb ink, QRgb ground, double opacity) {
  const auto mix = [&](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
  return qRgb(mix(qRed(ink), qRed(ground)), mix(qGreen(ink), qGreen(ground)),
              mix(qBlue(ink), qBlue(ground)));
}

// The label's font struck through, also after the scale restyles it.
void strikeThrough(ThemedLabel* label) {
  const auto apply = [label] {
    QFont font = label->font();
    font.setStrikeOut(true);
    label->setFont(font);
  };
  apply();
  followScale(label, apply);
}

// What an ink looks like on the card of a row at `opacity`, made readable on that face.
QColor rowInk(QRgb ink, double opacity) {
  // The ink is mixed first and checked for contrast after, because fading it towards the face
  // lowers its contrast. At opacity 1 both mixes return their first colour unchanged.
  const QRgb face = blend(kCardFace, AppColors::surface, opacity);
  return QColor(readableInk(blend(ink, face, opacity), face));
}

ThemedLabel* rowText(const QString& text, TextRole role, QRgb ink, const char* name, double opacity,
                     QWidget* parent) {
  auto* label = new ThemedLabel(text, role, rowInk(ink, opacity), parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// "Method: Cash": the label in grey, a small gap, the value in its colour on one line.
QWidget* payInfo(const QString& label, const QString& value, QRgb ink, const char* name,
                 double opacity) {
  auto* box = new QWidget;
  box->setObjectName(QString::fromLatin1(name));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  auto* caption =
      new ThemedLabel(label, TextRole::bodyMedium, rowInk(AppColors::secondaryText, opacity));
  caption->setObjectName(u"caption"_s);
  row->addWidget(caption);
  // The stretch gives the value all width the caption leaves, so a long one is shortened instead
  // of widening the card.
  auto* shown = new ElidedLabel(value, TextRole::titleSmall, rowInk(ink, opacity));
  shown->setObjectName(u"value"_s);
  row->addWidget(shown, 1);
  return box;
}

}  // namespace

// The background is filled in even when the button is not visible, so read `visible` first.
TransactionButtonLook transactionButtonLook(const PosOrder& order) {
  return {.visible = order.hasTransactions(),
          .background =
              order.hasTip() ? TransactionButtonLook::kTipped : TransactionButtonLook::kPlain};
}

// Each step divides the HSV value by 1.1, so 200 goes to about 182, then 165. Forty steps divide
// it by about 45, which ends the loop near black even if 4.5 is never reached. Darkening helps
// only on a light ground.
QRgb readableInk(QRgb ink, QRgb ground) {
  QRgb out = ink;
  for (int step = 0; step < 40 && contrastRatio(out, ground) < 4.5; ++step)
    out = QColor::fromRgb(out).darker(110).rgb();
  return out;
}

// Absent optionals fall back instead of failing: no increment id leaves a bare "#", no amount or
// tip is formatted as 0, and no method gives an empty name.
TransactionRowTexts transactionRowTexts(const OrderTransaction& transaction, Currency currency,
                                        const PaymentSettingsSource& settings) {
  TransactionRowTexts out;
  out.number =
      u"#"_s + (transaction.incrementId ? QString::number(*transaction.incrementId) : QString());
  out.time = DateTimeUtils::getDate(transaction.createdAt.value_or(DateTimeUtils::now()),
                                    {.currency = currency, .isShowHhMM = true});
  out.amount = formatCurrency(transaction.amount.value_or(0), {.currency = currency});
  out.tip = kitText("common.tip") + u": "_s +
            formatCurrency(transaction.tip.value_or(0), {.currency = currency});
  const auto method = transaction.method();
  out.method = method ? method->displayName(settings) : QString();
  out.type = transaction.toTypeName();
  out.typeColor = transaction.colorType();
  // Serial and card are filled in only under this flag, and each stays empty when its source is,
  // which lets the widget leave out that label.
  out.cardBlock = method && method->isFinix();
  if (out.cardBlock) {
    const QString serial = transaction.deviceSerialNumber.value_or(QString());
    if (!serial.isEmpty()) out.serial = u"SN: "_s + serial;
    const QString card = transaction.data ? transaction.data->cardNumberValue() : QString();
    if (!card.isEmpty()) out.card = t().posOrder().cardNumber({.value = card});
  }
  out.adjusted = transaction.status == OrderTransactionStatus::adjusted;
  return out;
}

// ---- one transaction ---------------------------------------------------------------------------

TransactionWidget::TransactionWidget(const TransactionRowTexts& texts, QWidget* parent)
    : QWidget(parent), texts_(texts) {
  setObjectName(u"transaction"_s);
  // opacity() reads texts_, which the initialiser list has already set. The inks are fixed here,
  // so a changed transaction needs a new widget.
  const double opacity = this->opacity();
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(16));
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(Scale::px(Scale::w(8)));

  auto* head = new QHBoxLayout;
  head->setSpacing(Scale::px(Scale::w(8)));
  head->addWidget(rowText(texts_.number, TextRole::titleMedium, AppColors::primary,
                          "transactionNumber", opacity, this));
  head->addWidget(rowText(texts_.time, TextRole::bodyMedium, AppColors::secondaryText,
                          "transactionTime", opacity, this));
  head->addStretch(1);
  column->addLayout(head);

  if (texts_.cardBlock) {
    auto* block = new QWidget(this);
    block->setObjectName(u"cardBlock"_s);
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Scale::px(Scale::w(16)));
    if (!texts_.serial.isEmpty())
      row->addWidget(rowText(texts_.serial, TextRole::bodyMedium, AppColors::text,
                             "transactionSerial", opacity, block));
    if (!texts_.card.isEmpty())
      row->addWidget(rowText(texts_.card, TextRole::bodyMedium, AppColors::text, "transactionCard",
                             opacity, block));
    row->addStretch(1);
    column->addWidget(block);
  }

  auto* line = new QHBoxLayout;
  line->setSpacing(Scale::px(Scale::w(16)));
  auto* amount = rowText(texts_.amount, TextRole::titleLarge, AppColors::primary,
                         "transactionAmount", opacity, this);
  auto* tip = rowText(texts_.tip, TextRole::bodyMedium, AppColors::secondaryText, "transactionTip",
                      opacity, this);
  if (texts_.adjusted) {
    strikeThrough(amount);
    strikeThrough(tip);
  }
  line->addWidget(amount);
  line->addWidget(tip);
  // A phone is too narrow for one line: the method and the type go on a second.
  const bool phone = AppHandler::instance().isSmallDevice();
  // On a phone this is a second layout, otherwise just another name for `line`, so the two calls
  // below serve both cases. The equal stretches share the spare width between method and type.
  auto* infoLine = phone ? new QHBoxLayout : line;
  infoLine->setSpacing(Scale::px(Scale::w(16)));
  infoLine->addWidget(payInfo(kitText("posOrder.method") + u":"_s, texts_.method, AppColors::text,
                              "transactionMethod", opacity),
                      1);
  infoLine->addWidget(payInfo(kitText("posOrder.type") + u":"_s, texts_.type, texts_.typeColor,
                              "transactionType", opacity),
                      1);
  // With method and type moved away, nothing else on this line stretches; this keeps amount and
  // tip together at the left.
  if (phone) line->addStretch(1);
  column->addLayout(line);
  if (phone) column->addLayout(infoLine);
}

void TransactionWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The face is painted as an already mixed, opaque colour, the same one rowInk() measures
  // contrast against.
  p.setBrush(QColor(blend(kCardFace, AppColors::surface, opacity())));
  p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
}

// ---- the sheet
// -----------------------------------------------------------------------------------

class ListTransactionBottomSheet::Settings final : public PaymentSettingsSource {
 public:
  // Adapts the callback to the interface that method names are looked up through. It is called
  // anew on each request, so current settings are used; an empty callback yields nullopt, since
  // calling it would throw.
  explicit Settings(std::function<std::optional<PaymentSetting>()> read) : read_(std::move(read)) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    return read_ ? read_() : std::nullopt;
  }

 private:
  std::function<std::optional<PaymentSetting>()> read_;
};

// `deps.detail` must not be null, as it is dereferenced here. settings_ copies its callback from
// deps_, so deps_ has to stay declared before it.
ListTransactionBottomSheet::ListTransactionBottomSheet(QString orderId,
                                                       ListTransactionSheetDeps deps,
                                                       QWidget* parent)
    : ScreenBase(parent),
      orderId_(std::move(orderId)),
      deps_(std::move(deps)),
      settings_(std::make_unique<Settings>(deps_.paymentSetting)) {
  setObjectName(u"transactionSheet"_s);
  column_ = new QVBoxLayout(this);
  const int edge = Scale::px(Scale::w(24));
  column_->setContentsMargins(edge, 0, edge, edge);

  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"transactionList"_s);
  list_ = scroll;
  auto* content = new QWidget;
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(Scale::px(Scale::w(12)));
  scroll->setContent(content);
  column_->addWidget(scroll, 1);

  auto* empty = new QLabel;
  empty->setObjectName(u"transactionEmpty"_s);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(140)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  empty_ = empty;
  column_->addWidget(empty, 1);
  setMinimumHeight(Scale::px(Scale::w(320)));

  // Bound only after the list and the empty picture exist, because render() uses both.
  bindState(this, *deps_.detail, [this](const PosOrderDetailState& s) { render(s); });
  afterFirstLayout(this, [this] { deps_.detail->add(PosGetOrderEvent{orderId_}); });
}

// Defined here, where Settings is a complete type; the unique_ptr could not delete it from the
// header's forward declaration.
ListTransactionBottomSheet::~ListTransactionBottomSheet() = default;

// takeAt(0) returns null once the layout is empty. The closing stretch has no widget, so its
// delete acts on null and does nothing.
void ListTransactionBottomSheet::clear() {
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
}

// Loading wins over an order already held: placeholders replace its rows until the next state. The
// empty picture needs both no loading and no valid transactions, which includes a state without an
// order.
void ListTransactionBottomSheet::render(const PosOrderDetailState& state) {
  clear();
  const auto transactions =
      state.order ? state.order->validTransactions() : std::vector<OrderTransaction>{};
  const bool loading = state.status == PosOrderDetailStatus::loading;
  const bool none = !loading && transactions.empty();
  empty_->setVisible(none);
  list_->setVisible(!none);
  if (none) return;
  if (loading) {
    for (int i = 0; i < kPlaceholderRows; ++i) {
      auto* bar = new basekit::Skeleton(110, std::nullopt, 12);
      bar->setObjectName(u"transactionPlaceholder"_s);
      rows_->addWidget(bar);
    }
  } else {
    const Currency currency = deps_.currency.value_or(UtilsContext::current().currency());
    for (const auto& transaction : transactions)
      rows_->addWidget(
          new TransactionWidget(transactionRowTexts(transaction, currency, *settings_)));
  }
  // Takes up the leftover height so that a few cards stay at the top. clear() removes it with the
  // rows, so it is added on each pass.
  rows_->addStretch(1);
}

// The cast gives null for placeholders and for the stretch, so only real cards are returned, in
// display order.
std::vector<TransactionWidget*> ListTransactionBottomSheet::rows() const {
  std::vector<TransactionWidget*> out;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* row = qobject_cast<TransactionWidget*>(rows_->itemAt(i)->widget()))
      out.push_back(row);
  return out;
}

// Placeholders are recognised by object name, which must match the one render() sets.
int ListTransactionBottomSheet::placeholders() const {
  int count = 0;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* w = rows_->itemAt(i)->widget(); w && w->objectName() == u"transactionPlaceholder"_s)
      ++count;
  return count;
}

// Asks for the explicit hidden flag, since isVisible() would also be false while the sheet itself
// is not on screen.
bool ListTransactionBottomSheet::showsEmpty() const {
  return !empty_->isHidden();
}

}  // namespace zelmora
