/*
 * Shows the refund reasons as rows with check boxes, of which one choice at a time is held, and
 * reports the reason text through a callback. A tap on a row or its box goes to onChangeReason,
 * which stores the choice, redraws the boxes from it and then reports. For the "Other" choice the
 * text field appears, and its edits are reported directly from the textChanged handler.
 */
#include "app/presentation/features/pos_order/widgets/reason_refund_widget.h"

#include <QtWidgets/QHBoxLayout>

#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "app/data/models/refund_item.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/form/text_input_binding.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toggles.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

ReasonRefundWidget::ReasonRefundWidget(const std::vector<RefundSetting>& presets,
                                       std::function<void(const QString&)> onChanged,
                                       QWidget* parent)
    : QWidget(parent), reasons_(refundReasonChoices(presets)), onChanged_(std::move(onChanged)) {
  setObjectName(u"refundReasons"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(Scale::w(12)));
  auto* title =
      new ThemedLabel(t().posOrder().refundReason(), TextRole::titleMedium, color(AppColors::text));
  title->setObjectName(u"refundReasonTitle"_s);
  column->addWidget(title);

  // Appends to rows_ and checks_ together, so one index addresses both. The box's own new value is
  // ignored, because render sets the boxes from selected_.
  auto addRow = [&](const QString& label, const QString& id, const QString& name) {
    auto* face = new QWidget;
    auto* line = new QHBoxLayout(face);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Scale::px(Scale::w(12)));
    auto* check = new CheckBoxWidget(false, [this, id](bool) { onChangeReason(id); });
    line->addWidget(check);
    auto* text = new ThemedLabel(label, TextRole::bodyLarge, color(AppColors::text));
    text->setMinimumWidth(0);
    // With its width hint ignored, a long reason cannot force the row wider than the sheet.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(text, 1);
    auto* row = new InkwellWidget(face, [this, id] { onChangeReason(id); });
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    column->addWidget(row);
    rows_.push_back(row);
    checks_.push_back(check);
  };
  for (size_t i = 0; i < reasons_.size(); ++i)
    addRow(reasons_[i].reason.value_or(QString()), reasons_[i].id.value_or(QString()),
           u"refundReason_"_s + QString::number(i));
  // Has to be added last: render takes checks_.back() as the box of this row.
  addRow(t().common().other(), kOtherId, u"refundReason_other"_s);

  other_ = new QPlainTextEdit;
  other_->setObjectName(u"refundReasonOther"_s);
  makeBareInput(other_, kReasonLines);
  other_->setPlaceholderText(t().common().reasonHint());
  other_->setTabChangesFocus(true);
  other_->hide();
  column->addWidget(other_);
  connect(other_, &QPlainTextEdit::textChanged, this, [this] {
    QString text = other_->toPlainText();
    // Pasting 205 characters keeps the first 200. Signals are blocked so that the rewrite does not
    // enter this handler again, and the caret goes to the end because setPlainText moves it to the
    // start.
    if (text.size() > kMaxReasonLength) {
      text.truncate(kMaxReasonLength);
      const QSignalBlocker block(other_);
      other_->setPlainText(text);
      other_->moveCursor(QTextCursor::End);
    }
    if (selected_ && selected_->id == kOtherId && onChanged_) onChanged_(text);
  });
  render();
}

void ReasonRefundWidget::onChangeReason(const QString& id) {
  const auto preset = std::find_if(reasons_.begin(), reasons_.end(),
                                   [&](const RefundSetting& r) { return r.id && *r.id == id; });
  // An id that matches no preset is treated as "Other", with an empty reason.
  if (id == kOtherId || preset == reasons_.end())
    selected_ = RefundSetting{kOtherId, QString()};
  else
    selected_ = *preset;
  const bool other = selected_->id == kOtherId;
  if (other) {
    // selected_ is already "Other" here, so an unblocked clear would report once from textChanged
    // and again at the end of this method.
    const QSignalBlocker block(other_);
    other_->clear();
  }
  render();
  // Comes after render, which is what makes the field visible.
  if (other) other_->setFocus(Qt::OtherFocusReason);
  if (onChanged_) onChanged_(selected_->reason.value_or(QString()));
}

void ReasonRefundWidget::render() {
  const bool other = selected_ && selected_->id == kOtherId;
  // Before the first choice selected_ is empty and equals no preset, so the boxes start cleared.
  for (size_t i = 0; i < reasons_.size(); ++i) checks_[i]->setValue(selected_ == reasons_[i]);
  checks_.back()->setValue(other);
  other_->setVisible(other);
}

}  // namespace zelmora
