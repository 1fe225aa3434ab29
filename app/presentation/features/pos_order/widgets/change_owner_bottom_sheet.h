#pragma once

// Hands an open order to another employee of the current shift: the present owner, the other
// employees as radio rows, Cancel and Confirm. Confirm stays disabled until a row is chosen;
// while a transfer runs the loading overlay covers the sheet and a second Confirm is ignored.
// Success closes the sheet with true; an error keeps it open with the choice.

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/pos_order.h"
#include "app/presentation/kit/screen_base.h"

class QStackedWidget;
class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class ChangeOwnerBloc;
class ConfirmationButtonGroupWidget;
class OptionRow;
class ThemedLabel;
struct ChangeOwnerState;
struct ShiftEmployee;

class ChangeOwnerBottomSheet : public ScreenBase {
  Q_OBJECT

 public:
  ChangeOwnerBottomSheet(PosOrder order, std::shared_ptr<ChangeOwnerBloc> bloc,
                         QWidget* parent = nullptr);
  ~ChangeOwnerBottomSheet() override;

  std::optional<QString> choice() const { return choice_; }
  const std::vector<OptionRow*>& rows() const { return rows_; }
  ButtonContainer* confirmButton() const;
  ButtonContainer* cancelButton() const;
  // "loading", "empty" or "list".
  QString shown() const;

 protected:
  void retranslate() override;
  QWidget* firstFocus() override;

 private:
  void render(const ChangeOwnerState& state);
  void rebuildRows(const std::vector<ShiftEmployee>& employees);
  void choose(const QString& employeeId);
  void submit();

  PosOrder order_;
  std::shared_ptr<ChangeOwnerBloc> bloc_;
  std::optional<QString> choice_;
  bool submitting_ = false;
  std::vector<ShiftEmployee> shownEmployees_;
  ThemedLabel* owner_;
  QStackedWidget* body_;
  QVBoxLayout* rowColumn_;
  std::vector<OptionRow*> rows_;
  ConfirmationButtonGroupWidget* buttons_;
};

}  // namespace zelmora
