#pragma once

// The amount editor of the first refund step: the typed amount goes to the shared order-detail
// holder as whole cents, never above what is left to refund; a new amount from the holder (a
// reset, a new start) shows in the field, while typing leaves the caret alone.

#include <QtWidgets/QWidget>

#include <cstdint>
#include <memory>

#include "app/common/utils/currency.h"

namespace zelmora {

class CustomTextFormField;
class MoneyMaskedTextController;
class PosOrderDetailBloc;
class ThemedLabel;

// Typed money text as cents: cleaned for the currency, 0 when it does not parse.
std::int64_t typedCents(const QString& text, Currency currency);

class RefundTabAmountWidget : public QWidget {
  Q_OBJECT

 public:
  // `bloc` is shared with the refund pages; the editor neither makes nor closes it.
  RefundTabAmountWidget(std::shared_ptr<PosOrderDetailBloc> bloc, Currency currency,
                        QWidget* parent = nullptr);

  CustomTextFormField* field() const { return field_; }
  MoneyMaskedTextController* controller() const { return controller_; }
  ThemedLabel* totalLine() const { return total_; }

 private:
  void onUpdateRefundAmount(const QString& text);
  void showCents(std::int64_t cents);

  std::shared_ptr<PosOrderDetailBloc> bloc_;
  Currency currency_;
  MoneyMaskedTextController* controller_;
  CustomTextFormField* field_;
  ThemedLabel* total_;
  QString lastText_;
  bool showing_ = false;
};

}  // namespace zelmora
