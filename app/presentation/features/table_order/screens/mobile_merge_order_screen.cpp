/*
 * Builds the phone's page of merge candidates and keeps it in step with the orders holder. The
 * list binds to the holder's orders and selected id; a change of either runs rebuild(), which
 * reuses the cards whose order is equal, drops the rest and emits cardsChanged(), upon which the
 * page links its tab order anew. A tap on "Select" hands that card's own order to
 * confirmMergeOrder(). The page must store its holder and look before it makes the list, because
 * the binding builds the first cards inside the list's constructor.
 */
#include "app/presentation/features/table_order/screens/mobile_merge_order_screen.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/table_order/bloc/table_order_cubit.h"
#include "app/presentation/features/table_order/table_order_parts.h"
#include "app/presentation/kit/app_bars.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/theme.h"
#include "app/presentation/widgets/order/order_panel_parts.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

using table_order_parts::readable;
using table_order_parts::unit;

constexpr QRgb kCardFace = 0xFFF4F5F5;
constexpr QRgb kCardOrange = 0xFFFB7331;
constexpr QRgb kCardDark = 0xFF22313F;
constexpr QRgb kCardEmptyGrey = 0xFFA7ADB2;

}  // namespace

// ---- head -----------------------------------------------------------------------------------

MergeOrderItemHeaderWidget::MergeOrderItemHeaderWidget(const MergeCandidateTexts& texts,
                                                       std::function<void()> onSelect,
                                                       QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"mergeOrderItemHeader"_s);
  setFixedHeight(unit(40));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(unit(8));
  auto* words = new QVBoxLayout;
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(0);
  number_ = new ThemedLabel(texts.number, TextRole::titleSmall, readable(kCardDark, kCardFace));
  number_->setObjectName(u"mergeOrderNumber"_s);
  words->addWidget(number_);
  auto* totalRow = new QHBoxLayout;
  totalRow->setSpacing(unit(4));
  totalRow->addWidget(new ThemedLabel(t().common().total() + u" "_s, TextRole::bodySmall,
                                      readable(0xFF7A838C, kCardFace)));
  total_ = new ThemedLabel(texts.total, TextRole::titleSmall, readable(kCardOrange, kCardFace));
  total_->setObjectName(u"mergeOrderTotal"_s);
  totalRow->addWidget(total_);
  totalRow->addStretch(1);
  words->addLayout(totalRow);
  row->addLayout(words, 1);
  ButtonOptions look;
  look.compact = true;
  look.height = 40;
  look.padding = QMargins(unit(16), 0, unit(16), 0);
  look.background = table_order_parts::faceUnderWhite(kCardOrange);
  look.radius = 8;
  look.throttleTag = u"mergeOrderSelect"_s;
  select_ = new ButtonContainer(t().tableOrder().select(), std::move(onSelect), look);
  select_->setObjectName(u"mergeOrderSelect"_s);
  row->addWidget(select_, 0, Qt::AlignVCenter);
}

// ---- card -----------------------------------------------------------------------------------

MergeOrderItemMobileWidget::MergeOrderItemMobileWidget(Order order, MobileMergeOrderScreen* screen,
                                                       QWidget* parent)
    : QWidget(parent), order_(std::move(order)), screen_(screen) {
  setObjectName(u"mergeOrderItemMobile"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* face = new RoundedBox({.fill = color(kCardFace), .radius = 12});
  column->addWidget(face);
  auto* body = new QVBoxLayout(face);
  const int pad = unit(12);
  body->setContentsMargins(pad, pad, pad, pad);
  body->setSpacing(unit(12));

  // The texts are worked out once. The card has no setter for its order, since the list replaces a
  // card whose order changed. Without a screen a default look stands in.
  MergeCandidateTexts texts =
      mergeCandidateTexts(order_, screen ? screen->look() : MergeOrderLook{});
  header_ = new MergeOrderItemHeaderWidget(texts, [this] {
    // The holder is fetched from the page at the tap, and nothing happens once the page is gone.
    // `order_` is the copy the texts came from, so what is confirmed is what the card shows.
    if (screen_) confirmMergeOrder(screen_, screen_->orders(), order_);
  });
  body->addWidget(header_);

  // An order with no remaining lines ends here with lines_ and more_ still null, which the methods
  // below check for.
  if (texts.lines.empty()) {
    empty_ = new ThemedLabel(t().tableOrder().orderEmpty(), TextRole::bodyLarge,
                             readable(kCardEmptyGrey, kCardFace));
    empty_->setObjectName(u"mergeOrderEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    body->addWidget(empty_);
    return;
  }
  // Counted before the move on the next line empties the vector. Two lines show in full and get no
  // link; three lines fold to two and get one.
  const bool folds = texts.lines.size() > static_cast<std::size_t>(kFoldedLines);
  lines_ = new MergeOrderLinesView(std::move(texts.lines), MergeOrderLinesView::phoneLook());
  body->addWidget(lines_);
  if (folds) {
    more_ = new ShowMoreWidget([this] { toggleExpanded(); }, false);
    body->addWidget(more_, 0, Qt::AlignHCenter);
  }
  resizeLines(false);
}

// With five lines this is min(5, 2) = 2 while folded and 5 once expanded. resizeLines() turns the
// count into a height, so folding cuts the view short and takes no lines out of it.
int MergeOrderItemMobileWidget::shownLines() const {
  if (!lines_) return 0;
  const int all = static_cast<int>(lines_->lines().size());
  return expanded_ ? all : std::min(all, kFoldedLines);
}

void MergeOrderItemMobileWidget::toggleExpanded() {
  if (!more_) return;
  // The flag flips first, because resizeLines() finds its target through shownLines(), which reads
  // it.
  expanded_ = !expanded_;
  more_->setExpanded(expanded_);
  resizeLines(true);
}

void MergeOrderItemMobileWidget::resizeLines(bool animate) {
  if (!lines_) return;
  const int target = lines_->heightOf(shownLines());
  // A running animation is stopped first, or its next value would overwrite the height set here.
  if (resize_) resize_->stop();
  if (!animate) {
    lines_->setFixedHeight(target);
    return;
  }
  if (!resize_) {
    resize_ = new QVariantAnimation(this);
    resize_->setDuration(kResizeMs);
    resize_->setEasingCurve(QEasingCurve::InOutCubic);
    // The top stays; the card grows or shrinks at its foot.
    connect(resize_, &QVariantAnimation::valueChanged, lines_,
            [lines = lines_](const QVariant& v) { lines->setFixedHeight(v.toInt()); });
  }
  // Starting from the present height lets a second tap in the middle of a change turn round from
  // there, with no jump to either end.
  resize_->setStartValue(lines_->height());
  resize_->setEndValue(target);
  resize_->start();
}

std::vector<QWidget*> MergeOrderItemMobileWidget::tabStops() const {
  std::vector<QWidget*> stops{header_->selectButton()};
  if (more_) stops.push_back(more_);
  return stops;
}

// ---- list -----------------------------------------------------------------------------------

MergeOrderListWidget::MergeOrderListWidget(MobileMergeOrderScreen* screen, QWidget* parent)
    : QWidget(parent), screen_(screen) {
  setObjectName(u"mergeOrderListMobile"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  column_ = new QVBoxLayout(content);
  const int pad = unit(16);
  column_->setContentsMargins(pad, pad, pad, pad);
  column_->setSpacing(unit(16));
  // This stretch stays the last item: rebuild() inserts the cards by index in front of it, so a
  // few cards keep to the top instead of spreading over the height.
  column_->addStretch(1);
  scroll_ = new TransparentScrollArea(content);
  scroll_->setObjectName(u"mergeOrderScroll"_s);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(true);
  outer->addWidget(scroll_, 1);
  auto* picture = new QLabel;
  picture->setObjectName(u"mergeOrderNoCandidate"_s);
  picture->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                         .scaledToWidth(unit(140), Qt::SmoothTransformation));
  picture->setAlignment(Qt::AlignCenter);
  empty_ = picture;
  outer->addWidget(empty_, 1);
  if (!screen_ || !screen_->orders()) return;
  // The slice holds just what decides the candidates. The selected id belongs in it because
  // another selection changes which order is left out, even when the list is the same.
  bindSlice(
      this, *screen_->orders(),
      [](const TableOrderState& s) {
        return std::make_pair(s.orders, s.order ? s.order->id : std::nullopt);
      },
      [this](const auto&) { rebuild(); });
}

// A match is taken out of cards_, so a card serves one order at most and what remains there at the
// end has to go. From cards A, B, C and a new list A, C, D: A and C move over, D is built, and B
// is left to be removed.
void MergeOrderListWidget::rebuild() {
  const std::vector<Order> candidates = mergeCandidates(screen_->orders()->state());
  std::vector<MergeOrderItemMobileWidget*> next;
  for (const Order& order : candidates) {
    // A card whose order did not change keeps its folding.
    auto kept = std::find_if(cards_.begin(), cards_.end(),
                             [&](MergeOrderItemMobileWidget* c) { return c->order() == order; });
    if (kept != cards_.end()) {
      next.push_back(*kept);
      cards_.erase(kept);
    } else {
      next.push_back(new MergeOrderItemMobileWidget(order, screen_));
    }
  }
  // deleteLater() and not delete, since the change of state may come from a handler of that same
  // card. Out of the layout and hidden, it does not show until then.
  for (auto* gone : cards_) {
    column_->removeWidget(gone);
    gone->hide();
    gone->deleteLater();
  }
  cards_ = std::move(next);
  // Taking a card out and putting it back at index i also moves kept cards when the list's order
  // changed. Going up from 0, the places before i are already right.
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    column_->removeWidget(cards_[i]);
    column_->insertWidget(static_cast<int>(i), cards_[i]);
    cards_[i]->show();
  }
  scroll_->setVisible(!cards_.empty());
  empty_->setVisible(cards_.empty());
  emit cardsChanged();
}

// ---- page -----------------------------------------------------------------------------------

MobileMergeOrderScreen::MobileMergeOrderScreen(std::shared_ptr<TableOrderCubit> orders,
                                               MergeOrderLook look, QWidget* parent)
    : ScreenBase(parent), orders_(std::move(orders)), look_(std::move(look)) {
  setObjectName(u"mobileMergeOrderScreen"_s);
  setFirstFocusWinsOnFirstShow(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const std::int64_t candidates =
      orders_ ? static_cast<std::int64_t>(mergeCandidates(orders_->state()).size()) : 0;
  count_ = new ThemedLabel(t().tableOrder().countTotal({.count = candidates}), TextRole::titleSmall,
                           readable(kCardOrange, 0xFFFFFFFF));
  count_->setObjectName(u"mergeOrderCount"_s);
  appBar_ = new MainAppBar(t().tableOrder().mergeOrder(),
                           {.onBack = [this] { leave(); }, .trailing = count_});
  appBar_->setObjectName(u"mergeOrderAppBar"_s);
  column->addWidget(appBar_);
  list_ = new MergeOrderListWidget(this);
  column->addWidget(list_, 1);
  // The list made its first cards and sent cardsChanged() before this connection existed, hence
  // the direct call that follows.
  connect(list_, &MergeOrderListWidget::cardsChanged, this, [this] { chainFocus(); });
  chainFocus();
}

QWidget* MobileMergeOrderScreen::backButton() const {
  return appBar_->backButton();
}

void MobileMergeOrderScreen::leave() {
  if (auto* navigator = Navigator::of(this)) navigator->pop();
}

QWidget* MobileMergeOrderScreen::firstFocus() {
  if (!list_->cards().empty()) return list_->cards().front()->selectButton();
  return backButton();
}

// Tab order is set pair by pair, so the whole chain is linked again after a rebuild: the back
// button, then the stops of each card from top to bottom. With the back button alone the loop does
// not run.
void MobileMergeOrderScreen::chainFocus() {
  std::vector<QWidget*> chain{backButton()};
  for (auto* card : list_->cards())
    for (QWidget* stop : card->tabStops()) chain.push_back(stop);
  for (std::size_t i = 1; i < chain.size(); ++i) setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace zelmora
