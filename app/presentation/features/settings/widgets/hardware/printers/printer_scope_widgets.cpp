/*
 * Lets staff choose the categories or products of a printer: a selector holds a box of chips, and
 * a tap on the box opens a popup with a searchable list. The popup works on its own copy of the
 * ids and hands it back on confirm; the box then passes it to its callback. Chips, boxes and
 * selectors report a wish and do not apply it themselves. What they show changes when the owner
 * answers with setValue or setIds, so an owner that ignores the callback leaves the display as it
 * was.
 */
#include "app/presentation/features/settings/widgets/hardware/printers/printer_scope_widgets.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/common/di/app_handler.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A missing catalogue and a catalogue without a list both give an empty list, so callers can
// dereference the result without a check.
SharedList<Category> allCategoriesOf(const std::shared_ptr<PrinterScopeCatalogue>& catalogue) {
  SharedList<Category> list = catalogue ? catalogue->categories() : nullptr;
  return list ? list : makeSharedList<Category>();
}

SharedList<Product> productsOf(const std::shared_ptr<PrinterScopeCatalogue>& catalogue) {
  SharedList<Product> list = catalogue ? catalogue->products() : nullptr;
  return list ? list : makeSharedList<Product>();
}

// Sorted once, before the popup is built. Filtering later picks positions out of this order and
// does not sort again.
std::vector<ScopeEntry> sortedProducts(const std::vector<Product>& products) {
  std::vector<ScopeEntry> entries = scopeEntries(products);
  sortScopeProducts(entries);
  return entries;
}

}  // namespace

// ---- the popup's rows ----

ScopeListModel::ScopeListModel(std::shared_ptr<const std::vector<ScopeEntry>> offered,
                               QObject* parent)
    : QAbstractListModel(parent), offered_(std::move(offered)) {}

// The list is flat: a valid parent is a row, and rows have no children.
int ScopeListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant ScopeListModel::data(const QModelIndex& index, int role) const {
  // entryAt indexes two vectors without a range check, so a stale or foreign index has to be
  // stopped here.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const ScopeEntry& entry = entryAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return entry.name;
    case ChosenRole:
      return chosen_.contains(entry.id.value_or(QString()));
    case EntryIdRole:
      return entry.id ? QVariant(*entry.id) : QVariant();
    default:
      return {};
  }
}

// The numbers are positions in offered_, not ids: with {2, 5}, row 0 shows the third offered entry
// and row 1 the sixth. Each must lie inside offered_. The reset tells the view that its old rows
// are void, so a current row does not survive a new filter.
void ScopeListModel::setShown(std::vector<int> shown) {
  beginResetModel();
  shown_ = std::move(shown);
  endResetModel();
}

void ScopeListModel::setChosen(const std::vector<QString>& ids) {
  chosen_ = QSet<QString>(ids.begin(), ids.end());
  // An empty list has no first and last row to name, hence the test. Naming the one role tells the
  // view that just the chosen state changed, and unlike a reset this keeps the current row and the
  // scroll position.
  if (!shown_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
}

// The row must be below rowCount(). It is looked up in shown_ first, and the position found there
// leads to the entry in offered_. The reference stays valid as long as the model or the popup
// holds the shared list.
const ScopeEntry& ScopeListModel::entryAt(int row) const {
  return (*offered_)[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

ScopeRowDelegate::ScopeRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void ScopeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // The view uses one painter for all its rows, so pen, font, brush and render hint are put back
  // at the end.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // The strip left free at the bottom is the gap between two rows. It is part of the height
  // sizeHint gives, so the visible face is that much lower than the row.
  const QRect row = option.rect.adjusted(0, 0, 0, -Scale::px(Scale::w(4)));
  const bool chosen = index.data(ScopeListModel::ChosenRole).toBool();
  const double radius = Scale::r(8);
  QPainterPath face;
  face.addRoundedRect(QRectF(row), radius, radius);
  painter->fillPath(face, QColor::fromRgb(chosen ? kChosenFace : kFace));
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(color(AppColors::focusFrame), Scale::w(2)));
    painter->drawPath(face);
  }
  const int pad = Scale::px(Scale::w(16));
  const int mark = Scale::px(Scale::w(20));
  // Room for the mark is kept on unchosen rows too: 16 + 20 + 16 = 52 units at the right, before
  // scaling. The name therefore elides at the same place whether or not the row is chosen, and
  // does not jump when it is toggled.
  QRect text = row.adjusted(pad, 0, -(pad + mark + pad), 0);
  painter->setFont(Theme::font(TextRole::bodyLarge));
  painter->setPen(color(AppColors::text));
  const QString name = index.data(Qt::DisplayRole).toString();
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    painter->fontMetrics().elidedText(name, Qt::ElideRight, text.width()));
  if (chosen) {
    const QRectF box(row.right() - pad - mark, row.center().y() - mark / 2.0, mark, mark);
    QPainterPath check;
    // The mark is drawn in fractions of its box so it scales along. In a box of 20 it runs from
    // (3, 11) down to (8.4, 16) and up to (17.6, 4.4).
    check.moveTo(box.left() + box.width() * 0.15, box.top() + box.height() * 0.55);
    check.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.8);
    check.lineTo(box.left() + box.width() * 0.88, box.top() + box.height() * 0.22);
    painter->setPen(
        QPen(color(AppColors::primary), Scale::w(2.5), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(check);
  }
  painter->restore();
}

QSize ScopeRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The same size for each row, without looking at the index. The popup's list relies on this, as
  // it turns on uniform item sizes and measures one row for all.
  return {Scale::px(Scale::w(200)), Scale::px(Scale::w(rowHeight()))};
}

double ScopeRowDelegate::rowHeight() {
  return AppHandler::instance().isSmallDevice() ? kMobileRowHeight : kRowHeight;
}

// ---- the popups ----

SelectScopePopup::SelectScopePopup(ScopeKind kind, std::vector<ScopeEntry> offered,
                                   std::vector<QString> ids, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      offered_(std::make_shared<const std::vector<ScopeEntry>>(std::move(offered))),
      ids_(std::move(ids)) {
  setObjectName(kind_ == ScopeKind::categories ? u"selectCategoryPopup"_s
                                               : u"selectProductPopup"_s);
  search_ = new CustomTextFormField({.hintText = kitText("common.searchProductHint"),
                                     .showSearchIcon = true,
                                     .showClearButton = true,
                                     .onChanged = [this](const QString& q) { onFilter(q); }},
                                    this);
  search_->setObjectName(u"scopeSearch"_s);
  search_->editor()->setObjectName(u"scopeSearchInput"_s);

  // Popup and model share one offered list. onFilter computes positions in it and entryAt resolves
  // them in it, so both have to look at the same vector.
  model_ = new ScopeListModel(offered_, this);
  list_ = new QListView(this);
  list_->setObjectName(u"scopeRows"_s);
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view's own selection is off because the choice lives in ids_ and is painted through
  // ChosenRole. It has to outlast filtering, which resets the model and would clear a selection.
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setModel(model_);
  list_->setItemDelegate(new ScopeRowDelegate(list_));
  connect(list_, &QListView::clicked, this,
          [this](const QModelIndex& index) { onUpdate(index.row()); });
  // Keys pressed in the list go to the view first, so the filter is what lets Space and Enter
  // toggle a row.
  list_->installEventFilter(this);

  empty_ = new QLabel(this);
  empty_->setObjectName(u"scopeEmpty"_s);
  empty_->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                        .scaledToHeight(Scale::px(Scale::w(120)), Qt::SmoothTransformation));
  empty_->setAlignment(Qt::AlignCenter);

  // Made without a parent; adding it to the column below makes the popup its parent.
  confirm_ = new ButtonContainer(kitText("common.confirm"), [this] { onConfirm(); });
  confirm_->setObjectName(u"scopeConfirm"_s);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  column->addWidget(search_);
  column->addWidget(list_, 1);
  column->addWidget(empty_, 1);
  column->addWidget(confirm_);

  // The ids go in before the first rows, so these are painted with their marks at once. The call
  // after it fills the model, which starts without rows, and chooses between the list and the
  // empty picture.
  model_->setChosen(ids_);
  onFilter({});
}

SelectScopePopup::~SelectScopePopup() = default;

QCoro::Task<std::optional<std::vector<QString>>> SelectScopePopup::show(QWidget* context,
                                                                        SelectScopePopup* popup) {
  PopupOptions options;
  if (AppHandler::instance().isSmallDevice()) {
    // A phone's popup takes the window's width and at most 60 % of its height.
    options.boxConstraints = BoxConstraints{Scale::sw(1), Scale::sw(1), 0, Scale::sh(0.6)};
    options.isExtendHorizontal = true;
  } else {
    // Tight constraints fix the size, so the popup does not shrink and grow while the search
    // changes the number of rows.
    options.boxConstraints = BoxConstraints::tight(Scale::sw(0.4), Scale::sh(0.6));
  }
  // Without a close icon or a tap outside, the popup ends through its confirm button or the Escape
  // key. Confirm gives the ids, possibly an empty list; Escape gives no value, and callers have to
  // tell the two apart.
  options.hasIconClose = false;
  options.isDismissible = false;
  auto shown = BasePopup::show<std::vector<QString>>(context, popup, std::move(options));
  co_return co_await std::move(shown);
}

QStringList SelectScopePopup::shownNames() const {
  QStringList names;
  for (int row = 0; row < model_->rowCount(); ++row) names << model_->entryAt(row).name;
  return names;
}

void SelectScopePopup::onFilter(const QString& query) {
  // The products are offered sorted, and a filter keeps the offered order: the filtered list
  // is sorted as well.
  model_->setShown(filterScope(*offered_, query));
  // The list and the empty picture have the same stretch and exactly one of them is visible, so
  // the confirm button keeps its place when a search finds nothing.
  const bool any = model_->rowCount() > 0;
  list_->setVisible(any);
  empty_->setVisible(!any);
}

// Clicks and keys both end here. The row counts within the filtered list, so it is turned into an
// id before the choice changes. Ids that the filter hides stay in ids_, as filtering does not
// touch it: staff can search, choose, search again and confirm everything together.
void SelectScopePopup::onUpdate(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  ids_ = toggleScopeId(ids_, model_->entryAt(row).id);
  model_->setChosen(ids_);
}

void SelectScopePopup::onConfirm() {
  // Confirm and Escape share this flag, so a second press while the popup is closing cannot pop
  // the navigator again.
  if (closed_) return;
  closed_ = true;
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(ids_);
}

bool SelectScopePopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
        key->key() == Qt::Key_Enter) {
      // The key counts as handled even without a current row, which keeps the view from acting on
      // it as well.
      if (list_->currentIndex().isValid()) onUpdate(list_->currentIndex().row());
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SelectScopePopup::keyPressEvent(QKeyEvent* event) {
  // No close icon and no barrier tap, but the keyboard still has a way out: without a result,
  // so nothing changes.
  if (event->key() == Qt::Key_Escape && !closed_) {
    event->accept();
    closed_ = true;
    // Closes without a value. openPopup then ends without calling its callback, so toggles made in
    // the popup are lost.
    Navigator::popOf(this);
    return;
  }
  QWidget::keyPressEvent(event);
}

// Categories keep the order in which they are passed in; products are sorted before they reach the
// base class.
SelectCategoryPopup::SelectCategoryPopup(const std::vector<Category>& categories,
                                         std::vector<QString> ids, QWidget* parent)
    : SelectScopePopup(ScopeKind::categories, scopeEntries(categories), std::move(ids), parent) {}

SelectProductPopup::SelectProductPopup(const std::vector<Product>& products,
                                       std::vector<QString> ids, QWidget* parent)
    : SelectScopePopup(ScopeKind::products, sortedProducts(products), std::move(ids), parent) {}

// ---- chips and boxes ----

ScopeChip::ScopeChip(const QString& id, const QString& name, std::function<void()> onRemove,
                     QWidget* parent)
    : QWidget(parent), id_(id) {
  setObjectName(u"scopeChip"_s);
  auto* row = new QHBoxLayout(this);
  // Just the left side gets a margin: the close button's touch area is larger than its icon and
  // already leaves space at the right.
  row->setContentsMargins(Scale::px(Scale::w(12)), 0, 0, 0);
  row->setSpacing(0);
  name_ = new ThemedLabel(name, TextRole::bodyMedium, color(AppColors::text), this);
  name_->setObjectName(u"scopeChipName"_s);
  // The name is catalogue data. With automatic format detection, a name that looks like markup
  // would be rendered instead of shown as written.
  name_->setTextFormat(Qt::PlainText);
  row->addWidget(name_);
  auto* icon = new SvgIcon(u"assets/icons/ic_close.svg"_s,
                           {.width = 16, .height = 16, .tint = color(AppColors::text)});
  close_ = new InkwellWidget(icon, std::move(onRemove), {}, 12, this);
  close_->setObjectName(u"chipClose"_s);
  close_->setFixedSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  close_->layout()->setAlignment(icon, Qt::AlignCenter);
  row->addWidget(close_);
  setMinimumHeight(Theme::kMinTouchTarget);
}

QString ScopeChip::name() const {
  return name_->text();
}

void ScopeChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half the height as radius makes the ends full half circles at whatever height the layout
  // gives.
  const double radius = height() / 2.0;
  QPainterPath face;
  face.addRoundedRect(QRectF(rect()), radius, radius);
  p.fillPath(face, QColor::fromRgb(ScopeRowDelegate::kChosenFace));
}

// Accepted so that a tap on the chip's name stops here. Passed on, press and release would reach
// the box behind, which takes them as a tap and opens the popup.
void ScopeChip::mousePressEvent(QMouseEvent* event) {
  event->accept();
}

void ScopeChip::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
}

ScopeChipBox::ScopeChipBox(ScopeKind kind, std::shared_ptr<PrinterScopeCatalogue> catalogue,
                           std::vector<QString> ids, ScopeIdsChanged onChanged, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      catalogue_(std::move(catalogue)),
      ids_(std::move(ids)),
      onChanged_(std::move(onChanged)) {
  setObjectName(kind_ == ScopeKind::categories ? u"categoryChips"_s : u"productChips"_s);
  setCursor(Qt::PointingHandCursor);
  flow_ = new FlowLayout(this, Scale::px(Scale::w(8)));
  const int pad = Scale::px(Scale::w(12));
  flow_->setContentsMargins(pad, pad, pad, pad);
  placeholder_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::secondaryText), this);
  placeholder_->setObjectName(u"scopePlaceholder"_s);
  placeholder_->setMinimumHeight(Theme::kMinTouchTarget);
  flow_->addWidget(placeholder_);
  setMinimumHeight(Scale::px(Scale::w(64)));
  // The keyboard opens the popup through the same function as a tap.
  activateByKeyboard(this, [this] { startPopup(); });
  retranslate();
  render();
}

void ScopeChipBox::setIds(std::vector<QString> ids) {
  // Owners may hand in the same ids repeatedly. Equal ids, in the same order, keep the existing
  // chips instead of rebuilding them all.
  if (ids == ids_) return;
  ids_ = std::move(ids);
  render();
}

void ScopeChipBox::retranslate() {
  placeholder_->setText(kitText(kind_ == ScopeKind::categories
                                    ? "setting.printerOptionSelectCategoriesHint"
                                    : "setting.selectProductsHint"));
}

void ScopeChipBox::render() {
  // A chip may be the one whose close icon is reporting right now: it goes after the event.
  for (ScopeChip* chip : chips_) {
    flow_->removeWidget(chip);
    // Hidden at once because deletion waits for the event loop; until then the old chip would be
    // seen among the new ones.
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  auto add = [this](const std::optional<QString>& id, const std::optional<QString>& name) {
    const QString chipId = id.value_or(QString());
    auto* chip = new ScopeChip(chipId, name.value_or(QString()), [this, chipId] {
      // ids_ is read at the click, not when the chip was made. The chip does not remove itself:
      // the callback gets the shortened list, and the chip goes when the owner passes that list to
      // setIds. The id is captured by value, so the handler does not depend on the caller's data.
      if (onChanged_) onChanged_(withoutScopeId(ids_, chipId));
    });
    chip->setParent(this);
    flow_->addWidget(chip);
    chip->show();
    chips_.push_back(chip);
  };
  if (kind_ == ScopeKind::categories) {
    // Chips are looked up in all categories, while the popup offers defaultCategories(). A chosen
    // category can therefore have a chip here without being a row in the popup.
    for (const Category& c : resolveScope(*allCategoriesOf(catalogue_), ids_)) add(c.id, c.name);
  } else {
    for (const Product& p : resolveScope(*productsOf(catalogue_), ids_)) add(p.id, p.name);
  }
  // Depends on the chips and not on ids_: if the ids resolve to no entry, for instance because the
  // catalogue is null, the hint shows although ids are still held.
  placeholder_->setVisible(chips_.empty());
  // Another set of chips may need more or fewer lines, so the parent layout is asked to measure
  // the box again.
  updateGeometry();
}

void ScopeChipBox::startPopup() {
  // Mouse and keyboard handlers cannot await a coroutine, so it is handed over to run on its own.
  runFieldTask(openPopup(), u"ScopeChipBox.openPopup"_s);
}

QCoro::Task<> ScopeChipBox::openPopup() {
  // The box may be destroyed while the popup is open. The pointer lives in the coroutine and turns
  // null then, so it has to be tested after the wait before a member is used.
  const QPointer<ScopeChipBox> self(this);
  SelectScopePopup* popup = nullptr;
  if (kind_ == ScopeKind::categories)
    popup = new SelectCategoryPopup(
        catalogue_ ? catalogue_->defaultCategories() : std::vector<Category>(), ids_);
  else
    popup = new SelectProductPopup(*productsOf(catalogue_), ids_);
  auto shown = SelectScopePopup::show(this, popup);
  std::optional<std::vector<QString>> result = co_await std::move(shown);
  if (!self || !result) co_return;
  // ids_ is left as it is; the owner decides and answers with setIds. An empty list is a result
  // too and is reported, unlike a popup that was left without one.
  if (onChanged_) onChanged_(std::move(*result));
}

void ScopeChipBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double radius = Scale::r(12);
  // The pen is centred on the path. Half a pixel inwards keeps a one-pixel outline inside the
  // widget and on whole pixels; on the bare rectangle its outer half would be cut off.
  const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath face;
  face.addRoundedRect(frame, radius, radius);
  p.fillPath(face, color(AppColors::surface));
  p.setPen(QPen(color(AppColors::outline), Scale::w(1)));
  p.drawPath(face);
}

void ScopeChipBox::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Another button clears the flag, so a right click does not open the popup on release.
  pressed_ = event->button() == Qt::LeftButton;
}

void ScopeChipBox::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A tap needs press and release inside the box: dragging out before letting go cancels it. The
  // flag is cleared before the popup starts, so one press opens at most one popup.
  const bool tap = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap) startPopup();
}

CustomSelectWidget::CustomSelectWidget(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                       std::vector<QString> ids, ScopeIdsChanged onChanged,
                                       QWidget* parent)
    : ScopeChipBox(ScopeKind::categories, std::move(catalogue), std::move(ids),
                   std::move(onChanged), parent) {}

CustomSelectProductsWidget::CustomSelectProductsWidget(
    std::shared_ptr<PrinterScopeCatalogue> catalogue, std::vector<QString> ids,
    ScopeIdsChanged onChanged, QWidget* parent)
    : ScopeChipBox(ScopeKind::products, std::move(catalogue), std::move(ids), std::move(onChanged),
                   parent) {}

// ---- the selectors ----

QWidget* requiredTitle(ThemedLabel* title, QWidget* parent, TextRole role) {
  // The title may come with another parent; adding it to the row moves it into host, which then
  // owns it. The stretch at the end keeps the mark right beside the title instead of at the far
  // edge. The caller places the returned host, not the title.
  auto* host = new QWidget(parent);
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(title);
  auto* mark = new ThemedLabel(u" *"_s, role, color(AppColors::error), host);
  mark->setObjectName(u"requiredMark"_s);
  row->addWidget(mark);
  row->addStretch(1);
  return host;
}

SelectCategoriesOption::SelectCategoriesOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                               bool applyAllCategories,
                                               std::vector<QString> categoryIds,
                                               std::function<void(bool)> onApplyAll,
                                               ScopeIdsChanged onCategories, QWidget* parent)
    : SelectCategoriesOption(std::move(catalogue), applyAllCategories, std::move(categoryIds),
                             std::move(onApplyAll), std::move(onCategories), false, parent) {}

// Both forms are built here. The public constructor passes false for phone and the mobile subclass
// true, which changes text roles and the size of the check box while structure and callbacks stay
// the same.
SelectCategoriesOption::SelectCategoriesOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                               bool applyAllCategories,
                                               std::vector<QString> categoryIds,
                                               std::function<void(bool)> onApplyAll,
                                               ScopeIdsChanged onCategories, bool phone,
                                               QWidget* parent)
    : QWidget(parent), applyAll_(applyAllCategories), onApplyAll_(std::move(onApplyAll)) {
  setObjectName(u"scopeCategories"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  const TextRole titleRole = phone ? TextRole::titleSmall : TextRole::titleMedium;
  title_ = new ThemedLabel({}, titleRole, this);
  column->addWidget(requiredTitle(title_, this, titleRole));

  auto* face = new QWidget;
  auto* line = new QHBoxLayout(face);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(Scale::px(Scale::w(12)));
  check_ = new CheckBoxWidget(applyAll_,
                              [this](bool value) {
                                // Reports the wish and leaves applyAll_ alone, as the row below
                                // does. The owner confirms it through setValue, which brings the
                                // box, the row's next value and the chips in line together.
                                if (onApplyAll_) onApplyAll_(value);
                              },
                              {.size = phone ? 18.0 : 24.0});
  check_->setObjectName(u"allCategoriesCheck"_s);
  // The row is the keyboard's stop; the box and the row report the same here.
  check_->setFocusPolicy(Qt::NoFocus);
  line->addWidget(check_);
  allLabel_ = new ThemedLabel({}, phone ? TextRole::bodyMedium : TextRole::bodyLarge,
                              color(AppColors::text));
  allLabel_->setWordWrap(true);
  line->addWidget(allLabel_, 1);
  row_ = new InkwellWidget(
      face,
      [this] {
        // Reports the opposite of the last value set. Until the owner calls setValue, a second tap
        // reports the same value again, not the reverse.
        if (onApplyAll_) onApplyAll_(!applyAll_);
      },
      {}, 8, this);
  row_->setObjectName(u"allCategoriesRow"_s);
  row_->setMinimumHeight(Theme::kMinTouchTarget);
  column->addWidget(row_);

  box_ = new CustomSelectWidget(std::move(catalogue), std::move(categoryIds),
                                std::move(onCategories), this);
  column->addWidget(box_);
  // Single categories have no meaning while all are applied, so the chip box is hidden but keeps
  // its ids.
  box_->setVisible(!applyAll_);
  // Comes last because it writes to the title, the label and the box, which must all exist by
  // then.
  retranslate();
}

SelectCategoryOptionsMobileWidget::SelectCategoryOptionsMobileWidget(
    std::shared_ptr<PrinterScopeCatalogue> catalogue, bool applyAllCategories,
    std::vector<QString> categoryIds, std::function<void(bool)> onApplyAll,
    ScopeIdsChanged onCategories, QWidget* parent)
    : SelectCategoriesOption(std::move(catalogue), applyAllCategories, std::move(categoryIds),
                             std::move(onApplyAll), std::move(onCategories), true, parent) {}

void SelectCategoriesOption::setValue(bool applyAllCategories, std::vector<QString> categoryIds) {
  applyAll_ = applyAllCategories;
  check_->setValue(applyAll_);
  // The ids are handed over even when the box is about to be hidden, so it shows the current chips
  // as soon as "all categories" is switched off.
  box_->setIds(std::move(categoryIds));
  box_->setVisible(!applyAll_);
}

void SelectCategoriesOption::retranslate() {
  title_->setText(kitText("setting.printerOptionSelectCategories"));
  allLabel_->setText(kitText("setting.printerAllCategories"));
  box_->retranslate();
}

SelectProductsOption::SelectProductsOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                           std::vector<QString> productIds,
                                           ScopeIdsChanged onProducts, QWidget* parent)
    : SelectProductsOption(std::move(catalogue), std::move(productIds), std::move(onProducts),
                           false, parent) {}

// The product form has no "all" switch, so its chip box is visible from the start and onProducts
// goes straight to it. As with the categories, phone picks the smaller title.
SelectProductsOption::SelectProductsOption(std::shared_ptr<PrinterScopeCatalogue> catalogue,
                                           std::vector<QString> productIds,
                                           ScopeIdsChanged onProducts, bool phone, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"scopeProducts"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(8)));
  const TextRole titleRole = phone ? TextRole::titleSmall : TextRole::titleMedium;
  title_ = new ThemedLabel({}, titleRole, this);
  column->addWidget(requiredTitle(title_, this, titleRole));
  box_ = new CustomSelectProductsWidget(std::move(catalogue), std::move(productIds),
                                        std::move(onProducts), this);
  column->addWidget(box_);
  retranslate();
}

SelectProductOptionsMobileWidget::SelectProductOptionsMobileWidget(
    std::shared_ptr<PrinterScopeCatalogue> catalogue, std::vector<QString> productIds,
    ScopeIdsChanged onProducts, QWidget* parent)
    : SelectProductsOption(std::move(catalogue), std::move(productIds), std::move(onProducts), true,
                           parent) {}

void SelectProductsOption::setValue(std::vector<QString> productIds) {
  // The box compares the ids itself, so calling this with an unchanged list does not rebuild the
  // chips.
  box_->setIds(std::move(productIds));
}

void SelectProductsOption::retranslate() {
  title_->setText(kitText("setting.selectProducts"));
  // The box holds a translated placeholder of its own, which a change of language has to reach as
  // well.
  box_->retranslate();
}

}  // namespace zelmora
