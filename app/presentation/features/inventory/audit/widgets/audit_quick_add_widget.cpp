/*
 * Lets the user pick or remove ingredients by scan, typed code or search, without keeping the
 * picked list itself. Codes from the keyboard listener and the scan panel meet in onSkuScanned(),
 * and a click or key on a tile ends in toggleTile(); both just call the owner's callbacks. The
 * owner answers through update(), which replaces the chosen ids and, for another list object, the
 * search index. showTiles() then rebuilds the rows from index_, filtered_ and the chosen ids, and
 * starts a fade for tiles whose state flipped. The rows point into the candidate list, so they
 * must be rebuilt whenever that list is replaced.
 */
#include "app/presentation/features/inventory/audit/widgets/audit_quick_add_widget.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QVBoxLayout>

#include "app/basekit/text_controller.h"
#include "app/common/json/number_text.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/audit/widgets/scan_panel.h"
#include "app/presentation/kit/barcode_keyboard_listener.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/kit/view_effects.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora {

namespace {

// The first role carries a pointer to the model's row, the second the blend from tileMix(). The
// blend is worked out at each request, so a fade needs a repaint and no change of rows.
enum { QuickAddTileRole = Qt::UserRole + 90, QuickAddTileMixRole };

constexpr QRgb kTileStockGreen = 0xFF1F6E3A;
constexpr QRgb kToggleGrey = 0xFFE9EAEC;

// Mixes each channel, alpha included, on a straight line: `at` 0 gives `from` and 1 gives `to`. A
// channel going from 200 to 100 at 0.25 becomes 200 - 25 = 175. `at` is not clamped, so callers
// keep it within 0 to 1.
QColor quickAddBlend(QRgb from, QRgb to, double at) {
  const auto channel = [at](int a, int b) { return qRound(a + (b - a) * at); };
  return QColor(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}

// A tile per shown candidate: the check mark, name and SKU, the in-stock figure with its unit
// and the plus or minus control; chosen tiles on the light orange face with an orange border.
class QuickAddTileDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The pointer is good for this paint and must not be kept: the next setRows() replaces the
    // rows behind it.
    const auto* row = index.data(QuickAddTileRole).value<const QuickAddTileRow*>();
    if (!row || !row->line) return;
    const IngredientQuantityModel& line = *row->line;
    const double mix = index.data(QuickAddTileMixRole).toDouble();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The gap between tiles is part of the item, at its bottom, and is left unpainted here. The 1
    // pixel inset keeps the border's stroke inside the item's own rectangle.
    const QRectF tile =
        QRectF(option.rect).adjusted(1, 1, -1, -AuditQuickAddWidget::kTileGap * 1_w - 1);
    // Border and face follow the fade, while the mark, the button and the text below switch at
    // once with `chosen`.
    p->setPen(QPen(quickAddBlend(AppColors::disabled, AppColors::primary, mix), 1));
    p->setBrush(quickAddBlend(AppColors::surface, AppColors::primaryLight, mix));
    p->drawRoundedRect(tile, 10_r, 10_r);

    const qreal mid = tile.center().y();
    const QRectF mark(tile.left() + 12_w, mid - 10_w, 20_w, 20_w);
    if (row->chosen) {
      p->setPen(Qt::NoPen);
      p->setBrush(color(AppColors::primary));
      p->drawEllipse(mark);
      p->setPen(QPen(color(AppColors::surface), 2_w, Qt::SolidLine, Qt::RoundCap));
      p->drawPolyline(
          QPolygonF({mark.topLeft() + QPointF(5_w, 10_w), mark.topLeft() + QPointF(9_w, 14_w),
                     mark.topLeft() + QPointF(15_w, 6_w)}));
    } else {
      p->setPen(QPen(color(AppColors::outline), 1.5));
      p->setBrush(Qt::NoBrush);
      p->drawEllipse(mark.adjusted(1, 1, -1, -1));
    }

    // This button is only painted. A click anywhere on the item toggles it, so no hit test depends
    // on this rectangle.
    const QRectF button(tile.right() - 40_w, mid - 14_w, 28_w, 28_w);
    p->setPen(Qt::NoPen);
    p->setBrush(color(row->chosen ? AppColors::primary : AppColors::fieldFill));
    p->drawRoundedRect(button, 6_r, 6_r);
    p->setPen(QPen(color(row->chosen ? AppColors::surface : AppColors::text), 2_w));
    p->drawLine(QPointF(button.center().x() - 6_w, mid), QPointF(button.center().x() + 6_w, mid));
    // The vertical stroke turns the minus into a plus, for a tile that can still be added.
    if (!row->chosen)
      p->drawLine(QPointF(button.center().x(), mid - 6_w), QPointF(button.center().x(), mid + 6_w));

    const QFont small = Theme::font(TextRole::bodySmall);
    const QRectF stock(button.left() - 90_w, tile.top() + 8_w, 80_w, 24_w);
    p->setFont(Theme::font(TextRole::labelLarge));
    p->setPen(color(kTileStockGreen));
    // An absent quantity is painted like a zero stock; the tile does not tell the two apart.
    p->drawText(stock, Qt::AlignRight | Qt::AlignVCenter,
                QString::fromStdString(fixedHalfAway(line.inStockQty.value_or(0), 1)));
    p->setFont(small);
    p->setPen(color(AppColors::secondaryText));
    p->drawText(stock.translated(0, 22_w), Qt::AlignRight | Qt::AlignVCenter,
                line.measureUnitCode.value_or(QString()));

    QFont title = Theme::font(TextRole::bodyMedium);
    title.setBold(row->chosen);
    const qreal textLeft = mark.right() + 12_w;
    const QString sku = line.ingredient ? line.ingredient->sku.value_or(QString()) : QString();
    // Without a SKU the name has the tile to itself: a box 22 high that starts 11 above the middle
    // is centred. With one, the name moves up and the SKU is drawn 24 below it.
    const QRectF nameBox(textLeft, sku.isEmpty() ? mid - 11_w : tile.top() + 8_w,
                         stock.left() - textLeft - 8_w, 22_w);
    p->setFont(title);
    p->setPen(color(row->chosen ? AppColors::primary : AppColors::text));
    const QString name = line.ingredient ? line.ingredient->name.value_or(QString()) : QString();
    p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(title).elidedText(name, Qt::ElideRight, nameBox.width()));
    if (!sku.isEmpty()) {
      p->setFont(small);
      p->setPen(color(AppColors::secondaryText));
      const QRectF skuBox = nameBox.translated(0, 24_w);
      p->drawText(skuBox, Qt::AlignLeft | Qt::AlignVCenter,
                  QFontMetricsF(small).elidedText(u"▣ "_s + sku, Qt::ElideRight, skuBox.width()));
    }
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(color(AppColors::focusFrame), 2));
      p->setBrush(Qt::NoBrush);
      p->drawRoundedRect(tile.adjusted(1, 1, -1, -1), 10_r, 10_r);
    }
    p->restore();
  }

  // The tile and its gap, 64 + 6 = 70 .w. It is the same for all rows, as setUniformItemSizes()
  // requires, and showTiles() counts on the same sum for the list's height.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(),
                 qRound((AuditQuickAddWidget::kTileHeight + AuditQuickAddWidget::kTileGap) * 1_w));
  }
};

// A square toggle whose face the owner recolours.
ButtonContainer* toggleButton(const QString& icon, QWidget** face, SvgIcon** glyph,
                              std::function<void()> onTap) {
  *face = new QWidget;
  (*face)->setAttribute(Qt::WA_StyledBackground);
  (*face)->setFixedSize(qRound(36_w), qRound(36_w));
  auto* inside = new QHBoxLayout(*face);
  inside->setContentsMargins(0, 0, 0, 0);
  SvgIcon::Options options;
  options.width = options.height = 20;
  *glyph = new SvgIcon(icon, options);
  // The face and the glyph go back through the out parameters because restyleToggles() recolours
  // them later; the button itself stays transparent so that the face shows.
  inside->addWidget(*glyph, 0, Qt::AlignCenter);
  ButtonOptions button;
  button.compact = true;
  button.width = button.height = 36;
  button.background = Qt::transparent;
  button.throttleTag = u"quickAddToggle"_s;
  return new ButtonContainer(*face, std::move(onTap), button);
}

}  // namespace

// index_ is built from options_, not from the moved-from parameter. This relies on options_ being
// declared before index_ in the class, since members are initialised in that order.
AuditQuickAddWidget::AuditQuickAddWidget(AuditQuickAddOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), index_(options_.ingredientQuantities) {
  setObjectName(u"auditQuickAdd"_s);
  toggleColour_ = new TimedAnimation(kToggleColour, options_.timers, this);
  // Starts at rest at the end that matches expanded_, so the toggle does not change colour when
  // the panel first appears.
  toggleColour_->settle(expanded_);
  connect(toggleColour_, &TimedAnimation::valueChanged, this, [this] { restyleToggles(); });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(qRound(10_w));
  // A reader's burst goes to the focused scan field when it has the focus (the field's submit
  // takes it); with no text input focused the listener does.
  listener_ = new BarcodeKeyboardListener(
      content,
      [this](const QString& code) {
        // The flag silences the reader's bursts alone; a code that comes from the scan panel is
        // still taken.
        if (scanning_) onSkuScanned(code);
      },
      BarcodeKeyboardListener::kDefaultBufferDuration);
  outer->addWidget(listener_);

  // Without the search panel the header, the search field, the tiles and model_ stay null. The
  // methods below test for that, and scanning works the same.
  if (options_.showSearchPanel) {
    header_ = new QWidget;
    header_->setObjectName(u"quickAddHeader"_s);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(qRound(8_w));
    title_ = new ThemedLabel(QString(), TextRole::titleSmall);
    row->addWidget(title_);
    candidateBadge_ = new ThemedLabel(QString(), TextRole::labelSmall, color(AppColors::surface));
    candidateBadge_->setObjectName(u"quickAddCandidateBadge"_s);
    candidateBadge_->setStyleSheet(u"background: %1; border-radius: 9px; padding: 1px 7px;"_s.arg(
        color(AppColors::primary).name()));
    row->addWidget(candidateBadge_);
    row->addStretch(1);
    searchToggle_ = toggleButton(u"assets/icons/ic_search.svg"_s, &searchFace_, &searchGlyph_,
                                 [this] { setSearchExpanded(!expanded_); });
    searchToggle_->setObjectName(u"quickAddSearchToggle"_s);
    searchToggle_->setAccessibleName(t().common().findByName());
    row->addWidget(searchToggle_);
    QWidget* arrowFace = nullptr;
    arrowToggle_ = toggleButton(u"assets/icons/ic_arrow_down.svg"_s, &arrowFace, &arrowGlyph_,
                                [this] { setSearchExpanded(!expanded_); });
    arrowToggle_->setObjectName(u"quickAddArrowToggle"_s);
    row->addWidget(arrowToggle_);
    column->addWidget(header_);
  }

  // Codes from this panel take the same path as the reader's bursts, so both obey the same rules
  // for what is picked, ignored or refused.
  scan_ = new ScanPanel({.onCode = [this](const QString& code) { onSkuScanned(code); },
                         .onOpenList = options_.onOpenIngredientList,
                         .frameSource = options_.frameSource});
  column->addWidget(scan_);

  if (options_.showSearchPanel) {
    searchPanel_ = new QWidget;
    searchPanel_->setObjectName(u"quickAddSearchPanel"_s);
    auto* panel = new QVBoxLayout(searchPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(qRound(8_w));
    CustomTextFormFieldOptions field;
    field.hintText = t().common().findByName();
    field.showSearchIcon = true;
    field.showClearButton = true;
    field.fillColor = color(AppColors::fieldFill);
    field.focusedBorder = InputBorder{color(AppColors::primary), 1, 8};
    field.onChanged = [this](const QString& text) { onSearch(text); };
    search_ = new CustomTextFormField(field);
    search_->setObjectName(u"quickAddSearch"_s);
    panel->addWidget(search_);
    count_ = new ThemedLabel(QString(), TextRole::bodySmall, color(AppColors::secondaryText));
    count_->setObjectName(u"quickAddCount"_s);
    panel->addWidget(count_);
    tiles_ = new QListView;
    tiles_->setObjectName(u"quickAddTiles"_s);
    tiles_->setFrameShape(QFrame::NoFrame);
    tiles_->setUniformItemSizes(true);
    tiles_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Being chosen comes from the owner's ids and not from the view's selection. The view keeps a
    // current index, which the Return, Enter and Space keys act on.
    tiles_->setSelectionMode(QAbstractItemView::NoSelection);
    tiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tiles_->setStyleSheet(u"QListView { background: transparent; }"_s);
    tiles_->setMaximumHeight(qRound(kListMaxHeight * 1_w));
    // The tiles take the list's width as it is laid out (a side panel sizes it after it was
    // built): laid out again at each resize, never scrolled sideways.
    tiles_->setResizeMode(QListView::Adjust);
    tiles_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model_ = new QuickAddTileModel(
        [this](const QuickAddTileRow& row, int role) -> QVariant {
          if (role == TitleRole)
            return row.line && row.line->ingredient ? row.line->ingredient->name.value_or(QString())
                                                    : QString();
          // The row's address, not a copy: the delegate reads it back with exactly this pointer
          // type, const included, or gets null and paints nothing.
          if (role == QuickAddTileRole) return QVariant::fromValue(&row);
          if (role == QuickAddTileMixRole) return tileMix(row);
          return {};
        },
        [](const QuickAddTileRow& row) { return row.id; }, this);
    tiles_->setModel(model_);
    tiles_->setItemDelegate(new QuickAddTileDelegate(tiles_));
    // Key presses go to the view itself and not to its viewport, so the filter sits on the view.
    tiles_->installEventFilter(this);
    connect(tiles_, &QListView::clicked, this,
            [this](const QModelIndex& index) { toggleTile(index.row()); });
    panel->addWidget(tiles_);
    empty_ = new ThemedLabel(u"No ingredients found"_s, TextRole::bodyMedium,
                             color(AppColors::secondaryText));
    empty_->setObjectName(u"quickAddEmpty"_s);
    empty_->setAlignment(Qt::AlignCenter);
    panel->addWidget(empty_);
    column->addWidget(searchPanel_);
    searchReveal_ = new FadeReveal(searchPanel_, kSearchFade, expanded_, options_.timers);
    // Tab goes from the camera button to the search field and on to the tiles.
    setTabOrder(scan_->cameraButton(), search_->input());
    setTabOrder(search_->input(), tiles_);
  }
  column->addStretch(1);
  // The empty search lists all candidates. It has to run before showTiles(), which turns these
  // positions into rows.
  filtered_ = index_.search(QString());
  retranslate();
  showTiles();
}

AuditQuickAddWidget::~AuditQuickAddWidget() = default;

// The chosen ids are replaced on each call, the index and the search text just when another list
// object arrives. A pick that passes the same list again therefore leaves the user's search
// standing.
void AuditQuickAddWidget::update(SharedList<IngredientQuantityModel> candidates,
                                 QSet<QString> selectedIds) {
  options_.selectedIngredientIds = std::move(selectedIds);
  if (candidates != options_.ingredientQuantities) {
    options_.ingredientQuantities = candidates;
    // filtered_ holds positions in the old list, so it is worked out again right after the index.
    // The field is cleared last: if that reports a text change, onSearch() already finds the new
    // index.
    index_ = QuickAddIndex(std::move(candidates));
    filtered_ = index_.search(QString());
    if (search_) search_->controller().clear();
  }
  retranslate();
  // Needed even when the list is the same, since the chosen ids may differ. After a new list it
  // also replaces rows that point into the old one.
  showTiles();
}

// The index judges the code against the ids chosen now. An ignored code leaves the scan field as
// it is; a pick or a refusal clears it for the next one.
void AuditQuickAddWidget::onSkuScanned(const QString& code) {
  const QuickAddScan scan = index_.scan(code, options_.selectedIngredientIds);
  if (scan.outcome == QuickAddScan::Outcome::ignored) return;
  scan_->clearText();
  if (scan.outcome == QuickAddScan::Outcome::pick) {
    // `scan` is a local value, so the id stays valid even if the owner calls update() from inside
    // this callback and the index is replaced.
    if (options_.onSelectIngredient) options_.onSelectIngredient(scan.ingredientId);
    return;
  }
  ToastContainer::showError(this, scan.message, t().common().notification());
}

// Changes which candidates are listed, never which are chosen.
void AuditQuickAddWidget::onSearch(const QString& text) {
  filtered_ = index_.search(text);
  showTiles();
}

void AuditQuickAddWidget::setSearchExpanded(bool expanded) {
  expanded_ = expanded;
  if (searchReveal_) searchReveal_->setShown(expanded_);
  if (expanded_)
    toggleColour_->forward();
  else
    toggleColour_->reverse();
  // Needed besides the animation's own ticks because the arrow turns at once, while the search
  // toggle's colour moves step by step.
  restyleToggles();
}

// Asks the owner for the change and alters nothing here: the tile keeps its face until update()
// brings the new ids. A row out of range is ignored.
void AuditQuickAddWidget::toggleTile(int row) {
  const auto& rows = model_ ? model_->rows() : nullptr;
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return;
  const QuickAddTileRow& tile = (*rows)[static_cast<std::size_t>(row)];
  // Copied before the callbacks, because the owner may call update() from within them, and that
  // replaces the rows `tile` refers to.
  const QString id = tile.id;
  if (tile.chosen) {
    if (options_.onRemoveIngredient) options_.onRemoveIngredient(id);
  } else if (options_.onSelectIngredient) {
    options_.onSelectIngredient(id);
  }
}

// Rebuilds the rows, then works out the fades, then hands the rows to the model. The fades compare
// with the state drawn last, so drawnChosen_ is overwritten only after that comparison.
void AuditQuickAddWidget::showTiles() {
  if (!model_) return;
  const auto& candidates = *index_.candidates();
  std::vector<QuickAddTileRow> rows;
  rows.reserve(filtered_.size());
  for (int at : filtered_) {
    const IngredientQuantityModel& line = candidates[static_cast<std::size_t>(at)];
    const QString id = line.ingredientId.value_or(QString());
    rows.push_back({&line, id, options_.selectedIngredientIds.contains(id)});
  }
  // A shown tile whose chosen state changed fades to its new face from where it is drawn now;
  // tiles that come into view start on theirs.
  QHash<QString, double> from;
  QHash<QString, bool> drawn;
  for (const QuickAddTileRow& row : rows) {
    drawn.insert(row.id, row.chosen);
    const auto before = drawnChosen_.constFind(row.id);
    // A tile that was not listed before has nothing to fade from, and tileMix() gives it its final
    // face.
    if (before == drawnChosen_.cend()) continue;
    // A tile still fading is included even if its own state did not change, since the new fade
    // replaces the one it was on. Example: a tile on its way from 0 to 1 stands at 0.4 when it is
    // unpicked; tileMix() with the earlier state gives 0.4, and the new fade runs from 0.4 down to
    // 0.
    if (*before != row.chosen || tileFrom_.contains(row.id))
      from.insert(row.id, tileMix({row.line, row.id, *before}));
  }
  // A rebuild that flips no listed tile, such as typing in the search, starts no fade and lets a
  // running one finish with its old starting points.
  const bool changed = std::any_of(rows.begin(), rows.end(), [&](const QuickAddTileRow& row) {
    const auto before = drawnChosen_.constFind(row.id);
    return before != drawnChosen_.cend() && *before != row.chosen;
  });
  drawnChosen_ = std::move(drawn);
  if (changed) {
    tileFrom_ = std::move(from);
    // The old fade goes only now, because the starting points above were read from its value.
    // Deleting it also keeps its finished signal from clearing the new tileFrom_.
    delete tileFade_;
    tileFade_ = new TimedAnimation(kTileFade, options_.timers, this);
    connect(tileFade_, &TimedAnimation::valueChanged, tiles_->viewport(),
            [this] { tiles_->viewport()->update(); });
    // With the starting points gone, tileMix() returns the plain 0 or 1 again.
    connect(tileFade_, &TimedAnimation::finished, this, [this] { tileFrom_.clear(); });
    tileFade_->forward();
  }
  // The current row is kept by number across the new rows, so the keyboard can go on from the same
  // place. After a search that number may belong to another ingredient, and if it is past the end
  // it is not restored.
  const int current = tiles_->currentIndex().row();
  model_->setRows(makeSharedList(std::move(rows)));
  if (current >= 0 && current < model_->rowCount()) tiles_->setCurrentIndex(model_->index(current));
  count_->setText(QString::number(model_->rowCount()) + u" ingredients"_s);
  empty_->setVisible(model_->rowCount() == 0);
  tiles_->setVisible(model_->rowCount() > 0);
  // Two tiles take 2 x 70 = 140 .w. Four would take 280, which the limit cuts to 260, so longer
  // lists have the same height and scroll. Two pixels are added on top.
  const int shown = std::min(model_->rowCount(), 4);
  tiles_->setFixedHeight(
      std::min(qRound(kListMaxHeight * 1_w), qRound(shown * (kTileHeight + kTileGap) * 1_w)) + 2);
}

// How far the tile is drawn chosen. With a start of 1, a target of 0 and the fade at 0.25, it is 1
// + (0 - 1) x 0.25 = 0.75. Without a start or a fade it is the target itself.
double AuditQuickAddWidget::tileMix(const QuickAddTileRow& row) const {
  const double target = row.chosen ? 1 : 0;
  const auto from = tileFrom_.constFind(row.id);
  if (from == tileFrom_.cend() || !tileFade_) return target;
  return *from + (target - *from) * tileFade_->value();
}

double AuditQuickAddWidget::tileMixAt(int row) const {
  const auto& rows = model_ ? model_->rows() : nullptr;
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return 0;
  return tileMix((*rows)[static_cast<std::size_t>(row)]);
}

QColor AuditQuickAddWidget::searchToggleColour() const {
  return quickAddBlend(kToggleGrey, AppColors::primary, toggleColour_->value());
}

// Runs at each tick of toggleColour_ and returns early when the header was not built.
void AuditQuickAddWidget::restyleToggles() {
  if (!searchToggle_) return;
  searchFace_->setStyleSheet(
      u"background: %1; border-radius: 8px;"_s.arg(searchToggleColour().name()));
  searchGlyph_->setTint(
      quickAddBlend(AppColors::disabledLabel, AppColors::surface, toggleColour_->value()));
  arrowGlyph_->setTint(color(AppColors::text));
  arrowGlyph_->setRotation(expanded_ ? 180 : 0);
}

void AuditQuickAddWidget::retranslate() {
  if (title_) title_->setText(t().inventory().selectIngredient());
  if (candidateBadge_) {
    // Counts all candidates, not those the search left, which is why update() calls retranslate()
    // as well.
    const int n = static_cast<int>(index_.candidates()->size());
    candidateBadge_->setText(QString::number(n));
    candidateBadge_->setVisible(n > 0);
  }
  if (search_) search_->input()->setPlaceholderText(t().common().findByName());
  if (arrowToggle_) arrowToggle_->setAccessibleName(t().inventory().selectIngredient());
  restyleToggles();
}

void AuditQuickAddWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

// Return, Enter and Space do what a click does. The key is consumed so that the view does not act
// on it too; with no current tile it passes on.
bool AuditQuickAddWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tiles_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        tiles_->currentIndex().isValid()) {
      toggleTile(tiles_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelmora
