/*
 * Builds one tappable face per offered refund type and paints the face of the current choice dark.
 * The list of types and the list of buttons run in parallel, so an index found in one is valid in
 * the other. A tap only calls the handler; the stored choice and the faces change when setSelected
 * is called, which passes through render to each face.
 */
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// A rounded face, dark when its type is the selected one.
class RefundTabFace : public QWidget {
 public:
  explicit RefundTabFace(const QString& text) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new ThemedLabel(text, TextRole::titleMedium, color(AppColors::text));
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
    setMinimumHeight(Scale::px(Scale::w(40)));
  }
  // Selected text has to switch to the surface colour because paintEvent fills a selected face
  // with the text colour; left alone, it would vanish into its background.
  void setSelected(bool selected) {
    selected_ = selected;
    label_->setTextColor(color(selected ? AppColors::surface : AppColors::text));
    update();
  }
  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(selected_ ? AppColors::text : AppColors::disabled));
    p.drawRoundedRect(QRectF(rect()), Scale::r(8), Scale::r(8));
  }

 private:
  ThemedLabel* label_;
  bool selected_ = false;
};

}  // namespace

QString refundTypeName(RefundTypeEnum type) {
  return type == RefundTypeEnum::amount ? t().common().refundValue() : t().common().items();
}

RefundTabWidget::RefundTabWidget(RefundTypeEnum selected,
                                 std::function<void(RefundTypeEnum)> onChanged,
                                 std::vector<RefundTypeEnum> types, QWidget* parent)
    : QWidget(parent), selected_(selected), types_(std::move(types)) {
  setObjectName(u"refundTabs"_s);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(Scale::px(Scale::w(12)));
  for (const RefundTypeEnum type : types_) {
    auto* face = new RefundTabFace(refundTypeName(type));
    // Each button holds its own copy of the handler and of its type, so nothing refers back to the
    // constructor's arguments once it has returned. An empty handler makes a tap do nothing.
    auto* button = new InkwellWidget(face, [onChanged, type] {
      if (onChanged) onChanged(type);
    });
    button->setObjectName(u"refundType_"_s +
                          (type == RefundTypeEnum::amount ? u"amount"_s : u"item"_s));
    button->setCursor(Qt::PointingHandCursor);
    row->addWidget(button, 1);
    buttons_.push_back(button);
  }
  render();
}

void RefundTabWidget::setSelected(RefundTypeEnum selected) {
  selected_ = selected;
  render();
}

InkwellWidget* RefundTabWidget::button(RefundTypeEnum type) const {
  for (size_t i = 0; i < types_.size(); ++i)
    if (types_[i] == type) return buttons_[i];
  return nullptr;
}

// The cast relies on the constructor wrapping a RefundTabFace in each button. A choice that is not
// among the offered types leaves each face light.
void RefundTabWidget::render() {
  for (size_t i = 0; i < types_.size(); ++i)
    static_cast<RefundTabFace*>(buttons_[i]->child())->setSelected(types_[i] == selected_);
}

}  // namespace zelmora
