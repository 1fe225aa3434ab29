#pragma once

// Shift management's "/cash-count" page: the notes and coins of the shop's currency counted in a
// grid, or a total typed instead, the header's withdrawal, count and net cash figures, and
// Confirm, which saves the count and then offers to balance the net cash with the cash safe.
// A count saved once is not sent again while it stays the same: Confirm then retries only the
// cash-safe step.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/presentation/features/shift/bloc/cash_count_cubit.h"
#include "app/presentation/features/shift/widgets/manager_withdraw_sheet.h"

namespace zelmora {

class ButtonContainer;
class NumericKeyboardController;
class PinVerifier;
class ShiftManagementCubit;
class TextController;
class ThemedLabel;

// One cell of the grid: the label, the subtotal above 0, the count; the focused one has a thick
// orange border. A tap, Space or Return reports it.
class DenominationItemWidget : public QWidget {
  Q_OBJECT

 public:
  // `phone`: 120 high, the label 32 (less where the tile is too narrow for it) and the count 48.
  DenominationItemWidget(DenominationType type, std::function<void()> onTap, bool phone = false,
                         QWidget* parent = nullptr);
  void setCell(const DenominationCount& count, bool focused);
  DenominationType type() const { return type_; }
  bool focusedCell() const { return focused_; }
  QString countText() const;
  QString subtotalText() const;
  // An arrow key on the cell: the step through the grid (±1 across, ±2 down or up).
  void setMove(std::function<void(int step)> move) { move_ = std::move(move); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitLabel();

  DenominationType type_;
  std::function<void()> onTap_;
  bool phone_;
  std::function<void(int)> move_;
  ThemedLabel* label_;
  ThemedLabel* subtotal_;
  ThemedLabel* count_;
  bool focused_ = false;
};

struct CashCountPageDeps {
  std::shared_ptr<ShiftManagementCubit> holder;  // the screen's
  std::shared_ptr<CashCountCubit> count;         // the page's; closed with it
  std::function<QString()> shopId;
  std::shared_ptr<PinVerifier> verifier;
  CashSafeQuestion ask;  // none: the dialog
  // The manager's id, "" when the check was dismissed; none: the PIN sheet.
  std::function<QCoro::Task<QString>(QWidget*)> verifyManager;
  // The deposit sheet, completing when it closes; none: the cash-safe sheet.
  std::function<QCoro::Task<>(QWidget*)> depositSheet;
};

class ShiftCashCountScreen : public QWidget {
  Q_OBJECT

 public:
  explicit ShiftCashCountScreen(CashCountPageDeps deps, QWidget* parent = nullptr);
  ~ShiftCashCountScreen() override;

  // The phone's form: the grid over a footer of the total and Confirm, the keypad hidden.
  bool phone() const { return phone_; }

  std::vector<DenominationItemWidget*> cells() const { return cells_; }
  QWidget* totalBox() const { return totalBox_; }
  QString totalText() const;
  NumericKeyboardController* keypad() const { return keypad_; }
  TextController* totalEntry() const { return totalEntry_; }
  TextController* countEntry() const { return countEntry_; }
  ButtonContainer* confirmButton() const { return confirm_; }
  // "Total Withdrawal", "Current Cash Count", "Net Cash" as shown.
  QStringList headerFigures() const;

  void tapCell(DenominationType type);
  void tapTotal();
  // Keyboard focus to the cell `step` away from `from` that holds a denomination, if any.
  void moveFocus(DenominationItemWidget* from, int step);

 protected:
  ShiftCashCountScreen(CashCountPageDeps deps, bool phone, QWidget* parent);
  // Typed digits and Backspace reach the bound entry through the keypad.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void focusLeft(QWidget* from, QWidget* to);

  void render();
  void renderHeader();
  QCoro::Task<> confirm();
  QCoro::Task<> balanceWithSafe(double netCash);
  void leave();

  CashCountPageDeps deps_;
  bool phone_ = false;
  Currency currency_;
  std::vector<DenominationItemWidget*> cells_;
  std::vector<ThemedLabel*> figures_;
  QWidget* totalBox_;
  ThemedLabel* total_;
  TextController* totalEntry_;
  TextController* countEntry_;
  NumericKeyboardController* keypad_;
  ButtonContainer* confirm_;
  bool syncing_ = false;
  bool busy_ = false;
  bool closing_ = false;
  std::optional<double> savedCount_;  // cents of the count the shop holds from this page
  double netCashAtCount_ = 0;
};

// "/cash-count" on a phone: the same page and run, its keypad out of sight. A tile tap gives
// that tile the keyboard focus for its count (digits from the keyboard by the keypad's rules of
// the shop's currency, as on the tablet), a second tap takes it back; the total box takes the
// digits of the total. The focus leaving the focused tile for anything but another tile drops
// the focused denomination.
class ShiftCashCountMobileScreen : public ShiftCashCountScreen {
  Q_OBJECT

 public:
  explicit ShiftCashCountMobileScreen(CashCountPageDeps deps, QWidget* parent = nullptr);
};

}  // namespace zelmora
