#pragma once

// Shift management's summary report, the home's right column: the sales, taxes and drawer lines
// of the state's shift (placeholders while loading, 0 and "-" without a shift), rebuilt on every
// state, and "Print summary" below the scrolling lines. The purchase payouts' reasons fold
// under their line.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/data/models/shift_model.h"

class QVBoxLayout;

namespace zelmora {

class ButtonContainer;
class ShiftInfoListTileWidget;
class ShiftManagementCubit;
class SvgIcon;
struct StartPrintShiftEvent;
enum class ShiftReceiptModeType;
using ShiftPrintRequest = std::function<void(StartPrintShiftEvent event)>;

// The light orange "Reason" card of the purchase payouts: one line per payout (reason, money),
// open at first; nothing for an empty list.
class PurchasePayoutReasonWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PurchasePayoutReasonWidget(const std::vector<WithdrawalModel>& payouts,
                                      QWidget* parent = nullptr);

  bool expanded() const { return expanded_; }
  void setExpanded(bool expanded);
  QWidget* toggle() const { return toggle_; }
  // "reason | money" per line.
  QStringList lines() const;

 private:
  QWidget* toggle_ = nullptr;
  QWidget* body_ = nullptr;
  SvgIcon* arrow_ = nullptr;
  std::vector<std::pair<QString, QString>> lines_;
  bool expanded_ = true;
};

struct SummaryPrintDeps {
  std::function<bool()> isStaffBank;  // none: not
  ShiftPrintRequest print;            // none: the print holder
};

// The receipt modes of a summary print: the total, and the staff bank for a staff-bank user.
std::vector<ShiftReceiptModeType> summaryPrintModes(bool staffBank);
// "Print summary": the print icon and the label "printSummaryText" on the light orange face.
ButtonContainer* printSummaryButton(const QString& name, std::function<void()> onTap);
// The summary print of a shift under the loader; its answer's toast on `host` while it lives,
// then `done`.
void printShiftSummary(QWidget* host, const QString& shiftId, const SummaryPrintDeps& deps,
                       std::function<void()> done);

class ShiftSummaryReportWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftSummaryReportWidget(std::shared_ptr<ShiftManagementCubit> holder, SummaryPrintDeps deps,
                           QWidget* parent = nullptr);

  // The drawer block ("Drawer Summary" down) shows; always but on the phone's folded card.
  bool drawerShown() const { return !collapsible_ || expanded_; }

  // The report's lines in order (title and headings left out).
  std::vector<ShiftInfoListTileWidget*> rows() const;
  // "title: value" per line, as read.
  QStringList lineTexts() const;
  PurchasePayoutReasonWidget* reasons() const;
  ButtonContainer* printButton() const { return print_; }

  // Nothing without a shift or its id; else the print under the loader and its answer's toast.
  void printSummary();

 protected:
  // `collapsible`: the phone's card, its lines in the page's scroll, the drawer block behind
  // the bottom tab.
  ShiftSummaryReportWidget(std::shared_ptr<ShiftManagementCubit> holder, SummaryPrintDeps deps,
                           bool collapsible, QWidget* parent);
  void changeEvent(QEvent* event) override;
  void setExpanded(bool expanded);
  bool expanded_ = false;
  QWidget* tab_ = nullptr;
  SvgIcon* tabArrow_ = nullptr;

 private:
  void render();

  std::shared_ptr<ShiftManagementCubit> holder_;
  SummaryPrintDeps deps_;
  bool collapsible_ = false;
  QWidget* lines_;
  QVBoxLayout* column_;
  ButtonContainer* print_;
  bool printing_ = false;
};

// The phone home's card: the sales block, and the drawer block only while the bottom tab has
// opened it (folded when made; the fold survives every new state). Its arrow turns half a turn
// and the tab tints orange while open.
class MobileShiftSummaryReportWidget : public ShiftSummaryReportWidget {
  Q_OBJECT

 public:
  MobileShiftSummaryReportWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                 SummaryPrintDeps deps, QWidget* parent = nullptr);
  bool expanded() const { return expanded_; }
  QWidget* expandTab() const { return tab_; }
  SvgIcon* expandArrow() const { return tabArrow_; }
};

// The home's right column: the summary report.
class ShiftRightInfoWidget : public QWidget {
  Q_OBJECT

 public:
  ShiftRightInfoWidget(std::shared_ptr<ShiftManagementCubit> holder, SummaryPrintDeps deps,
                       QWidget* parent = nullptr);
  ShiftSummaryReportWidget* report() const { return report_; }

 private:
  ShiftSummaryReportWidget* report_;
};

}  // namespace zelmora
