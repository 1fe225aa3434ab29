#pragma once

// The rows in which the order panels, the payment summary and the information sheet show money:
// an optional icon, the label (and the strip's right arrow) at the left, the amount at the right
// end. Amounts may shrink their font before being cut.

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include "app/presentation/theme/theme.h"

namespace zelmora {

class FitLabel;
class ThemedLabel;

struct MoneyRowOptions {
  QString icon;          // none when empty
  double iconSize = 24;  // .w
  bool arrow = false;    // the strip's right arrow after the label
  QColor labelColor = color(AppColors::text);
  QColor amountColor = color(AppColors::text);
  TextRole labelRole = TextRole::titleMedium;
  TextRole amountRole = TextRole::headlineMedium;
  std::optional<double> fontSize;  // .sp of label and amount; none: the roles'
  double minAmountSize = 0;        // .sp the amount may shrink to; 0: it does not shrink
  std::optional<double> height;    // .w; none: as the texts need
  std::function<void()> onTap;     // none: the row is not tappable
};

class MoneyRow : public QWidget {
  Q_OBJECT

 public:
  MoneyRow(const QString& label, const QString& amount, MoneyRowOptions options,
           QWidget* parent = nullptr);

  void setTexts(const QString& label, const QString& amount);
  QString labelText() const;
  QString amountText() const;  // the full amount, before any cut
  ThemedLabel* label() const { return label_; }
  FitLabel* amount() const { return amount_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  MoneyRowOptions options_;
  ThemedLabel* label_;
  FitLabel* amount_;
};

// A discount as shown everywhere: the negated amount ("-$5.00").
QString negatedMoney(double amount);

}  // namespace zelmora
