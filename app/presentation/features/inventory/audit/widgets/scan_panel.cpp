/*
 * Builds the scan row and brings its two sources of codes together: Return in the field and the
 * camera sheet both end in `options_.onCode`. The constructor lays out field, camera button and,
 * when `onOpenList` is set, a list button in a box that also carries the badge. Without that
 * callback `list_` and `badge_` stay null, which `setListBadge` and the tab order check for. The
 * field gets the focus on the first show and again after the scanner sheet closes.
 */
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include "app/basekit/text_controller.h"
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/screen_base.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

constexpr double kScanRowHeight = 40;  // a small icon button

// The camera and list buttons share size, corner radius, glyph colour and throttle tag; only icon,
// face and action differ.
ButtonContainer* squareIconButton(const QString& icon, QColor face, std::function<void()> onTap) {
  SvgIcon::Options glyph;
  glyph.width = glyph.height = 22;
  glyph.tint = color(AppColors::surface);
  ButtonOptions options;
  options.compact = true;
  options.width = options.height = kScanRowHeight;
  options.radius = 8;
  options.background = face;
  options.throttleTag = u"scanPanel"_s;
  return new ButtonContainer(new SvgIcon(icon, glyph), std::move(onTap), options);
}

}  // namespace

ScanPanel::ScanPanel(ScanPanelOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  setObjectName(u"scanPanel"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(qRound(8_w));

  CustomTextFormFieldOptions field;
  field.hintText = u"Scan barcode or type SKU..."_s;
  field.fillColor = QColor::fromRgba(kScanFace);
  field.border = InputBorder{QColor::fromRgba(kScanBlue), 1, 8};
  field.enabledBorder = field.border;
  field.focusedBorder = InputBorder{QColor::fromRgba(kScanBlue), 2, 8};
  SvgIcon::Options qr;
  qr.width = qr.height = 20;
  qr.tint = QColor::fromRgba(kScanBlue);
  auto* lead = new SvgIcon(u"assets/icons/qr_code_2.svg"_s, qr);
  field_ = new CustomTextFormField(field);
  field_->setObjectName(u"scanField"_s);
  field_->setFixedHeight(qRound(kScanRowHeight * 1_w));
  row->addWidget(lead);
  row->addWidget(field_, 1);
  // The text goes out as it stands, so Return in an empty field passes an empty string. The field
  // is not emptied here.
  connect(field_->input(), &QLineEdit::returnPressed, this, [this] {
    if (options_.onCode) options_.onCode(field_->input()->text());
  });

  camera_ = squareIconButton(u"assets/icons/qr_code_2.svg"_s, QColor::fromRgba(kScanBlue),
                             [this] { openScanner(); });
  camera_->setObjectName(u"scanCameraButton"_s);
  camera_->setAccessibleName(u"QR scanner"_s);
  row->addWidget(camera_);

  // Read from `options_`, because the `options` parameter was moved from in the initialiser list.
  if (options_.onOpenList) {
    auto* box = new QWidget;
    box->setObjectName(u"scanListBox"_s);
    list_ = squareIconButton(u"assets/icons/ic_transaction_list.svg"_s, color(AppColors::primary),
                             [this] { options_.onOpenList(); });
    list_->setObjectName(u"scanListButton"_s);
    list_->setParent(box);
    // The box has no layout, so it needs a fixed size: the button's hint, but at least the scaled
    // row height on each side.
    box->setFixedSize(list_->sizeHint().expandedTo(
        QSize(qRound(kScanRowHeight * 1_w), qRound(kScanRowHeight * 1_w))));
    badge_ = new ThemedLabel(QString(), TextRole::labelSmall, color(AppColors::surface), box);
    badge_->setObjectName(u"scanListBadge"_s);
    badge_->setAlignment(Qt::AlignCenter);
    // The badge lies over the list button; clicks on it have to reach the button beneath.
    badge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // `name()` gives the colour without its alpha, here "#c62828", a form the style sheet reads.
    badge_->setStyleSheet(u"background: %1; border-radius: 8px; padding: 0 4px;"_s.arg(
        QColor::fromRgba(kBadgeRed).name()));
    badge_->hide();
    row->addWidget(box);
  }
  setTabOrder(field_->input(), camera_);
  if (list_) setTabOrder(camera_, list_);
}

ScanPanel::~ScanPanel() = default;

void ScanPanel::setListBadge(std::optional<int> count) {
  if (!badge_) return;
  if (!count || *count <= 0) {
    badge_->hide();
    return;
  }
  // 99 is written as "99", 100 as "99+".
  badge_->setText(*count > 99 ? u"99+"_s : QString::number(*count));
  // The new text changes the width, so the badge is resized before it is aligned to the box's
  // right edge: 18 wide in a box of 40, it starts at x = 22.
  badge_->adjustSize();
  badge_->move(badge_->parentWidget()->width() - badge_->width(), 0);
  badge_->show();
  badge_->raise();
}

void ScanPanel::clearText() {
  field_->controller().clear();
}

void ScanPanel::focusField() {
  field_->input()->setFocus(Qt::OtherFocusReason);
}

void ScanPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows leave the focus where it is.
  if (focusedOnce_) return;
  focusedOnce_ = true;
  focusField();
}

void ScanPanel::openScanner() {
  // The sheet's callback can outlive the panel, so it holds a guarded pointer instead of `this`.
  QPointer<ScanPanel> self(this);
  auto onCode = [self](const QString& code) {
    if (self && self->options_.onCode) self->options_.onCode(code);
  };
  std::unique_ptr<BarcodeFrameSource> source =
      options_.frameSource ? options_.frameSource() : makeCameraFrameSource();
  // The lambda captures nothing: its closure ends with this method, while its parameters live on
  // in the coroutine's frame.
  auto opened = [](QPointer<ScanPanel> panel, InventoryQrScannerSheet::OnCode codes,
                   std::unique_ptr<BarcodeFrameSource> frames) -> QCoro::Task<> {
    co_await InventoryQrScannerSheet::show(panel, std::move(codes), std::move(frames));
    // The panel may have been destroyed or hidden while the sheet was open.
    if (panel && panel->isVisible()) panel->focusField();
  };
  runReporting(opened(self, std::move(onCode), std::move(source)), u"qr scanner"_s);
}

}  // namespace zelmora
