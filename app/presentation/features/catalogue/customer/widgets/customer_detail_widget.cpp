/*
 * Builds the screen of one customer: a header, a tab bar and two stacked pages, the overview and
 * the edit form. It draws on two sources, the Customer passed in and, when a bloc is given, that
 * bloc's customer-360 detail. effectiveCustomer() merges the two for the form, while the drawing
 * methods look in the detail first and fall back to the customer. State changes and saves run
 * through renderHeader() and renderOverview(), which rebuild their widgets only when the input key
 * differs from the last one drawn. Taps, arrow keys, the pencil, cancel and save all switch tabs
 * through setCurrentIndex().
 */
#include "app/presentation/features/catalogue/customer/widgets/customer_detail_widget.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/common/di/service_locator.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/string_utils.h"
#include "app/data/app_config/app_config.h"
#include "app/data/datasources/remote/crm_mappers.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/order/order_bloc.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/catalogue/customer/customer_sale_actions.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_favorites_card.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_figure_cards.h"
#include "app/presentation/features/catalogue/customer/widgets/customer_profile_cards.h"
#include "app/presentation/features/catalogue/customer/widgets/tier_badge.h"
#include "app/presentation/features/catalogue/product/bloc/product_bloc.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/widgets/crm_cards.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/tab_primary.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/routes/app_navigate.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/route_names.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Applies the width scale first and then turns the result into the whole pixels that Qt's margins
// and fixed sizes take.
int detailUnits(double value) {
  return Scale::px(Scale::w(value));
}

// The constructor's tab callback maps these ids back to indexes, so both directions must use the
// same strings. Any index other than kEditTab gives "overview".
QString detailTabId(int index) {
  return index == CustomerDetailWidget::kEditTab ? u"edit"_s : u"overview"_s;
}

// An empty id counts as none, so no detail load is requested for it. Spaces are not trimmed here,
// unlike in seeAll().
bool detailIdGiven(const std::optional<QString>& id) {
  return id && !id->isEmpty();
}

// Borrows the form's own test, so the header side and the form agree on what counts as having
// details.
bool detailHasAttributes(const Customer& c) {
  return CustomerFormWidget::hasDetails(c);
}

// The initials of the sale's record on a round face.
class DetailAvatar : public QWidget {
 public:
  DetailAvatar(QString initials, QWidget* parent)
      : QWidget(parent), initials_(std::move(initials)) {
    setObjectName(u"detailAvatar"_s);
    setFixedSize(detailUnits(64), detailUnits(64));
    setAccessibleName(initials_);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No pen for the face, or the ellipse would get an outline; the text below needs a pen again,
    // as drawText() draws with it.
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::primaryLight));
    p.drawEllipse(rect());
    p.setPen(color(AppColors::primary));
    p.setFont(Theme::font(22, true));
    p.drawText(rect(), Qt::AlignCenter, initials_);
  }

 private:
  QString initials_;
};

// The header's tier pill.
class DetailTierPill : public QWidget {
 public:
  DetailTierPill(TierBadgeLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setObjectName(u"detailTierBadge"_s);
    setAccessibleName(look_.label);
    // The size is taken from the look once, so a pill cannot change its tier: renderHeader() and
    // phoneHeader() create a new one instead.
    setFixedSize(tierBadgeSize(look_).toSize());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintTierBadge(p, QRectF(rect()), look_);
  }

 private:
  TierBadgeLook look_;
};

// A tappable icon that is a Tab stop too.
class DetailEditIcon : public QWidget {
 public:
  // onTap must hold a function: both the mouse and the keyboard path call it without a check.
  DetailEditIcon(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(u"detailNameEdit"_s);
    setAccessibleName(t().crm().editCustomer());
    // The larger of the two wins, so a small scale shrinks the icon's surroundings but never the
    // touch area below the minimum.
    const int side = std::max(Theme::kMinTouchTarget, detailUnits(40));
    setFixedSize(side, side);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(crmIcon(u"assets/icons/ic_pencil.svg"_s, 18, color(AppColors::primary), this), 0,
                   Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    activateByKeyboard(this, [this] { onTap_(); });
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release and only inside the icon, so dragging off before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// The phone header's points: the number over its caption, on a light accent face.
class DetailPointsChip : public QWidget {
 public:
  DetailPointsChip(std::int64_t points, QWidget* parent) : QWidget(parent) {
    setObjectName(u"detailPointsChip"_s);
    auto* lines = new QVBoxLayout(this);
    const int inset = detailUnits(10);
    lines->setContentsMargins(inset, detailUnits(6), inset, detailUnits(6));
    lines->setSpacing(0);
    // The number is written plainly, without group separators: 12500 points read "12500".
    auto* value = new ThemedLabel(QString::number(points), TextRole::titleMedium,
                                  color(AppColors::primary), this);
    value->setObjectName(u"detailPoints"_s);
    value->setAlignment(Qt::AlignCenter);
    lines->addWidget(value);
    auto* caption = new ThemedLabel(t().crm().pointsCurrentLabel(), TextRole::labelSmall,
                                    color(AppColors::text), this);
    caption->setAlignment(Qt::AlignCenter);
    lines->addWidget(caption);
    // Spoken as caption first and number second, the reverse of the visual order, so that the
    // number is heard in context.
    setAccessibleName(caption->text() + u' ' + value->text());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(AppColors::primaryLight));
    const double radius = Scale::r(10);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }
};

}  // namespace

CustomerDetailWidget::CustomerDetailWidget(CustomerDetailDeps deps, Customer customer,
                                           int initialIndex, QWidget* parent)
    : ScreenBase(parent),
      deps_(std::move(deps)),
      customer_(std::move(customer)),
      index_(initialIndex == kEditTab ? kEditTab : kOverviewTab) {
  setObjectName(u"customerDetail"_s);
  // Filling in the missing callbacks here lets seeAll() and renderOverview() call them without a
  // null check. With no UserCubit registered, or with the stored switch unset, the default answers
  // false and no "See all" is offered.
  if (!deps_.seeAllEnabled)
    deps_.seeAllEnabled = [] {
      auto user = ServiceLocator::instance().tryGet<UserCubit>();
      return user && crmEntryEnabled(user->state(), Config::crmEnabled().value_or(false));
    };
  if (!deps_.openList)
    deps_.openList = [](const CrmDetailListArgs& args) {
      AppNavigate::openNamed(RouteName::crmDetailList, args);
    };
  sale_ = std::make_unique<CustomerSaleActions>(CustomerSaleDeps{.cart = deps_.form.cart,
                                                                 .order = deps_.order,
                                                                 .products = deps_.products,
                                                                 .user = deps_.form.user,
                                                                 .openDetail = deps_.openProduct,
                                                                 .loadOrder = deps_.loadOrder});
  // Updates the order card in place when a reorder starts or ends, without rebuilding the
  // overview. recent_ is null while the overview shows its description or loading body, hence the
  // check.
  sale_->onReorderingChanged = [this] {
    if (!recent_) return;
    const CustomerSaleActions* sale = sale_.get();
    recent_->showReordering([sale](const QString& id) { return sale->isReordering(id); });
  };

  // Decided once, at construction; the header and overview code branch on this value from then on.
  phone_ = kitIsSmallDevice();
  auto* column = new QVBoxLayout(this);
  const int side = detailUnits(phone_ ? 16 : 24);
  column->setContentsMargins(side, 0, side, detailUnits(12));
  column->setSpacing(detailUnits(12));
  // A lasting slot above the tabs: renderHeader() swaps the header inside it while the rest of the
  // column stays put. On phones it remains empty.
  headerHost_ = new QVBoxLayout;
  headerHost_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(headerHost_);

  const auto& crm = t().crm();
  tabs_ = new TabPrimaryWidget(
      {{detailTabId(kOverviewTab), crm.tabOverview()}, {detailTabId(kEditTab), crm.editCustomer()}},
      [this](const QString& id) {
        setCurrentIndex(id == detailTabId(kEditTab) ? kEditTab : kOverviewTab);
      });
  tabs_->setObjectName(u"customerDetailTabs"_s);
  // Routes each tab's key presses through eventFilter(), where tabArrow() picks out the Left and
  // Right keys.
  for (auto* tab : tabs_->tabs()) tab->installEventFilter(this);
  column->addWidget(tabs_);

  // The pages are added in the order of kOverviewTab (0) and kEditTab (1), because
  // setCurrentIndex() uses the tab index directly as the page index.
  pages_ = new QStackedWidget(this);
  auto* overviewPage = new QWidget(pages_);
  overviewPage->setObjectName(u"customerOverview"_s);
  overviewHost_ = new QVBoxLayout(overviewPage);
  overviewHost_->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(overviewPage);
  // Created before the bloc is bound, since onCrmState() hands the completed customer to the form.
  form_ = new CustomerFormWidget(deps_.form,
                                 {.customer = effectiveCustomer(),
                                  .onSaved = [this](const Customer& c) { onCustomerSaved(c); },
                                  .onCancel = [this] { onCancelEdit(); }},
                                 pages_);
  pages_->addWidget(form_);
  column->addWidget(pages_, 1);

  // A customer without an id requests no load; unless the bloc already holds a detail or is
  // loading, the overview then shows its content body from the customer record alone.
  if (deps_.crm && detailIdGiven(customer_.id)) deps_.crm->add(LoadCrmDetailEvent{*customer_.id});
  // With a bloc, its states drive the drawing through onCrmState(). Without one no state will ever
  // arrive, so the reduced overview is drawn right here.
  if (deps_.crm)
    bindState(this, *deps_.crm, [this](const CrmCustomerDetailState& s) { onCrmState(s); });
  else
    renderOverview();
  // Costs nothing if a state has already drawn the same header, because the key comparison returns
  // early.
  renderHeader();
  // Brings the tab bar and the page stack in line with the index chosen in the initializer list,
  // which touched neither.
  setCurrentIndex(index_);
}

// Closes the bloc although it is held by a shared_ptr, so whoever else keeps a reference is left
// with a closed one. A bloc must therefore not be shared between two of these widgets.
CustomerDetailWidget::~CustomerDetailWidget() {
  if (deps_.crm) deps_.crm->close();
}

// Returns a copy of the detail, empty both when there is no bloc and when the bloc holds no detail
// yet; callers treat the two cases alike.
std::optional<CrmCustomerDetail> CustomerDetailWidget::detail() const {
  if (!deps_.crm) return std::nullopt;
  return deps_.crm->state().detail;
}

// Starts from customer_ and overlays six fields, each only where the mapped profile has a value.
// With 80 points held and 120 in the profile the result has 120; with no tier in the profile the
// customer's own tier stays. Everything else, such as the id, comes from customer_, which itself
// is left unchanged.
Customer CustomerDetailWidget::effectiveCustomer() const {
  const std::optional<CrmCustomerDetail> held = detail();
  if (!held) return customer_;
  const Customer mapped = CrmCustomerToCustomerMapper::toCustomer(held->profile);
  Customer out = customer_;
  if (mapped.attributes) out.attributes = mapped.attributes;
  if (mapped.attributeLabels) out.attributeLabels = mapped.attributeLabels;
  if (mapped.attributeDetails) out.attributeDetails = mapped.attributeDetails;
  if (mapped.code) out.code = mapped.code;
  if (mapped.tierName) out.tierName = mapped.tierName;
  if (mapped.pointsBalance) out.pointsBalance = mapped.pointsBalance;
  return out;
}

// Keeps index_, the selected tab and the visible page together, so change the tab through here
// only. Values other than kEditTab fall back to the overview: 7 becomes 0.
void CustomerDetailWidget::setCurrentIndex(int index) {
  index_ = index == kEditTab ? kEditTab : kOverviewTab;
  tabs_->setSelectedId(detailTabId(index_));
  pages_->setCurrentIndex(index_);
}

// Gives an empty function when the list must not be offered, and the cards leave out the action in
// that case. The answer is worked out when the overview is drawn, not when the action is tapped.
std::function<void()> CustomerDetailWidget::seeAll(CrmDetailListKind kind,
                                                   std::size_t count) const {
  // The id the bloc works with goes first; the customer's own id steps in only when that one is
  // missing or empty.
  QString id = deps_.crm ? deps_.crm->state().customerId.value_or(QString()) : QString();
  if (id.isEmpty()) id = customer_.id.value_or(QString());
  if (count == 0 || id.trimmed().isEmpty() || !deps_.seeAllEnabled()) return {};
  // The closure copies the opener and the id instead of capturing this, so it does not depend on
  // the widget's lifetime.
  auto open = deps_.openList;
  return [open, id, kind] { open(CrmDetailListArgs{.customerId = id, .kind = kind}); };
}

void CustomerDetailWidget::onCrmState(const CrmCustomerDetailState& state) {
  if (state.detail) {
    const Customer mapped = CrmCustomerToCustomerMapper::toCustomer(state.detail->profile);
    // Writes the profile into customer_ itself only while that customer has no details of its own,
    // so details that came with the customer or from a save are not replaced. The three attribute
    // fields are taken together, keeping values and labels from one source; code, tier and points
    // are replaced only if the profile has them.
    if (detailHasAttributes(mapped) && !detailHasAttributes(customer_)) {
      customer_.attributes = mapped.attributes;
      customer_.attributeLabels = mapped.attributeLabels;
      customer_.attributeDetails = mapped.attributeDetails;
      if (mapped.code) customer_.code = mapped.code;
      if (mapped.tierName) customer_.tierName = mapped.tierName;
      if (mapped.pointsBalance) customer_.pointsBalance = mapped.pointsBalance;
    }
    // Runs after the block above, so the form receives the customer with the details just adopted.
    if (form_) form_->setCustomer(effectiveCustomer());
  }
  // Both methods are called on every state and decide by their keys whether anything has to be
  // redrawn.
  renderHeader();
  renderOverview();
}

void CustomerDetailWidget::renderHeader() {
  if (phone_) return;  // the phone header is the overview's first item
  // The name and tier come from the detail, but an empty text there counts as missing and gives
  // way to the customer's own value.
  const std::optional<CrmCustomerDetail> held = detail();
  QString name = held ? held->profile.name.value_or(QString()) : QString();
  if (name.isEmpty()) name = customer_.name();
  QString tier = held ? held->loyalty.tierName.value_or(QString()) : QString();
  if (tier.isEmpty()) tier = customer_.tierName.value_or(QString());
  const std::vector<CustomerProfileItem> items = customerProfileItems(customer_, held);
  // The key holds the texts the header shows: name, tier, initials and the item values. A state
  // that changes none of them keeps the existing widgets, and with them the keyboard focus.
  std::vector<QString> key{tier, customer_.avatarString()};
  for (const auto& item : items) key.push_back(item.value);
  if (headerKey_ && headerKey_->first == name && headerKey_->second == key) return;
  headerKey_ = std::make_pair(name, key);

  // Must be read before the old header is hidden, because hiding a widget takes the focus away
  // from it.
  const bool hadFocus = header_ && header_->isAncestorOf(QApplication::focusWidget());
  if (header_) {
    header_->hide();
    header_->setParent(nullptr);  // out of child look-ups until it goes
    // Deleted only once control is back in the event loop, so a rebuild set off from within one of
    // the header's own handlers does not destroy the object still running.
    header_->deleteLater();
  }
  header_ = new QWidget(this);
  header_->setObjectName(u"customerDetailHeader"_s);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(0, detailUnits(4), 0, 0);
  row->setSpacing(detailUnits(16));

  auto* block = new QWidget(header_);
  block->setFixedWidth(detailUnits(200));
  auto* blockColumn = new QVBoxLayout(block);
  blockColumn->setContentsMargins(0, 0, 0, 0);
  blockColumn->setSpacing(detailUnits(6));
  blockColumn->addWidget(new DetailAvatar(customer_.avatarString(), block), 0, Qt::AlignLeft);
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(detailUnits(2));
  auto* nameLabel = new ElidedLabel(name, TextRole::titleMedium, color(AppColors::text), 1, block);
  nameLabel->setObjectName(u"detailName"_s);
  nameRow->addWidget(nameLabel, 1);
  auto* edit = new DetailEditIcon([this] { setCurrentIndex(kEditTab); }, block);
  nameEdit_ = edit;
  nameRow->addWidget(edit);
  blockColumn->addLayout(nameRow);
  // The old pill goes away with the old header, so the pointer is cleared first and tierBadge()
  // returns null when the new tier is empty or has no badge.
  tierBadge_ = nullptr;
  if (!tier.isEmpty())
    if (const auto look = detailTierBadge(tier)) {
      tierBadge_ = new DetailTierPill(*look, block);
      blockColumn->addWidget(tierBadge_, 0, Qt::AlignLeft);
    }
  blockColumn->addStretch(1);
  row->addWidget(block);

  auto* divider = new QWidget(header_);
  divider->setObjectName(u"detailDivider"_s);
  divider->setFixedWidth(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, QColor(0xE3, 0xE5, 0xE8));
  divider->setPalette(line);
  row->addWidget(divider);

  profileCards_ = new CustomerProfileCards(
      items, [this] { setCurrentIndex(kEditTab); }, header_);
  row->addWidget(profileCards_, 1, Qt::AlignTop);
  headerHost_->addWidget(header_);
  // A child added to a visible parent starts hidden and the layout would show it only later;
  // showing it now lets the focus below land at once.
  if (isVisible()) header_->show();
  // Focus anywhere in the old header moves to the new pencil, so keyboard users are not thrown out
  // of the header by a data update.
  if (hadFocus) edit->setFocus(Qt::OtherFocusReason);
}

// Builds the phone header for renderOverview(), which calls it anew with each rebuild; the
// overview's key therefore decides when it is refreshed. It also renews nameEdit_, tierBadge_ and
// profileCards_, whose previous widgets left with the old overview. The parent passed in owns the
// result.
QWidget* CustomerDetailWidget::phoneHeader(QWidget* parent) {
  const std::optional<CrmCustomerDetail> held = detail();
  QString name = held ? held->profile.name.value_or(QString()) : QString();
  if (name.isEmpty()) name = customer_.name();
  QString tier = held ? held->loyalty.tierName.value_or(QString()) : QString();
  if (tier.isEmpty()) tier = customer_.tierName.value_or(QString());
  // Only a missing value falls back to the customer's balance. A detail with 0 points is a value,
  // so the chip shows "0" even if the customer record says 80.
  std::optional<std::int64_t> points = held ? held->loyalty.currentPoints : std::nullopt;
  if (!points) points = customer_.pointsBalance;

  auto* header = new QWidget(parent);
  header->setObjectName(u"customerDetailHeader"_s);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, detailUnits(4), 0, 0);
  column->setSpacing(detailUnits(10));
  auto* top = new QHBoxLayout;
  top->setSpacing(detailUnits(8));
  auto* lines = new QVBoxLayout;
  lines->setSpacing(detailUnits(4));
  auto* nameRow = new QHBoxLayout;
  nameRow->setSpacing(detailUnits(2));
  auto* nameLabel = new ElidedLabel(name, TextRole::titleMedium, color(AppColors::text), 1, header);
  nameLabel->setObjectName(u"detailName"_s);
  nameRow->addWidget(nameLabel, 1);
  auto* edit = new DetailEditIcon([this] { setCurrentIndex(kEditTab); }, header);
  nameEdit_ = edit;
  nameRow->addWidget(edit);
  lines->addLayout(nameRow);
  tierBadge_ = nullptr;
  if (!tier.isEmpty())
    if (const auto look = detailTierBadge(tier)) {
      tierBadge_ = new DetailTierPill(*look, header);
      lines->addWidget(tierBadge_, 0, Qt::AlignLeft);
    }
  top->addLayout(lines, 1);
  // With points in neither source there is no chip, and the name takes the full width.
  if (points) top->addWidget(new DetailPointsChip(*points, header), 0, Qt::AlignTop);
  column->addLayout(top);
  profileCards_ = new CustomerProfileCards(
      customerProfileItems(customer_, held), [this] { setCurrentIndex(kEditTab); }, header);
  column->addWidget(profileCards_);
  return header;
}

// Puts the product bloc's items before the order bloc's, and matchFavoriteProduct() takes the
// first match, so the catalogue's entry wins when a product is in both. Duplicates are kept, and a
// missing bloc or an unloaded list simply adds nothing.
std::vector<Product> CustomerDetailWidget::favoriteCandidates() const {
  std::vector<Product> out;
  if (deps_.products) {
    const auto& products = deps_.products->state().products;
    if (products) out.insert(out.end(), products->begin(), products->end());
  }
  if (deps_.order) {
    const auto& products = deps_.order->state().products;
    if (products) out.insert(out.end(), products->begin(), products->end());
  }
  return out;
}

QString CustomerDetailWidget::overviewBody() const {
  return overviewBody_;
}

// Picks one of three bodies: the description without a bloc, the spinner during a first load, and
// the full content otherwise. The old body is detached and replaced as a whole, never patched.
void CustomerDetailWidget::renderOverview() {
  const std::optional<CrmCustomerDetail> held = detail();
  const CrmLoadStatus status =
      deps_.crm ? deps_.crm->state().profileStatus : CrmLoadStatus::initial;
  const bool seeAllOn = deps_.seeAllEnabled();
  // Everything that selects or fills the body from the customer side goes into the key, including
  // whether "See all" is allowed, so a change of that permission redraws too. -1 stands for having
  // no bloc.
  auto key = std::make_tuple(customer_, held, deps_.crm ? static_cast<int>(status) : -1, seeAllOn);
  if (overviewKey_ && *overviewKey_ == key) return;
  overviewKey_ = std::move(key);

  // Read before hiding for the same reason as in renderHeader().
  const bool hadFocus = overview_ && overview_->isAncestorOf(QApplication::focusWidget());
  if (overview_) {
    overview_->hide();
    overview_->setParent(nullptr);  // out of child look-ups until it goes
    overview_->deleteLater();
  }
  // These cards belong to the old body. Clearing them keeps the accessors and the reordering
  // callback off widgets about to be deleted, and they stay null unless the content body is built.
  figures_ = nullptr;
  favorites_ = nullptr;
  recent_ = nullptr;
  QWidget* host = overviewHost_->parentWidget();

  if (!deps_.crm) {
    overviewBody_ = u"description"_s;
    auto* line = new ThemedLabel(customer_.descriptionInfo(), TextRole::bodyLarge,
                                 color(AppColors::secondaryText), host);
    line->setObjectName(u"detailDescription"_s);
    line->setAlignment(Qt::AlignCenter);
    overview_ = line;
    // On phones the line moves from the host into a scrolling column below the header, and the
    // scroll area takes its place as overview_.
    if (phone_) {
      auto* content = new QWidget;
      auto* items = new QVBoxLayout(content);
      items->setContentsMargins(0, 0, 0, detailUnits(16));
      items->setSpacing(detailUnits(16));
      items->addWidget(phoneHeader(content));
      line->setParent(content);
      items->addWidget(line);
      items->addStretch(1);
      overview_ = new TransparentScrollArea(content, host);
      overview_->setObjectName(u"detailOverviewScroll"_s);
    }
  } else if (status == CrmLoadStatus::loading && !held) {
    overviewBody_ = u"loading"_s;
    auto* box = new QWidget(host);
    box->setObjectName(u"detailLoading"_s);
    box->setAccessibleName(t().crm().loading());
    auto* line = new QVBoxLayout(box);
    if (phone_) line->addWidget(phoneHeader(box));
    line->addWidget(new CircleSpinner(color(AppColors::primary), 32, 1200, box), 1,
                    Qt::AlignCenter);
    overview_ = box;
  } else {
    // Also reached when a reload is running but a detail is already held, so the known data stays
    // on screen instead of the spinner. After a load that ended without a detail, the lists are
    // empty and the figures rest on customer_.
    overviewBody_ = u"content"_s;
    auto* content = new QWidget;
    content->setObjectName(u"detailOverviewContent"_s);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, detailUnits(16));
    list->setSpacing(detailUnits(16));
    if (phone_) list->addWidget(phoneHeader(content));
    auto* title = new ThemedLabel(t().crm().overviewTitle(), TextRole::titleMedium,
                                  color(AppColors::text), content);
    title->setObjectName(u"detailOverviewTitle"_s);
    list->addWidget(title);
    figures_ = new CustomerFigureCards(customerFigures(held, customer_), content);
    list->addWidget(figures_);

    // A missing list and a missing detail both become an empty list, for which seeAll() returns no
    // action.
    const std::vector<CrmFavoriteProduct> favorites =
        held ? held->favoriteProducts.value_or(std::vector<CrmFavoriteProduct>{})
             : std::vector<CrmFavoriteProduct>{};
    favorites_ = new CustomerFavoriteProductsCard(
        {.favorites = favorites,
         .candidates = favoriteCandidates(),
         .onSeeAll = seeAll(CrmDetailListKind::favorites, favorites.size()),
         .onTap = [this](const CrmFavoriteProduct& f) { sale_->addFavorite(this, f); }},
        content);
    list->addWidget(favorites_);

    const std::vector<CrmOrderSummary> orders =
        held ? held->recentOrders.value_or(std::vector<CrmOrderSummary>{})
             : std::vector<CrmOrderSummary>{};
    // Without stats a default CrmStats stands in, so the card is still built.
    const CrmStats stats = held && held->stats ? *held->stats : CrmStats{};
    CrmRecentOrders::Options recent;
    recent.orders = orders;  // the card shows the first five
    recent.orderCount = stats.orderCount;
    recent.totalSpent = stats.totalSpent;
    recent.onSeeAll = seeAll(CrmDetailListKind::orders, orders.size());
    recent.showTotals = true;
    recent.balancedPreview = !phone_;
    recent.onReorder = [this](const CrmOrderSummary& order) {
      // The reorder runs on by itself and is not waited for; its progress reaches the card through
      // the onReorderingChanged callback set in the constructor.
      unawaited(sale_->reorder(this, order, customer_));
    };
    const CustomerSaleActions* sale = sale_.get();
    // Gives a freshly built card the current state, so an order being reordered during a redraw is
    // still marked as such.
    recent.isReordering = [sale](const QString& id) { return sale->isReordering(id); };
    recent_ = new CrmRecentOrders(std::move(recent), content);
    list->addWidget(recent_);
    list->addStretch(1);
    auto* scroll = new TransparentScrollArea(content, host);
    scroll->setObjectName(u"detailOverviewScroll"_s);
    overview_ = scroll;
  }
  overviewHost_->addWidget(overview_);
  if (host->isVisible()) overview_->show();
  // The new body may have no counterpart to the focused widget, so the focus goes to the first
  // tab, which survives every rebuild. On phones this covers the pencil as well, as it lies inside
  // the overview.
  if (hadFocus) tabs_->tabs().front()->setFocus(Qt::OtherFocusReason);
}

// The saved record replaces customer_ first, because the form and both drawing methods below read
// it. The detail is requested again only for a record with an id.
void CustomerDetailWidget::onCustomerSaved(const Customer& saved) {
  customer_ = saved;
  if (deps_.crm && detailIdGiven(saved.id)) deps_.crm->add(LoadCrmDetailEvent{*saved.id});
  form_->setCustomer(effectiveCustomer());
  renderHeader();
  renderOverview();
  // Switches back before the toast appears, so the message is seen over the updated overview.
  setCurrentIndex(kOverviewTab);
  ToastContainer::showSuccess(this, kitText("main.customerUpdatedSuccess"),
                              kitText("common.notification"));
}

// Only changes the tab: customer_ and the form's content are not touched here.
void CustomerDetailWidget::onCancelEdit() {
  setCurrentIndex(kOverviewTab);
}

bool CustomerDetailWidget::tabArrow(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
  const auto tabs = tabs_->tabs();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i] != watched) continue;
    const std::size_t next =
        key == Qt::Key_Right ? std::min(i + 1, tabs.size() - 1) : (i == 0 ? 0 : i - 1);
    setCurrentIndex(static_cast<int>(next));
    tabs[next]->setFocus(Qt::TabFocusReason);
    // Reported as handled even at an end where nothing moved, so the tab itself does not see the
    // key.
    return true;
  }
  return false;
}

bool CustomerDetailWidget::eventFilter(QObject* watched, QEvent* event) {
  // Returning true stops the event here; everything else goes on to the base class.
  if (tabArrow(watched, event)) return true;
  return ScreenBase::eventFilter(watched, event);
}

}  // namespace zelmora
