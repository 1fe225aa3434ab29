/*
 * Shows the option types of a linked product as panels that fold, each a header with an arrow
 * above a flow of option chips. Whether a panel is open is kept outside the widgets, in a
 * PanelOpenStates shared by the panels of a list, so a panel built anew with the same store and
 * ids opens as it was left. Tapping a header updates that store and then the widgets; tapping a
 * chip sends an event to the holder.
 */
#include "app/presentation/features/catalogue/product/widgets/linked_product_option_type_widget.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <utility>

#include "app/presentation/features/catalogue/product/bloc/product_detail_bloc.h"
#include "app/presentation/features/catalogue/product/widgets/product_option_size_group_widget.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/widgets/order/flow_layout.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Group "g1", item "p2" and type "t3" give "g1/p2/t3". The order matters: forgetItem drops the
// panels of an item by the leading part of the key.
QString panelKey(const QString& groupId, const QString& itemId, const QString& typeId) {
  return groupId + u'/' + itemId + u'/' + typeId;
}

// Keeps a panel that opened or closed in view of the sheet's scrolling content, once the
// layout has settled.
void keepInView(QWidget* panel) {
  // The zero timer waits for the event loop, as the panel's new height is not laid out yet. With
  // the panel as context, the call is dropped if the panel is deleted first. The search stops at
  // the nearest scroll area.
  QTimer::singleShot(0, panel, [panel] {
    for (QWidget* w = panel->parentWidget(); w; w = w->parentWidget()) {
      if (auto* area = qobject_cast<QScrollArea*>(w)) {
        area->ensureWidgetVisible(panel, 0, 0);
        return;
      }
    }
  });
}

}  // namespace

// Asking for an unknown key also records the starting value, so the answer holds until the key is
// set or forgotten.
bool PanelOpenStates::isOpen(const QString& key) {
  const auto found = open_.find(key);
  if (found != open_.end()) return found->second;
  open_[key] = openAtStart_;
  return openAtStart_;
}

// itemKey is the group and item part of a panel key. The added slash keeps longer ids apart:
// "g1/p1" drops "g1/p1/t3" but not "g1/p10/t3". erase returns the next entry, so the loop has no
// step of its own.
void PanelOpenStates::forgetItem(const QString& itemKey) {
  const QString prefix = itemKey + u'/';
  for (auto it = open_.begin(); it != open_.end();)
    it = it->first.startsWith(prefix) ? open_.erase(it) : std::next(it);
}

OptionTypeHeaderWidget::OptionTypeHeaderWidget(const ProductOptionType& type, const QString& key,
                                               bool open, std::function<void()> onToggle,
                                               QWidget* parent)
    : FocusTapTarget(std::move(onToggle), parent), open_(open) {
  setObjectName(u"comboOptionHeader_"_s + key);
  arrow_ = new SvgIcon(u"assets/icons/ic_expanded_down.svg"_s,
                       SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::text)});
  // The arrow and the text let mouse events through, so that the header itself receives the tap.
  arrow_->setAttribute(Qt::WA_TransparentForMouseEvents);
  QWidget* text = optionTypeHeader(type, key);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(this);
  const int pad = gap(4);
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(gap(8));
  row->addWidget(arrow_);
  row->addWidget(text, 1);
  setMinimumHeight(Theme::kMinTouchTarget);
  setOpen(open);
}

// Turns the arrow and nothing else; the owning panel shows or hides the chips.
void OptionTypeHeaderWidget::setOpen(bool open) {
  open_ = open;
  arrow_->setRotation(arrowRotation());
}

// key_ is built from the members, as the parameters have been moved from by then. Members are
// initialised in the order of their declaration, so groupId_ and linkedProductId_ must be declared
// before key_.
LinkedProductOptionTypeWidgetV2::LinkedProductOptionTypeWidgetV2(
    std::shared_ptr<ProductDetailBloc> bloc, ProductOptionType type, QString groupId,
    QString linkedProductId, std::shared_ptr<PanelOpenStates> openStates, QWidget* parent)
    : QWidget(parent),
      bloc_(std::move(bloc)),
      groupId_(std::move(groupId)),
      linkedProductId_(std::move(linkedProductId)),
      key_(panelKey(groupId_, linkedProductId_, idText(type.id))),
      openStates_(std::move(openStates)) {
  const QString nameKey = linkedProductId_ + u'_' + idText(type.id);
  setObjectName(u"comboOptionType_"_s + nameKey);
  header_ =
      new OptionTypeHeaderWidget(type, nameKey, openStates_->isOpen(key_), [this] { toggle(); });
  chips_ = new QWidget;
  auto* flow = new FlowLayout(chips_, gap(8));
  flow->setContentsMargins(0, 0, 0, 0);
  // A type without options gets a header and no chips. The list may be a temporary copy, so the
  // chip's callback keeps its own copy of the option.
  for (const ProductOption& option : type.productOptions.value_or(std::vector<ProductOption>{})) {
    flow->addWidget(
        optionChip(option, optionDisabled(type, option), true,
                   u"comboOption_"_s + linkedProductId_ + u'_' + idText(option.id),
                   [this, option](bool isSelected) { onChangedOption(option, isSelected); }));
  }
  // Follows the header, which took its value from the store, so that the two start out alike.
  chips_->setVisible(header_->isOpen());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap(8));
  column->addWidget(header_);
  column->addWidget(chips_);
}

// The header's state decides the new one, which goes to the store as well, so a rebuild does not
// undo the tap. Scrolling comes last, after the chips have changed the panel's height.
void LinkedProductOptionTypeWidgetV2::toggle() {
  const bool open = !header_->isOpen();
  openStates_->set(key_, open);
  header_->setOpen(open);
  chips_->setVisible(open);
  keepInView(this);
}

// Changes nothing in the panel itself: the choice goes to the holder, with the group and the
// linked product it was made in.
void LinkedProductOptionTypeWidgetV2::onChangedOption(const ProductOption& option,
                                                      bool isSelected) {
  bloc_->add(ReduceLinkedProductOptionsEvent{option, isSelected, groupId_, linkedProductId_});
}

LinkedProductOptionTypeListWidgetV2::LinkedProductOptionTypeListWidgetV2(
    std::shared_ptr<ProductDetailBloc> bloc, const std::vector<ProductOptionType>& types,
    const QString& groupId, const QString& linkedProductId,
    std::shared_ptr<PanelOpenStates> openStates, QWidget* parent)
    : QWidget(parent) {
  setObjectName(u"comboOptions_"_s + linkedProductId);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap(8));
  // The holder and the store are passed on as shared pointers, so the panels work on the same
  // ones. Without types the widget stays empty.
  for (const ProductOptionType& type : types)
    column->addWidget(
        new LinkedProductOptionTypeWidgetV2(bloc, type, groupId, linkedProductId, openStates));
}

}  // namespace zelmora
