#pragma once

// The line list of the first refund step: "Refund all items", then one row per refundable line
// with its stock return. Extra fees and tips are dimmed and deaf: they follow the other lines
// through the holder's rules. Every change goes to the shared order-detail holder.

#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/common/utils/currency.h"

namespace zelmora {

class CheckBoxWidget;
class InkwellWidget;
class PosOrderDetailBloc;
class RefundIngredientLinkedGroupWidget;
class SwitchWidget;
class ThemedLabel;
struct PosOrderDetailState;
struct RefundLine;

// One line's row; its object name is "refundLine_" and the line's uuid.
class RefundLineRow : public QWidget {
  Q_OBJECT

 public:
  RefundLineRow(std::shared_ptr<PosOrderDetailBloc> bloc, const RefundLine& line, Currency currency,
                QWidget* parent = nullptr);

  void follow(const RefundLine& line);
  InkwellWidget* card() const { return card_; }
  CheckBoxWidget* check() const { return check_; }
  SwitchWidget* stockSwitch() const { return switch_; }
  QWidget* stockLabel() const;
  // The stock-return editor of a bundle; none while it is not shown.
  RefundIngredientLinkedGroupWidget* stockEditor() const;

 private:
  void onUpdateItem(bool select, bool returnStock);

  std::shared_ptr<PosOrderDetailBloc> bloc_;
  std::unique_ptr<RefundLine> line_;
  Currency currency_;
  InkwellWidget* card_;
  CheckBoxWidget* check_;
  ThemedLabel* name_;
  ThemedLabel* price_;
  ThemedLabel* stock_;
  SwitchWidget* switch_;
  RefundIngredientLinkedGroupWidget* editor_;
};

class RefundTabItemWidget : public QWidget {
  Q_OBJECT

 public:
  RefundTabItemWidget(std::shared_ptr<PosOrderDetailBloc> bloc, Currency currency,
                      QWidget* parent = nullptr);
  ~RefundTabItemWidget() override;

  InkwellWidget* allRow() const { return allRow_; }
  CheckBoxWidget* allCheck() const { return allCheck_; }
  const std::vector<RefundLineRow*>& rows() const { return rows_; }

 private:
  void render(const PosOrderDetailState& state);

  std::shared_ptr<PosOrderDetailBloc> bloc_;
  Currency currency_;
  InkwellWidget* allRow_;
  CheckBoxWidget* allCheck_;
  QWidget* lines_;
  std::vector<RefundLineRow*> rows_;
};

}  // namespace zelmora
