/*
 * Encodes a SKU as a QR code, paints it module by module and shows it in a bottom sheet between
 * the name and the readable SKU. IngredientQrSheet::show builds the sheet and awaits the task of
 * the modal; the constructor lays out the column and hands the same SKU text to QrCodeView and to
 * the pill. Encoding happens once, in the QrCodeView constructor, and each paint only reads the
 * stored matrix.
 */
#include "app/presentation/features/inventory/ingredient/widgets/ingredient_qr_sheet.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>

#include "app/common/utils/qr_code.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
// White border on each side, counted in modules: a code of 21 modules is laid out on a grid of 25.
constexpr int kQuietModules = 2;
}

QrCodeView::QrCodeView(const QString& text, int side, QWidget* parent) : QWidget(parent) {
  setObjectName(u"ingredientQrCode"_s);
  setFixedSize(side, side);
  // When encoding fails both members keep their defaults and hasCode() is false. modules_ and
  // dark_ must change together, since paintEvent indexes dark_ row by row as r * modules_ + c.
  if (std::optional<QrMatrix> matrix = encodeQr(text.toUtf8(), QrErrorLevel::medium)) {
    modules_ = matrix->size;
    dark_ = std::move(matrix->dark);
  }
}

void QrCodeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (dark_.empty()) return;
  const int count = modules_ + 2 * kQuietModules;
  // Kept fractional so that the grid fills the square: 25 modules on a side of 180 give 7.2 each,
  // and the first column of the code starts at 14.4.
  const double module = double(std::min(width(), height())) / count;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  for (int r = 0; r < modules_; ++r)
    for (int c = 0; c < modules_; ++c)
      if (dark_[std::size_t(r) * std::size_t(modules_) + std::size_t(c)])
        p.drawRect(
            QRectF((c + kQuietModules) * module, (r + kQuietModules) * module, module, module));
}

IngredientQrSheet::IngredientQrSheet(const QString& sku, const std::optional<QString>& name,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"ingredientQrSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, Scale::px(Scale::h(10)), pad, pad);
  column->setSpacing(Scale::px(Scale::h(16)));
  auto* handle = new RoundedFace(color(AppColors::switchTrackOff), 2);
  handle->setFixedSize(Scale::px(Scale::w(40)), 4);
  column->addWidget(handle, 0, Qt::AlignHCenter);
  // Without a name no label is made and nameLabel() returns null, so callers must check it.
  if (name && !name->isEmpty()) {
    name_ = new ThemedLabel(*name, TextRole::titleLarge);
    name_->setObjectName(u"ingredientQrName"_s);
    name_->setTextFormat(Qt::PlainText);
    name_->setAlignment(Qt::AlignCenter);
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    column->addWidget(name_);
  }
  auto* card = new RoundedFace(Qt::white, 12, color(AppColors::switchTrackOff));
  auto* cardLayout = new QVBoxLayout(card);
  const int inner = Scale::px(Scale::w(12));
  cardLayout->setContentsMargins(inner, inner, inner, inner);
  code_ = new QrCodeView(sku, Scale::px(Scale::w(kCodeSide)));
  cardLayout->addWidget(code_);
  column->addWidget(card, 0, Qt::AlignHCenter);
  auto* pill = new RoundedFace(color(AppColors::fieldFill), 16);
  auto* pillRow = new QHBoxLayout(pill);
  pillRow->setContentsMargins(Scale::px(Scale::w(12)), Scale::px(Scale::h(6)),
                              Scale::px(Scale::w(12)), Scale::px(Scale::h(6)));
  pillRow->setSpacing(Scale::px(Scale::w(6)));
  pillRow->addWidget(
      new SvgIcon(u"assets/icons/qr_code_2.svg"_s,
                  {.width = 16, .height = 16, .tint = color(AppColors::disabledLabel)}));
  sku_ = new ThemedLabel(sku, TextRole::labelLarge, color(AppColors::disabledLabel));
  sku_->setObjectName(u"ingredientQrSku"_s);
  sku_->setTextFormat(Qt::PlainText);
  pillRow->addWidget(sku_);
  column->addWidget(pill, 0, Qt::AlignHCenter);
}

// The text parameters are taken by value, so they live in the coroutine's frame and stay valid
// across the suspension.
QCoro::Task<> IngredientQrSheet::show(QWidget* context, QString sku, std::optional<QString> name) {
  SheetOptions options;
  BoxConstraints limits = BaseBottomSheet::constraintsFor(options);
  limits.minHeight = 0;
  options.boxConstraints = limits;
  options.routeSettings = RouteSettings{u"ingredientQr"_s};
  auto shown = BaseBottomSheet::show<bool>(context, new IngredientQrSheet(sku, name), options);
  co_await std::move(shown);
}

}  // namespace zelmora
