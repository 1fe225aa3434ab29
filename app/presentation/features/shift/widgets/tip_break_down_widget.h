#pragma once

// Shift management's tip breakdown: the current credit tip on the left; on the right the total
// tips, the tip shares (when there are any) between two rules, and the total net tips. Every
// figure is the shift report's, in cents. The phone's form (`TipBreakDownMobileWidget`) has the
// same content with a smaller title, the credit label and the share names wrapping where the card
// is narrow, one rule under the total tips and no filler where there are no shares.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "app/data/models/shift_model.h"

class QVBoxLayout;

namespace zelmora {

class ElidedLabel;
class ShiftManagementCubit;
class ThemedLabel;

// A share's percentage with at least one decimal: 50 -> "50.0", 12.5 -> "12.5".
QString tipPercentText(double percentage);

// One share: "<name> <pct>%  " and, smaller, "(<money>)"; plain text, cut when too long.
class TipSharingItem : public QWidget {
  Q_OBJECT

 public:
  // `asWideAsNeeded`: the line asks for its whole width and wraps its name onto a second line
  // before it cuts (the phone's halves), else it takes what the half gives.
  explicit TipSharingItem(const TipSharing& share, QWidget* parent = nullptr,
                          bool asWideAsNeeded = false);
  // The whole line as read.
  QString text() const;
  // The line before any cut.
  QString fullText() const;

 private:
  ElidedLabel* share_;
  ThemedLabel* amount_;
};

class TipBreakDownWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TipBreakDownWidget(std::shared_ptr<ShiftManagementCubit> holder,
                              QWidget* parent = nullptr);

  std::vector<TipSharingItem*> shareItems() const;
  ThemedLabel* title() const { return title_; }

 protected:
  TipBreakDownWidget(std::shared_ptr<ShiftManagementCubit> holder, bool compact, QWidget* parent);
  void changeEvent(QEvent* event) override;

 private:
  void render();
  void retranslate();

  std::shared_ptr<ShiftManagementCubit> holder_;
  bool compact_;
  ThemedLabel* title_;
  ThemedLabel* creditLabel_;
  ThemedLabel* credit_;
  ThemedLabel* totalLabel_;
  ThemedLabel* total_;
  ThemedLabel* shareLabel_;
  QWidget* shares_;
  QVBoxLayout* shareLines_;
  QWidget* noShares_ = nullptr;  // none on a phone
  ThemedLabel* netLabel_;
  ThemedLabel* net_;
  std::vector<TipSharing> shown_;
  bool rendered_ = false;
};

class TipBreakDownMobileWidget : public TipBreakDownWidget {
  Q_OBJECT

 public:
  explicit TipBreakDownMobileWidget(std::shared_ptr<ShiftManagementCubit> holder,
                                    QWidget* parent = nullptr)
      : TipBreakDownWidget(std::move(holder), true, parent) {}
};

}  // namespace zelmora
