/*
 * Edits a working copy of the saved kitchen filter and writes it back on request. A flipped row, a
 * category or product list change, or the show-all switch goes to the page, which builds a new
 * pending_ through the kds rule functions and then calls render() to push it to the widgets. The
 * lists do not change their own choice: they report a new id list and wait for setChosen() to come
 * back. Rows arrive separately from the catalogue, so ids and rows may come in either order.
 * Saving suspends, so the page may be gone when it resumes.
 */
#include "app/presentation/features/kds/widgets/kds_setting_filtering.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/catalogue/product/bloc/product_state.h"
#include "app/presentation/features/kds/bloc/kds_config_cubit.h"
#include "app/presentation/features/kds/screens/kds_setting_pages.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/list_rows.h"
#include "app/presentation/kit/switch_painter.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/card_strip/card_paint.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

constexpr double kStripSide = 16;      // .w
constexpr double kStripVertical = 10;  // .w
constexpr double kNameGap = 12;        // .w
constexpr double kFilterRowGap = 1;    // .w
// In plain pixels: unlike the distances above, it is used without Scale.
constexpr QSizeF kSwitchSize{39, 24};

// `text` in at most two lines of `width`, the second cut with an ellipsis when more follows.
QString twoLines(const QString& text, const QFont& font, double width) {
  // With no width there is nothing to wrap to, so the text comes back unbroken and counts as one
  // line in sizeHint().
  if (text.isEmpty() || width <= 0) return text;
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList lines;
  int rest = 0;
  for (int i = 0; i < 2; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    // The second line is created only to learn where it starts. Everything from there on goes to
    // elidedText() in one piece, so the cut depends on all the text left: if the first line takes
    // 12 of 30 characters, rest is 12 and the other 18 are elided together.
    if (i == 1) {
      rest = line.textStart();
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
    rest = line.textStart() + line.textLength();
  }
  layout.endLayout();
  // A name that fits on the first line ends here, since rest has then reached the end of the text.
  if (rest >= text.size()) return lines.join(u'\n');
  lines << QFontMetricsF(font).elidedText(text.mid(rest).trimmed(), Qt::ElideRight, width);
  return lines.join(u'\n');
}

}  // namespace

// ---- model ------------------------------------------------------------------------------------

KdsFilterListModel::KdsFilterListModel(QObject* parent) : QAbstractListModel(parent) {}

int KdsFilterListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a row has no children, so a valid parent must give 0.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant KdsFilterListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const KdsFilterEntry& e = entries_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      return e.name;
    case IdRole:
      return e.id;
    case ChosenRole:
      return isChosen(index.row());
    default:
      return {};
  }
}

void KdsFilterListModel::setEntries(std::vector<KdsFilterEntry> entries) {
  // A reset makes the view drop its current row, so an equal list must not cause one.
  if (entries == entries_) return;
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

// Ids without a matching row are kept. isChosen() compares at lookup time, so a choice set before
// the entries arrive shows once they do.
void KdsFilterListModel::setChosen(std::vector<QString> ids) {
  if (ids == chosen_) return;
  chosen_ = std::move(ids);
  // With no rows, index(0) would be invalid and the range would end at -1.
  if (!entries_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
}

bool KdsFilterListModel::isChosen(int row) const {
  if (row < 0 || row >= rowCount()) return false;
  const QString& id = entries_[static_cast<std::size_t>(row)].id;
  return std::find(chosen_.begin(), chosen_.end(), id) != chosen_.end();
}

// ---- delegate ---------------------------------------------------------------------------------

KdsFilterRowDelegate::KdsFilterRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QFont KdsFilterRowDelegate::nameFont() {
  QFont font = Theme::font(15, false);
  font.setWeight(QFont::Medium);
  return font;
}

// The one source of row geometry: paint() draws by it, sizeHint() counts lines by it and the list
// tests clicks against it, so a change here moves all three together. Unscaled, a row 400 wide and
// 61 high gives a strip 60 high, the switch from x 345 to 384 and y 18 to 42, and a name from 16
// to 333.
KdsFilterRowDelegate::Layout KdsFilterRowDelegate::layoutOf(const QRect& row, const QString& name) {
  Layout l;
  const double gap = Scale::w(kFilterRowGap);
  l.strip = QRectF(row).adjusted(0, 0, 0, -gap);
  const double side = Scale::w(kStripSide);
  const double vertical = Scale::w(kStripVertical);
  // The size SwitchWidget has.
  const QSizeF toggle = kSwitchSize;
  l.toggle = QRectF(l.strip.right() - side - toggle.width(),
                    l.strip.center().y() - toggle.height() / 2, toggle.width(), toggle.height());
  const double nameLeft = l.strip.left() + side;
  const double nameRight = l.toggle.left() - Scale::w(kNameGap);
  // On a very narrow row the name space would turn negative, so both sides stop at 0.
  l.name = QRectF(nameLeft, l.strip.top() + vertical, std::max(0.0, nameRight - nameLeft),
                  std::max(0.0, l.strip.height() - vertical * 2));
  l.shownName = twoLines(name, nameFont(), l.name.width());
  return l;
}

void KdsFilterRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QString name = index.data(Qt::DisplayRole).toString();
  const Layout l = layoutOf(option.rect, name);
  painter->save();
  // The ground fills the whole row first; the strip is shorter by the row gap, so a line of ground
  // stays visible below it.
  painter->fillRect(option.rect, color(kGround));
  painter->fillRect(l.strip, Qt::white);
  painter->setFont(nameFont());
  painter->setPen(color(kNameText));
  // No word wrap flag: the breaks are those already in shownName, which keeps the drawn lines
  // equal to the ones sizeHint() counted.
  painter->drawText(l.name, Qt::AlignLeft | Qt::AlignVCenter, l.shownName);
  paintSwitch(*painter, l.toggle, index.data(KdsFilterListModel::ChosenRole).toBool());
  // The row the keys act on, while the list has the focus.
  if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active)) {
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color(AppColors::focusFrame), 2));
    painter->setBrush(Qt::NoBrush);
    // The 2 wide pen is centred on the outline, so an inset of 1 keeps the frame inside the strip.
    painter->drawRect(l.strip.adjusted(1, 1, -1, -1));
  }
  painter->restore();
}

QSize KdsFilterRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  int width = option.rect.width();
  // The list passes itself as parent. Its viewport width is what the rows are painted at, and
  // measuring at another width could give a different number of lines.
  if (auto* view = qobject_cast<const QAbstractItemView*>(parent()))
    width = view->viewport()->width();
  // The height of 1000 is arbitrary: shownName depends on the width alone.
  const Layout l = layoutOf(QRect(0, 0, width, 1000), index.data(Qt::DisplayRole).toString());
  const QFontMetricsF metrics(nameFont());
  const int lines = std::max<qsizetype>(1, l.shownName.count(u'\n') + 1);
  // The row never gets lower than the switch. Unscaled and with a line spacing of 18, one line
  // gives max(18, 24) + 20 + 1 = 45 and two lines give 36 + 20 + 1 = 57.
  const double text = std::max(metrics.lineSpacing() * lines, kSwitchSize.height());
  return {width, static_cast<int>(
                     std::ceil(text + Scale::w(kStripVertical) * 2 + Scale::w(kFilterRowGap)))};
}

// ---- list -------------------------------------------------------------------------------------

KdsFilterListView::KdsFilterListView(std::function<void(std::vector<QString>)> onChanged,
                                     QWidget* parent)
    : QListView(parent), onChanged_(std::move(onChanged)) {
  model_ = new KdsFilterListModel(this);
  setModel(model_);
  setItemDelegate(new KdsFilterRowDelegate(this));
  // Names wrap by width, so rows must be laid out again when the list is resized.
  setResizeMode(QListView::Adjust);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFrameShape(QFrame::NoFrame);
  // Nothing is ever selected, but the arrow keys still move the current row, which is the one
  // Space flips.
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::StrongFocus);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, color(KdsFilterRowDelegate::kGround));
  setPalette(pal);
  enableDragScrolling(this);
}

void KdsFilterListView::setChosen(std::vector<QString> ids) {
  // Two copies that must stay equal: flip() builds the new list from this one, while the model's
  // decides how the switches are drawn. The copy has to be taken before ids is moved.
  chosen_ = ids;
  model_->setChosen(std::move(ids));
}

// Changes nothing here: the new list goes to onChanged_, and the switch moves only when the owner
// answers with setChosen(). With a and b chosen, flipping b's row passes false and reports just a.
void KdsFilterListView::flip(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  const QString id = model_->entries()[static_cast<std::size_t>(row)].id;
  if (onChanged_) onChanged_(kdsFlipFilterId(chosen_, id, !model_->isChosen(row)));
}

void KdsFilterListView::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  QListView::mouseReleaseEvent(event);
  if (!index.isValid()) return;
  const auto l = KdsFilterRowDelegate::layoutOf(visualRect(index), index.data().toString());
  // The 39 by 24 switch takes clicks in an area of 55 by 40. indexAt() has already settled the
  // row, so the margin cannot reach into a neighbouring one.
  if (l.toggle.adjusted(-8, -8, 8, 8).contains(event->position())) flip(index.row());
}

void KdsFilterListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
    flip(currentIndex().row());
    event->accept();
    return;
  }
  // Return belongs to the page's "Save change".
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // An ignored key event travels on to the parent widget; the base class would treat it as
    // activating the row.
    event->ignore();
    return;
  }
  QListView::keyPressEvent(event);
}

// ---- tabs -------------------------------------------------------------------------------------

KdsFilterButtonWidget::KdsFilterButtonWidget(QString title, std::function<void()> onTap,
                                             QWidget* parent)
    : QWidget(parent), title_(std::move(title)), onTap_(std::move(onTap)) {
  setObjectName(u"kdsFilterTab"_s);
  setAccessibleName(title_);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  activateByKeyboard(this, [this] {
    if (onTap_) onTap_();
  });
}

void KdsFilterButtonWidget::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QColor KdsFilterButtonWidget::faceColor() const {
  return color(selected_ ? kSelectedFace : AppColors::surface);
}

QColor KdsFilterButtonWidget::textColor() const {
  return color(selected_ ? kSelectedText : kText);
}

QSize KdsFilterButtonWidget::sizeHint() const {
  return {Scale::px(Scale::w(160)), Scale::px(Scale::w(48))};
}

void KdsFilterButtonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel inwards puts the 1 wide border on pixel centres, so it is drawn sharp. The bottom
  // is not inset, so the tab reaches the widget's lower edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
  p.setBrush(faceColor());
  p.setPen(selected_ ? Qt::NoPen : QPen(color(kSelectedFace), 1));
  p.drawPath(card_paint::topRoundedFrame(box, Scale::r(8)));
  QFont font = Theme::font(16, selected_);
  if (!selected_) font.setWeight(QFont::Medium);
  p.setFont(font);
  p.setPen(textColor());
  p.drawText(rect(), Qt::AlignCenter, title_);
}

void KdsFilterButtonWidget::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the tab does nothing, so a press can be taken back by moving off it.
  if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

// ---- page -------------------------------------------------------------------------------------

KdsSettingFilteringWidget::KdsSettingFilteringWidget(std::shared_ptr<KdsConfigCubit> config,
                                                     std::shared_ptr<Cubit<ProductState>> catalogue,
                                                     QWidget* parent)
    : ScreenBase(parent),
      config_(std::move(config)),
      catalogue_(std::move(catalogue)),
      pending_(config_->state().filtering) {
  // pending_ starts as the saved filter, read through config_ because the parameter has already
  // been moved from; config_ must therefore stay declared before pending_. config may not be null,
  // catalogue may.
  setObjectName(u"kdsSettingFiltering"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(16)));
  column->addWidget(new ThemedLabel(t().kds().kdsSettingFilteringLabel(), TextRole::displayMedium));
  column->addWidget(new ThemedLabel(t().kds().kdsSettingMenu(), TextRole::headlineMedium));
  auto* showAllRow = new QHBoxLayout;
  showAllRow->addWidget(new ThemedLabel(t().kds().kdsSettingShowAll(), TextRole::titleMedium), 1);
  showAll_ = new SwitchWidget(pending_.showAll, [this](bool on) { setShowAll(on); });
  showAll_->setObjectName(u"kdsShowAllSwitch"_s);
  showAll_->setAccessibleName(t().kds().kdsSettingShowAll());
  showAllRow->addWidget(showAll_);
  column->addLayout(showAllRow);

  auto* tabRow = new QHBoxLayout;
  tabRow->setSpacing(Scale::px(Scale::w(8)));
  tabs_[0] =
      new KdsFilterButtonWidget(t().kds().kdsSettingCategoryLabel(), [this] { showList(0); });
  tabs_[1] = new KdsFilterButtonWidget(t().kds().kdsSettingProductLabel(), [this] { showList(1); });
  for (auto* tab : tabs_) tabRow->addWidget(tab);
  column->addLayout(tabRow);
  column->setSpacing(Scale::px(Scale::w(16)));

  auto* stack = new QStackedWidget;
  stack->setObjectName(u"kdsFilterLists"_s);
  lists_[0] = new KdsFilterListView([this](std::vector<QString> ids) { onCategoriesChanged(ids); });
  lists_[0]->setObjectName(u"kdsFilterCategories"_s);
  lists_[0]->setAccessibleName(t().kds().kdsSettingCategoryLabel());
  lists_[1] = new KdsFilterListView([this](std::vector<QString> ids) { onProductsChanged(ids); });
  lists_[1]->setObjectName(u"kdsFilterProducts"_s);
  lists_[1]->setAccessibleName(t().kds().kdsSettingProductLabel());
  // The order added makes the stack's indices match those of lists_ and tabs_. showList() relies
  // on this, and on the stack becoming the lists' parent.
  for (auto* list : lists_) stack->addWidget(list);
  column->addWidget(stack, 1);

  save_ = new ButtonContainer(t().common().saveChange(),
                              [this] { run(save(), u"KdsSettingFiltering.save"_s); });
  save_->setObjectName(u"kdsSettingSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);

  // Without a catalogue both lists stay empty; a null list in its state also shows as no rows.
  if (catalogue_) {
    bindSlice(
        this, *catalogue_, [](const ProductState& s) { return s.categories; },
        [this](const SharedList<Category>& list) {
          lists_[0]->filterModel()->setEntries(list ? kdsFilterCategories(*list)
                                                    : std::vector<KdsFilterEntry>{});
        });
    bindSlice(
        this, *catalogue_, [](const ProductState& s) { return s.products; },
        [this](const SharedList<Product>& list) {
          lists_[1]->filterModel()->setEntries(list ? kdsFilterProducts(*list)
                                                    : std::vector<KdsFilterEntry>{});
        });
  }
  // A change of the saved filter only renders again, because it can alter canSave(). pending_ is
  // left alone, so unsaved edits survive. This must follow the creation of the widgets, as
  // render() uses all their pointers and those have no initial value.
  bindSlice(
      this, *config_, [](const KdsConfigState& s) { return s.filtering; },
      [this](const KdsFilteringSetting&) { render(); });
  showList(0);
}

bool KdsSettingFilteringWidget::canSave() const {
  return kdsCanSaveFilter(pending_, config_->state().filtering);
}

void KdsSettingFilteringWidget::showList(int index) {
  // Any index other than 1 means the categories.
  shownList_ = index == 1 ? 1 : 0;
  if (auto* stack = qobject_cast<QStackedWidget*>(lists_[0]->parentWidget()))
    stack->setCurrentIndex(shownList_);
  render();
}

void KdsSettingFilteringWidget::setShowAll(bool on) {
  pending_ = kdsFilterShowAll(pending_, on);
  render();
}

void KdsSettingFilteringWidget::onCategoriesChanged(std::vector<QString> ids) {
  // Only the ids are passed on, so the earlier pending_, including its chosen products and
  // show-all value, has no say in the new filter. onProductsChanged() works the same way the other
  // way round.
  pending_ = kdsFilterWithCategories(std::move(ids));
  render();
}

void KdsSettingFilteringWidget::onProductsChanged(std::vector<QString> ids) {
  pending_ = kdsFilterWithProducts(std::move(ids));
  render();
}

// The single place where pending_ reaches the widgets; whatever changes pending_, shownList_ or
// saving_ has to call it afterwards.
void KdsSettingFilteringWidget::render() {
  showAll_->setValue(pending_.showAll);
  for (int i = 0; i < 2; ++i) tabs_[i]->setSelected(i == shownList_);
  lists_[0]->setChosen(pending_.categories);
  lists_[1]->setChosen(pending_.products);
  save_->setInactive(!canSave() || saving_);
}

QCoro::Task<> KdsSettingFilteringWidget::save() {
  if (!canSave() || saving_) co_return;
  // The page may be destroyed while the update is awaited. After that, members are touched only
  // once self has been checked, and the local config keeps the cubit alive until the end.
  QPointer<KdsSettingFilteringWidget> self(this);
  auto config = config_;
  saving_ = true;
  showLoading();
  bool saved = false;
  try {
    saved = co_await config->updateFiltering(pending_);
  } catch (...) {
    if (self) {
      self->saving_ = false;
      self->hideLoading();
      self->render();
    }
    // The page is made usable again first, then the error goes on to whoever runs the task;
    // pending_ keeps the edits for another try.
    throw;
  }
  if (!self) co_return;
  saving_ = false;
  // Taking over the stored filter leaves nothing different to save, so the button goes inactive.
  // After a refusal pending_ stays as edited. saving_ is cleared before render(), which reads it.
  if (saved) pending_ = config->state().filtering;
  render();
  hideLoading();
  if (!saved) kdsShowSaveFailed(this);
}

}  // namespace zelmora
