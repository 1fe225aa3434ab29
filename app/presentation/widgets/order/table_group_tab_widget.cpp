/*
 * Shows the table groups as a row of tabs on a white rounded plate. The widget watches the cubit's
 * group list and builds the whole row anew from each list it is given. A tap only reports its
 * group through onChanged; the highlight moves when the owner calls setSelectedGroupId(), and
 * restyle() then compares the kept id with each tab's group. Without groups the widget hides
 * itself and takes no height.
 */
#include "app/presentation/widgets/order/table_group_tab_widget.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/presentation/common/table/table_cubit.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {

// One group's tab: its name centred, dark with white text when selected, else white.
class GroupItemWidget : public QWidget {
 public:
  GroupItemWidget(const TableGroup& group, std::function<void()> onTap, QWidget* parent = nullptr)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("groupTab_") + group.id.value_or(QString()));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Scale::px(Scale::w(16)), 0, Scale::px(Scale::w(16)), 0);
    label_ = new ThemedLabel(group.name.value_or(QString()), TextRole::headlineSmall);
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
    activateByKeyboard(this, [this] {
      if (onTap_) onTap_();
    });
    setSelected(false);
  }

  void setSelected(bool selected) {
    selected_ = selected;
    // Mirrored as a dynamic property because isSelectedTab() gets a plain QWidget and its callers
    // can't see this file-local class.
    setProperty("selected", selected);
    label_->setTextColor(selected ? QColor(Qt::white) : color(AppColors::text));
    update();
  }
  bool selected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(selected_ ? color(AppColors::text) : QColor(Qt::white));
    const double radius = Scale::r(8);
    p.drawRoundedRect(rect(), radius, radius);
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    pressed_ = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tapped && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
  ThemedLabel* label_;
  bool selected_ = false;
  bool pressed_ = false;
};

}  // namespace

TableGroupTabWidget::TableGroupTabWidget(std::function<void(const TableGroup&)> onChanged,
                                         std::optional<QString> selectedGroupId,
                                         std::shared_ptr<TableCubit> tables,
                                         std::optional<QMargins> padding, QWidget* parent)
    : QWidget(parent),
      onChanged_(std::move(onChanged)),
      selectedGroupId_(std::move(selectedGroupId)),
      tables_(std::move(tables)),
      padding_(padding.value_or(QMargins())) {
  setObjectName(QStringLiteral("tableGroupTabs"));
  auto* outer = new QHBoxLayout(this);
  const int inner = Scale::px(Scale::w(4));
  // The padding lies outside the white plate and the inner 4 inside it, between the plate's edge
  // and the tabs; paintEvent() takes off only the padding.
  outer->setContentsMargins(padding_ + QMargins(inner, inner, inner, inner));
  outer->setSpacing(0);
  outer->setSizeConstraint(QLayout::SetNoConstraint);  // no room at all without groups
  const bool small = kitIsSmallDevice();
  setSizePolicy(small ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
  // tables_ is dereferenced here, so the cubit must not be null; the shared pointer keeps it alive
  // as long as this widget.
  bindSlice(
      this, *tables_, [](const TableState& s) { return s.tableGroups; },
      [this](const SharedList<TableGroup>& groups) { rebuild(*groups); });
}

void TableGroupTabWidget::rebuild(const std::vector<TableGroup>& groups) {
  if (row_) {
    // Deleted later because a tap on one of these tabs may be what led here; hidden at once, since
    // the old row stays in the layout until the event loop deletes it and would sit beside the new
    // one.
    row_->hide();
    row_->deleteLater();
  }
  row_ = nullptr;
  tabs_.clear();
  if (groups.empty()) {
    setFixedHeight(0);
    hide();
    return;
  }
  // The fixed height includes the margins: at design scale and without padding, 48 leaves 40 for
  // the tabs, and 36 on a phone leaves 28.
  setFixedHeight(Scale::px(Scale::w(kitIsSmallDevice() ? 36 : 48)));
  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(4)));
  for (const TableGroup& group : groups) {
    // The group is captured by value, as the list behind the reference may be replaced while the
    // tab lives.
    auto* tab = new GroupItemWidget(group, [this, group] {
      if (onChanged_) onChanged_(group);
    });
    row->addWidget(tab);
    tabs_.emplace_back(group, tab);
  }
  layout()->addWidget(row_);
  // New tabs start unselected, so the kept id is applied again.
  restyle();
  // Not placed yet (built with its groups at hand): the parent shows it; shown now it would
  // open as a window of its own and take the activation from the main window.
  if (!isWindow()) show();
}

void TableGroupTabWidget::setSelectedGroupId(std::optional<QString> id) {
  selectedGroupId_ = std::move(id);
  restyle();
}

void TableGroupTabWidget::restyle() {
  for (const auto& [group, tab] : tabs_) {
    // Two empty optionals compare equal: without has_value() a group lacking an id would light up
    // whenever nothing is selected. The cast holds because rebuild() puts only GroupItemWidget
    // into tabs_.
    static_cast<GroupItemWidget*>(tab)->setSelected(group.id.has_value() &&
                                                    group.id == selectedGroupId_);
  }
}

std::vector<QWidget*> TableGroupTabWidget::tabs() const {
  std::vector<QWidget*> out;
  for (const auto& entry : tabs_) out.push_back(entry.second);
  return out;
}

bool TableGroupTabWidget::isSelectedTab(const QWidget* tab) {
  return tab && tab->property("selected").toBool();
}

QSize TableGroupTabWidget::sizeHint() const {
  if (tabs_.empty()) return {0, 0};
  return QWidget::sizeHint();
}

void TableGroupTabWidget::paintEvent(QPaintEvent*) {
  if (tabs_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double radius = Scale::r(12);
  p.drawRoundedRect(QRectF(rect()).marginsRemoved(QMarginsF(padding_)), radius, radius);
}

}  // namespace zelmora
