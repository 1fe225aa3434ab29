/*
 * Shows one customer's page and keeps it in step with the detail bloc. Each state goes to render,
 * which picks the progress, error or content page and rebuilds the content from section widgets
 * that carry their own load status. A wide window gets a new layout for each state shown, while a
 * small device keeps one layout and refills it. Editing runs as a coroutine that awaits the
 * customer sheet and then asks the bloc to load again, so the result returns along the same path.
 */
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/common/di/app_handler.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/common/utils/money_utils.h"
#include "app/data/datasources/remote/crm_mappers.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/common/gift_card_cart/gc_cart_bloc.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/catalogue/sheets/main_modal.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/crm_palette.h"
#include "app/presentation/features/crm/screens/crm_detail_mobile_layout.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_hero.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/placeholders.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr QRgb kDetailTileInk = 0xFF367A0A;  // the design's green, deepened to 4.5:1
constexpr QRgb kDetailTileFace = 0xFFEDF9E7;
constexpr QRgb kDetailBarTrack = 0xFFE9EAEC;
// The threshold in seeAll(): a list gets its link only when it holds more rows than this.
constexpr std::size_t kDetailPreviewRows = 5;

int screenUnits(double value) {
  return Scale::px(Scale::w(value));
}

struct StatLook {
  QString icon;
  QRgb accent;
  QRgb tint;
};

// Matched by index with the cells of crmStatCells(), so both must keep the order spent, order
// count, average, last purchase.
const StatLook kStatLooks[4] = {
    {u"assets/icons/ic_cash.svg"_s, 0xFFFB7331, 0xFFFFF2EB},
    {u"assets/icons/ic_bill.svg"_s, 0xFF0084F4, 0xFFECEDFD},
    {u"assets/icons/ic_statistic_open.svg"_s, 0xFFEE6227, 0xFFFEC362},
    {u"assets/icons/ic_calendar.svg"_s, 0xFFF16063, 0xFFFFCCCC},
};

// The recency bar: a 4-high rounded track with the accent part of `fraction`.
class RecencyBar : public QWidget {
 public:
  // The fraction is clamped here, so the painting code can rely on 0 to 1 and the accent never
  // runs past the track.
  RecencyBar(double fraction, QRgb accent, QWidget* parent)
      : QWidget(parent), fraction_(std::clamp(fraction, 0.0, 1.0)), accent_(accent) {
    setObjectName(u"statBar"_s);
    setFixedHeight(std::max(4, screenUnits(4)));
    // Makes the clamped value readable from outside through Qt's property system.
    setProperty("fraction", fraction_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A radius of half the height gives fully round ends.
    const double r = height() / 2.0;
    p.setBrush(color(kDetailBarTrack));
    p.drawRoundedRect(rect(), r, r);
    // At zero only the track is drawn.
    if (fraction_ <= 0) return;
    p.setBrush(color(accent_));
    p.drawRoundedRect(QRectF(0, 0, width() * fraction_, height()), r, r);
  }

 private:
  double fraction_;
  QRgb accent_;
};

// One figure of the stats strip: an icon box beside a column of label, value, optional second line
// and optional bar. With reserveOptionalSlots a missing line or bar is replaced by blank space of
// the same height, so neighbouring cells keep their rows level.
class StatCell : public QWidget {
 public:
  StatCell(const CrmStatCellText& text, const StatLook& look, double valueSize,
           bool reserveOptionalSlots, QWidget* parent)
      : QWidget(parent) {
    setObjectName(u"crmStatCell"_s);
    // Label and value are joined for screen readers, which then announce them as one phrase.
    setAccessibleName(text.label + u": "_s + text.value);
    auto* row = new QHBoxLayout(this);
    // The phone grid's half-width cells keep a narrower frame, so "Last purchase" fits whole.
    const int inset = screenUnits(reserveOptionalSlots ? 10 : 14);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(screenUnits(12));
    auto* box = new QWidget(this);
    box->setFixedSize(screenUnits(40), screenUnits(40));
    box->setAutoFillBackground(true);
    // QColor::name() gives "#rrggbb" without alpha, so the tint is painted opaque.
    box->setStyleSheet(u"background: %1; border-radius: %2px;"_s.arg(color(look.tint).name())
                           .arg(screenUnits(10)));
    auto* boxLine = new QHBoxLayout(box);
    boxLine->setContentsMargins(0, 0, 0, 0);
    boxLine->addWidget(crmIcon(look.icon, 20, color(look.accent), box), 0, Qt::AlignCenter);
    row->addWidget(box, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(screenUnits(2));
    column->addWidget(new ElidedLabel(text.label, TextRole::labelMedium,
                                      color(AppColors::secondaryLabel), 1, this));
    auto* value =
        new ElidedLabel(text.value, TextRole::titleLarge, color(AppColors::text), 1, this);
    value->setObjectName(u"statValue"_s);
    // Replaces the role's font with the size the strip asked for, as the last cell uses a smaller
    // one.
    value->setFont(Theme::font(valueSize, true));
    // The phone grid's cells keep the same rows filled or not, so the four line up.
    if (reserveOptionalSlots) value->setFixedHeight(QFontMetrics(Theme::font(20, true)).height());
    column->addWidget(value);
    const QFont subFont = Theme::font(TextRole::labelSmall);
    if (!text.subValue.isEmpty()) {
      auto* sub = new ThemedLabel(text.subValue, TextRole::labelSmall,
                                  color(AppColors::secondaryLabel), this);
      sub->setObjectName(u"statSubValue"_s);
      column->addWidget(sub);
    } else if (reserveOptionalSlots) {
      // Stands for the missing second line, at the height of the font that line would use.
      column->addSpacing(QFontMetrics(subFont).height());
    }
    if (text.bar) {
      column->addSpacing(screenUnits(6));
      column->addWidget(new RecencyBar(*text.bar, look.accent, this));
    } else if (reserveOptionalSlots) {
      // The gap of 6 plus the height RecencyBar gives itself; a change to the bar's height must be
      // made here too.
      column->addSpacing(screenUnits(6) + std::max(4, screenUnits(4)));
    }
    // Takes up spare height at the bottom, so the rows stay at the top when the cell is stretched.
    column->addStretch(1);
    row->addLayout(column, 1);
  }

 protected:
  void paintEvent(QPaintEvent*) override { paintCrmCardFace(this, 12); }
};

// A centred points figure over its caption, on a filled rounded face it paints itself. The figure
// is kept to one line and the caption may take two.
class PointsTile : public QWidget {
 public:
  PointsTile(const QString& value, const QString& label, QWidget* parent) : QWidget(parent) {
    setObjectName(u"crmPointsTile"_s);
    setAccessibleName(label + u": "_s + value);
    auto* column = new QVBoxLayout(this);
    const int inset = screenUnits(12);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(screenUnits(4));
    auto* figure = new ElidedLabel(value, TextRole::titleLarge, color(kDetailTileInk), 1, this);
    figure->setObjectName(u"tileValue"_s);
    figure->setFont(Theme::font(19, true));
    figure->setAlignment(Qt::AlignCenter);
    column->addWidget(figure);
    auto* caption = new ElidedLabel(label, TextRole::labelMedium, color(kDetailTileInk), 2, this);
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(kDetailTileFace));
    const double r = Scale::r(12);
    p.drawRoundedRect(rect(), r, r);
  }
};

// A white, bordered, rounded card around a hero's contents.
class HeroCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { paintCrmCardFace(this, 16); }
};

}  // namespace

// Falls in a straight line from 1 today to 0 at 90 days: 45 days gives 0.5, and 120 days is held
// at 0. With no date or a later day, daysAgo gives none and so does this, which leaves the cell
// without a bar.
std::optional<double> crmRecencyFraction(const std::optional<DateTime>& lastPurchase) {
  const std::optional<int> days = CrmFormat::daysAgo(lastPurchase);
  if (!days) return std::nullopt;
  return 1.0 - std::min(std::max(*days / 90.0, 0.0), 1.0);
}

// Builds the four cells' texts without any widget. `full` chooses between full and compact
// amounts, and a missing figure becomes a dash, so it can be told from a real zero.
std::vector<CrmStatCellText> crmStatCells(const CrmStats& stats, bool full) {
  const auto& crm = t().crm();
  const QString none = u"\u2014"_s;
  auto money = [&](const std::optional<double>& cents) {
    if (!cents) return none;
    return full ? formatCurrency(*cents) : formatCurrencyShort(*cents);
  };
  CrmStatCellText last{crm.statLastPurchase(), crmRelativeDate(stats.lastPurchaseAt),
                       CrmFormat::timeOfDay(stats.lastPurchaseAt),
                       crmRecencyFraction(stats.lastPurchaseAt)};
  if (!stats.lastPurchaseAt) last.value = none;
  // CrmStatsStrip picks the look by position and gives index 3 a smaller font, so the last
  // purchase must stay last.
  return {
      {crm.statTotalSpent(), money(stats.totalSpent), {}, std::nullopt},
      {crm.statOrderCount(),
       stats.orderCount ? QString::number(*stats.orderCount) : none,
       {},
       std::nullopt},
      {crm.statAvgOrder(), money(stats.avgOrderValue), {}, std::nullopt},
      last,
  };
}

// Takes over `content` whatever the status: success puts it in the layout, and otherwise it is
// deleted and a failure note or a placeholder stands in its place. The caller must not use the
// pointer afterwards unless the status was success.
CrmSection::CrmSection(CrmLoadStatus status, QWidget* content, double placeholderHeight,
                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (status == CrmLoadStatus::success) {
    shown_ = u"content"_s;
    column->addWidget(content);
    return;
  }
  // The widget was built before the status was looked at and has no place in the page now, so it
  // is freed here.
  delete content;
  if (status == CrmLoadStatus::failure) {
    shown_ = u"failure"_s;
    setMinimumHeight(screenUnits(placeholderHeight));
    column->addStretch(1);
    auto* icon = crmIcon(u"assets/icons/ic_error.svg"_s, 24, color(AppColors::secondaryText), this);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new ThemedLabel(t().crm().loadFailed(), TextRole::bodyMedium,
                                 color(AppColors::secondaryText), this);
    text->setObjectName(u"sectionFailed"_s);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return;
  }
  // Reached for a status that is neither success nor failure, such as a section still loading.
  shown_ = u"placeholder"_s;
  column->addWidget(new basekit::Skeleton(screenUnits(placeholderHeight), std::nullopt, 12, this));
}

void CrmSection::paintEvent(QPaintEvent*) {
  // Only the failure note needs a card face from the section; content and placeholder draw their
  // own look.
  if (shown_ == u"failure"_s) paintCrmCardFace(this, 12);
}

// Chooses its arrangement once, when built: a two-by-two grid with compact amounts on a small
// device, otherwise one row with full amounts. The cells are also kept in `cells_` in display
// order.
CrmStatsStrip::CrmStatsStrip(const CrmStats& stats, QWidget* parent) : QWidget(parent) {
  setObjectName(u"crmStatsStrip"_s);
  if (AppHandler::instance().isSmallDevice()) {
    // Two columns, each (width - 10) / 2, compact amounts.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(screenUnits(10));
    const auto texts = crmStatCells(stats, false);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      auto* cell = new StatCell(texts[i], kStatLooks[i], i == 3 ? 16 : 20, true, this);
      // Ignoring the width hint lets the two equal column stretches decide, so a long amount
      // cannot widen its column.
      cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      // Index 0 and 1 fill the first row, 2 and 3 the second: 3 / 2 = 1 and 3 % 2 = 1.
      grid->addWidget(cell, static_cast<int>(i / 2), static_cast<int>(i % 2));
      cells_.push_back(cell);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(screenUnits(12));
  const auto texts = crmStatCells(stats);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    auto* cell = new StatCell(texts[i], kStatLooks[i], i == 3 ? 15 : 19, false, this);
    row->addWidget(cell, 1);
    cells_.push_back(cell);
  }
}

CrmQuickTiles::CrmQuickTiles(const CrmLoyalty& loyalty, bool compactLabels, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"crmQuickTiles"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(screenUnits(compactLabels ? 20 : 18));
  // Without a points figure the row stays empty; no tile with a made-up zero is shown.
  if (!loyalty.currentPoints) return;
  const auto& crm = t().crm();
  auto* tile =
      new PointsTile(crmPointsText(loyalty),
                     compactLabels ? crm.pointsAvailableShort() : crm.pointsAvailable(), this);
  row->addWidget(tile, 1);
  tiles_.push_back(tile);
}

CrmDetailSections::CrmDetailSections(const CrmCustomerDetailState& state,
                                     const CrmCustomerDetail& detail, SeeAll seeAll)
    : state_(state), detail_(detail), seeAll_(std::move(seeAll)) {}

// Pairs a section's content with its own load status and gives it the name that section() looks
// up. The content is built even while the section is loading or failed, and CrmSection then
// discards it, so the builders below must cope with absent data.
CrmSection* CrmDetailSections::named(CrmDetailSection part, QWidget* content,
                                     const char* name) const {
  auto* section = new CrmSection(state_.sectionStatus(part), content,
                                 part == CrmDetailSection::loyalty ? 80 : 120);
  section->setObjectName(QString::fromLatin1(name));
  return section;
}

CrmSection* CrmDetailSections::stats() const {
  // Empty stats stand in while none are loaded, because the strip is built before the status is
  // looked at.
  return named(CrmDetailSection::stats, new CrmStatsStrip(detail_.stats.value_or(CrmStats{})),
               "stats");
}

CrmSection* CrmDetailSections::quickTiles(bool compactLabels) const {
  return named(CrmDetailSection::loyalty, new CrmQuickTiles(detail_.loyalty, compactLabels),
               "quickTiles");
}

CrmSection* CrmDetailSections::favorites(bool balancedPreview) const {
  const auto products = detail_.favoriteProducts.value_or(std::vector<CrmFavoriteProduct>{});
  // Counts the rows held in the detail, which seeAll() compares with its preview limit.
  const std::size_t count = products.size();
  return named(CrmDetailSection::favorites,
               new CrmFavoriteProducts({.products = products,
                                        .onSeeAll = seeAll_(CrmDetailListKind::favorites, count),
                                        .balancedPreview = balancedPreview}),
               "favorites");
}

CrmSection* CrmDetailSections::orders(bool balancedPreview, bool showTotals) const {
  const CrmStats stats = detail_.stats.value_or(CrmStats{});
  CrmRecentOrders::Options recent;
  recent.orders = detail_.recentOrders.value_or(std::vector<CrmOrderSummary>{});
  // The count and the total come from the customer's stats, not from summing the few orders listed
  // here.
  recent.orderCount = stats.orderCount;
  recent.totalSpent = stats.totalSpent;
  // Read after `recent.orders` is filled, since the link depends on its size.
  recent.onSeeAll = seeAll_(CrmDetailListKind::orders, recent.orders.size());
  recent.showTotals = showTotals;
  recent.balancedPreview = balancedPreview;
  return named(CrmDetailSection::orders, new CrmRecentOrders(std::move(recent)), "orders");
}

CrmSection* CrmDetailSections::notes(std::function<void()> onEdit) const {
  return named(CrmDetailSection::notes, new CrmNotesCard(detail_, std::move(onEdit)), "notes");
}

// Builds the bar and the three stacked pages once, then binds to the bloc. The two dependencies
// may be left empty, in which case the list opens through its route and editing opens the sale's
// customer sheet on its edit tab.
CrmCustomerDetailScreen::CrmCustomerDetailScreen(std::shared_ptr<CrmCustomerDetailBloc> bloc,
                                                 CrmDetailScreenDeps deps, QWidget* parent)
    : ScreenBase(parent), bloc_(std::move(bloc)), deps_(std::move(deps)) {
  setObjectName(u"crmCustomerDetailScreen"_s);
  // A QWidget subclass does not paint a style sheet background unless this attribute is set.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#crmCustomerDetailScreen { background: #F5F6F8; }"_s);
  if (!deps_.openList)
    deps_.openList = [](const CrmDetailListArgs& args) {
      AppNavigate::openNamed(RouteName::crmDetailList, args);
    };
  if (!deps_.editCustomer)
    deps_.editCustomer = [](QWidget* context, Customer customer) {
      return openSaleCustomerSheet(context, std::move(customer), 1);
    };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  edit_ = newCrmPrimaryButton(t().crm().edit(), u"assets/icons/ic_pencil.svg"_s,
                              [this] { run(editFlow(), u"crmDetail.edit"_s); });
  edit_->setObjectName(u"crmDetailEdit"_s);
  bar_ = new MainAppBar(t().crm().title(), {.trailing = edit_}, this);
  column->addWidget(bar_);
  stack_ = new QStackedLayout;
  column->addLayout(stack_, 1);

  progress_ = new QWidget(this);
  progress_->setObjectName(u"crmDetailLoading"_s);
  progress_->setAccessibleName(t().crm().loading());
  auto* progressLine = new QVBoxLayout(progress_);
  progressLine->addWidget(new CircleSpinner(color(AppColors::primary), 32, 1200, progress_), 0,
                          Qt::AlignCenter);
  stack_->addWidget(progress_);
  error_ = new CrmErrorView(
      [this] { bloc_->add(LoadCrmDetailEvent{bloc_->state().customerId.value_or(QString())}); },
      CrmErrorView::Kind::list, this);
  stack_->addWidget(error_);
  contentHost_ = new QWidget(this);
  auto* hostColumn = new QVBoxLayout(contentHost_);
  hostColumn->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(contentHost_);

  // Read once here; the choice between the phone and the wide layout then holds for the life of
  // the screen.
  phone_ = AppHandler::instance().isSmallDevice();
  if (phone_) {
    // Ctrl+Tab (and Ctrl+Shift+Tab) switch the phone layout's tabs from anywhere on the page.
    for (const auto key : {QKeySequence::NextChild, QKeySequence::PreviousChild}) {
      auto* shortcut = new QShortcut(key, this);
      // The shortcut works only while the focus is on this screen or inside it, so it leaves other
      // windows alone.
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      connect(shortcut, &QShortcut::activated, this, [this] {
        // Ignored until the layout exists and its page is the one shown, so the keys do nothing
        // during progress or an error.
        if (phoneLayout_ && stack_->currentWidget() == contentHost_) phoneLayout_->nextTab();
      });
    }
  }
  // Comes last because render() uses the bar, the edit button, the stack's pages and `phone_`.
  bindState(this, *bloc_, [this](const CrmCustomerDetailState& s) { render(s); });
}

// Names the page now shown by comparing pointers; whatever is neither progress nor error counts as
// content.
QString CrmCustomerDetailScreen::body() const {
  QWidget* shown = stack_->currentWidget();
  if (shown == progress_) return u"loading"_s;
  if (shown == error_) return u"error"_s;
  return u"content"_s;
}

// Finds a section by the object name given in CrmDetailSections, such as "orders"; null when no
// content is shown or the name is unknown.
CrmSection* CrmCustomerDetailScreen::section(const QString& name) const {
  return content_ ? content_->findChild<CrmSection*>(name) : nullptr;
}

// Returns the action that opens the full list, or an empty function when there is nothing more to
// see. Five rows give none and six give a link; a missing customer id gives none either.
std::function<void()> CrmCustomerDetailScreen::seeAll(CrmDetailListKind kind,
                                                      std::size_t count) const {
  const QString id = bloc_->state().customerId.value_or(QString());
  if (count <= kDetailPreviewRows || id.isEmpty()) return {};
  // The function and the id are copied into the callback, so it does not reach back into the
  // screen when it is called.
  auto open = deps_.openList;
  return [open, id, kind] { open(CrmDetailListArgs{.customerId = id, .kind = kind}); };
}

// Takes the current content off the page and clears both pointers to it; calling it with no
// content does nothing.
void CrmCustomerDetailScreen::dropContent() {
  if (!content_) return;
  content_->hide();
  content_->setParent(nullptr);  // out of child look-ups until it goes
  // Deletion waits for the event loop, because a render can be set off by a widget inside this
  // very content, whose handler may still be running.
  content_->deleteLater();
  content_ = nullptr;
  // On a phone this points at the same widget as `content_`, so both must be cleared together.
  phoneLayout_ = nullptr;
}

// Brings the whole page in line with one state. The steps depend on their order: the focus is
// noted before the old content goes, the page is chosen next, and the focus is put back only once
// the new content is visible.
void CrmCustomerDetailScreen::render(const CrmCustomerDetailState& state) {
  const QString name = state.detail ? state.detail->profile.name.value_or(QString()) : QString();
  bar_->titleLabel()->setFullText(name.isEmpty() ? t().crm().title() : name);
  edit_->setVisible(state.detail.has_value());

  QWidget* before = QApplication::focusWidget();
  const bool hadFocus = content_ && content_->isAncestorOf(before);
  // The name is kept rather than the pointer, since the focused widget may be replaced by a new
  // one of the same name.
  const QString focused = hadFocus ? before->objectName() : QString();
  const bool shows = state.profileStatus == CrmLoadStatus::success && state.detail;
  // The phone layout lives while the page shows the customer, so its tab and its scroll outlast
  // the sections' own states; a reload's progress ends it.
  if (!shows || !phone_) dropContent();
  if (state.profileStatus == CrmLoadStatus::initial ||
      state.profileStatus == CrmLoadStatus::loading) {
    stack_->setCurrentWidget(progress_);
    return;
  }
  // Reached when the profile failed, and also when it counts as loaded but brought no detail.
  if (!shows) {
    stack_->setCurrentWidget(error_);
    return;
  }
  const CrmDetailSections sections(
      state, *state.detail,
      [this](CrmDetailListKind kind, std::size_t count) { return seeAll(kind, count); });
  if (phone_) {
    // Made once and then refilled by present(); it is made anew after dropContent() has cleared
    // the pointer.
    if (!phoneLayout_) {
      phoneLayout_ = new CrmDetailMobileLayout(contentHost_);
      content_ = phoneLayout_;
      contentHost_->layout()->addWidget(content_);
    }
    phoneLayout_->present(sections, [this] { run(editFlow(), u"crmDetail.edit"_s); });
  } else {
    content_ = buildLayout(sections);
    contentHost_->layout()->addWidget(content_);
  }
  stack_->setCurrentWidget(contentHost_);
  content_->show();
  if (!hadFocus) return;
  QWidget* now = QApplication::focusWidget();
  // The refilled phone layout may have kept the focused widget itself, and then the focus is left
  // alone.
  if (now == before && now->isVisible() && content_->isAncestorOf(now)) return;
  QWidget* again = focused.isEmpty() ? nullptr : content_->findChild<QWidget*>(focused);
  // A widget found by name takes the focus only if it is visible and can accept it; otherwise the
  // edit button does, so keyboard users are not left without a place on the page.
  if (again && again->isVisible() && again->focusPolicy() != Qt::NoFocus)
    again->setFocus(Qt::OtherFocusReason);
  else
    edit_->setFocus(Qt::OtherFocusReason);
}

// Lays out the wide page's header card in one row: avatar, identity, a thin rule, the tier if
// there is one, then the points. The identity has the only stretch factor, so it takes the spare
// width.
QWidget* CrmCustomerDetailScreen::buildHero(const CrmCustomerDetail& detail) {
  const auto& crm = t().crm();
  auto* hero = new HeroCard;
  hero->setObjectName(u"crmDetailHero"_s);
  auto* row = new QHBoxLayout(hero);
  const int inset = screenUnits(24);
  row->setContentsMargins(inset, inset, inset, inset);
  row->setSpacing(screenUnits(28));
  row->addWidget(new CrmAvatar(detail.profile, 96, 36, hero), 0, Qt::AlignVCenter);
  row->addWidget(new CrmHeroIdentity(detail, 28, true, false, hero), 1, Qt::AlignVCenter);

  auto* rule = new QWidget(hero);
  rule->setFixedWidth(1);
  rule->setAutoFillBackground(true);
  // The rule's colour goes through its palette, which works because autoFillBackground fills with
  // the Window colour.
  QPalette line = rule->palette();
  line.setColor(QPalette::Window, QColor(0xE3, 0xE5, 0xE8));
  rule->setPalette(line);
  row->addWidget(rule);

  const QString tier = crmHeroTier(detail);
  // Without a tier the chip and its member label are both left out, and the points follow the rule
  // directly.
  if (!tier.isEmpty()) {
    auto* block = new QVBoxLayout;
    block->setSpacing(screenUnits(6));
    block->addWidget(newCrmHeroTierChip(tier, hero), 0, Qt::AlignLeft);
    auto* member = new ThemedLabel(crm.memberLabel(), TextRole::labelMedium,
                                   color(AppColors::secondaryLabel), hero);
    member->setObjectName(u"heroMemberLabel"_s);
    block->addWidget(member);
    row->addLayout(block);
    // Adds 6 to the row's spacing of 28, which makes the gap between tier and points 34.
    row->addSpacing(screenUnits(34 - 28));
  }
  auto* points = new QVBoxLayout;
  points->setSpacing(screenUnits(6));
  points->addWidget(new CrmPointsFigure(detail.loyalty, 26, QString(), hero));
  points->addWidget(new ThemedLabel(crm.pointsCurrentLabel(), TextRole::labelMedium,
                                    color(AppColors::secondaryLabel), hero));
  row->addLayout(points);
  return hero;
}

// Composes the wide page from top to bottom: header, figures, then the cards side by side. The
// scroll area is returned without a parent; render() adds it to the content host, which then owns
// it.
QWidget* CrmCustomerDetailScreen::buildLayout(const CrmDetailSections& sections) {
  const CrmCustomerDetail& detail = sections.detail();
  auto* page = new QWidget;
  page->setObjectName(u"crmDetailContent"_s);
  auto* column = new QVBoxLayout(page);
  const int inset = screenUnits(24);
  column->setContentsMargins(inset, screenUnits(16), inset, inset);
  column->setSpacing(screenUnits(16));
  column->addWidget(buildHero(detail));

  auto* figures = new QHBoxLayout;
  figures->setSpacing(screenUnits(12));
  figures->addWidget(sections.stats(), 1);
  // The tiles get a fixed width and the stats take the rest; without points the stats fill the
  // whole row.
  if (detail.loyalty.currentPoints) {
    CrmSection* tiles = sections.quickTiles(true);
    tiles->setFixedWidth(screenUnits(340));
    figures->addWidget(tiles);
  }
  column->addLayout(figures);

  auto* cards = new QHBoxLayout;
  cards->setSpacing(screenUnits(16));
  // Aligned to the top, so a short card keeps its own height beside a taller one.
  cards->addWidget(sections.favorites(true), 1, Qt::AlignTop);
  cards->addWidget(sections.orders(true, true), 1, Qt::AlignTop);
  // The notes card joins only when there is something to show; otherwise favourites and orders
  // share the width.
  if (CrmNotesCard::hasContent(detail))
    cards->addWidget(sections.notes([this] { run(editFlow(), u"crmDetail.edit"_s); }), 1,
                     Qt::AlignTop);
  column->addLayout(cards);
  column->addStretch(1);
  return new TransparentScrollArea(page, nullptr);
}

// Awaits the edit sheet for the customer shown and then reloads the page. The screen may be closed
// and destroyed while the sheet is open, so whatever is needed after the wait is held in locals.
QCoro::Task<> CrmCustomerDetailScreen::editFlow() {
  if (!bloc_->state().detail) co_return;
  // A copy, because the bloc's state may be replaced while the sheet is open.
  const CrmCustomer profile = bloc_->state().detail->profile;
  QPointer<CrmCustomerDetailScreen> self(this);
  auto bloc = bloc_;
  // The copied function keeps its captures alive for the running edit even if the screen and its
  // dependencies are destroyed.
  auto edit = deps_.editCustomer;
  co_await edit(this, CrmCustomerToCustomerMapper::toCustomer(profile));
  // The pointer is tested first, since calling mounted() on a destroyed screen would be undefined
  // behaviour.
  if (!self || !mounted()) co_return;
  QString id = bloc->state().customerId.value_or(QString());
  // The bloc's id is preferred, read after the wait; the profile's id serves only when the bloc
  // has none.
  if (id.isEmpty()) id = profile.id.value_or(QString());
  // Runs whether or not anything was changed, as the sheet's task reports no result.
  bloc->add(LoadCrmDetailEvent{id});
}

}  // namespace zelmora
