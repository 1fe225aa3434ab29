#include "app/presentation/features/inventory/dashboard/screens/inventory_dashboard_screen.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <cmath>

#include "app/common/di/app_handler.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/dashboard/widgets/dashboard_chart_card.h"
#include "app/presentation/features/inventory/shell/inventory_routes.h"
#include "app/presentation/features/inventory/shell/widgets/inventory_menu_widget.h"
#include "app/presentation/features/inventory/warning_stock/widgets/warning_stock_card_texts.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

namespace dc = dashboard_colors;

int dashPx(double units) {
  return Scale::px(Scale::w(units));
}

QString dashOneDecimal(double value) {
  return QString::fromStdString(fixedHalfAway(value, 1));
}

// A white rounded face behind a section.
class DashboardFace : public QWidget {
 public:
  explicit DashboardFace(QRgb fill = AppColors::surface, QWidget* parent = nullptr)
      : QWidget(parent), fill_(fill) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(fill_));
    p.drawRoundedRect(rect(), Scale::r(12), Scale::r(12));
  }

 private:
  QRgb fill_;
};

// A horizontal bar over a grey track: `share` of its width (the top ten) or, upright, of its
// height (a warehouse's value).
class DashboardBar : public QWidget {
 public:
  DashboardBar(double share, bool upright, QWidget* parent = nullptr)
      : QWidget(parent), share_(std::clamp(share, 0.0, 1.0)), upright_(upright) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  double share() const { return share_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(AppColors::disabled));
    const double r = upright_ ? Scale::r(6) : height() / 2.0;
    p.drawRoundedRect(rect(), r, r);
    if (share_ <= 0) return;
    QRectF bar(rect());
    if (upright_) {
      bar.setTop(bar.bottom() - bar.height() * share_);
      QLinearGradient fade(bar.topLeft(), bar.bottomLeft());
      fade.setColorAt(0, QColor::fromRgb(dc::accent));
      fade.setColorAt(1, QColor::fromRgb(dc::accent).lighter(130));
      p.setBrush(fade);
    } else {
      bar.setWidth(bar.width() * share_);
      p.setBrush(QColor::fromRgb(dc::accent));
    }
    p.drawRoundedRect(bar, r, r);
    if (upright_) {
      // The open marker at the top of the track.
      p.setBrush(Qt::white);
      p.setPen(QPen(QColor::fromRgb(dc::accent), 1.5));
      const double d = std::min(width(), height()) * 0.3;
      p.drawEllipse(QPointF(width() / 2.0, d), d / 2, d / 2);
    }
  }

 private:
  double share_;
  bool upright_;
};

// One segment of the period picker: the chosen one filled, the others bare.
class DashboardSegment : public QAbstractButton {
 public:
  DashboardSegment(const QString& text, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(Theme::font(TextRole::labelMedium));
    setFixedHeight(dashPx(32));
    fade_.setDuration(200);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  }
  void setChosen(bool chosen) {
    if (chosen == isChecked()) return;
    setChecked(chosen);
    fade_.stop();
    if (isVisible()) fade_.start();
    update();
  }
  QSize sizeHint() const override {
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return {QFontMetrics(bold).horizontalAdvance(text()) + dashPx(28), dashPx(32)};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double shown =
        fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
    QColor face = QColor::fromRgb(AppColors::primary);
    face.setAlphaF(isChecked() ? shown : 0.0);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
    if (hasFocus()) {
      p.setPen(QPen(QColor::fromRgb(AppColors::focusFrame), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), Scale::r(8), Scale::r(8));
    }
    QFont f = font();
    if (isChecked()) f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(QColor::fromRgb(isChecked() ? AppColors::surface : AppColors::secondaryText));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }

 private:
  QVariantAnimation fade_;
};

// The small dot before an alert, in the row's colour.
class DashboardDot : public QWidget {
 public:
  explicit DashboardDot(QRgb colour) : colour_(colour) { setFixedSize(dashPx(8), dashPx(8)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(colour_));
    p.drawEllipse(rect());
  }

 private:
  QRgb colour_;
};

ThemedLabel* dashLabel(const QString& text, TextRole role, QRgb colour = AppColors::text,
                       const QString& name = {}) {
  auto* label = new ThemedLabel(text, role, QColor::fromRgba(colour));
  if (!name.isEmpty()) label->setObjectName(name);
  return label;
}

QString dashHex(QRgb c) {
  return u"#%1"_s.arg(c & 0xFFFFFF, 6, 16, QChar(u'0'));
}

// A label on a face of its own; the text colour is kept in the style sheet, which would
// otherwise replace it.
void dashFace(ThemedLabel* label, QRgb text, QRgb face, int radius, const QString& padding) {
  const QString sheet = u"color: %1; background: %2; border-radius: %3px; padding: %4;"_s.arg(
      dashHex(text), dashHex(face), QString::number(radius), padding);
  label->setTextColor(QColor::fromRgb(text));
  label->setStyleSheet(sheet);
  label->setProperty("dashFace", sheet);
  if (label->property("dashFaceFollows").toBool()) return;
  label->setProperty("dashFaceFollows", true);
  // A scale change restyles the label bare: its face goes back on after that.
  followScale(label, [label] { label->setStyleSheet(label->property("dashFace").toString()); });
}

// A small chip: text in `text` on the tint of `hue`.
ThemedLabel* dashChip(const QString& text, QRgb hue, QRgb textColour, const QString& name) {
  auto* chip = dashLabel(text, TextRole::labelSmall, textColour, name);
  dashFace(chip, textColour, dc::tint(hue), dashPx(8), u"2px 8px"_s);
  return chip;
}

QVBoxLayout* dashColumn(QWidget* owner, int pad) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(pad, pad, pad, pad);
  column->setSpacing(dashPx(8));
  return column;
}

void dashClear(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    // A nested layout is its own item.
    if (QLayout* inner = item->layout()) dashClear(inner);
    delete item;
  }
}

}  // namespace

namespace dashboard_colors {
QRgb tint(QRgb hue) {
  const auto mix = [](int c) { return (c * 10 + 255 * 90) / 100; };
  return qRgb(mix(qRed(hue)), mix(qGreen(hue)), mix(qBlue(hue)));
}
QRgb rankColour(int rank) {
  switch (rank) {
    case 1:
      return gold;
    case 2:
      return silver;
    case 3:
      return bronze;
    default:
      return rankGrey;
  }
}
}  // namespace dashboard_colors

namespace dashboard_view {

std::optional<double> changePercent(double current, double previous) {
  if (previous == 0) return std::nullopt;
  return (current - previous) / previous * 100;
}

QString changeText(double change) {
  return dashOneDecimal(std::abs(change)) + u"%"_s;
}

QString comparisonLabel(const InventoryDashboardState& s) {
  const auto& tr = t().inventory();
  const auto change = changePercent(s.currentPeriodTxCount, s.previousPeriodTxCount);
  if (s.isComparativeLoading) return tr.invDashboardRecentTransSub();
  if (s.comparisonFailed) return tr.failedToLoadTransactions();
  if (!change) return tr.invDashboardRecentTransSub();
  return (*change >= 0 ? u"\u2191 "_s : u"\u2193 "_s) + dashOneDecimal(std::abs(*change)) +
         u"% vs "_s + QString::number(s.previousPeriodTxCount) + u" "_s +
         tr.invDashboardVsPrevPeriod();
}

int transactionsValue(const InventoryDashboardState& s) {
  return s.currentPeriodTxCount >= 1 ? s.currentPeriodTxCount
                                     : static_cast<int>(s.recentTransactions.size());
}

double barShare(double value, double scale) {
  const double share = value / scale;
  return share > 0 ? share : 0.02;
}

QString alertLeftText(const WarningStockModel& alert) {
  // The stock map is keyed by unit code: read it as the warning report's card does.
  const auto card = warning_card::cardTexts(alert, 0, std::nullopt);
  QString text = card.stock;
  if (card.unitControl != warning_card::UnitControl::notAvailable && !card.unitLabel.isEmpty())
    text += u" "_s + card.unitLabel;
  return text + u" "_s + t().inventory().invDashboardLeft();
}

QString alertStatusName(WarningStockStatusEnum status) {
  switch (status) {
    case WarningStockStatusEnum::inStock:
      return u"inStock"_s;
    case WarningStockStatusEnum::warningStock:
      return u"warningStock"_s;
    case WarningStockStatusEnum::outOfStock:
      return u"outOfStock"_s;
    case WarningStockStatusEnum::unknown:
      break;
  }
  return u"unknown"_s;
}

bool isOutgoing(const RequestTransactionModel& r) {
  using T = inventory::TransactionTypeEnum;
  if (!r.transactionType || *r.transactionType == T::unknown) return false;
  return *r.transactionType >= T::transferFromWarehousesToVendors;
}

QString dateBoxText(const RequestTransactionModel& r) {
  if (!r.execDate) return u"-"_s;
  const DateTime local = r.execDate->toLocal();
  return QString::number(local.day()) + u"/"_s + QString::number(local.month());
}

QString topIngredientMeta(const IngredientTransactionStatModel& stat) {
  return u"\u2205 "_s + dashOneDecimal(stat.medianQty) + u" \u00B7 \u03A3 "_s +
         dashOneDecimal(stat.totalQty);
}

}  // namespace dashboard_view

InventoryDashboardScreen::InventoryDashboardScreen(std::shared_ptr<InventoryDashboardCubit> holder,
                                                   InventorySection section, QWidget* parent)
    : QWidget(parent), holder_(std::move(holder)), section_(section) {
  setObjectName(u"inventoryDashboardScreen"_s);
  const auto& tr = t().inventory();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new InventoryContentAppBar(tr.invMenuDashboard()));
  content_ = new QStackedWidget;
  column->addWidget(content_, 1);

  auto* loading = new QWidget;
  loading->setObjectName(u"loading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new FoldingCube(QColor::fromRgb(dc::accent), 40), 0, Qt::AlignCenter);
  content_->addWidget(loading);
  errorText_ = dashLabel({}, TextRole::bodyMedium, dc::redText, u"dashboardError"_s);
  errorText_->setWordWrap(true);
  auto* error = new QWidget;
  error->setObjectName(u"error"_s);
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->addWidget(errorText_, 0, Qt::AlignCenter);
  content_->addWidget(error);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(u"sections"_s);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // A page narrower than the cards' least widths scrolls sideways rather than cut them.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* page = new QWidget;
  auto* sections = new QVBoxLayout(page);
  const int pad = dashPx(16);
  sections->setContentsMargins(pad, pad, pad, pad);
  sections->setSpacing(pad);
  // The phone's one column takes the window's width: nothing there scrolls sideways.
  if (phone_) {
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    page_ = page;
    page->installEventFilter(this);
  }
  scroll->setWidget(page);
  content_->addWidget(scroll);

  // Top bar: title and "Live", the period picker and the restock report.
  topBar_ = new QWidget;
  titleRow_ = new QWidget;
  auto* titleLine = new QHBoxLayout(titleRow_);
  titleLine->setContentsMargins(0, 0, 0, 0);
  titleLine->addWidget(dashLabel(tr.invMenuDashboard(), TextRole::titleLarge));
  titleLine->addWidget(dashChip(tr.invDashboardLive(), dc::green, dc::greenText, u"live"_s));
  titleLine->addStretch(1);
  controls_ = new QWidget;
  // The picker and the restock report wrap on a narrow page.
  auto* controlLine = new FlowLayout(controls_, dashPx(8));
  controlLine->setContentsMargins(0, 0, 0, 0);
  auto* picker = new DashboardFace(AppColors::disabled);
  auto* pickerLine = new QHBoxLayout(picker);
  pickerLine->setContentsMargins(dashPx(4), dashPx(4), dashPx(4), dashPx(4));
  pickerLine->setSpacing(dashPx(4));
  for (DashboardPeriod period :
       {DashboardPeriod::last7Days, DashboardPeriod::thisMonth, DashboardPeriod::lastMonth}) {
    auto* segment = new DashboardSegment(dashboardPeriodLabel(period));
    connect(segment, &QAbstractButton::clicked, this, [this, period] {
      // The segment shown chosen stays so until the holder says otherwise.
      segments_[static_cast<std::size_t>(period)]->setChecked(period ==
                                                              holder_->state().selectedPeriod);
      holder_->setPeriod(period);
    });
    segment->setObjectName(u"period%1"_s.arg(static_cast<int>(period)));
    pickerLine->addWidget(segment);
    segments_.push_back(segment);
  }
  controlLine->addWidget(picker);
  restock_ = new ButtonContainer(tr.invDashboardRestockReport(),
                                 [this] { open(InventoryRouteName::warningStock); },
                                 {.height = 40,
                                  .compact = true,
                                  .decoration = BoxDecoration{.color = color(AppColors::surface),
                                                              .borderColor = color(dc::accentText),
                                                              .radius = 8},
                                  .padding = QMargins(dashPx(12), 0, dashPx(12), 0)});
  restock_->setObjectName(u"restockReport"_s);
  // The button whitens its label on a scale change; this one keeps its orange.
  const auto restockInk = [this] {
    if (restock_->label()) restock_->label()->setTextColor(color(dc::accentText));
  };
  restockInk();
  followScale(restock_, restockInk);
  controlLine->addWidget(restock_);
  auto* topLine = new QGridLayout(topBar_);
  topLine->setContentsMargins(0, 0, 0, 0);
  sections->addWidget(topBar_);
  layoutTopBar();

  // Quick actions.
  // On the phone every grid is one column.
  const auto line = [this]() -> QBoxLayout* {
    return phone_ ? static_cast<QBoxLayout*>(new QVBoxLayout)
                  : static_cast<QBoxLayout*>(new QHBoxLayout);
  };
  QBoxLayout* quick = line();
  quick->setSpacing(pad);
  const struct {
    QString text;
    QRgb hue;
    QString route;
    std::any args;
  } actions[] = {
      {tr.invDashboardQuickAudit(), dc::accentText, InventoryRouteName::auditModify,
       InventoryAuditModifyArgs{}},
      {tr.invDashboardQuickImport(), 0xFF1D4ED8, InventoryRouteName::inboundModify,
       RequestInboundModifyArgs{}},
      {tr.invDashboardQuickLost(), dc::redText, InventoryRouteName::lostGoods, {}},
  };
  for (int i = 0; i < 3; ++i) {
    const auto& a = actions[i];
    quick_[i] =
        new ButtonContainer(a.text, [this, route = a.route, args = a.args] { open(route, args); },
                            {.height = 64, .background = color(a.hue)});
    quick_[i]->setObjectName(u"quickAction%1"_s.arg(i));
    quick->addWidget(quick_[i]);
  }
  sections->addLayout(quick);

  // Metric cards.
  QBoxLayout* cards = line();
  cards->setSpacing(pad);
  for (int i = 0; i < 4; ++i) {
    DashboardMetricCard& m = metrics_[i];
    m.card = new DashboardFace;
    m.card->setObjectName(u"metric%1"_s.arg(i));
    auto* inner = dashColumn(m.card, dashPx(14));
    auto* head = new QHBoxLayout;
    m.title = dashLabel({}, TextRole::labelMedium, AppColors::secondaryText);
    head->addWidget(m.title, 1);
    m.spinner = new CircleSpinner(color(dc::accent), 16);
    m.spinner->hide();
    head->addWidget(m.spinner);
    m.badge = dashLabel({}, TextRole::labelSmall);
    m.badge->setObjectName(u"badge"_s);
    m.badge->hide();
    head->addWidget(m.badge);
    inner->addLayout(head);
    m.value = dashLabel({}, TextRole::headlineSmall, AppColors::text, u"value"_s);
    inner->addWidget(m.value);
    m.subtitle = dashLabel({}, TextRole::bodySmall, dc::greenText, u"subtitle"_s);
    inner->addWidget(m.subtitle);
    inner->addStretch(1);
    cards->addWidget(m.card);
  }
  sections->addLayout(cards);

  // Stock value per warehouse.
  warehouses_ = new DashboardFace;
  warehouses_->setObjectName(u"warehouseValues"_s);
  auto* wInner = dashColumn(warehouses_, dashPx(14));
  auto* wHead = new QHBoxLayout;
  wHead->addWidget(
      dashLabel(u"\u2587 "_s + tr.invDashboardTotalStockValue(), TextRole::titleSmall));
  wHead->addStretch(1);
  viewAll_ = new ButtonContainer(
      tr.invDashboardViewAll() + u" \u2192"_s, [this] { open(InventoryRouteName::warehouses); },
      {.height = 28,
       .compact = true,
       .decoration = BoxDecoration{.color = Qt::transparent, .radius = 6},
       .padding = QMargins(dashPx(6), 0, dashPx(6), 0)});
  viewAll_->setObjectName(u"viewAll"_s);
  if (viewAll_->label()) {
    viewAll_->label()->setTextColor(color(dc::accentText));
    viewAll_->label()->setRole(TextRole::labelMedium);
  }
  wHead->addWidget(viewAll_);
  wInner->addLayout(wHead);
  warehouseScroll_ = new QScrollArea;
  warehouseScroll_->setObjectName(u"warehouseBars"_s);
  warehouseScroll_->setFrameShape(QFrame::NoFrame);
  warehouseScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  warehouseScroll_->setWidgetResizable(true);
  warehouseScroll_->setFixedHeight(dashPx(190));
  warehouseScroll_->setFocusPolicy(Qt::NoFocus);  // the slots are the stops
  warehouseScroll_->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
  wInner->addWidget(warehouseScroll_);
  sections->addWidget(warehouses_);

  chart_ = new DashboardChartCard;
  sections->addWidget(chart_);

  QBoxLayout* pair = line();
  pair->setSpacing(pad);
  alerts_ = new DashboardFace;
  alerts_->setObjectName(u"alerts"_s);
  dashColumn(alerts_, dashPx(14));
  top_ = new DashboardFace;
  top_->setObjectName(u"topIngredients"_s);
  dashColumn(top_, dashPx(14));
  pair->addWidget(alerts_, 1);
  pair->addWidget(top_, 1);
  sections->addLayout(pair);
  transactions_ = new DashboardFace;
  transactions_->setObjectName(u"transactions"_s);
  dashColumn(transactions_, dashPx(14));
  sections->addWidget(transactions_);
  sections->addStretch(1);

  // Keyboard order: the segments, the restock report, the quick actions, "View all", the slots.
  QWidget* previous = segments_.front();
  for (QWidget* next : {static_cast<QWidget*>(segments_[1]), static_cast<QWidget*>(segments_[2]),
                        static_cast<QWidget*>(restock_), static_cast<QWidget*>(quick_[0]),
                        static_cast<QWidget*>(quick_[1]), static_cast<QWidget*>(quick_[2]),
                        static_cast<QWidget*>(viewAll_)}) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  }
  for (auto* segment : segments_) segment->installEventFilter(this);

  binding_ = bindState(this, *holder_, [this](const InventoryDashboardState& s) { render(s); });
}

bool InventoryDashboardScreen::eventFilter(QObject* watched, QEvent* event) {
  // A new width only: the heights it sets change the page's height alone.
  if (watched == page_ && event->type() == QEvent::Resize &&
      static_cast<QResizeEvent*>(event)->oldSize().width() != page_->width())
    fitCards(page_->width());
  // Left and Right move between the segments.
  if (event->type() == QEvent::KeyPress) {
    const auto it = std::find(segments_.begin(), segments_.end(), watched);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (it != segments_.end() && (key == Qt::Key_Left || key == Qt::Key_Right)) {
      const auto at = static_cast<int>(it - segments_.begin()) + (key == Qt::Key_Left ? -1 : 1);
      if (at >= 0 && at < static_cast<int>(segments_.size()))
        segments_[static_cast<std::size_t>(at)]->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QAbstractButton* InventoryDashboardScreen::segment(DashboardPeriod period) const {
  return segments_[static_cast<std::size_t>(period)];
}

QString InventoryDashboardScreen::shownContent() const {
  return content_->currentWidget()->objectName();
}

void InventoryDashboardScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_) return;
  started_ = true;
  unawaited(holder_->loadData());
}

void InventoryDashboardScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutTopBar();
  // The phone's column is as wide as the page it scrolls (its scroll bar off the screen's).
  if (!phone_) fitCards(width());
}

void InventoryDashboardScreen::fitCards(int pageWidth) {
  // The quick actions at 2.8 and the metric cards at 1.6, width to height.
  const int pad = dashPx(16);
  const int inner = pageWidth - 2 * pad;
  const int third = (inner - 2 * pad) / 3;
  const int quarter = (inner - 3 * pad) / 4;
  // The phone: one column, at 4.5, 2.8 and 1.2.
  const int quickWidth = phone_ ? inner : third;
  const int cardWidth = phone_ ? inner : quarter;
  const int panelWidth = phone_ ? inner : (inner - pad) / 2;
  for (auto* q : quick_)
    q->setFixedHeight(std::max(dashPx(48), static_cast<int>(quickWidth / (phone_ ? 4.5 : 2.8))));
  for (auto& m : metrics_)
    m.card->setMinimumHeight(
        std::max(dashPx(110), static_cast<int>(cardWidth / (phone_ ? 2.8 : 1.6))));
  alerts_->setMinimumHeight(static_cast<int>(panelWidth / (phone_ ? 1.2 : 1.4)));
  top_->setMinimumHeight(static_cast<int>(panelWidth / (phone_ ? 1.2 : 1.4)));
  if (!shownTotals_.empty()) {
    shownTotals_.clear();
    renderWarehouses(holder_->state());
  }
}

void InventoryDashboardScreen::layoutTopBar() {
  auto* grid = static_cast<QGridLayout*>(topBar_->layout());
  // Always compact on the phone.
  const bool compact = phone_ || (width() > 0 && width() < Scale::px(Scale::w(620)));
  if (compact == compact_ && grid->count() > 0) return;
  compact_ = compact;
  grid->removeWidget(titleRow_);
  grid->removeWidget(controls_);
  if (compact) {
    grid->addWidget(titleRow_, 0, 0, Qt::AlignLeft);
    grid->addWidget(controls_, 1, 0, Qt::AlignLeft);
  } else {
    grid->addWidget(titleRow_, 0, 0, Qt::AlignLeft);
    grid->addWidget(controls_, 0, 1, Qt::AlignRight);
  }
}

void InventoryDashboardScreen::open(const QString& route, std::any arguments) {
  // Nothing is awaited: the dashboard does not reload when the page closes.
  section_.open(RouteSettings{route, std::move(arguments)});
}

void InventoryDashboardScreen::render(const InventoryDashboardState& s) {
  namespace v = dashboard_view;
  const auto& tr = t().inventory();
  content_->setCurrentIndex(s.isLoading ? 0 : s.error ? 1 : 2);
  if (s.error) errorText_->setText(u"Error: "_s + *s.error);
  if (s.isLoading || s.error) return;

  for (std::size_t i = 0; i < segments_.size(); ++i)
    static_cast<DashboardSegment*>(segments_[i])
        ->setChosen(i == static_cast<std::size_t>(s.selectedPeriod));

  const int critical = s.warningStockSummary ? s.warningStockSummary->amountOutOfStock : 0;
  const int warning = s.warningStockSummary ? s.warningStockSummary->amountWarningStock : 0;
  // Figures of a comparison that could not be read make no change to show.
  const auto txChange = s.comparisonFailed
                            ? std::nullopt
                            : v::changePercent(s.currentPeriodTxCount, s.previousPeriodTxCount);
  const auto amountChange = s.comparisonFailed
                                ? std::nullopt
                                : v::changePercent(s.currentPeriodInbound, s.previousPeriodInbound);
  const struct {
    QString title, value, subtitle;
    bool positive, hasChange;
    std::optional<double> change;
    std::optional<QRgb> valueColour;
  } cards[] = {
      {tr.invDashboardTotalSkus(), QString::number(s.totalSkus),
       s.skusFailed ? tr.error() : tr.invDashboardTotalSkusSub(), !s.skusFailed, false,
       std::nullopt, std::nullopt},
      {tr.invDashboardTotalStockValue(), formatCurrency(s.totalStockValue),
       tr.invDashboardTotalStockUnitsSub(), true, true, amountChange, std::nullopt},
      {tr.invDashboardLowStockAlerts(), QString::number(critical + warning),
       tr.invDashboardLowStockAlertsSub(
           {.critical = QString::number(critical), .warning = QString::number(warning)}),
       critical + warning == 0, false, std::nullopt,
       critical + warning == 0 ? dc::greenText : dc::redText},
      {tr.invDashboardRecentTrans(), QString::number(v::transactionsValue(s)),
       v::comparisonLabel(s), !txChange || *txChange >= 0, true, txChange, std::nullopt},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& c = cards[i];
    DashboardMetricCard& m = metrics_[i];
    m.title->setText(c.title);
    m.value->setText(c.value);
    m.value->setTextColor(color(c.valueColour.value_or(AppColors::text)));
    m.subtitle->setText(c.subtitle);
    m.subtitle->setTextColor(color(c.positive ? dc::greenText : dc::redText));
    m.spinner->setVisible(c.hasChange && s.isComparativeLoading);
    const bool badge = c.hasChange && !s.isComparativeLoading && c.change.has_value();
    m.badge->setVisible(badge);
    if (badge) {
      const bool up = *c.change >= 0;
      m.badge->setText((up ? u"\u2191 "_s : u"\u2193 "_s) + v::changeText(*c.change));
      dashFace(m.badge, up ? dc::greenText : dc::redText, dc::tint(up ? dc::green : dc::red),
               dashPx(8), u"2px 6px"_s);
    }
  }

  warehouses_->setVisible(!s.warehouseStockTotals.empty());
  if (s.warehouseStockTotals != shownTotals_) renderWarehouses(s);
  chart_->setState(s);
  renderLists(s);
}

void InventoryDashboardScreen::renderWarehouses(const InventoryDashboardState& s) {
  shownTotals_ = s.warehouseStockTotals;
  slots_.clear();
  auto* row = new QWidget;
  row->setStyleSheet(u"background: transparent;"_s);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  double scale = 0;
  for (const auto& w : s.warehouseStockTotals) scale = std::max(scale, w.value);
  if (scale <= 0) scale = 1;
  const int slotWidth = dashPx(100);
  const int available = warehouseScroll_->viewport()->width();
  const bool scrolls =
      static_cast<int>(s.warehouseStockTotals.size()) * slotWidth > std::max(available, 1);
  QWidget* previous = viewAll_;
  for (const auto& w : s.warehouseStockTotals) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(dashPx(6), dashPx(4), dashPx(6), dashPx(4));
    column->setSpacing(dashPx(4));
    auto* value = dashLabel(formatCurrency(w.value), TextRole::labelSmall, AppColors::text);
    value->setAlignment(Qt::AlignCenter);
    column->addWidget(value);
    auto* bar = new DashboardBar(dashboard_view::barShare(w.value, scale), true);
    bar->setObjectName(u"bar"_s);
    bar->setFixedWidth(dashPx(28));
    bar->setMinimumHeight(dashPx(60));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    column->addWidget(bar, 1, Qt::AlignHCenter);
    // Outside text: at most two lines, the second cut with an ellipsis.
    auto* name = new ElidedLabel(w.name, TextRole::labelSmall, 2);
    name->setObjectName(u"warehouseName"_s);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* slot = new ButtonContainer(
        body, [this] { open(InventoryRouteName::warehouses); },
        {.compact = true, .decoration = BoxDecoration{.color = Qt::transparent, .radius = 8}});
    slot->setObjectName(u"warehouseSlot"_s);
    slot->setFixedHeight(dashPx(180));
    if (scrolls) slot->setFixedWidth(slotWidth);
    line->addWidget(slot, scrolls ? 0 : 1);
    QWidget::setTabOrder(previous, slot);
    previous = slot;
    slots_.push_back(slot);
  }
  if (scrolls) line->addStretch(1);
  QWidget* old = warehouseScroll_->takeWidget();
  if (old) old->deleteLater();
  warehouseScroll_->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
  warehouseScroll_->setWidget(row);
}

void InventoryDashboardScreen::renderLists(const InventoryDashboardState& s) {
  namespace v = dashboard_view;
  const auto& tr = t().inventory();
  // Stock alerts.
  auto* alerts = alerts_->layout();
  dashClear(alerts);
  alerts->addWidget(dashLabel(tr.invDashboardStockAlerts(), TextRole::titleSmall));
  if (s.alerts.empty())
    alerts->addWidget(dashLabel(tr.invDashboardNoActiveAlerts(), TextRole::bodyMedium,
                                AppColors::secondaryText, u"alertsEmpty"_s));
  for (const WarningStockModel& a : s.alerts) {
    const bool out = a.status == WarningStockStatusEnum::outOfStock;
    auto* row = new QWidget;
    row->setObjectName(u"alertRow"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, dashPx(4), 0, dashPx(4));
    auto* dot = new DashboardDot(out ? dc::red : dc::amber);
    dot->setObjectName(u"alertDot"_s);
    line->addWidget(dot);
    auto* name = new ElidedLabel(a.ingredientName.value_or(QString()), TextRole::bodyMedium);
    line->addWidget(name, 1);
    line->addWidget(dashLabel(v::alertLeftText(a), TextRole::bodySmall, AppColors::secondaryText,
                              u"alertLeft"_s));
    line->addWidget(dashChip(v::alertStatusName(a.status), out ? dc::red : dc::amber,
                             out ? dc::redText : dc::amberText, u"alertChip"_s));
    alerts->addWidget(row);
  }
  static_cast<QVBoxLayout*>(alerts)->addStretch(1);

  // Materials moved most often.
  auto* top = top_->layout();
  dashClear(top);
  auto* head = new QHBoxLayout;
  auto* titles = new QVBoxLayout;
  titles->addWidget(dashLabel(tr.invDashboardTopIngredients(), TextRole::titleSmall));
  titles->addWidget(
      dashLabel(tr.invDashboardTopIngredientsSub(), TextRole::bodySmall, AppColors::secondaryText));
  head->addLayout(titles, 1);
  if (s.isTopIngredientsLoading) head->addWidget(new FoldingCube(color(dc::accent), 16));
  static_cast<QVBoxLayout*>(top)->addLayout(head);
  if (!s.isTopIngredientsLoading && s.topFailed)
    top->addWidget(dashLabel(tr.failedToLoadTransactions(), TextRole::bodyMedium,
                             AppColors::secondaryText, u"topFailed"_s));
  else if (!s.isTopIngredientsLoading && s.topIngredients.empty())
    top->addWidget(dashLabel(u"\u2587 "_s + tr.invDashboardTopIngredientsEmpty(),
                             TextRole::bodyMedium, AppColors::secondaryText, u"topEmpty"_s));
  double scale = 0;
  for (const auto& stat : s.topIngredients)
    scale = std::max(scale, static_cast<double>(stat.transactionCount));
  if (s.topIngredients.empty()) scale = 1;
  for (std::size_t i = 0; i < s.topIngredients.size(); ++i) {
    const auto& stat = s.topIngredients[i];
    const int rank = static_cast<int>(i) + 1;
    auto* row = new QWidget;
    row->setObjectName(u"topRow"_s);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, dashPx(4), 0, dashPx(4));
    auto* badge =
        dashLabel(QString::number(rank), TextRole::labelMedium, AppColors::text, u"rank"_s);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(dashPx(26), dashPx(26));
    // Near-black: dark grey would fall under 4.5:1 on the bronze.
    dashFace(badge, 0xFF111111, dc::rankColour(rank), dashPx(13), u"0"_s);
    line->addWidget(badge);
    auto* middle = new QVBoxLayout;
    middle->addWidget(new ElidedLabel(stat.ingredientName.isEmpty() ? u"-"_s : stat.ingredientName,
                                      TextRole::bodyMedium));
    auto* bar = new DashboardBar(scale > 0 ? stat.transactionCount / scale : 0, false);
    bar->setObjectName(u"bar"_s);
    bar->setFixedHeight(dashPx(5));
    middle->addWidget(bar);
    line->addLayout(middle, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(dashChip(QString::number(stat.transactionCount) + u" "_s +
                                  tr.invDashboardTopIngTransactions(),
                              dc::accent, dc::accentText, u"count"_s),
                     0, Qt::AlignRight);
    right->addWidget(dashLabel(v::topIngredientMeta(stat), TextRole::labelSmall,
                               AppColors::secondaryText, u"meta"_s),
                     0, Qt::AlignRight);
    line->addLayout(right);
    top->addWidget(row);
  }
  static_cast<QVBoxLayout*>(top)->addStretch(1);

  // Recent requests.
  auto* list = transactions_->layout();
  dashClear(list);
  list->addWidget(dashLabel(tr.invDashboardRecentTransactions(), TextRole::titleSmall));
  if (s.recentFailed)
    list->addWidget(dashLabel(tr.failedToLoadTransactions(), TextRole::bodyMedium,
                              AppColors::secondaryText, u"transactionsFailed"_s));
  else if (s.recentTransactions.empty())
    list->addWidget(dashLabel(tr.invDashboardNoRecentTransactions(), TextRole::bodyMedium,
                              AppColors::secondaryText, u"transactionsEmpty"_s));
  for (const RequestTransactionModel& r : s.recentTransactions) {
    const bool out = v::isOutgoing(r);
    const QRgb text = out ? dc::redText : dc::greenText;
    const QRgb hue = out ? dc::red : dc::green;
    auto* entry = new DashboardFace(AppColors::background);
    entry->setObjectName(u"transactionRow"_s);
    // The phone's entry has no room beside the code for the type: it goes on a line of its own
    // under the entry's top line.
    auto* line = new QHBoxLayout;
    auto* stack = new QVBoxLayout(entry);
    stack->setContentsMargins(dashPx(10), dashPx(8), dashPx(10), dashPx(8));
    stack->addLayout(line);
    auto* dateBox = new QVBoxLayout;
    dateBox->setSpacing(dashPx(2));
    dateBox->addWidget(
        SvgIcon::passive(u"assets/icons/ic_calendar.svg"_s, 14, color(AppColors::secondaryText)), 0,
        Qt::AlignHCenter);
    dateBox->addWidget(
        dashLabel(v::dateBoxText(r), TextRole::labelMedium, AppColors::text, u"dateBox"_s), 0,
        Qt::AlignHCenter);
    line->addLayout(dateBox);
    line->addWidget(dashChip(out ? u"\u2197"_s : u"\u2199"_s, hue, text, u"arrow"_s));
    auto* who = new QVBoxLayout;
    who->addWidget(new ElidedLabel(r.code.value_or(u"-"_s), TextRole::titleSmall));
    const QString party = (out ? r.destinationName : r.sourceName).value_or(u"-"_s);
    auto* counterparty =
        new ElidedLabel((out ? u"\u2192 "_s : u"\u2190 "_s) + party, TextRole::bodySmall);
    counterparty->setObjectName(u"counterparty"_s);
    who->addWidget(counterparty);
    // The detail chips wrap below the code when the entry is narrow.
    auto* details = new QWidget;
    details->setObjectName(u"transactionMeta"_s);
    auto* flow = new FlowLayout(details, dashPx(6));
    flow->setContentsMargins(0, dashPx(2), 0, 0);
    who->addWidget(details);
    line->addLayout(who, 1);
    auto* type =
        dashChip(r.transactionType ? inventory::title(*r.transactionType).toUpper() : u"UNK"_s, hue,
                 text, u"typeChip"_s);
    if (phone_)
      stack->addWidget(type, 0, Qt::AlignLeft);
    else
      line->addWidget(type, 0, Qt::AlignTop);
    const auto meta = [&](const QString& caption, const QString& value, const QString& name,
                          bool dark) {
      auto* chip = dashLabel(caption + u" "_s + value, TextRole::labelSmall, AppColors::text, name);
      if (dark)
        dashFace(chip, AppColors::surface, AppColors::text, dashPx(8), u"2px 8px"_s);
      else
        dashFace(chip, AppColors::text, AppColors::disabled, dashPx(8), u"2px 8px"_s);
      flow->addWidget(chip);
    };
    meta(tr.invDashboardTableStatus(), r.status ? inventory::title(*r.status).toUpper() : u"-"_s,
         u"status"_s, true);
    if (r.totalAmount)
      meta(tr.invDashboardTableAmount(), formatCurrency(*r.totalAmount), u"amount"_s, true);
    if (r.ingredients && !r.ingredients->empty())
      meta(u"ITEMS"_s, QString::number(r.ingredients->size()), u"items"_s, false);
    list->addWidget(entry);
  }
}

void registerInventoryDashboardPage(InventoryRoutes& routes) {
  routes.setPage<InventoryDashboardCubit>(
      InventoryRouteName::dashboard,
      [](std::shared_ptr<InventoryDashboardCubit> holder, const InventorySection& section,
         const RouteSettings&) -> QWidget* {
        return new InventoryDashboardScreen(std::move(holder), section);
      });
}

}  // namespace zelmora
