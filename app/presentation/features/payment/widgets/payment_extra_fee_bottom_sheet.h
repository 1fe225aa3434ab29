#pragma once

// The payment's extra-fee sheet over an ExtraFeeBloc made for it: the shop's fees as tiles
// started from the order's fees, with the fees required for the order ticked and locked. Cancel
// closes it; Confirm hands the ticked ids to the host, which updates the order and closes it.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/presentation/kit/screen_base.h"

namespace zelmora {

class ConfirmationButtonGroupWidget;
class ExtraFeeBloc;
class ExtraFeeItemWidget;
class SheetContent;

// The placeholder of one fee tile while the fees load: a bar 100 high across its column.
class ExtraFeeItemShimmer : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kHeight = 100;
  static constexpr double kRadius = 12;

  explicit ExtraFeeItemShimmer(QWidget* parent = nullptr);
};

class PaymentExtraFeeBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  using OnConfirm = std::function<void(std::vector<QString> extraFeeIds)>;

  PaymentExtraFeeBottomSheet(std::shared_ptr<ExtraFeeBloc> bloc, OnConfirm onConfirm,
                             QWidget* parent = nullptr);
  ~PaymentExtraFeeBottomSheet() override;

  ExtraFeeBloc& bloc() const { return *bloc_; }
  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }
  // The fee tiles shown now, in the shop's order.
  std::vector<ExtraFeeItemWidget*> tiles() const;

 private:
  void render();
  void onSelectExtraFee(const std::optional<QString>& id);

  std::shared_ptr<ExtraFeeBloc> bloc_;
  OnConfirm onConfirm_;
  std::unique_ptr<SheetContent> content_;
  ConfirmationButtonGroupWidget* buttons_;
};

}  // namespace zelmora
