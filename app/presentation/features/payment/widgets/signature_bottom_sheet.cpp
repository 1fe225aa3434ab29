/*
 * Lays out the signature step of a card payment and turns the drawn strokes into what the caller
 * receives. The pad decides whether the sheet counts as signed: each change it reports runs
 * refresh, which switches the Confirm button and the hint together. The tip travels separately,
 * kept in tip_ by the tip widget's callback until submit hands both on. The sheet's own texts are
 * set in one method, so a language change refills the same labels without rebuilding anything.
 */
#include "app/presentation/features/payment/widgets/signature_bottom_sheet.h"

#include <QtCore/QEvent>

#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/payment/widgets/adjust_tip_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/signature_pad.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

constexpr QRgb kSignLine = 0xFF22313F;
constexpr QRgb kUndoBorder = 0xFFA7ADB2;

// The signing area: a dark line along its bottom edge.
class SignatureArea : public QWidget {
 public:
  explicit SignatureArea(QWidget* parent = nullptr) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // At least one pixel, so a small scale can't make the line vanish. With a height of 200 and a
    // line of 2 the fill covers rows 198 and 199.
    const int line = std::max(1, Scale::px(Scale::w(1)));
    p.fillRect(QRect(0, height() - line, width(), line), QColor::fromRgba(kSignLine));
  }
};

// The sheet's small square icon button: white, grey outline, rounded corners.
class ActionSquare : public QWidget {
 public:
  explicit ActionSquare(QWidget* parent = nullptr) : QWidget(parent) {
    const int side = Scale::px(Scale::w(48));
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(kUndoBorder), Scale::w(1)));
    p.setBrush(color(AppColors::surface));
    // The pen is centred on the path, so the half pixel inset keeps a one pixel outline inside the
    // widget: a side of 48 puts the path from 0.5 to 47.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Scale::r(8), Scale::r(8));
  }
};

// An empty string counts as missing too, so neither case leaves a gap in the consent text.
QString orNone(const std::optional<QString>& value) {
  return value && !value->isEmpty() ? *value : u"(----)"_s;
}

}  // namespace

SignatureBottomSheet::SignatureBottomSheet(Submit onSubmit, double amount,
                                           std::optional<QString> lastFour,
                                           std::optional<QString> authorizationNumber,
                                           std::optional<double> initTip,
                                           std::shared_ptr<SettingCubit> setting,
                                           std::shared_ptr<TimerScheduler> timers, QWidget* parent)
    : QWidget(parent),
      onSubmit_(std::move(onSubmit)),
      lastFour_(std::move(lastFour)),
      authorizationNumber_(std::move(authorizationNumber)) {
  setObjectName(u"signatureSheet"_s);
  auto* outer = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  outer->setContentsMargins(0, pad, 0, pad);
  auto* content = new QWidget;
  // The content takes 80 % of the width, centred (all of it on a phone).
  const int side = kitIsSmallDevice() ? 0 : 1;
  // Stretch 1 : 8 : 1 splits 1000 pixels into 100, 800 and 100. On a small device 0 : 1 : 0 leaves
  // the sides nothing.
  outer->addStretch(side);
  outer->addWidget(content, kitIsSmallDevice() ? 1 : 8);
  outer->addStretch(side);

  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));

  // In this sheet tip_ changes only through this callback; initTip goes to the tip widget alone.
  tips_ = new AdjustTipWidget(
      amount, [this](double tip) { tip_ = tip; }, initTip, std::move(setting), std::move(timers));
  column->addWidget(tips_);

  auto* area = new SignatureArea;
  area->setObjectName(u"signatureArea"_s);
  // Pad, hint and undo button share one grid cell, so they overlap: the pad fills it, while
  // alignment holds the other two at the bottom. Both get the same bottom margin, which keeps them
  // clear of the line painted there.
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  pad_ = new SignaturePad;
  pad_->setObjectName(u"signaturePad"_s);
  grid->addWidget(pad_, 0, 0);
  const int lift = Scale::px(Scale::w(12));
  signHere_ = new ThemedLabel({}, TextRole::headlineMedium, color(AppColors::secondaryText));
  signHere_->setObjectName(u"signHere"_s);
  // Strokes start anywhere, also on the hint.
  signHere_->setAttribute(Qt::WA_TransparentForMouseEvents);
  signHere_->setContentsMargins(0, 0, 0, lift);
  grid->addWidget(signHere_, 0, 0, Qt::AlignHCenter | Qt::AlignBottom);
  auto* face = new ActionSquare;
  auto* faceRow = new QHBoxLayout(face);
  faceRow->setContentsMargins(0, 0, 0, 0);
  faceRow->addWidget(new SvgIcon(u"assets/icons/ic_undo.svg"_s), 0, Qt::AlignCenter);
  undo_ = new InkwellWidget(
      face, [this] { pad_->undo(); }, {}, 8);
  undo_->setObjectName(u"undo"_s);
  auto* undoHolder = new QWidget;
  auto* undoColumn = new QVBoxLayout(undoHolder);
  undoColumn->setContentsMargins(0, 0, 0, lift);
  undoColumn->addWidget(undo_);
  grid->addWidget(undoHolder, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  // Keeps undo above the pad, which would otherwise take the press as a stroke.
  undoHolder->raise();
  column->addWidget(area, 1);

  consent_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::text));
  consent_->setObjectName(u"consent"_s);
  consent_->setTextFormat(Qt::RichText);
  consent_->setWordWrap(true);
  consent_->setAlignment(Qt::AlignCenter);
  column->addWidget(consent_);

  confirm_ = new ButtonContainer(QString(), [this] { submit(); });
  confirm_->setObjectName(u"confirm"_s);
  confirm_->setDefaultFor(this);
  column->addWidget(confirm_);

  connect(pad_, &SignaturePad::changed, this, [this] { refresh(); });
  // Both calls need the labels and buttons above to exist. The connection covers later changes
  // only, so the unsigned look of a fresh sheet is set here once.
  retranslate();
  refresh();
}

void SignatureBottomSheet::refresh() {
  signed_ = !pad_->isEmpty();
  confirm_->setInactive(!signed_);
  signHere_->setVisible(!signed_);
}

void SignatureBottomSheet::submit() {
  // Asks the pad itself rather than signed_, so a call without a signature ends here and the
  // caller gets nothing. Base64 is plain ASCII, which makes fromLatin1 lossless.
  const QByteArray png = pad_->toPng();
  if (png.isEmpty()) return;
  if (onSubmit_) onSubmit_(QString::fromLatin1(png.toBase64()), tip_);
}

void SignatureBottomSheet::retranslate() {
  signHere_->setText(t().payment().signHere());
  // The card's digits and reference come from the payment peer: escaped, never markup.
  const QString first = t().payment().paymentPrivacyFirst(
      {.authorizationNumber = orNone(authorizationNumber_), .last4Digit = orNone(lastFour_)});
  // Each piece is escaped before it is joined, since escaping the finished string would turn the
  // span itself into visible text.
  consent_->setText(first.toHtmlEscaped() + u"<span style=\"color:"_s +
                    color(AppColors::primary).name() + u"\">"_s +
                    t().payment().paymentPrivacyStatement().toHtmlEscaped() + u"</span>"_s +
                    t().payment().paymentPrivacyLast().toHtmlEscaped());
  confirm_->label()->setText(t().common().confirm());
}

void SignatureBottomSheet::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), color(AppColors::surface));
}

void SignatureBottomSheet::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
