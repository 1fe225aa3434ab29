/*
 * Draws and lays out the side menu, cards, sections and rows of the settings screen. The
 * controller keeps the entries and the selected id and emits changed; the menu widget answers by
 * restyling its rows or building new ones. A tap on an entry goes to the controller, and the new
 * look comes back through that signal. Rows are an inkwell around a face made by a helper
 * function, and their constructors find the label again by its object name, so helper and class
 * must agree on that name and on the label's type.
 */
#include "app/presentation/features/settings/widgets/tablet_menu.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>

#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A filled rounded box behind a row's content.
class RowFace : public QWidget {
 public:
  explicit RowFace(QColor fill) : fill_(fill) {}
  void setFill(QColor fill) {
    fill_ = fill;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // The corners outside the curve stay unpainted and show what lies behind.
    p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
  }

 private:
  QColor fill_;
};

// Alpha comes first in a QRgb, so this is an opaque light grey.
constexpr QRgb kRowFill = 0xFFF4F5F5;

QWidget* itemRow(const QString& title) {
  auto* face = new RowFace(QColor::fromRgba(kRowFill));
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(16));
  row->setContentsMargins(pad, pad, pad, pad);
  auto* label = new ThemedLabel(title, TextRole::displaySmall, face);
  label->setObjectName(u"title"_s);
  // The label takes the spare width, which pushes the arrow to the right edge.
  row->addWidget(label, 1);
  row->addWidget(
      new SvgIcon(u"assets/icons/arrow_outline_right.svg"_s, {.width = 20, .height = 20}, face));
  return face;
}

QWidget* mobileItemRow(const QString& title) {
  auto* face = new RowFace(QColor::fromRgba(kRowFill));
  face->setFixedHeight(Scale::px(Scale::h(Theme::kMobileButtonHeight)));
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  // The fixed height already sets the vertical size, so only the sides are padded.
  row->setContentsMargins(pad, 0, pad, 0);
  auto* label = new ElidedLabel(title, TextRole::headlineSmall, 1, face);
  label->setObjectName(u"title"_s);
  row->addWidget(label, 1);
  row->addWidget(
      new SvgIcon(u"assets/icons/arrow_outline_right.svg"_s, {.width = 16, .height = 16}, face));
  return face;
}

}  // namespace

namespace {

// The white box of a settings entry; outlined in blue when selected.
class EntryFace : public QWidget {
 public:
  explicit EntryFace(bool selected) : selected_(selected) {}
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double border = selected_ ? Scale::w(1.5) : 0;
    p.setPen(selected_ ? QPen(QColor::fromRgba(SettingsMenuItemWidget::kSelectedBorder), border)
                       : QPen(Qt::NoPen));
    p.setBrush(QColor::fromRgba(AppColors::surface));
    // A pen is centred on the path it draws. Moving the box in by half the border, 0.75 for a
    // width of 1.5, keeps the whole stroke inside the widget; unselected, the inset is 0.
    const double inset = border / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Scale::r(8),
                      Scale::r(8));
  }

 private:
  bool selected_;
};

QWidget* entryFace(const TabletMenu& menu, bool selected) {
  auto* face = new EntryFace(selected);
  auto* row = new QHBoxLayout(face);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(Scale::px(Scale::w(8)));
  row->addWidget(new SvgIcon(menu.icon, {.width = 24, .height = 24}, face));
  auto* label = new ElidedLabel(menu.title, TextRole::titleMedium, color(AppColors::text), 1, face);
  label->setObjectName(u"title"_s);
  row->addWidget(label, 1);
  row->addWidget(new SvgIcon(u"assets/icons/ic_arrow_right.svg"_s,
                             {.width = 20, .height = 20, .tint = QColor::fromRgba(0xFF22313F)},
                             face));
  return face;
}

}  // namespace

// The face is built in the base initialiser, so the title can be looked up right after it. The
// face holds an ElidedLabel, and finding it as a ThemedLabel relies on the one deriving from the
// other. The handler keeps its own copy of the id, as the menu parameter is gone by the time of a
// tap.
SettingsMenuItemWidget::SettingsMenuItemWidget(TabletMenu menu, bool isSelected,
                                               std::function<void(const QString&)> onTap,
                                               QWidget* parent)
    : InkwellWidget(
          entryFace(menu, isSelected),
          [onTap = std::move(onTap), id = menu.id] {
            if (onTap) onTap(id);
          },
          {}, 8, parent),
      selected_(isSelected),
      title_(findChild<ThemedLabel*>(u"title"_s)) {
  // TabletMenuControllerWidget::rebuild compares this name with the selected id to tell which row
  // to outline.
  setObjectName(u"menu_"_s + menu.id);
  setProperty("selected", isSelected);
  setCursor(Qt::PointingHandCursor);
}

void SettingsMenuItemWidget::setSelected(bool selected) {
  selected_ = selected;
  setProperty("selected", selected);
  // The cast holds because the constructor passes the result of entryFace as the child. EntryFace
  // has no Q_OBJECT, so qobject_cast is not an option.
  static_cast<EntryFace*>(child())->setSelected(selected);
}

void TabletMenuController::addAll(std::vector<TabletMenu> menus) {
  if (menus.empty()) return;
  for (TabletMenu& menu : menus) {
    // Numbering goes on from the entries already held: after two, the next three get 2, 3 and 4.
    menu.index = static_cast<int>(menus_.size());
    menus_.push_back(std::move(menu));
  }
  // This is the first entry of the whole list, so a later call moves the selection back to it.
  selectedId_ = menus_.front().id;
  Q_EMIT changed();
}

void TabletMenuController::updateMenuSelected(const QString& id) {
  if (id == selectedId_) return;
  // The id is not checked against the list. With an unknown one selected() is empty and no row is
  // outlined.
  selectedId_ = id;
  Q_EMIT changed();
}

std::optional<TabletMenu> TabletMenuController::selected() const {
  for (const TabletMenu& menu : menus_) {
    // Returns a copy, the first match if ids repeat.
    if (menu.id == selectedId_) return menu;
  }
  return std::nullopt;
}

// The controller is not owned. The rows keep the bare pointer for their taps, so it has to outlive
// them.
TabletMenuControllerWidget::TabletMenuControllerWidget(TabletMenuController* controller,
                                                       QWidget* parent)
    : QWidget(parent), controller_(controller) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(Scale::px(Scale::h(8)));
  connect(controller_, &TabletMenuController::changed, this, &TabletMenuControllerWidget::rebuild);
  // Picks up entries that were added before this widget was connected.
  rebuild();
}

void TabletMenuControllerWidget::rebuild() {
  // With the same entries, only the selection can differ. A tap takes this path while the list is
  // unchanged, so the tapped row survives its own handler.
  if (controller_->menus() == shown_) {
    for (SettingsMenuItemWidget* row : rows_)
      row->setSelected(row->objectName() == u"menu_"_s + controller_->selectedId());
    return;
  }
  // A handful of entries: a new list builds its rows again.
  while (QLayoutItem* item = column_->takeAt(0)) {
    // The tapped row may be running its handler: it goes later, unnamed and hidden now.
    if (QWidget* w = item->widget()) {
      // The old row remains a child until it is deleted; without its name, a lookup by name finds
      // the new row instead.
      w->setObjectName(QString());
      w->hide();
      w->deleteLater();
    }
    // takeAt hands the item over, so it must be freed here. That does not delete the widget, and
    // the stretch is an item without one.
    delete item;
  }
  rows_.clear();
  shown_ = controller_->menus();
  for (const TabletMenu& menu : shown_) {
    auto* row = new SettingsMenuItemWidget(
        menu, menu.id == controller_->selectedId(),
        [controller = controller_](const QString& id) { controller->updateMenuSelected(id); });
    rows_.push_back(row);
    column_->addWidget(row);
  }
  // The loop above also took out the old stretch. Without a new one the rows would share the spare
  // height instead of staying at the top.
  column_->addStretch(1);
}

GridItemWrapWidget::GridItemWrapWidget(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  const int pad = Scale::px(Scale::w(20));
  layout->setContentsMargins(pad, pad, pad, pad);
  // The card becomes the child's parent and so deletes it along with itself.
  child->setParent(this);
  layout->addWidget(child);
}

void GridItemWrapWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double r = Scale::r(12);
  // QRectF gives the true edges: a widget 300 wide has its right edge at 300, where QRect would
  // say 299.
  const QRectF area(rect());
  QPainterPath path;
  path.moveTo(area.bottomLeft());
  path.lineTo(area.left(), area.top() + r);
  // The corner itself is the control point. With a radius of 12 the curve runs from (0, 12) to
  // (12, 0). The bottom corners are joined by straight lines and stay square.
  path.quadTo(area.topLeft(), QPointF(area.left() + r, area.top()));
  path.lineTo(area.right() - r, area.top());
  path.quadTo(area.topRight(), QPointF(area.right(), area.top() + r));
  path.lineTo(area.bottomRight());
  path.closeSubpath();
  p.fillPath(path, color(AppColors::surface));
}

MenuContentItem::MenuContentItem(const QString& title, std::function<void()> onTap, QWidget* parent)
    : InkwellWidget(itemRow(title), std::move(onTap), {}, 8, parent) {
  // The name is set in itemRow. If the two differ, title_ is null and setTitle would fail on it.
  title_ = child()->findChild<ThemedLabel*>(u"title"_s);
}

void MenuContentItem::setTitle(const QString& title) {
  title_->setText(title);
}

QString MenuContentItem::title() const {
  return title_->text();
}

MenuContentSession::MenuContentSession(const QString& title, std::vector<QWidget*> rows,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  title_ = new ThemedLabel(title, TextRole::headlineMedium, color(AppColors::secondaryText), this);
  title_->setObjectName(u"sectionTitle"_s);
  column->addWidget(title_);
  // addWidget makes the section the parent of the rows, so deleting the section deletes them too,
  // as showConnectTiles relies on. With no rows just the title remains.
  for (QWidget* row : rows) column->addWidget(row);
}

void MenuContentSession::setTitle(const QString& title) {
  title_->setText(title);
}

MenuContentItemMobileWidget::MenuContentItemMobileWidget(const QString& title,
                                                         std::function<void()> onTap,
                                                         QWidget* parent)
    : InkwellWidget(mobileItemRow(title), std::move(onTap), {}, 8, parent) {
  // mobileItemRow makes an ElidedLabel, so the lookup asks for that type, unlike in
  // MenuContentItem.
  title_ = child()->findChild<ElidedLabel*>(u"title"_s);
}

void MenuContentItemMobileWidget::setTitle(const QString& title) {
  title_->setFullText(title);
}

// Gives back the full text, not the shortened form that may be on screen.
QString MenuContentItemMobileWidget::title() const {
  return title_->fullText();
}

MenuContentSessionMobileWidget::MenuContentSessionMobileWidget(const QString& title,
                                                               std::vector<QWidget*> rows,
                                                               QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::h(12)));
  title_ = new ThemedLabel(title, TextRole::headlineSmall, color(AppColors::secondaryText), this);
  title_->setObjectName(u"sectionTitle"_s);
  column->addWidget(title_);
  // As in the tablet section, the rows become children here and share its lifetime.
  for (QWidget* row : rows) column->addWidget(row);
}

void MenuContentSessionMobileWidget::setTitle(const QString& title) {
  title_->setText(title);
}

}  // namespace zelmora
