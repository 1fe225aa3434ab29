/*
 * Turns the failed kitchen prints of one order into a warning banner and carries its taps back to
 * the printer. A change in the printer's failure map makes the section read its order's failures
 * again, drop the old banner and build a new one from a copied list. Taps go the other way: the
 * banner calls the callbacks it was given, and these lock a weak pointer to the printer and go
 * through the free functions that reprint or clear. The banner does not edit its own rows, so the
 * outcome of a tap shows only at the next render.
 */
#include "app/presentation/features/pos_order/widgets/order_print_failure_banner.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/logger.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/widgets/pos_order_printer.h"
#include "app/presentation/features/pos_order/widgets/print_controls.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Sizes go through the width scale and come back as whole pixels, so paddings, gaps and the
// triangle grow together.
int unit(double units) {
  return Scale::px(Scale::w(units));
}

// The red warning triangle with its "!".
class FailureBannerTriangle : public QWidget {
 public:
  explicit FailureBannerTriangle(double size, QWidget* parent = nullptr) : QWidget(parent) {
    setFixedSize(unit(size), unit(size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the smoothed edges inside the widget. A 20 by 20 widget gives a box from (1,
    // 2) to (19, 19), 18 wide and 17 high.
    const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -1);
    QPolygonF triangle;
    triangle << QPointF(box.center().x(), box.top()) << box.bottomRight() << box.bottomLeft();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(PrintWarningColors::border));
    painter.drawPolygon(triangle);
    // The stroke is a ninth of the box's width, so 2 for a box 18 wide, and stays at 1.5 for boxes
    // narrower than 13.5.
    painter.setPen(QPen(color(AppColors::surface), std::max(1.5, box.width() / 9)));
    const double x = box.center().x();
    // The bar and the dot are placed by fractions of the height, so they follow the triangle's
    // size. With a top of 2 and a height of 17 the bar runs from 8.46 to 13.56 and the dot sits at
    // 16.28, drawn with the same pen.
    painter.drawLine(QPointF(x, box.top() + box.height() * 0.38),
                     QPointF(x, box.top() + box.height() * 0.68));
    painter.drawPoint(QPointF(x, box.top() + box.height() * 0.84));
  }
};

ButtonContainer* reprintButton(std::function<void()> onTap) {
  auto* label = new ThemedLabel(u"\u21BB "_s + t().common().reprint(), TextRole::labelLarge,
                                color(PrintWarningColors::text));
  label->setObjectName(u"reprintLabel"_s);
  auto* button = new ButtonContainer(
      label, std::move(onTap),
      {.compact = true,
       .decoration = BoxDecoration{.color = color(AppColors::surface),
                                   .borderColor = color(PrintWarningColors::border),
                                   .radius = 6},
       .padding = QMargins(unit(8), unit(4), unit(8), unit(4))});
  button->setObjectName(u"reprintStation"_s);
  return button;
}

InkwellWidget* closeCross(std::function<void()> onTap) {
  auto* icon = new SvgIcon(u"assets/icons/ic_close.svg"_s,
                           {.width = 16, .height = 16, .tint = color(AppColors::text)});
  auto* cross = new InkwellWidget(icon, std::move(onTap));
  cross->setObjectName(u"clearStation"_s);
  cross->setToolTip(t().common().clearWarning());
  cross->setCursor(Qt::PointingHandCursor);
  return cross;
}

}  // namespace

// A name or address that is set but empty counts as missing, so an empty name still falls through
// to the address.
QString failureStationLabel(const POSPrinterDevice& device) {
  if (device.name && !device.name->isEmpty()) return *device.name;
  if (device.ip && !device.ip->isEmpty()) return *device.ip;
  return {};
}

// The list is moved into the member first, and the code below reads only the member. The callbacks
// are not kept as fields: each button holds its own copy. An empty list leaves a hidden banner
// without rows; one failure gets a single row, without the header and its reprint-all button.
OrderPrintFailureBanner::OrderPrintFailureBanner(std::vector<KitchenPrintFailure> failures,
                                                 StationAction onReprint,
                                                 std::function<void()> onReprintAll,
                                                 StationAction onClear, QWidget* parent)
    : QWidget(parent), failures_(std::move(failures)) {
  setObjectName(u"orderPrintFailureBanner"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(unit(12), unit(10), unit(12), unit(10));
  outer->setSpacing(0);
  if (failures_.empty()) {
    hide();
    return;
  }
  const QString title = t().common().printKitchenFailed();
  // Captures by reference because it runs only inside this constructor. The tap handlers it
  // creates outlive the constructor, so they capture by value instead.
  auto rowOf = [&](const KitchenPrintFailure& failure, bool single) {
    auto* row = new QHBoxLayout;
    row->setSpacing(unit(8));
    if (single) row->addWidget(new FailureBannerTriangle(20), 0, Qt::AlignTop);
    const QString station = failureStationLabel(failure.device);
    // For a station "Bar" a single row begins with the title and "(Bar): ", since no header
    // carries the title; a row in a list begins with "• Bar: ".
    const QString head =
        single ? title + u" ("_s + station + u"): "_s : u"• "_s + station + u": "_s;
    const QString detail = failure.formatError(t());
    auto* headLabel = new ThemedLabel(head, TextRole::titleSmall,
                                      color(single ? PrintWarningColors::text : AppColors::text));
    headLabel->setObjectName(u"failureHead"_s);
    row->addWidget(headLabel, 0, Qt::AlignTop);
    auto* text = new ElidedLabel(detail, TextRole::bodyMedium, color(AppColors::secondaryText), 2);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setObjectName(u"failureText"_s);
    text->setMinimumWidth(0);
    // The Ignored policy makes the layout disregard the text's own width, so a long error cannot
    // widen the banner. With the stretch of 1 below, the text takes what the head and the buttons
    // leave over.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text, 1);
    // Both handlers get their own copy of the device, so a tap does not depend on a reference into
    // the list.
    const POSPrinterDevice device = failure.device;
    // Calling an empty std::function throws, so a callback that was not given turns the tap into a
    // no-op. The cross and the reprint-all button have the same guard.
    row->addWidget(reprintButton([onReprint, device] {
      if (onReprint) onReprint(device);
    }));
    row->addWidget(closeCross([onClear, device] {
      if (onClear) onClear(device);
    }));
    return row;
  };
  if (failures_.size() == 1) {
    outer->addLayout(rowOf(failures_.front(), true));
    return;
  }
  auto* header = new QHBoxLayout;
  header->setSpacing(unit(8));
  header->addWidget(new FailureBannerTriangle(26));
  auto* heading = new ThemedLabel(title, TextRole::titleMedium, color(PrintWarningColors::text));
  heading->setObjectName(u"failureTitle"_s);
  header->addWidget(heading, 1);
  auto* all = new ButtonContainer(t().common().reprintFailedItems(),
                                  [onReprintAll] {
                                    if (onReprintAll) onReprintAll();
                                  },
                                  {.background = color(PrintWarningColors::text),
                                   .compact = true,
                                   .padding = QMargins(unit(12), unit(6), unit(12), unit(6))});
  all->setObjectName(u"reprintAllStations"_s);
  header->addWidget(all);
  outer->addLayout(header);
  outer->addSpacing(unit(6));
  // Each row brings a gap of 4 above and 4 below. Before scaling, neighbouring rows are thus 8
  // apart and the first one is 10 below the header, counting the 6 added there.
  for (const KitchenPrintFailure& failure : failures_) {
    outer->addSpacing(unit(4));
    auto* row = rowOf(failure, false);
    auto* holder = new QWidget;
    holder->setObjectName(u"failureRow"_s);
    holder->setLayout(row);
    // A layout that sits directly on a widget takes margins from the style, so they are cleared to
    // line the row up with the header.
    row->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(holder);
    outer->addSpacing(unit(4));
  }
}

void OrderPrintFailureBanner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color(PrintWarningColors::border), 1));
  painter.setBrush(color(PrintWarningColors::lightFace));
  const double radius = Scale::px(Scale::r(8));
  // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole border inside the
  // widget. At a width of 100 the path runs from 0.5 to 99.5.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Hands the printer the order and device ids together with a callback. The callback owns copies of
// both ids, so it may run after the references passed here are gone. An error is only logged; the
// row in the banner is left as it is.
void reprintFailedStation(PosOrderPrinter& printer, const QString& orderId,
                          const POSPrinterDevice& device) {
  printer.reprintFailedJob(ReprintFailedJobEvent{
      orderId, device.id, [orderId, deviceId = device.id](std::optional<QString> error) {
        if (error)
          Logger::instance().w(u"Reprint of a failed kitchen job did not start: order "_s +
                                   orderId + u", station "_s + deviceId,
                               error);
      }});
}

void reprintFailedStations(PosOrderPrinter& printer, const QString& orderId,
                           const std::vector<KitchenPrintFailure>& failures) {
  // No result is looked at between stations, so a job that reports an error does not keep the
  // later ones from being asked. A station listed twice is asked twice.
  for (const KitchenPrintFailure& failure : failures)
    reprintFailedStation(printer, orderId, failure.device);
}

void clearFailedStation(PosOrderPrinter& printer, const QString& orderId,
                        const POSPrinterDevice& device) {
  printer.clearPrintFailure(orderId, device.id);
}

OrderPrintFailureSection::OrderPrintFailureSection(std::shared_ptr<PosOrderPrinter> printer,
                                                   QString orderId, QWidget* parent)
    : QWidget(parent), printer_(std::move(printer)), orderId_(std::move(orderId)) {
  setObjectName(u"orderPrintFailureSection"_s);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, unit(12));
  // With a failure map, its states drive render. Without a printer or a map there is nothing to
  // follow, so the section is rendered just once.
  if (printer_ && printer_->printFailures())
    bindState(this, *printer_->printFailures(), [this](const PrintFailureMap&) { render(); });
  else
    render();
}

// Replaces the banner as a whole instead of updating rows, so its handlers and its list come from
// the same reading of the failures.
void OrderPrintFailureSection::render() {
  std::vector<KitchenPrintFailure> failures =
      printer_ ? printer_->getFailuresForOrder(orderId_) : std::vector<KitchenPrintFailure>{};
  // The old banner may be the one whose tap changed the map: it goes once the tap is done.
  if (banner_) {
    // Deletion waits for the event loop, and hiding frees the banner's place in the layout until
    // then. Clearing the pointer keeps banner() from returning a widget that is about to go.
    banner_->hide();
    banner_->deleteLater();
    banner_ = nullptr;
  }
  // Hiding the whole section also removes its bottom margin, so an order without failures leaves
  // no gap.
  setVisible(!failures.empty());
  if (failures.empty()) return;
  // The handlers capture the printer weakly and the id by value, never the section. They do not
  // prolong the printer's life; a successful lock holds it for the length of the call, and a
  // failed one makes the tap do nothing.
  std::weak_ptr<PosOrderPrinter> weak = printer_;
  const QString id = orderId_;
  banner_ = new OrderPrintFailureBanner(
      failures,
      [weak, id](const POSPrinterDevice& device) {
        if (auto p = weak.lock()) reprintFailedStation(*p, id, device);
      },
      [weak, id, failures] {
        if (auto p = weak.lock()) reprintFailedStations(*p, id, failures);
      },
      [weak, id](const POSPrinterDevice& device) {
        if (auto p = weak.lock()) clearFailedStation(*p, id, device);
      });
  column_->addWidget(banner_);
  // A child added to a parent that is already visible stays hidden until it is shown.
  banner_->show();
}

}  // namespace zelmora
