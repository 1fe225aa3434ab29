#pragma once

// What the split-payment sheet shows while its order loads: grey bars in the sheet's own
// layout (the two overview tiles, then three rows of method, amount and actions) under the
// real section headings.

#include <QtWidgets/QWidget>

namespace zelmora {

class ThemedLabel;

class SplitPaymentShimmer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 3;
  static constexpr double kActionWidth = 160;  // lines up with the rows' action column

  explicit SplitPaymentShimmer(QWidget* parent = nullptr);

  ThemedLabel* methodsHeading() const { return methods_; }
  ThemedLabel* amountHeading() const { return amount_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  ThemedLabel* methods_;
  ThemedLabel* amount_;
};

}  // namespace zelmora
