#pragma once

// The reason list of the second refund step: the shop's presets (else the four built-in
// reasons), then "Other" with a free text. It keeps its own choice and hands the reason text to
// its page at every change; "Other" starts with an empty reason.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app/data/models/refund_setting.h"

class QPlainTextEdit;

namespace zelmora {

class CheckBoxWidget;
class InkwellWidget;

class ReasonRefundWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxReasonLength = 200;
  static constexpr int kReasonLines = 6;
  static inline const QString kOtherId = QStringLiteral("other");

  // `presets` are the shop's refund-reason presets, read once.
  ReasonRefundWidget(const std::vector<RefundSetting>& presets,
                     std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);

  const std::vector<RefundSetting>& reasons() const { return reasons_; }
  const std::optional<RefundSetting>& selectedReason() const { return selected_; }
  // Row `index` of the presets; the last row, one past them, is "Other".
  InkwellWidget* row(size_t index) const { return rows_.at(index); }
  CheckBoxWidget* check(size_t index) const { return checks_.at(index); }
  QPlainTextEdit* otherField() const { return other_; }

 private:
  void onChangeReason(const QString& id);
  void render();

  std::vector<RefundSetting> reasons_;
  std::function<void(const QString&)> onChanged_;
  std::optional<RefundSetting> selected_;
  std::vector<InkwellWidget*> rows_;
  std::vector<CheckBoxWidget*> checks_;
  QPlainTextEdit* other_ = nullptr;
};

}  // namespace zelmora
