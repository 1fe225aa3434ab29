#pragma once

// The summary of an open shift on the start-of-shift screen: four cells in two rows (role and
// name, sold orders, start time, canceled and refunded orders), then Continue and Start new.
// Not the shift screen's card: this one takes its shift as a parameter.

#include <QtWidgets/QWidget>

#include <functional>

#include "app/data/models/shift.h"

namespace zelmora {

class ButtonContainer;
class ShiftInfoRow;
enum class UserRole;

namespace start_shift {

class ShiftInfoWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftInfoWidget(Shift shift, UserRole role, std::function<void()> onContinue,
                  std::function<void()> onStartNew, QWidget* parent = nullptr);

  // Cells in reading order: role and name, sold orders, start time, error orders.
  ShiftInfoRow* cell(int index) const { return cells_[index]; }
  ButtonContainer* continueButton() const { return continue_; }
  ButtonContainer* startNewButton() const { return startNew_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  Shift shift_;
  UserRole role_;
  ShiftInfoRow* cells_[4];
  ButtonContainer* continue_;
  ButtonContainer* startNew_;
};

}  // namespace start_shift
}  // namespace zelmora
