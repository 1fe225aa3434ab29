/*
 * Shows one shift as a two-by-two grid of cells above two buttons, one to continue that shift and
 * one to start a new one. The constructor creates the cells and buttons without texts and keeps
 * the shift and the role. retranslate() fills in the texts from these, at the end of the
 * constructor and after each language change, so the figures stay those of the shift passed in.
 */
#include "app/presentation/features/onboarding/widgets/start_shift_info_widget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

#include "app/data/models/user_role.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/features/shift/bloc/shift_cubit.h"
#include "app/presentation/features/shift/widgets/shift_info_widget.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/scale.h"

using namespace Qt::Literals::StringLiterals;
using namespace zelmora::units;

namespace zelmora::start_shift {

ShiftInfoWidget::ShiftInfoWidget(Shift shift, UserRole role, std::function<void()> onContinue,
                                 std::function<void()> onStartNew, QWidget* parent)
    : QWidget(parent), shift_(std::move(shift)), role_(role) {
  setObjectName(u"startShiftSummary"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(Scale::px(16_w));
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(Scale::px(16_w));
  grid->setVerticalSpacing(Scale::px(24_w));
  const QString icons[4] = {u"assets/icons/ic_person.svg"_s, u"assets/icons/ic_bill.svg"_s,
                            u"assets/icons/ic_clock.svg"_s, u"assets/icons/ic_error.svg"_s};
  for (int i = 0; i < 4; ++i) {
    cells_[i] = new ShiftInfoRow(icons[i]);
    cells_[i]->setObjectName(u"summaryCell%1"_s.arg(i));
    // The row is i / 2 and the column i % 2, so index 2, the clock, lands in row 1, column 0.
    grid->addWidget(cells_[i], i / 2, i % 2);
  }
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);
  // Takes the spare height, which keeps the buttons at the bottom.
  column->addStretch(1);

  continue_ = new ButtonContainer(QString(), std::move(onContinue));
  continue_->setObjectName(u"continueShiftButton"_s);
  column->addWidget(continue_);
  startNew_ = ButtonContainer::outline(std::move(onStartNew), QString(), 12, 16);
  startNew_->setObjectName(u"startNewShiftButton"_s);
  column->addWidget(startNew_);
  retranslate();
}

void ShiftInfoWidget::retranslate() {
  // shiftInfoTexts() reads a ShiftState, so the stored shift is wrapped in a temporary one whose
  // other fields keep their defaults.
  ShiftState state;
  state.shift = shift_;
  const ShiftInfoTexts texts = shiftInfoTexts(state, role_);
  // The indexes must follow the order of the icons in the constructor, or a text would stand
  // beside the wrong icon.
  cells_[0]->set(texts.roleLabel, texts.employeeName, false);
  cells_[1]->set(t().common().soldOrders(), texts.soldOrders, false);
  cells_[2]->set(t().common().startShift(), texts.startTime, false);
  cells_[3]->set(t().common().errorOrders(), texts.errorOrders, false);
  continue_->label()->setText(t().onboarding().goToCurrentShift());
  // The outline button's title is its child label.
  if (auto* title = startNew_->findChild<ThemedLabel*>())
    title->setText(t().onboarding().startNewShift());
}

void ShiftInfoWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace zelmora::start_shift
