/*
 * Assembles the first refund step and keeps it in line with the state of the shared order-detail
 * bloc. Tabs, editors and the confirm button do not talk to each other: a tab tap adds an event to
 * the bloc, and render applies the resulting state to the tabs, the visible editor and the button.
 * Confirming pushes the next page on the enclosing RefundView.
 */
#include "app/presentation/features/pos_order/widgets/refund_bottom_sheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_amount_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_item_widget.h"
#include "app/presentation/features/pos_order/widgets/refund_tab_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

RefundBottomSheet::RefundBottomSheet(RefundViewDeps deps, QWidget* parent)
    : ScreenBase(parent), deps_(std::move(deps)) {
  setObjectName(u"refundBottomSheet"_s);
  // Without a setting holder the sheet falls back to US dollars. The currency is read once and
  // handed to both editors at construction.
  const Currency currency = deps_.setting ? deps_.setting->state().currency : Currency::usd;
  auto* column = new QVBoxLayout(this);
  const int gap = Scale::px(Scale::w(16));
  column->setContentsMargins(gap, gap, gap, gap);
  column->setSpacing(gap);

  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(12)));
  // Closes the whole sheet, without a value.
  close_ = new CloseModalButton([this] {
    if (Navigator* root = rootNavigatorOf(this)) root->pop();
  });
  close_->tapTarget()->setProperty("backControl", true);
  header->addWidget(close_);
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, color(AppColors::text));
  title_->setObjectName(u"refundTitle"_s);
  header->addWidget(title_, 1);
  column->addLayout(header);

  editors_ = new QStackedWidget;
  editors_->setObjectName(u"refundEditors"_s);
  items_ = new RefundTabItemWidget(deps_.bloc, currency);
  amount_ = new RefundTabAmountWidget(deps_.bloc, currency);
  editors_->addWidget(items_);
  editors_->addWidget(amount_);

  confirm_ = new ButtonContainer(QString(), [this] { onConfirmRefund(); });
  confirm_->setObjectName(u"refundConfirmButton"_s);

  // The tabs go in once the types are known (render).
  column->addWidget(editors_, 1);
  column->addWidget(confirm_);
  confirm_->setDefaultFor(this);

  // Title and button were created without text and get it here. The binding comes last because
  // render uses the editors and the button.
  retranslate();
  bindState(this, *deps_.bloc, [this](const PosOrderDetailState& s) { render(s); });
}

void RefundBottomSheet::retranslate() {
  title_->setText(t().posOrder().refundOrder());
  confirm_->label()->setText(t().common().confirm());
}

void RefundBottomSheet::render(const PosOrderDetailState& state) {
  // The tabs are rebuilt only when the list of types differs; a mere change of selection goes
  // through setSelected below.
  if (!tabs_ || tabs_->types() != state.refundTypes) {
    auto* tabs = new RefundTabWidget(
        state.refundType,
        [bloc = deps_.bloc](RefundTypeEnum type) { bloc->add(UpdateRefundTypeEvent{type}); },
        state.refundTypes);
    tabs->setObjectName(u"refundTabs"_s);
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (tabs_) {
      // replaceWidget hands back the old layout item, which the caller must delete, while the
      // widget itself remains. That one is deleted later, since one of its callbacks may still be
      // running, and hidden so that it does not overlap the new tabs meanwhile.
      delete column->replaceWidget(tabs_, tabs);
      tabs_->deleteLater();
      tabs_->hide();
    } else {
      // Index 1 lies between the header and the editors.
      column->insertWidget(1, tabs);
    }
    tabs_ = tabs;
    // A child added to a visible parent is not shown by itself right away; in a hidden sheet it
    // appears together with the sheet.
    if (isVisible()) tabs_->show();
  }
  tabs_->setSelected(state.refundType);
  // Types other than item use the amount editor. The casts give both branches a common pointer
  // type.
  editors_->setCurrentWidget(state.refundType == RefundTypeEnum::item
                                 ? static_cast<QWidget*>(items_)
                                 : static_cast<QWidget*>(amount_));
  confirm_->setInactive(!PosOrderDetailStateExt::validateItem(state));
}

void RefundBottomSheet::onConfirmRefund() {
  // Checks the bloc's current state again, as the button reflects only the last rendered one.
  if (!PosOrderDetailStateExt::validateItem(deps_.bloc->state())) return;
  if (RefundView* view = RefundView::of(this)) view->pushNamed(RefundView::kRefundTransaction);
}

}  // namespace zelmora
