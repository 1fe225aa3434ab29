#pragma once

// What the split-payment sheet shows while its order loads: grey bars in the sheet's own
// layout (the two overview tiles, then three rows of method, amount and actions) under the
// real section headings. On the phone: two stacked bars, then three cards as tall as the rows,
// under the methods heading alone.

#include <QtWidgets/QWidget>

namespace zelmora {

class ThemedLabel;

class SplitPaymentShimmer : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRows = 3;
  static constexpr double kActionWidth = 160;  // lines up with the rows' action column
  static constexpr double kPhoneRowHeight = 124;

  explicit SplitPaymentShimmer(QWidget* parent = nullptr);

  ThemedLabel* methodsHeading() const { return methods_; }
  // None on the phone.
  ThemedLabel* amountHeading() const { return amount_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void buildPhone();

  ThemedLabel* methods_ = nullptr;
  ThemedLabel* amount_ = nullptr;
};

}  // namespace zelmora
