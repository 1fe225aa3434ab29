/*
 * Shows one customer's orders or favourites as a single scrolling list, and registers the customer
 * routes. The cubit's state drives the page: render picks one of four stacked bodies and, when
 * there are entries, has crmDetailEntries flatten the state into rows that the model serves by
 * role and the delegate paints. Scrolling to the end, pulling down and the two retry buttons call
 * the cubit, whose new states come back through render. The route functions check the session and
 * the id, build the page over its holder, tie the holder's closing to the page, and only then
 * start the load.
 */
#include "app/presentation/features/crm/screens/crm_detail_list_screen.h"
#include "app/common/di/app_handler.h"
#include "app/presentation/features/crm/screens/crm_customer_detail_screen.h"
#include "app/presentation/features/crm/screens/crm_customer_screen.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/data/app_config/app_config.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/user/user_cubit.h"
#include "app/presentation/features/crm/bloc/crm_customer_detail_bloc.h"
#include "app/presentation/features/crm/bloc/crm_detail_list_cubit.h"
#include "app/presentation/features/crm/crm_entry.h"
#include "app/presentation/features/crm/crm_format.h"
#include "app/presentation/features/crm/widgets/crm_components.h"
#include "app/presentation/features/crm/widgets/crm_order_entries.h"
#include "app/presentation/features/crm/widgets/crm_rows.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/pull_to_refresh.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/routes/route_args.h"
#include "app/presentation/routes/routes.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Sizes here are design units; they become device sizes only where they pass through du. The card
// heights exclude kCardGap, which sizeHint adds and paint takes off again, so both must change
// together.
constexpr double kMaxWidth = 760;
constexpr double kInset = 24;
constexpr double kPhoneInset = 16;
constexpr double kCaptionHeight = 32;
constexpr double kOrderHeight = 76;
constexpr double kFavoriteHeight = 72;
constexpr double kCardGap = 8;

enum DetailRole { KindRole = IdRole + 1, PaymentRole, ShareRole, PositionRole, HideDateRole };

double du(double value) {
  return Scale::w(value);
}

QColor greyText() {
  return color(AppColors::secondaryLabel);
}

// Reads one role of an entry for the model. Fields that don't belong to the entry's kind hold
// their defaults, so the roles shared by all kinds test the kind first, while the kind's own roles
// are read by the delegate only for a matching row.
QVariant entryData(const CrmDetailEntry& e, int role) {
  switch (role) {
    // The enum travels through QVariant as an int; the delegate casts it back in sizeHint and
    // paint.
    case KindRole:
      return static_cast<int>(e.kind);
    case TitleRole:
      if (e.kind == CrmDetailEntry::Kind::caption) return e.caption;
      // An order without a code still gets the bare "#", so its title is never empty.
      if (e.kind == CrmDetailEntry::Kind::order) return u"#"_s + e.order.code.value_or(QString());
      return e.favorite.name.value_or(QString());
    case SubtitleRole:
      if (e.kind == CrmDetailEntry::Kind::order) return crmOrderMeta(e.order, e.hideDate);
      if (e.kind == CrmDetailEntry::Kind::favorite)
        return t().crm().purchaseCount({.count = e.favorite.purchaseCount.value_or(0)});
      return {};
    case TrailingRole:
      if (e.kind == CrmDetailEntry::Kind::order) return crmOrderTotal(e.order);
      if (e.kind == CrmDetailEntry::Kind::favorite)
        return t().crm().ofPurchases({.percent = e.share});
      return {};
    case PaymentRole:
      return CrmFormat::paymentMethod(e.order.paymentMethod, nullptr);
    case ShareRole:
      return e.share;
    case PositionRole:
      return e.position;
    case HideDateRole:
      return e.hideDate;
    case Qt::AccessibleTextRole: {
      // Asks itself for the three visible texts, so what is spoken matches what is painted. Empty
      // parts go before joining: a caption, which has only a title, reads as just that title with
      // no trailing commas.
      QStringList parts{entryData(e, TitleRole).toString(), entryData(e, SubtitleRole).toString(),
                        entryData(e, TrailingRole).toString()};
      parts.removeAll(QString());
      return parts.join(u", "_s);
    }
    default:
      return {};
  }
}

// Captions, order cards and favourite cards, centred and at most 760 wide.
class DetailDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The height depends on the kind and includes the gap under a card: before scaling, 32 for a
  // caption, 76 + 8 = 84 for an order and 72 + 8 = 80 for a favourite.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto kind = static_cast<CrmDetailEntry::Kind>(index.data(KindRole).toInt());
    const double height = kind == CrmDetailEntry::Kind::caption ? kCaptionHeight
                          : kind == CrmDetailEntry::Kind::order ? kOrderHeight + kCardGap
                                                                : kFavoriteHeight + kCardGap;
    // The width follows the view (the list never scrolls sideways).
    (void)option;
    return QSize(1, static_cast<int>(std::lround(du(height))));
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF row(option.rect);
    const double width = std::min(row.width(), du(kMaxWidth));
    // Centres a column of at most 760 units in the row. At scale 1, a row 1000 wide gives a width
    // of 760 and a left offset of (1000 - 760) / 2 = 120; a narrower row is used whole.
    const QRectF box(row.left() + (row.width() - width) / 2, row.top(), width, row.height());
    const auto kind = static_cast<CrmDetailEntry::Kind>(index.data(KindRole).toInt());
    // A caption gets the whole row, while a card loses the gap at its bottom, which stays
    // unpainted and separates it from the next row. The focus flag only reaches cards, so a
    // current caption shows no frame.
    if (kind == CrmDetailEntry::Kind::caption)
      paintCaption(*p, box, index);
    else
      paintCard(*p, box.adjusted(0, 0, 0, -du(kCardGap)), index, kind,
                option.state & QStyle::State_HasFocus);
    p->restore();
  }

 private:
  static void paintCaption(QPainter& p, const QRectF& box, const QModelIndex& index) {
    QFont font = Theme::font(12, false);
    font.setWeight(QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    p.setFont(font);
    p.setPen(greyText());
    // Of the caption's 32 units, 12 above and 4 below leave 16 for the text, which puts it nearer
    // to the cards it heads than to those before it.
    const QRectF text = box.adjusted(0, du(12), 0, -du(4));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data(TitleRole).toString());
  }

  static void paintCard(QPainter& p, const QRectF& card, const QModelIndex& index,
                        CrmDetailEntry::Kind kind, bool current) {
    const double radius = Scale::r(12);
    p.setPen(QPen(current ? color(AppColors::focusFrame) : color(AppColors::switchTrackOff), 1));
    p.setBrush(Qt::white);
    // The 1-wide pen is centred on the path, so half a unit is taken off each side to keep the
    // whole stroke inside the card.
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    const QRectF inner = card.adjusted(du(16), 0, -du(16), 0);
    if (kind == CrmDetailEntry::Kind::order)
      paintOrder(p, inner, index);
    else
      paintFavorite(p, inner, index);
  }

  // Lays out from the right: the total takes its full width, then the code and the payment method
  // share what is left on the same line, and the meta line goes beneath.
  static void paintOrder(QPainter& p, const QRectF& inner, const QModelIndex& index) {
    const QString meta = index.data(SubtitleRole).toString();
    QFont bold = Theme::font(15, true);
    bold.setWeight(QFont::Bold);
    const QFontMetricsF boldMetrics(bold);
    const double lineHeight = boldMetrics.height();
    QFont small = Theme::font(12, false);
    // Without meta text the second line counts as 0, gap included, so the first line is centred
    // alone. With an inner height of 76, a line of 18 and a meta line of 14 + 3, the block starts
    // (76 - 18 - 17) / 2 = 20.5 below the top.
    const double metaHeight = meta.isEmpty() ? 0 : QFontMetricsF(small).height() + du(3);
    const double top = inner.top() + (inner.height() - lineHeight - metaHeight) / 2;
    const QString total = index.data(TrailingRole).toString();
    const double totalWidth = boldMetrics.horizontalAdvance(total);
    const QRectF totalBox(inner.right() - totalWidth, top, totalWidth, lineHeight);
    p.setFont(bold);
    p.setPen(color(AppColors::text));
    p.drawText(totalBox, Qt::AlignRight | Qt::AlignVCenter, total);
    double left = inner.left();
    // The code and payment must end 12 units before the total, so long texts are elided here and
    // never run into the amount.
    const double limit = totalBox.left() - du(12);
    const QString code =
        boldMetrics.elidedText(index.data(TitleRole).toString(), Qt::ElideRight, limit - left);
    p.drawText(QRectF(left, top, limit - left, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, code);
    // Moves on by the width of the elided code, not of the full one, so the payment text follows
    // directly what was drawn. When the code has used up the line, the check below drops the
    // payment.
    left += boldMetrics.horizontalAdvance(code);
    const QString payment = index.data(PaymentRole).toString();
    if (!payment.isEmpty() && left < limit) {
      QFont regular = Theme::font(14, false);
      p.setFont(regular);
      p.setPen(greyText());
      const QString text =
          QFontMetricsF(regular).elidedText(u" · "_s + payment, Qt::ElideRight, limit - left);
      p.drawText(QRectF(left, top, limit - left, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                 text);
    }
    if (!meta.isEmpty()) {
      p.setFont(small);
      p.setPen(greyText());
      p.drawText(QRectF(inner.left(), top + lineHeight + du(3), inner.width(),
                        QFontMetricsF(small).height()),
                 Qt::AlignLeft | Qt::AlignVCenter, meta);
    }
  }

  static void paintFavorite(QPainter& p, const QRectF& inner, const QModelIndex& index) {
    const CrmColorPair pair = crmFavoritePair(index.data(PositionRole).toInt());
    const double tile = du(40);
    const QRectF tileBox(inner.left(), inner.center().y() - tile / 2, tile, tile);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(pair.background));
    p.drawRoundedRect(tileBox, Scale::r(9), Scale::r(9));
    // The cup: a small rounded body with a handle, in the pair's foreground.
    p.setPen(QPen(QColor::fromRgba(pair.foreground), du(2)));
    p.setBrush(Qt::NoBrush);
    const QRectF cup(tileBox.center().x() - du(8), tileBox.center().y() - du(7), du(13), du(14));
    p.drawRoundedRect(cup, du(3), du(3));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at -90 and sweeping 180 draws the right half of the circle, which forms the handle.
    p.drawArc(QRectF(cup.right() - du(2), cup.top() + du(3), du(7), du(7)), -90 * 16, 180 * 16);

    const double shareWidth = du(96);
    // The right column is as wide as the bar or the share text, whichever is wider, so a long
    // translation narrows the name instead of overlapping it.
    const double endWidth =
        std::max(shareWidth, QFontMetricsF(Theme::font(12, false))
                                 .horizontalAdvance(index.data(TrailingRole).toString()));
    // The name column lies between the tile and the right column with 12 units on each side. At
    // scale 1, an inner width of 728 with a 40 tile and a right column of 96 gives 728 - 96 - 12 -
    // 40 - 12 = 568, from 52 to 620.
    const QRectF text(tileBox.right() + du(12), inner.top(),
                      inner.right() - endWidth - du(12) - tileBox.right() - du(12), inner.height());
    QFont medium = Theme::font(15, false);
    medium.setWeight(QFont::Medium);
    QFont small = Theme::font(12, false);
    const double nameHeight = QFontMetricsF(medium).height();
    const double smallHeight = QFontMetricsF(small).height();
    const double top = text.top() + (text.height() - nameHeight - smallHeight - du(2)) / 2;
    p.setFont(medium);
    p.setPen(color(AppColors::text));
    p.drawText(QRectF(text.left(), top, text.width(), nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(medium).elidedText(index.data(TitleRole).toString(), Qt::ElideRight,
                                                text.width()));
    p.setFont(small);
    p.setPen(greyText());
    p.drawText(QRectF(text.left(), top + nameHeight + du(2), text.width(), smallHeight),
               Qt::AlignLeft | Qt::AlignVCenter, index.data(SubtitleRole).toString());

    // The text may be wider than the bar under it; both end at the right edge.
    const QString shareText = index.data(TrailingRole).toString();
    const double textWidth =
        std::max(shareWidth, QFontMetricsF(small).horizontalAdvance(shareText));
    // The text, a gap of 4 and a bar of 6 form one block that is 10 taller than the text; starting
    // half the text height plus 5 above the centre therefore centres the block in the card.
    const QRectF share(inner.right() - textWidth, inner.center().y() - smallHeight / 2 - du(5),
                       textWidth, smallHeight);
    p.drawText(share, Qt::AlignRight | Qt::AlignVCenter, shareText);
    const QRectF bar(inner.right() - shareWidth, share.bottom() + du(4), shareWidth, du(6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(CrmRowColors::shareTrack));
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    // Turns the whole percentage into a fraction and keeps it within the track: 37 fills 0.37 of
    // 96, about 35.5 units, and a share above 100 fills it exactly. At 0 nothing is drawn over the
    // track.
    const double fill = std::clamp(index.data(ShareRole).toInt() / 100.0, 0.0, 1.0);
    if (fill > 0) {
      p.setBrush(QColor::fromRgba(CrmRowColors::shareBar));
      p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()),
                        bar.height() / 2, bar.height() / 2);
    }
  }
};

// Closes the page's own holder when the page goes.
class CrmPageHolderCloser final : public QObject {
 public:
  CrmPageHolderCloser(std::function<void()> close, QObject* page)
      : QObject(page), close_(std::move(close)) {}
  // Runs while the page's base class deletes its children, after the screen's own members are
  // gone. The callback must therefore hold the holder itself, as the route lambdas do by capturing
  // the shared pointer, and must not touch the page.
  ~CrmPageHolderCloser() override { close_(); }

 private:
  std::function<void()> close_;
};

}  // namespace

// Builds the complete list from a state each time instead of extending the last one. A state
// without a kind is treated as orders.
std::vector<CrmDetailEntry> crmDetailEntries(const CrmDetailListState& state) {
  std::vector<CrmDetailEntry> out;
  if (state.kind == CrmDetailListKind::favorites) {
    // The total covers the favourites in this state, so shares of rows already shown can change
    // when another page arrives.
    const std::int64_t total = crmTotalPurchases(state.favorites);
    int position = 0;
    for (const auto& favorite : state.favorites) {
      CrmDetailEntry e;
      e.kind = CrmDetailEntry::Kind::favorite;
      // The prefix keeps ids of different kinds apart. A favourite without an id falls back to its
      // place, such as "f:3" for the fourth one, which is why this is read before position is
      // advanced below.
      e.id = u"f:"_s + favorite.id.value_or(QString::number(position));
      e.favorite = favorite;
      e.position = position++;
      e.share = crmPurchaseShare(favorite.purchaseCount, total);
      out.push_back(std::move(e));
    }
    return out;
  }
  int n = 0;
  for (const auto& entry : buildCrmOrderEntries(state.orders)) {
    CrmDetailEntry e;
    if (const auto* header = std::get_if<CrmOrderHeaderEntry>(&entry)) {
      // The kind is left at its default, which is caption; only the order branch sets it.
      e.caption = header->caption;
      // The running index keeps two captions with equal text apart. It counts every line, captions
      // and orders alike.
      e.id = u"c:"_s + header->caption + u':' + QString::number(n);
    } else {
      const auto& row = std::get<CrmOrderRowEntry>(entry);
      e.kind = CrmDetailEntry::Kind::order;
      e.order = row.order;
      e.hideDate = row.hideDate;
      e.id = u"o:"_s + row.order.id.value_or(QString::number(n));
    }
    ++n;
    out.push_back(std::move(e));
  }
  return out;
}

// Connects the generic record model to this list: entryData answers the roles, and the entry's id
// identifies a row.
class CrmDetailListScreen::Model final : public RecordListModel<CrmDetailEntry> {
 public:
  explicit Model(QObject* parent)
      : RecordListModel<CrmDetailEntry>(
            &entryData, [](const CrmDetailEntry& e) { return e.id; }, parent) {}
};

CrmDetailListScreen::CrmDetailListScreen(std::shared_ptr<CrmDetailListCubit> cubit, QWidget* parent)
    : ScreenBase(parent), cubit_(std::move(cubit)) {
  setObjectName(u"crmDetailListScreen"_s);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(u"#crmDetailListScreen { background: #F5F6F8; }"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The route builds the page before it starts the load, so the kind may still be unset here and
  // then gives the order texts. render sets the title and the empty text again from each state.
  const bool orders = cubit_->state().kind != CrmDetailListKind::favorites;
  bar_ =
      new MainAppBar(orders ? t().crm().recentOrdersTitle() : t().crm().favoritesTitle(), {}, this);
  column->addWidget(bar_);

  stack_ = new QStackedLayout;
  column->addLayout(stack_, 1);

  progress_ = new QWidget(this);
  progress_->setObjectName(u"detailListLoading"_s);
  progress_->setAccessibleName(t().crm().loading());
  auto* progressLine = new QVBoxLayout(progress_);
  progressLine->addWidget(new CircleSpinner(color(AppColors::primary), 32, 1200, progress_), 0,
                          Qt::AlignCenter);
  stack_->addWidget(progress_);

  error_ = new CrmErrorView(
      [this] {
        // Repeats the first load with the customer and kind kept in the state; if either is unset
        // there is nothing to repeat and the tap does nothing.
        const CrmDetailListState& s = cubit_->state();
        if (s.customerId && s.kind) run(cubit_->load(*s.customerId, *s.kind), u"crmList.retry"_s);
      },
      CrmErrorView::Kind::initial, this);
  stack_->addWidget(error_);

  // A list with no model serves as the scroll area that the pull-down refresh wraps, so an empty
  // result can be refreshed too. The message sits on its viewport.
  auto* emptyView = new QListView;
  emptyView->setObjectName(u"detailListEmpty"_s);
  emptyView->setFrameShape(QFrame::NoFrame);
  emptyView->setStyleSheet(u"background: transparent;"_s);
  auto* emptyColumn = new QVBoxLayout(emptyView->viewport());
  emptyText_ = new ThemedLabel(orders ? t().crm().noOrders() : t().crm().noProducts(),
                               TextRole::bodyLarge, greyText());
  emptyText_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyText_, 0, Qt::AlignCenter);
  emptyPull_ = new PullToRefresh(
      emptyView, [this] { run(onRefresh(emptyPull_)); }, {}, this);
  stack_->addWidget(emptyPull_);

  content_ = new QWidget(this);
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  contentColumn->setSpacing(0);
  list_ = new QListView;
  list_->setObjectName(u"detailList"_s);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setStyleSheet(u"QListView { background: transparent; }"_s);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setResizeMode(QListView::Adjust);
  // Captions and cards differ in height, so the view must ask sizeHint for each row; with uniform
  // sizes it would assume one height for all of them.
  list_->setUniformItemSizes(false);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setSpacing(0);
  list_->setAccessibleName(bar_->titleLabel()->fullText());
  const int inset = Scale::px(du(AppHandler::instance().isSmallDevice() ? kPhoneInset : kInset));
  const int edge = Scale::px(du(16));
  contentColumn->setContentsMargins(inset, edge, inset, 0);
  model_ = new Model(this);
  list_->setModel(model_);
  list_->setItemDelegate(new DetailDelegate(list_));
  // Paging hangs on the scroll position, so each movement of the bar checks whether the end has
  // been reached.
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreAtEnd(); });
  contentPull_ = new PullToRefresh(
      list_, [this] { run(onRefresh(contentPull_)); }, {}, content_);
  contentColumn->addWidget(contentPull_, 1);

  auto* footer = new QWidget(content_);
  footer->setObjectName(u"detailListFooter"_s);
  auto* footerLine = new QHBoxLayout(footer);
  footerLine->setContentsMargins(0, Scale::px(du(8)), 0, Scale::px(du(12)));
  allLoaded_ = new ThemedLabel(t().crm().allLoaded(), TextRole::bodyMedium, greyText(), footer);
  allLoaded_->setObjectName(u"allLoaded"_s);
  footerLine->addWidget(allLoaded_, 0, Qt::AlignCenter);
  auto* retryFace = new QWidget;
  auto* retryLine = new QHBoxLayout(retryFace);
  retryLine->setContentsMargins(0, 0, 0, 0);
  retryLine->setSpacing(Scale::px(du(6)));
  SvgIcon::Options icon;
  icon.width = icon.height = 18;
  icon.tint = color(AppColors::text);
  retryLine->addWidget(new SvgIcon(u"assets/icons/ic_refresh.svg"_s, icon));
  retryLine->addWidget(
      new ThemedLabel(t().crm().retry(), TextRole::labelLarge, color(AppColors::text)));
  ButtonOptions retryOptions;
  retryOptions.background = QColor(Qt::transparent);
  retryOptions.compact = true;
  retryOptions.padding = QMargins(12, 8, 12, 8);
  retryPage_ = new ButtonContainer(
      retryFace, [this] { run(onLoading(), u"crmList.retryPage"_s); }, retryOptions, nullptr,
      footer);
  retryPage_->setObjectName(u"retryPage"_s);
  retryPage_->setAccessibleName(t().crm().retry());
  // The button's name only says "retry"; the description adds for a screen reader that the load
  // failed.
  retryPage_->setAccessibleDescription(t().crm().loadFailed());
  footerLine->addWidget(retryPage_, 0, Qt::AlignCenter);
  contentColumn->addWidget(footer);
  stack_->addWidget(content_);

  // Bound last because render uses the bar, the stack, the model and the footer widgets, which
  // must all exist by then.
  bindState(this, *cubit_, [this](const CrmDetailListState& s) { render(s); });
}

CrmDetailListScreen::~CrmDetailListScreen() = default;

QAbstractListModel* CrmDetailListScreen::model() const {
  return model_;
}

QString CrmDetailListScreen::body() const {
  QWidget* shown = stack_->currentWidget();
  if (shown == progress_) return u"loading"_s;
  if (shown == error_) return u"error"_s;
  if (shown == emptyPull_) return u"empty"_s;
  return u"content"_s;
}

// The loading and empty bodies offer no target of their own, so null is returned for them.
QWidget* CrmDetailListScreen::firstFocus() {
  if (stack_->currentWidget() == content_) return list_;
  if (stack_->currentWidget() == error_) return error_->retry();
  return nullptr;
}

// Chooses the body from the status and from whether there are entries. Entries win: once some are
// loaded, a loading or failed state keeps them on screen, and the spinner and the error view
// appear only for an empty list.
void CrmDetailListScreen::render(const CrmDetailListState& s) {
  const bool orders = s.kind != CrmDetailListKind::favorites;
  bar_->titleLabel()->setFullText(orders ? t().crm().recentOrdersTitle()
                                         : t().crm().favoritesTitle());
  list_->setAccessibleName(bar_->titleLabel()->fullText());
  emptyText_->setText(orders ? t().crm().noOrders() : t().crm().noProducts());
  const bool empty = s.isEmpty();
  if ((s.status == CrmDetailListStatus::initial || s.status == CrmDetailListStatus::loading) &&
      empty) {
    stack_->setCurrentWidget(progress_);
    return;
  }
  if (s.status == CrmDetailListStatus::failure && empty) {
    stack_->setCurrentWidget(error_);
    return;
  }
  if (empty) {
    stack_->setCurrentWidget(emptyPull_);
    return;
  }
  model_->setRows(std::make_shared<const std::vector<CrmDetailEntry>>(crmDetailEntries(s)));
  // The footer is hidden while more pages can still be loaded. It shows Retry after a failed page,
  // otherwise the all-loaded text once hasMore is false; the two never show together.
  const bool footer = s.appendFailed || !s.hasMore;
  allLoaded_->parentWidget()->setVisible(footer);
  retryPage_->setVisible(s.appendFailed);
  allLoaded_->setVisible(!s.appendFailed);
  // Tells assistive technology about the failed page, as the button appears at the end of the list
  // without taking focus. It is sent on each render that carries the flag.
  if (s.appendFailed) {
    QAccessibleEvent alert(retryPage_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }
  stack_->setCurrentWidget(content_);
}

void CrmDetailListScreen::loadMoreAtEnd() {
  QScrollBar* bar = list_->verticalScrollBar();
  // Only the very end counts: with a maximum of 900, a value of 899 returns and 900 goes on.
  if (bar->maximum() <= 0 || bar->value() < bar->maximum()) return;
  const CrmDetailListState& s = cubit_->state();
  // After a failed page, scrolling no longer loads by itself; the Retry button calls onLoading
  // directly and so passes this check.
  if (!s.hasMore || s.appendFailed || loadingMore_) return;
  run(onLoading(), u"crmList.loadMore"_s);
}

// Loads the next page for both the scroll position and Retry. The flag is set before the first
// suspension, so a second call made while one is waiting returns at once.
QCoro::Task<> CrmDetailListScreen::onLoading() {
  if (loadingMore_) co_return;
  loadingMore_ = true;
  // The page can be destroyed while the load is awaited. The guarded pointer reveals that
  // afterwards, and the local copy of the shared pointer keeps the cubit alive until the call
  // returns.
  QPointer<CrmDetailListScreen> self(this);
  auto cubit = cubit_;
  co_await cubit->loadMore();
  if (!self || !mounted()) co_return;
  loadingMore_ = false;
}

// Serves both refreshers; the one that was pulled is passed in, because its own controller has to
// be told how the refresh ended.
QCoro::Task<> CrmDetailListScreen::onRefresh(PullToRefresh* refresher) {
  QPointer<CrmDetailListScreen> self(this);
  QPointer<PullToRefresh> pull(refresher);
  auto cubit = cubit_;
  co_await cubit->refresh();
  if (!self || !mounted() || !pull) co_return;
  // The outcome is read from the cubit's status after the await, and one of the two calls always
  // ends the pulled indicator.
  if (cubit->state().status == CrmDetailListStatus::failure)
    pull->controller()->refreshFailed();
  else
    pull->controller()->refreshCompleted();
  loadingMore_ = false;
}

// Fills in the missing callbacks first, since the page lambdas copy deps when they are registered
// and would not see a later change.
void registerCrmRoutes(RouteTable& table, CrmRouteDeps deps) {
  if (!deps.entryEnabled)
    deps.entryEnabled = [] {
      auto user = ServiceLocator::instance().tryGet<UserCubit>();
      // The session is looked up each time a route opens, not at registration. No user holder, or
      // an unset switch, means no entry.
      return user && crmEntryEnabled(user->state(), Config::crmEnabled().value_or(false));
    };
  // Each page closes its holder when it goes, so a replacement for this callback must return a
  // holder that nothing else still needs.
  if (!deps.makeList)
    deps.makeList = [] { return ServiceLocator::instance().tryGet<CrmDetailListCubit>(); };
  if (!deps.makeDetail)
    deps.makeDetail = [] { return ServiceLocator::instance().tryGet<CrmCustomerDetailBloc>(); };
  table.setPage(RouteName::crmDetailList, [deps](const RouteSettings& settings) -> QWidget* {
    const auto* args = routeArgument<CrmDetailListArgs>(settings);
    // A null page refuses the route. The id is trimmed only for this test; the load below receives
    // it as it was passed.
    if (!args || args->customerId.trimmed().isEmpty() || !deps.entryEnabled()) return nullptr;
    auto cubit = deps.makeList();
    if (!cubit) return nullptr;
    auto* page = new CrmDetailListScreen(cubit);
    new CrmPageHolderCloser([cubit] { cubit->close(); }, page);
    // Started after the page is bound to the cubit, so that the page follows the load from its
    // first state.
    page->run(cubit->load(args->customerId, args->kind), u"crmList.load"_s);
    return page;
  });
  // Takes the access check after its default has been set, so all three routes share one rule.
  // makeCustomers may still be empty here and is passed on like that.
  registerCrmListRoute(table, deps.entryEnabled, deps.makeCustomers);
  table.setPage(RouteName::crmDetail, [deps](const RouteSettings& settings) -> QWidget* {
    const QString* text = routeArgument<QString>(settings);
    // A missing argument becomes an empty id, which the blank check below refuses like any other.
    const QString id = text ? *text : QString();
    if (id.trimmed().isEmpty() || !deps.entryEnabled()) return nullptr;
    auto bloc = deps.makeDetail();
    if (!bloc) return nullptr;
    auto* page = new CrmCustomerDetailScreen(bloc);
    new CrmPageHolderCloser([bloc] { bloc->close(); }, page);
    // The event is added once the page and its closer exist, in the same order as on the list
    // route.
    bloc->add(LoadCrmDetailEvent{id});
    return page;
  });
}

}  // namespace zelmora
