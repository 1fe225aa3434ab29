/*
 * Shows live camera frames in a modal sheet and turns detections into calls of the code callback.
 * The source is the single producer: its frames go straight to the camera view, its detections
 * pass the repeat guard, then the callback, and then raise the count shown in the status strip.
 * Loss of the camera puts a message in place of the picture. Size has its own path: moves of the
 * grip change the stored height fraction, and the layout step turns that fraction into sheet and
 * view geometry. The source is started last in the constructor and stopped first thing in the
 * destructor, so the widgets it feeds exist for as long as it runs.
 */
#include "app/presentation/features/inventory/common/widgets/qr_scanner/inventory_qr_scanner_sheet.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include "app/common/utils/clock.h"
#include "app/i18n/locale_settings.h"
#include "app/i18n/translations.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The key is looked up anew on each call, which lets retranslate() refresh a label just by calling
// this again.
QString scannerText(const char* key) {
  return t()[QString::fromLatin1(key)].text();
}

// The sheet's white face with rounded top corners.
class ScannerFace : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = Scale::r(24);
    QPainterPath path;
    const QRectF box(rect());
    // The path runs from the bottom left up and round to the bottom right; each curve takes the
    // box corner itself as its control point. The bottom corners stay square because layoutBox()
    // sets the sheet flush on the window's bottom edge.
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.bottomRight());
    path.closeSubpath();
    p.fillPath(path, color(AppColors::surface));
  }
};

// The status strip's light blue face.
class StatusFace : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(InventoryQrScannerSheet::kStatusFace));
    p.drawRoundedRect(QRectF(rect()), Scale::r(10), Scale::r(10));
  }
};

}  // namespace

// ---- camera view --------------------------------------------------------------------------------

QrCameraView::QrCameraView(QWidget* parent) : QWidget(parent) {
  setObjectName(u"qrCameraView"_s);
  noCamera_ = new ThemedLabel(QString(), TextRole::titleMedium, Qt::white, this);
  noCamera_->setObjectName(u"qrNoCamera"_s);
  noCamera_->setTextFormat(Qt::PlainText);
  noCamera_->setAlignment(Qt::AlignCenter);
  noCamera_->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(noCamera_, 0, Qt::AlignCenter);
}

// Frames that arrive after showNoCamera() are dropped, so a late one cannot be painted behind the
// message.
void QrCameraView::setFrame(const QImage& frame) {
  if (!hasCamera_) return;
  frame_ = frame;
  update();
}

// May be called repeatedly: retranslate() does so to rewrite the message in a new language.
// Clearing the frame makes paintEvent() fall back to the plain fill.
void QrCameraView::showNoCamera() {
  hasCamera_ = false;
  frame_ = QImage();
  noCamera_->setText(scannerText("inventory.invQrScannerNoCamera"));
  noCamera_->show();
  update();
}

void QrCameraView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The largest centred square: a widget of 400 by 300 gives a side of 300 at x 50, y 0.
  const int side = std::min(width(), height());
  const QRectF square((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  const double radius = Scale::r(16);
  QPainterPath clip;
  clip.addRoundedRect(square, radius, radius);
  p.save();
  p.setClipPath(clip);
  // This fill is what shows before the first frame and while there is no camera.
  p.fillRect(square, color(AppColors::text));
  if (!frame_.isNull()) {
    // The middle square of the frame, filling the view.
    const int cut = std::min(frame_.width(), frame_.height());
    // A frame of 640 by 480 gives a cut of 480 taken from x 80, y 0. Source and target are both
    // square, so the picture is scaled without distortion.
    const QRect source((frame_.width() - cut) / 2, (frame_.height() - cut) / 2, cut, cut);
    p.drawImage(square, frame_, source);
  }
  // The clip ends here, so the border below is not trimmed by it. The border is then drawn half
  // its width inwards, because a pen straddles its path and would otherwise reach outside the
  // square.
  p.restore();
  const double border = Scale::w(3);
  p.setPen(QPen(color(kFrameBlue), border));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(square.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius,
                    radius);
  if (hasCamera_) {
    // On a small view the aiming square gives way: a side of 200 limits it to 160.
    const double aim = std::min(Scale::w(kAimSide), side * 0.8);
    p.setPen(QPen(color(kAimWhite), Scale::w(2)));
    p.drawRoundedRect(
        QRectF(square.center().x() - aim / 2, square.center().y() - aim / 2, aim, aim),
        Scale::r(12), Scale::r(12));
  }
}

// ---- sheet --------------------------------------------------------------------------------------

InventoryQrScannerSheet::InventoryQrScannerSheet(std::unique_ptr<BarcodeFrameSource> source,
                                                 OnCode onCode, const Clock* clock, QWidget* parent)
    : ModalFrame(true, parent),
      source_(std::move(source)),
      onCode_(std::move(onCode)),
      guard_(clock) {
  setObjectName(u"inventoryQrScannerSheet"_s);
  // The parent is set in a separate call because ScannerFace declares no constructor that takes
  // one.
  sheet_ = new ScannerFace;
  sheet_->setParent(this);
  sheet_->setObjectName(u"qrScannerBox"_s);
  auto* outer = new QVBoxLayout(sheet_);
  outer->setContentsMargins(0, Scale::px(Scale::w(8)), 0, 0);
  outer->setSpacing(0);

  // The grip: dragging it moves the sheet's top.
  grip_ = new QWidget;
  grip_->setObjectName(u"qrScannerGrip"_s);
  grip_->setFixedHeight(Scale::px(Scale::w(16)));
  grip_->setCursor(Qt::SizeVerCursor);
  // The grip has no class of its own; its mouse events are handled in eventFilter(). Qt keeps
  // sending moves to the widget that was pressed, so a drag goes on after the pointer has left
  // this thin bar.
  grip_->installEventFilter(this);
  outer->addWidget(grip_);

  auto* scroll = new TransparentScrollArea;
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The body follows the width of the scroll area, and its content scrolls vertically when the
  // sheet is dragged lower than the content needs.
  scroll->setWidgetResizable(true);
  scroll->setFocusPolicy(Qt::NoFocus);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  const int pad = Scale::px(Scale::w(24));
  column->setContentsMargins(pad, 0, pad, pad);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* titleRow = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->setSpacing(Scale::px(Scale::w(4)));
  title_ = new ThemedLabel(QString(), TextRole::displaySmall);
  title_->setObjectName(u"qrScannerTitle"_s);
  subtitle_ = new ThemedLabel(QString(), TextRole::bodyMedium, color(AppColors::secondaryText));
  subtitle_->setObjectName(u"qrScannerSubtitle"_s);
  titles->addWidget(title_);
  titles->addWidget(subtitle_);
  titleRow->addLayout(titles, 1);
  close_ = new CloseModalButton([this] { dismiss(); });
  titleRow->addWidget(close_, 0, Qt::AlignTop);
  column->addLayout(titleRow);

  view_ = new QrCameraView;
  column->addWidget(view_, 0, Qt::AlignHCenter);

  auto* strip = new StatusFace;
  strip->setObjectName(u"qrScannerStatus"_s);
  auto* stripRow = new QHBoxLayout(strip);
  const int stripPad = Scale::px(Scale::w(12));
  stripRow->setContentsMargins(stripPad, stripPad, stripPad, stripPad);
  stripRow->setSpacing(Scale::px(Scale::w(8)));
  stripRow->addWidget(new SvgIcon(u"assets/icons/ic_check_circle.svg"_s,
                                  {.width = 20, .height = 20, .tint = color(kStatusBlue)}));
  status_ = new ThemedLabel(QString(), TextRole::titleSmall, color(kStatusBlue));
  status_->setObjectName(u"qrScannerStatusText"_s);
  status_->setTextFormat(Qt::PlainText);
  QFont bold = status_->font();
  bold.setBold(true);
  status_->setFont(bold);
  stripRow->addWidget(status_, 1);
  column->addWidget(strip);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  // The labels were created empty and get their first text here. This has to come after title_,
  // subtitle_, status_ and view_ are set, since retranslate() uses all four.
  retranslate();
  watchBox();

  // All signals are connected before start(), so that one emitted during the start, such as a
  // report that there is no camera, still arrives.
  connect(source_.get(), &BarcodeFrameSource::detected, this,
          [this](const QStringList& codes) { onDetect(codes); });
  connect(source_.get(), &BarcodeFrameSource::frameReady, view_, &QrCameraView::setFrame);
  connect(source_.get(), &BarcodeFrameSource::unavailable, this, [this] { view_->showNoCamera(); });
  source_->start();
}

// The disconnect covers the connections received by this sheet, detections and loss of the camera,
// so nothing emitted while stopping can call into a sheet being destroyed. The frame connection is
// received by view_ and stays; as a child widget, view_ still exists at this point and goes later,
// in the base destructor.
InventoryQrScannerSheet::~InventoryQrScannerSheet() {
  // The camera is released with the sheet.
  disconnect(source_.get(), nullptr, this, nullptr);
  source_->stop();
}

// A lambda holding the unique_ptr itself could be moved but not copied. The shared holder around
// it makes the builder copyable, as std::function demands of what it stores.
std::unique_ptr<Route> InventoryQrScannerSheet::route(std::unique_ptr<BarcodeFrameSource> source,
                                                      OnCode onCode, const Clock* clock) {
  auto held = std::make_shared<std::unique_ptr<BarcodeFrameSource>>(std::move(source));
  return std::make_unique<ModalRoute>(
      RouteSettings{u"qrScannerSheet"_s},
      [held, onCode = std::move(onCode), clock]() -> QWidget* {
        // The source leaves the holder here, so the builder is good for one sheet: a second call
        // would pass null to a constructor that dereferences the source.
        return new InventoryQrScannerSheet(std::move(*held), onCode, clock);
      },
      ModalRoute::Motion::slideUp);
}

// Without a root navigator the task ends at once, the source is dropped unused and the callback is
// not called. No clock is passed to route(), so the guard runs on the process's clock.
QCoro::Task<> InventoryQrScannerSheet::show(QWidget* context, OnCode onCode,
                                            std::unique_ptr<BarcodeFrameSource> source) {
  Navigator* navigator = rootNavigatorOf(context);
  if (!navigator) co_return;
  co_await navigator->push<bool>(route(std::move(source), std::move(onCode)));
}

void InventoryQrScannerSheet::onDetect(const QStringList& codes) {
  const std::optional<QString> code = guard_.accept(codes);
  if (!code) return;
  // The callback may close and delete this sheet, so its survival is checked before a member is
  // touched again. The code is a local copy and does not depend on the sheet.
  QPointer<InventoryQrScannerSheet> self(this);
  if (onCode_) onCode_(*code);
  if (!self) return;  // the callback closed the sheet
  ++processed_;
  retranslate();
}

// Runs at construction, on a language change and after each counted scan.
void InventoryQrScannerSheet::retranslate() {
  title_->setText(scannerText("inventory.invQrScannerTitle"));
  subtitle_->setText(scannerText("inventory.invQrScannerSubtitle"));
  status_->setText(processed_ == 0 ? u"Point camera at a SKU QR code"_s
                                   : u"%1 SKU scans processed"_s.arg(processed_));
  // The camera view does not follow language changes by itself, so the message is set again from
  // here.
  if (!view_->hasCamera()) view_->showNoCamera();
}

void InventoryQrScannerSheet::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  ModalFrame::changeEvent(event);
}

void InventoryQrScannerSheet::layoutBox() {
  const QSize room = size();
  // The wished width is the larger of the two measures, cut to the window: a wish of 1152 in a
  // window of 1000 gives 1000, with x at 0.
  const int width =
      std::min(room.width(), static_cast<int>(std::max(Scale::sw(0.6), Scale::w(800))));
  // With a window height of 1000 and a fraction of 0.82 the sheet is 820 high and its top lies at
  // 180.
  const int height = qRound(room.height() * fraction_);
  sheet_->setGeometry((room.width() - width) / 2, room.height() - height, width, height);
  // Square, as wide as the sheet allows while the title and the strip stay in view.
  const int pad = Scale::px(Scale::w(24));
  const int reserved = Scale::px(Scale::w(200));
  // At one pixel per unit, a sheet of 800 by 820 gives min(752, 620) = 620. A sheet 300 high would
  // leave 100, so the floor of 160 applies and the body scrolls.
  const int side = std::max(Scale::px(Scale::w(160)), std::min(width - 2 * pad, height - reserved));
  view_->setFixedSize(side, side);
}

// Downward movement is positive and shrinks the sheet: 50 pixels in a window of 1000 take 0.82 to
// 0.77. The height test prevents a division by zero before the window has a size.
void InventoryQrScannerSheet::dragBy(int dy) {
  if (height() <= 0) return;
  fraction_ = std::clamp(fraction_ - static_cast<double>(dy) / height(), kMinHeight, kMaxHeight);
  layoutBox();
}

// Turns a drag of the grip into dragBy() steps. dragFrom_ holds the pointer's last y, or -1 while
// no drag is under way, so moves without a press are ignored. Global coordinates are needed
// because the grip travels with the sheet, which would distort local ones.
bool InventoryQrScannerSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grip_) {
    // Read as a mouse event only in the mouse cases: the grip gets every other event too.
    const auto mouse = [event] { return static_cast<QMouseEvent*>(event); };
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        dragFrom_ = qRound(mouse()->globalPosition().y());
        return true;
      case QEvent::MouseMove:
        if (dragFrom_ >= 0) {
          const int y = qRound(mouse()->globalPosition().y());
          dragBy(y - dragFrom_);
          // The start moves along even when the fraction is at its limit, so turning back moves
          // the sheet at once instead of after the pointer has made up the overshoot.
          dragFrom_ = y;
        }
        return true;
      case QEvent::MouseButtonRelease:
        dragFrom_ = -1;
        return true;
      default:
        break;
    }
  }
  return ModalFrame::eventFilter(watched, event);
}

}  // namespace zelmora
