/*
 * Draws and runs the picker: the closed field, and the sheet where a vendor or warehouse is
 * searched for and picked. The sheet builds its entries from both lists once, then each edit of
 * the query filters them into new rows, which the delegate paints from a single role. Clicks and
 * the Enter key meet in choose(), which closes the sheet before it reports. The field keeps no
 * pick of its own: a clearing goes out through the same onChanged that the sheet is given, and the
 * label is worked out once, in the constructor. One event filter, set on both the search box and
 * the list, moves the focus between them.
 */
#include "app/presentation/features/inventory/common/widgets/select_warehouse_vendor_widget.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/inventory/common/sheets/inventory_modal.h"
#include "app/presentation/features/inventory/common/widgets/search_filter_widgets.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/field_tasks.h"
#include "app/presentation/kit/form/text_fields.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

// Lets a whole row travel inside a QVariant, as the model's role hands it to the delegate. The
// macro has to stand at global scope, and ahead of the first value<>() or fromValue() on the type.
Q_DECLARE_METATYPE(zelmora::VendorWarehouseRow)

namespace zelmora {
namespace {

QString kindTitle(SelectedType kind) {
  return kind == SelectedType::vendor ? t().inventory().vendor() : t().inventory().warehouse();
}

// A missing text and a blank one both come out empty, so callers need just one isEmpty() test to
// leave a part out.
QString trimmedOr(const std::optional<QString>& text) {
  return text ? text->trimmed() : QString();
}

// A rounded pill with an optional icon and text; returns its right edge.
qreal drawPill(QPainter* p, QPointF at, const QString& icon, const QString& text) {
  const qreal h = Scale::w(22);
  const qreal pad = Scale::w(8);
  const qreal iconSize = Scale::w(12);
  const QFontMetricsF metrics(p->font());
  // The half pad between icon and text counts only when both are there. At scale 1 an icon alone
  // gives 8 + 12 + 8 = 28, a text 30 wide alone gives 46, and the two together 62.
  const qreal w =
      pad * 2 + (icon.isEmpty() ? 0 : iconSize) +
      (text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + (icon.isEmpty() ? 0 : pad / 2));
  const QRectF box(at.x(), at.y(), w, h);
  p->setPen(Qt::NoPen);
  p->setBrush(color(AppColors::fieldFill));
  p->drawRoundedRect(box, h / 2, h / 2);
  qreal x = box.left() + pad;
  if (!icon.isEmpty()) {
    const int px = Scale::px(iconSize);
    p->drawImage(QPointF(x, box.center().y() - px / 2.0),
                 SvgIcon::render(icon, QSize(px, px), color(AppColors::secondaryText)));
    x += iconSize + pad / 2;
  }
  if (!text.isEmpty()) {
    p->setPen(color(AppColors::text));
    // The text's box runs through the right padding to the pill's edge, which leaves some slack if
    // the measured width comes out a little short.
    p->drawText(QRectF(x, box.top(), box.right() - x, h), Qt::AlignVCenter | Qt::AlignLeft, text);
  }
  return box.right();
}

}  // namespace

void VendorWarehouseDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  const auto row = index.data(VendorWarehouseRowRole).value<VendorWarehouseRow>();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(option.rect);
  // A title row carries nothing but its kind here, so it is drawn and left before the entry is
  // read.
  if (row.isTitle) {
    p->setFont(Theme::font(TextRole::titleSmall));
    p->setPen(color(AppColors::text));
    p->drawText(r.adjusted(Scale::w(4), 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom,
                kindTitle(row.kind));
    // This early way out needs its own restore() to match the save() above; the view goes on using
    // the same painter for the rows that follow.
    p->restore();
    return;
  }
  // The opacity holds for all the drawing below, so card, icons and text fade together until it is
  // set back ahead of the focus frame.
  if (row.disabled) p->setOpacity(kDisabledOpacity);
  const VendorWarehouseEntry& e = row.entry;
  // The 4 units taken off at top and bottom make the gap between cards: two neighbours stand 8
  // apart, and a 76 unit row holds a 68 unit card.
  const QRectF card = r.adjusted(0, Scale::w(4), 0, -Scale::w(4));
  const qreal border = row.selected ? Scale::w(1.4) : Scale::w(1);
  p->setPen(QPen(color(row.selected ? AppColors::primary : AppColors::outline), border));
  p->setBrush(color(AppColors::surface));
  // The outline is drawn centred on its path, so the path moves in by half the pen's width; the
  // thicker outline of a chosen card then stays inside the card too.
  p->drawRoundedRect(card.adjusted(border / 2, border / 2, -border / 2, -border / 2), Scale::r(10),
                     Scale::r(10));
  const qreal pad = Scale::w(12);
  // The kind's tile.
  const qreal tile = Scale::w(40);
  const QRectF tileBox(card.left() + pad, card.top() + pad, tile, tile);
  p->setPen(Qt::NoPen);
  p->setBrush(color(AppColors::primaryLight));
  p->drawRoundedRect(tileBox, Scale::r(8), Scale::r(8));
  const int iconPx = Scale::px(Scale::w(22));
  p->drawImage(QPointF(tileBox.center().x() - iconPx / 2.0, tileBox.center().y() - iconPx / 2.0),
               SvgIcon::render(e.kind == SelectedType::warehouse
                                   ? u"assets/icons/ic_inventory_warehouse.svg"_s
                                   : u"assets/icons/ic_shop.svg"_s,
                               QSize(iconPx, iconPx), color(AppColors::primary)));
  const qreal left = tileBox.right() + pad;
  const qreal right = card.right() - pad;
  // The name, heavier and checked when chosen.
  QFont name = Theme::font(TextRole::bodyLarge);
  // Bold has to be set before the name is measured, since both the eliding and the place of the
  // check depend on this font's widths.
  name.setBold(row.selected);
  p->setFont(name);
  p->setPen(color(AppColors::text));
  // Room for the check and its gap is held back from the name, so a long name is cut before it
  // reaches the check. In a row 400 wide at scale 1 the text runs from 64 to 388: 324 for a plain
  // name, 300 for a chosen one.
  const qreal check = row.selected ? Scale::w(18) + Scale::w(6) : 0;
  const QRectF nameBox(left, card.top() + pad, right - left - check, Scale::w(22));
  const QString shownName =
      p->fontMetrics().elidedText(e.label, Qt::ElideRight, int(nameBox.width()));
  p->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, shownName);
  if (row.selected) {
    const int px = Scale::px(Scale::w(18));
    // The check follows the end of the name as shown, after eliding, and not the right edge of the
    // card.
    const qreal x = left + p->fontMetrics().horizontalAdvance(shownName) + Scale::w(6);
    p->drawImage(QPointF(x, nameBox.center().y() - px / 2.0),
                 SvgIcon::render(u"assets/icons/ic_check_circle.svg"_s, QSize(px, px),
                                 color(AppColors::primary)));
  }
  // The pills: the kind, then code and phone when not empty.
  p->setFont(Theme::font(TextRole::bodySmall));
  // At scale 1 the pills start 12 + 22 + 4 = 38 below the card's top and end at 60, which leaves 8
  // under them in a 68 unit card.
  QPointF at(left, nameBox.bottom() + Scale::w(4));
  qreal x =
      drawPill(p, at,
               e.kind == SelectedType::warehouse ? u"assets/icons/ic_inventory_warehouse.svg"_s
                                                 : u"assets/icons/ic_inventory_vendor.svg"_s,
               {});
  // Each pill starts 6 units after the right edge of the one before. A blank code is skipped
  // without moving x, so the phone then takes its place with no hole.
  for (const QString& text : {trimmedOr(e.code), trimmedOr(e.phone)}) {
    if (text.isEmpty()) continue;
    at.setX(x + Scale::w(6));
    x = drawPill(p, at, {}, text);
  }
  const QString address = trimmedOr(e.displayAddress);
  if (!address.isEmpty()) {
    // The address starts 26 below the top of the pills, which is their height of 22 and a gap of
    // 4. This line needs the extra height that sizeHint() adds.
    const QRectF line(left, at.y() + Scale::w(26), right - left, Scale::w(kAddressHeight) - 4);
    const int px = Scale::px(Scale::w(12));
    p->drawImage(QPointF(line.left(), line.center().y() - px / 2.0),
                 SvgIcon::render(u"assets/icons/ic_pin.svg"_s, QSize(px, px),
                                 color(AppColors::secondaryText)));
    p->setPen(color(AppColors::secondaryText));
    const QRectF textBox = line.adjusted(px + Scale::w(4), 0, 0, 0);
    p->drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(address, Qt::ElideRight, int(textBox.width())));
  }
  // Back to full strength, so that the focus frame shows just as clearly on a disabled card, which
  // the arrow keys can reach.
  p->setOpacity(1);
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    p->setPen(QPen(color(AppColors::focusFrame), Scale::w(2)));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(card.adjusted(1, 1, -1, -1), Scale::r(10), Scale::r(10));
  }
  p->restore();
}

// Applies the same trimmed test to the address as paint() does, so the taller row and the drawn
// line go together. In units, a title takes 36, a card 76, and a card with an address 76 + 22 =
// 98.
QSize VendorWarehouseDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const auto row = index.data(VendorWarehouseRowRole).value<VendorWarehouseRow>();
  double h = kTitleHeight;
  if (!row.isTitle)
    h = kCardHeight + (trimmedOr(row.entry.displayAddress).isEmpty() ? 0 : kAddressHeight);
  return {option.rect.width(), Scale::px(Scale::w(h))};
}

SelectVendorAndWarehouseBottomContent::SelectVendorAndWarehouseBottomContent(Options options,
                                                                             QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  // Built once from the options; later searches filter this list and never change it.
  entries_ = vendorWarehouseEntries(options_.vendors, options_.warehouses);
  search_ = new CustomTextFormField({.controller = &query_,
                                     .hintText = t().inventory().search(),
                                     .showSearchIcon = true,
                                     .showClearButton = true},
                                    this);
  search_->setObjectName(u"vendorWarehouseSearch"_s);
  search_->input()->installEventFilter(this);
  // Every edit redraws the list at once; the clear button empties the controller.
  connect(&query_, &TextController::changed, this, [this] { refresh(); });
  // The first function answers the roles, the second gives each row a key of its own. The key
  // joins kind and id, so a vendor and a warehouse with the same id stay apart: for a kind
  // numbered 1, the title is "title:1" and the entry with id 7 is "1:7".
  model_ = new Model(
      [](const VendorWarehouseRow& row, int role) -> QVariant {
        if (role == TitleRole) return row.isTitle ? kindTitle(row.kind) : row.entry.label;
        if (role == VendorWarehouseTitleRowRole) return row.isTitle;
        if (role == VendorWarehouseRowRole) return QVariant::fromValue(row);
        return {};
      },
      [](const VendorWarehouseRow& row) {
        return row.isTitle ? u"title:"_s + QString::number(int(row.kind))
                           : QString::number(int(row.kind)) + u':' + row.entry.id;
      },
      this);
  list_ = new QListView(this);
  list_->setObjectName(u"vendorWarehouseList"_s);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->setItemDelegate(new VendorWarehouseDelegate(list_));
  list_->setModel(model_);
  enableDragScrolling(list_);
  // The filter sees the list's keys before the list does, which lets the arrows step over titles.
  list_->installEventFilter(this);
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { choose(i.row()); });

  empty_ = new QWidget(this);
  empty_->setObjectName(u"emptyResult"_s);
  auto* emptyColumn = new QVBoxLayout(empty_);
  auto* badge =
      new SvgIcon(u"assets/icons/ic_search.svg"_s,
                  {.width = 40, .height = 40, .tint = color(AppColors::secondaryText)}, empty_);
  emptyTitle_ = new ThemedLabel({}, TextRole::titleMedium, empty_);
  emptyTitle_->setObjectName(u"emptyTitle"_s);
  emptyQuery_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText), empty_);
  emptyQuery_->setObjectName(u"emptyQuery"_s);
  // The label repeats what the user typed, so it is taken as plain text and any markup in it shows
  // literally.
  emptyQuery_->setTextFormat(Qt::PlainText);
  emptyQuery_->setWordWrap(true);
  emptyQuery_->setMaximumHeight(emptyQuery_->fontMetrics().lineSpacing() * 2);
  for (QWidget* w : std::initializer_list<QWidget*>{badge, emptyTitle_, emptyQuery_})
    emptyColumn->addWidget(w, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  column->addWidget(search_);
  column->addWidget(list_, 1);
  // List and empty result have the same stretch, and refresh() shows just one of them, so
  // whichever is visible fills the same space.
  column->addWidget(empty_, 1);
  setMinimumSize(Scale::px(Scale::w(420)), Scale::px(Scale::h(300)));
  // Comes last because refresh() uses the model, the list and the empty result's labels, which
  // must all exist by then.
  refresh();
}

void SelectVendorAndWarehouseBottomContent::refresh() {
  // The filter gets the query as typed; the trimmed form below serves only the empty result's
  // wording.
  const auto shown = filterVendorWarehouseEntries(entries_, query_.text());
  model_->setRows(std::make_shared<std::vector<VendorWarehouseRow>>(
      vendorWarehouseRows(shown, options_.selectedId, options_.disabledIds)));
  const bool empty = shown.empty();
  list_->setVisible(!empty);
  empty_->setVisible(empty);
  const QString query = query_.text().trimmed();
  // A blank query with nothing to show means there are no entries at all to offer, while a typed
  // one means nothing matched. With "  abc " the second title appears and "abc" stands under it.
  emptyTitle_->setText(query.isEmpty() ? t().inventory().noData()
                                       : t().inventory().noResultFound());
  emptyQuery_->setText(query);
  emptyQuery_->setVisible(!query.isEmpty());
}

void SelectVendorAndWarehouseBottomContent::choose(int row) {
  // The flag is never reset, so a second click or Enter while the sheet is closing cannot report
  // twice. The range test also takes in the -1 that Enter passes when no row is current.
  if (chosen_ || row < 0 || row >= model_->rowCount()) return;
  const VendorWarehouseRow& picked = (*model_->rows())[static_cast<std::size_t>(row)];
  if (picked.isTitle || picked.disabled) return;
  chosen_ = true;
  // Entry, comparison and callback are copied to locals before the pop, so that nothing after it
  // reads this widget's members, which may go away with the sheet.
  const VendorWarehouseEntry entry = picked.entry;
  const bool same = options_.selectedId && entry.id == *options_.selectedId;
  const auto onChanged = options_.onChanged;
  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
  // Picking the entry already chosen only closes the sheet. Without a navigator nothing is popped,
  // but a new pick is still reported.
  if (!same && onChanged) onChanged(entry.id, entry.kind == SelectedType::vendor);
}

// Walks by `step`, which must be 1 or -1, past titles but not past disabled entries, and gives -1
// when it runs off either end. With rows title, A, title, B, a step down from A (1) gives 3, and a
// step up gives -1.
int SelectVendorAndWarehouseBottomContent::nextEntryRow(int from, int step) const {
  for (int row = from + step; row >= 0 && row < model_->rowCount(); row += step)
    if (!(*model_->rows())[static_cast<std::size_t>(row)].isTitle) return row;
  return -1;
}

void SelectVendorAndWarehouseBottomContent::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The focus waits for the event loop, until the show has been handled. With `this` as context
  // the call is dropped if the sheet is gone by then, and a sheet hidden again is left alone.
  QTimer::singleShot(0, this, [this] {
    if (isVisible()) search_->input()->setFocus(Qt::TabFocusReason);
  });
}

bool SelectVendorAndWarehouseBottomContent::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
  if (watched == search_->input() && key == Qt::Key_Down) {
    // Down from the search box returns to the current row if there is one; otherwise starting at
    // -1 finds the first entry, past the leading title.
    const int first = current >= 0 ? current : nextEntryRow(-1, 1);
    if (first < 0) return true;
    list_->setCurrentIndex(model_->index(first));
    list_->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (watched == list_) {
    // The arrows walk the entries, over the section titles.
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // Down on the last entry stays where it is, while Up on the first goes back to the search
      // box.
      const int next = nextEntryRow(current, key == Qt::Key_Down ? 1 : -1);
      if (next >= 0)
        list_->setCurrentIndex(model_->index(next));
      else if (key == Qt::Key_Up)
        search_->input()->setFocus(Qt::TabFocusReason);
      // The key is used up even when nothing moved; passed on, the list would make its own move
      // and could land on a title.
      return true;
    }
    if (enter) {
      choose(current);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// The text and its colour follow the label, but the arrow and the clear button follow the id. An
// id that yields no label therefore shows the hint and can still be cleared.
SelectWarehouseVendorWidget::SelectWarehouseVendorWidget(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)) {
  selectedLabel_ = vendorWarehouseLabel(options_.vendors, options_.warehouses, options_.selectedId);
  auto* face = new InventoryFieldFace(this);
  face->setFixedHeight(Scale::px(Scale::w(40)));
  auto* inner = new QWidget;
  text_ =
      new ThemedLabel(selectedLabel_.value_or(
                          options_.hintText.value_or(t().inventory().selectWarehouseOrVendor())),
                      TextRole::bodyMedium,
                      color(selectedLabel_ ? AppColors::text : AppColors::secondaryText), inner);
  text_->setObjectName(u"selectText"_s);
  text_->setTextFormat(Qt::PlainText);
  auto* innerRow = new QHBoxLayout(inner);
  const int pad = Scale::px(Scale::w(16));
  // With an id set, the 40 unit clear button follows directly and brings its own room, so the
  // right padding is dropped.
  innerRow->setContentsMargins(pad, 0, options_.selectedId ? 0 : pad, 0);
  innerRow->addWidget(text_, 1);
  if (!options_.selectedId)
    innerRow->addWidget(new SvgIcon(u"assets/icons/ic_arrow_down.svg"_s,
                                    {.width = 16, .height = 16, .tint = color(AppColors::text)}));
  field_ = new InkwellWidget(inner, [this] { open(); });
  field_->setObjectName(u"vendorWarehouseField"_s);
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(field_, 1);
  // The button stands beside the tappable field and not inside it, so clearing does not open the
  // sheet. It only reports; selectedId and the label here stay as they were.
  if (options_.selectedId) {
    clear_ =
        new InkwellWidget(new SvgIcon(u"assets/icons/ic_close.svg"_s,
                                      {.width = 16, .height = 16, .tint = color(AppColors::text)}),
                          [this] {
                            if (options_.onChanged) options_.onChanged(std::nullopt, std::nullopt);
                          });
    clear_->setObjectName(u"vendorWarehouseClear"_s);
    clear_->setFixedWidth(Scale::px(Scale::w(40)));
    row->addWidget(clear_);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(face);
}

// Passes on the lists and the chosen id as given at construction. This field has no disabled ids
// to hand over.
void SelectWarehouseVendorWidget::open() {
  runFieldTask(
      InventoryModal::showSelectVendorAndWarehouse(this, options_.onChanged, options_.selectedId,
                                                   options_.vendors, options_.warehouses),
      u"SelectWarehouseVendorWidget::open"_s);
}

}  // namespace zelmora
