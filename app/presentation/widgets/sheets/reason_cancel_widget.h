#pragma once

// Asks for the reason of a cancellation: a free text of at most 200 characters, then Confirm
// or Cancel. It knows nothing of orders: Confirm hands the text, untrimmed, to its callback
// and closes the sheet; an empty text shows "Reason is required!" and keeps it open. Return in
// the field confirms.

#include <QtWidgets/QWidget>

#include <functional>

namespace zelmora {

class ConfirmationButtonGroupWidget;
class FormContainer;
class ThemedLabel;
class WrappingLineEdit;

class ReasonCancelWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 200;
  static constexpr int kLines = 6;

  explicit ReasonCancelWidget(std::function<void(const QString&)> onConfirm,
                              QWidget* parent = nullptr);

  WrappingLineEdit* field() const { return field_; }
  ThemedLabel* counter() const { return counter_; }
  ConfirmationButtonGroupWidget* buttons() const { return buttons_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void confirm();
  void showCount();

  std::function<void(const QString&)> onConfirm_;
  WrappingLineEdit* field_;
  FormContainer* frame_;
  ThemedLabel* counter_;
  ConfirmationButtonGroupWidget* buttons_;
};

}  // namespace zelmora
