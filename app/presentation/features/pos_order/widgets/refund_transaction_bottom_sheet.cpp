/*
 * Shows the second refund step as a column of header, scrollable payment spread with reason
 * picker, and submit button. The spread is validated from the shared bloc's state while the reason
 * is kept here, so both the bound state and onChangeReason lead to render, which sets the total
 * and enables the button. A submit goes out as a RefundEvent with a callback; success opens the
 * result dialog, whose retry asks for approval again, reloads through InitRefundEvent and then
 * unwinds the navigators.
 */
#include "app/presentation/features/pos_order/widgets/refund_transaction_bottom_sheet.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/money_utils.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/setting/setting_cubit.h"
#include "app/presentation/features/pos_order/bloc/pos_order_detail_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/features/pos_order/sheets/refund_response_dialog.h"
#include "app/presentation/features/pos_order/widgets/control_refund_transaction_widget.h"
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The shop's payment settings as the settings holder has them now.
class RefundSettingsSource final : public PaymentSettingsSource {
 public:
  explicit RefundSettingsSource(std::shared_ptr<SettingCubit> setting)
      : setting_(std::move(setting)) {}
  std::optional<PaymentSetting> paymentSetting() const override {
    return setting_ ? setting_->state().paymentSetting : std::nullopt;
  }

 private:
  std::shared_ptr<SettingCubit> setting_;
};

}  // namespace

// The settings source is built from deps_.setting and not from the parameter, which has been moved
// from by then; this needs deps_ to stay declared ahead of settings_ in the class.
RefundTransactionBottomSheet::RefundTransactionBottomSheet(RefundViewDeps deps, bool isFirstPage,
                                                           QWidget* parent)
    : ScreenBase(parent),
      deps_(std::move(deps)),
      isFirstPage_(isFirstPage),
      settings_(std::make_unique<RefundSettingsSource>(deps_.setting)) {
  setObjectName(u"refundTransactionBottomSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int gap = Scale::px(Scale::w(16));
  column->setContentsMargins(gap, gap, gap, gap);
  column->setSpacing(gap);

  auto* header = new QHBoxLayout;
  header->setSpacing(Scale::px(Scale::w(12)));
  close_ = new CloseModalButton(
      [this] {
        // First page: the whole sheet closes, without a value; else back to step 1.
        Navigator* navigator = isFirstPage_ ? rootNavigatorOf(this) : Navigator::of(this);
        if (navigator) navigator->pop();
      },
      isFirstPage_ ? QString() : kBackIcon);
  close_->tapTarget()->setProperty("backControl", true);
  header->addWidget(close_);
  title_ = new ThemedLabel(QString(), TextRole::titleLarge, color(AppColors::text));
  title_->setObjectName(u"refundTitle"_s);
  header->addWidget(title_, 1);
  column->addLayout(header);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(gap);
  RefundTransactionDeps spread;
  spread.bloc = deps_.bloc;
  spread.currency = deps_.setting ? deps_.setting->state().currency : Currency::usd;
  // A borrowed pointer: settings_ keeps ownership and must outlive the payment rows.
  spread.settings = settings_.get();
  transactions_ = new ControlRefundTransactionWidget(spread);
  bodyColumn->addWidget(transactions_);
  const std::vector<RefundSetting> presets = deps_.setting && deps_.setting->state().refundSetting
                                                 ? *deps_.setting->state().refundSetting
                                                 : std::vector<RefundSetting>{};
  reasons_ = new ReasonRefundWidget(presets, [this](const QString& r) { onChangeReason(r); });
  bodyColumn->addWidget(reasons_);
  bodyColumn->addStretch(1);
  auto* scroll = new TransparentScrollArea(body);
  scroll->setObjectName(u"refundTransactionScroll"_s);
  column->addWidget(scroll, 1);

  refund_ = new ButtonContainer(QString(), [this] { onRefund(); });
  refund_->setObjectName(u"refundSubmitButton"_s);
  refund_->label()->setWordWrap(false);
  column->addWidget(refund_);

  // Has to wait until title_ and refund_ exist, since retranslate writes to the button and then
  // calls render, which writes to both.
  retranslate();
  bindState(this, *deps_.bloc, [this](const PosOrderDetailState& s) { render(s); });
}

// As a child widget transactions_ would otherwise be deleted by the QWidget base, which runs after
// the member settings_ is already destroyed.
RefundTransactionBottomSheet::~RefundTransactionBottomSheet() {
  // The payment rows read the settings source: they go first.
  delete transactions_;
}

// The title mixes translated text with the amount, so a language change needs a full render and
// not just a new button label.
void RefundTransactionBottomSheet::retranslate() {
  refund_->label()->setText(t().common().refund());
  render(deps_.bloc->state());
}

void RefundTransactionBottomSheet::render(const PosOrderDetailState& state) {
  title_->setText(t().posOrder().refundOrder() + u' ' +
                  formatCurrency(double(PosOrderDetailStateExt::currentRefundAmount(state))));
  refund_->setInactive(!PosOrderDetailStateExt::validateTransactions(state) || reason_.isEmpty());
}

// The reason is no part of the bloc's state, so no state change would refresh the button; render
// is called by hand.
void RefundTransactionBottomSheet::onChangeReason(const QString& reason) {
  reason_ = reason;
  render(deps_.bloc->state());
}

// Repeats the check behind the button's inactive look, against the bloc's state at the moment of
// the tap, so an empty reason or an invalid spread sends nothing.
void RefundTransactionBottomSheet::onRefund() {
  if (reason_.isEmpty() || !PosOrderDetailStateExt::validateTransactions(deps_.bloc->state()))
    return;
  showLoading();
  deps_.bloc->add(RefundEvent{
      reason_, guarded([this](std::optional<QString> error, std::optional<RefundRes> response) {
        hideLoading();
        if (!error) {
          // A success without a response still opens the result dialog, with a default RefundRes.
          refundSuccess(response.value_or(RefundRes{}));
          return;
        }
        // The page keeps everything typed, so the user may correct and send again.
        const std::optional<PosOrderErrorType> type = posOrderErrorTypeFromKey(*error);
        showError(type ? msg(*type) : *error);
      })});
}

// The dialog's handlers may run after this sheet is gone, so they hold a QPointer, which turns
// null when the sheet is destroyed.
void RefundTransactionBottomSheet::refundSuccess(RefundRes response) {
  QPointer<RefundTransactionBottomSheet> self(this);
  auto onConfirm = [self] {
    // The dialog has closed itself: this closes the sheet.
    if (!self) return;
    if (Navigator* root = rootNavigatorOf(self)) root->pop(true);
  };
  auto onRetry = [self] {
    if (self) self->run(self->onRetry(), u"refund retry"_s);
  };
  run(showRefundResponseDialog(this, onConfirm, onRetry, std::move(response)), u"refund result"_s);
}

// The approval has three outcomes: no value means the request was dismissed and nothing happens,
// an empty string goes on without an approver id, and other text is sent as the approver's id.
// With no approve function set, the retry goes on without asking.
QCoro::Task<> RefundTransactionBottomSheet::onRetry() {
  QPointer<RefundTransactionBottomSheet> self(this);
  // An approval covers one refund: the rest is a new one.
  std::optional<QString> approvedById;
  if (deps_.approve) {
    auto asked = deps_.approve();
    const std::optional<QString> approver = co_await std::move(asked);
    // The sheet may have been destroyed while the approval was pending, so self is tested before a
    // member is touched.
    if (!self || !approver) co_return;  // dismissed: the result dialog stays
    if (!approver->isEmpty()) approvedById = *approver;
  }
  // Read before the event is added, because setting up the refund again may change the order; the
  // callback then decides by the status at the time of the retry.
  const std::optional<PosOrder>& order = deps_.bloc->state().order;
  const bool isWaiting = order && order->status == OrderStatusEnum::waiting;
  showLoading();
  deps_.bloc->add(
      InitRefundEvent{approvedById, true, guarded([this, isWaiting](std::optional<QString> error) {
                        hideLoading();
                        if (error) {
                          showError(t().common().networkFailed());
                          return;
                        }
                        if (Navigator* root = rootNavigatorOf(this))
                          root->pop();  // the result dialog
                        // A waiting order, or a sheet that opened here, stays on this step with the
                        // payments loaded again; else back to step 1.
                        if (isWaiting || isFirstPage_) return;
                        if (Navigator* steps = Navigator::of(this)) steps->pop();
                      })});
}

void RefundTransactionBottomSheet::showError(const QString& message) {
  ToastContainer::showError(this, message, t().common().notification());
}

}  // namespace zelmora
