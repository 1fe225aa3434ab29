/*
 * Draws a paging bar from one PaginationParams value and reports the user's choices through two
 * callbacks, without changing the page itself. setParams compares the new value with the stored
 * one and does nothing, updates the row in place for a busy change, or runs rebuild, which refills
 * the texts, the size box and the button row. relayout arranges the same widgets for the current
 * width. Each refill ends in fitNarrowRow, since the narrow form takes its height from the buttons
 * just made.
 */
#include "app/presentation/kit/pagination_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

using namespace units;

namespace {
constexpr QRgb kGreyOutline = 0xFFD3D6D9;
}

// Rounds up by adding pageSize - 1 before the division: 41 items at 10 a page give (41 + 9) / 10 =
// 5. No items, or a page size of zero or less, count as one page, so the row has a page 1 to show
// and nothing is divided by zero.
int PaginationWindow::pageCount(int totalItems, int pageSize) {
  if (totalItems <= 0 || pageSize <= 0) return 1;
  return (totalItems + pageSize - 1) / pageSize;
}

// Above seven pages the result has seven entries wherever c stands, so the row keeps its number of
// slots while the user pages. With n = 10, page 4 gives 1 2 3 4 5 ... 10, page 5 gives 1 ... 4 5 6
// ... 10, and page 7 gives 1 ... 6 7 8 9 10, because 7 < 10 - 3 fails.
std::vector<int> PaginationWindow::pageNumbers(int c, int n) {
  std::vector<int> out;
  if (n <= 7) {
    for (int i = 1; i <= n; ++i) out.push_back(i);
  } else if (c <= 4) {
    out = {1, 2, 3, 4, 5, kEllipsis, n};
  } else if (c < n - 3) {
    out = {1, kEllipsis, c - 1, c, c + 1, kEllipsis, n};
  } else {
    out = {1, kEllipsis, n - 4, n - 3, n - 2, n - 1, n};
  }
  return out;
}

// Page 3 at 20 a page over 45 items gives 41 to 45: the start is 2 * 20 + 1, and the end is cut
// from 60 to the total. currentPage counts from 1 and is not clamped here.
std::pair<int, int> PaginationWindow::itemsRange(int currentPage, int pageSize, int totalItems) {
  if (totalItems <= 0) return {0, 0};
  return {(currentPage - 1) * pageSize + 1, std::min(currentPage * pageSize, totalItems)};
}

PaginationWidget::PaginationWidget(PaginationParams params, std::function<void(int)> onPageChanged,
                                   std::function<void(int)> onPageSizeChanged, QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      onPageChanged_(std::move(onPageChanged)),
      onPageSizeChanged_(std::move(onPageSizeChanged)) {
  info_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  info_->setObjectName(u"paginationInfo"_s);

  sizeSelector_ = new QWidget;
  auto* sizeRow = new QHBoxLayout(sizeSelector_);
  sizeRow->setContentsMargins(0, 0, 0, 0);
  sizeBox_ = new QComboBox;
  sizeBox_->setObjectName(u"pageSize"_s);
  perPage_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText));
  sizeRow->addWidget(sizeBox_);
  sizeRow->addWidget(perPage_);
  // activated fires only for a choice made by the user. rebuild clears and refills the box, and
  // with currentIndexChanged that would be reported as a new page size.
  connect(sizeBox_, &QComboBox::activated, this, [this](int index) {
    if (onPageSizeChanged_ && index >= 0) onPageSizeChanged_(sizeBox_->itemData(index).toInt());
  });

  controls_ = new QWidget;
  controlsRow_ = new QHBoxLayout(controls_);
  controlsRow_->setContentsMargins(0, 0, 0, 0);
  controlsRow_->setSpacing(Scale::px(4_w));

  tail_ = new QWidget;
  auto* tailRow = new QHBoxLayout(tail_);
  tailRow->setContentsMargins(0, 0, 0, 0);
  tailRow->addWidget(sizeSelector_);
  tailRow->addWidget(controls_);

  scroller_ = new QScrollArea(this);
  // An explicit hide keeps the scroller out of sight when the bar is shown; relayout shows it for
  // the narrow form.
  scroller_->hide();
  scroller_->setObjectName(u"paginationScroller"_s);
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidgetResizable(true);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The narrow row shows the face the bar sits on; its buttons take the focus, not the row.
  scroller_->viewport()->setAutoFillBackground(false);
  scroller_->setFocusPolicy(Qt::NoFocus);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(8_h));
  rebuild();
  // The column is still empty, so this first call builds a layout even when the width agrees with
  // the initial wide_.
  relayout();
}

void PaginationWidget::setParams(PaginationParams params) {
  if (params == params_) return;
  // The old values with the new loading flag: if they equal the new params, nothing else changed
  // and the page buttons can stay. The flag has to be read before params is moved from.
  PaginationParams busyOnly = params_;
  busyOnly.isLoading = params.isLoading;
  params_ = std::move(params);
  // applyBusy replaces the first and last entries of the row, so both arrows must already be
  // there.
  if (busyOnly == params_ && controlsRow_->count() >= 2) {
    applyBusy();
    return;
  }
  rebuild();
}

// Only the busy flag changed: the page buttons turn inert or live in place, the two arrows are
// made again for their colours.
void PaginationWidget::applyBusy() {
  const auto& p = params_;
  const int pages = PaginationWindow::pageCount(p.totalItems, p.pageSize);
  sizeBox_->setEnabled(!p.isLoading);
  // Skips the arrows at both ends; the "..." labels between the page buttons fail the cast and
  // stay as they are.
  for (int i = 1; i + 1 < controlsRow_->count(); ++i)
    if (auto* button = qobject_cast<ButtonContainer*>(controlsRow_->itemAt(i)->widget())) {
      button->setInactive(p.isLoading);
      // The number keeps its colour on the page's face (the inactive look would leave it white
      // on the bar once the load ends).
      button->label()->setTextColor(button->property("current").toBool() ? QColor(Qt::white)
                                                                         : color(AppColors::text));
    }
  const auto replace = [this](int at, QWidget* button) {
    // takeAt hands over the layout item, and deleting that does not delete its widget, so both go
    // here. Deleting at once also leaves one button of each name for fitNarrowRow to find.
    QLayoutItem* old = controlsRow_->takeAt(at);
    delete old->widget();
    delete old;
    controlsRow_->insertWidget(at, button);
  };
  replace(0, buildNavigationButton(u"previous"_s, p.currentPage >= 2 && !p.isLoading,
                                   p.currentPage - 1));
  // The last index is read while the old arrow is still in the row, so it is that arrow's own
  // slot.
  replace(
      controlsRow_->count() - 1,
      buildNavigationButton(u"next"_s, p.currentPage < pages && !p.isLoading, p.currentPage + 1));
  fitNarrowRow();
}

// The name serves both as object name, by which fitNarrowRow finds the button, and as the choice
// of text: anything but "previous" reads as next. The target page is fixed when the button is
// made, so a page change needs a new button.
QWidget* PaginationWidget::buildNavigationButton(const QString& name, bool enabled, int page) {
  ButtonOptions options;
  options.height = 32;
  options.compact = true;
  options.padding = QMargins(Scale::px(12_w), 0, Scale::px(12_w), 0);
  options.disabled = !enabled;
  options.decoration = BoxDecoration{
      Qt::transparent, color(enabled ? AppColors::primary : AppColors::secondaryLabel), 1, 8};
  options.disabledColor = Qt::transparent;
  auto* button = new ButtonContainer(
      kitText(name == u"previous"_s ? "common.previous" : "common.next"),
      [this, page] {
        if (onPageChanged_) onPageChanged_(page);
      },
      options);
  button->setObjectName(name);
  button->label()->setRole(TextRole::labelLarge);
  // The brand orange reads under 4.5:1 on the page's grey: its text shade.
  button->label()->setTextColor(
      color(enabled ? AppColors::primaryText : AppColors::secondaryLabel));
  return button;
}

void PaginationWidget::rebuild() {
  const auto& p = params_;
  const int pages = PaginationWindow::pageCount(p.totalItems, p.pageSize);
  const auto [start, end] = PaginationWindow::itemsRange(p.currentPage, p.pageSize, p.totalItems);
  info_->setText(
      t().common().showingItemsOfTotal({.end = end, .start = start, .total = p.totalItems}));
  perPage_->setText(kitText("common.perPage"));

  sizeBox_->clear();
  for (int option : p.pageSizeOptions) sizeBox_->addItem(QString::number(option), option);
  // findData answers -1 for a page size that is not among the options, which leaves the box
  // without a selection.
  sizeBox_->setCurrentIndex(sizeBox_->findData(p.pageSize));
  sizeBox_->setEnabled(!p.isLoading);

  while (QLayoutItem* item = controlsRow_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  controlsRow_->addWidget(
      buildNavigationButton(u"previous"_s, p.currentPage >= 2 && !p.isLoading, p.currentPage - 1));
  for (int number : PaginationWindow::pageNumbers(p.currentPage, pages)) {
    if (number == PaginationWindow::kEllipsis) {
      auto* dots = new ThemedLabel(u"..."_s, TextRole::bodySmall, color(AppColors::secondaryText));
      dots->setObjectName(u"ellipsis"_s);
      controlsRow_->addWidget(dots);
      continue;
    }
    const bool current = number == p.currentPage;
    ButtonOptions options;
    options.width = 32;
    options.height = 32;
    options.compact = true;
    options.disabled = p.isLoading;
    options.decoration =
        BoxDecoration{current ? color(AppColors::primary) : QColor(Qt::transparent),
                      current ? std::nullopt : std::optional(color(kGreyOutline)), 1, 4};
    auto* button = new ButtonContainer(
        QString::number(number),
        [this, number] {
          if (onPageChanged_) onPageChanged_(number);
        },
        options);
    button->setObjectName(u"page_%1"_s.arg(number));
    // applyBusy reads this property back to choose the number's colour, as the button itself is
    // not made again there.
    button->setProperty("current", current);
    button->label()->setRole(current ? TextRole::labelLarge : TextRole::bodySmall);
    button->label()->setTextColor(current ? QColor(Qt::white) : color(AppColors::text));
    controlsRow_->addWidget(button);
  }
  controlsRow_->addWidget(
      buildNavigationButton(u"next"_s, p.currentPage < pages && !p.isLoading, p.currentPage + 1));
  fitNarrowRow();
}

// Runs on each resize but does its work only when the width crosses kWideFrom, or when the column
// is still empty. The widgets are kept and moved between the two forms; only the layout items
// around them are made again.
void PaginationWidget::relayout() {
  const bool wide = width() >= kWideFrom;
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (column->count() > 0 && wide == wide_) return;
  wide_ = wide;
  while (QLayoutItem* item = column->takeAt(0)) {
    if (item->layout()) {
      while (QLayoutItem* inner = item->layout()->takeAt(0)) delete inner;
    }
    delete item;
  }
  // Takes the row back from the scroll area, which otherwise owns the widget it was given. In the
  // wide form there is none to take and the call does nothing.
  scroller_->takeWidget();
  tail_->setParent(this);
  if (wide) {
    scroller_->hide();
    fitNarrowRow();
    auto* row = new QHBoxLayout;
    row->addWidget(info_);
    row->addStretch(1);
    row->addWidget(tail_);
    static_cast<QHBoxLayout*>(tail_->layout())->setSpacing(Scale::px(16_w));
    column->addLayout(row);
  } else {
    static_cast<QHBoxLayout*>(tail_->layout())->setSpacing(Scale::px(12_w));
    column->addWidget(info_);
    scroller_->setWidget(tail_);
    tail_->setAutoFillBackground(false);  // set by setWidget
    fitNarrowRow();
    column->addWidget(scroller_);
    scroller_->show();
  }
  // setParent hides a widget, so the row has to be shown again in either form.
  tail_->show();
}

void PaginationWidget::fitNarrowRow() {
  // The scrolled row keeps its words whole: it scrolls sideways instead of squeezing them. (The
  // wide row may squeeze them rather than widen the window.)
  for (const char* name : {"previous", "next"})
    if (auto* button = controls_->findChild<ButtonContainer*>(QString::fromLatin1(name)))
      button->setSizePolicy(wide_ ? QSizePolicy::Preferred : QSizePolicy::Minimum,
                            QSizePolicy::Fixed);
  // The size policies above are set in both forms, so buttons coming back from the narrow row may
  // shrink again.
  if (wide_) return;
  // The height follows the row because both scroll bars are off. The jump to the right end below
  // is queued, as the bar's maximum is right only once the new row has been laid out.
  scroller_->setFixedHeight(tail_->sizeHint().height());
  // The next button is seen first, also once the row was made again.
  QMetaObject::invokeMethod(
      scroller_, [bar = scroller_->horizontalScrollBar()] { bar->setValue(bar->maximum()); },
      Qt::QueuedConnection);
}

// Labels in the row take no Tab focus and drop out through the policy test. The pointers last
// until the row changes: a busy change alone already replaces both arrows.
std::vector<QWidget*> PaginationWidget::tabStops() const {
  std::vector<QWidget*> stops{sizeBox_};
  for (int i = 0; i < controlsRow_->count(); ++i)
    if (QWidget* w = controlsRow_->itemAt(i)->widget(); w && w->focusPolicy() & Qt::TabFocus)
      stops.push_back(w);
  return stops;
}

void PaginationWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void PaginationWidget::changeEvent(QEvent* event) {
  // The texts are looked up only in rebuild and the arrow builder, so a new language needs the
  // whole row made again.
  if (event->type() == QEvent::LanguageChange) rebuild();
  QWidget::changeEvent(event);
}

}  // namespace zelmora
