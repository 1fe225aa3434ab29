/*
 * Builds the sheet that moves an order to another employee and drives it from the bloc's state.
 * After the first layout an init event is sent; each state then reaches render, which picks the
 * loading, empty or list page and rebuilds the rows when the employees differ from those shown.
 * Tapping a row stores the choice and enables Confirm, and submit sends that choice to the bloc
 * with a callback that closes the sheet or reports the error. The rows and the shown employees are
 * parallel lists, so both must be replaced together.
 */
#include "app/presentation/features/pos_order/widgets/change_owner_bottom_sheet.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include "app/i18n/locale_settings.h"
#include "app/presentation/features/pos_order/bloc/change_owner_bloc.h"
#include "app/presentation/features/pos_order/bloc/pos_order_error_type.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/loaders.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/option_row.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

// The order and the bloc are moved into members first, because the handlers wired below use them
// long after the constructor has returned.
ChangeOwnerBottomSheet::ChangeOwnerBottomSheet(PosOrder order,
                                               std::shared_ptr<ChangeOwnerBloc> bloc,
                                               QWidget* parent)
    : ScreenBase(parent), order_(std::move(order)), bloc_(std::move(bloc)) {
  setObjectName(u"changeOwnerSheet"_s);
  auto* column = new QVBoxLayout(this);
  const int edge = Scale::px(Scale::w(24));
  column->setContentsMargins(edge, 0, edge, 0);
  column->setSpacing(Scale::px(Scale::w(16)));

  owner_ = new ThemedLabel(QString(), TextRole::displaySmall, color(AppColors::text));
  owner_->setObjectName(u"owner"_s);
  column->addWidget(owner_);

  // Pages are addressed by position in render: 0 loading, 1 empty, 2 list. Adding a page anywhere
  // but at the end shifts those numbers.
  body_ = new QStackedWidget;
  body_->setObjectName(u"ownerBody"_s);
  auto* loading = new QWidget;
  loading->setObjectName(u"loading"_s);
  auto* loadingColumn = new QVBoxLayout(loading);
  loadingColumn->addWidget(new CircleSpinner(color(AppColors::primary), 40, 1200), 0,
                           Qt::AlignCenter);
  body_->addWidget(loading);
  auto* empty = new QLabel;
  empty->setObjectName(u"empty"_s);
  empty->setPixmap(QPixmap(assetPath(u"assets/images/normal_empty.png"_s))
                       .scaledToHeight(Scale::px(Scale::w(140)), Qt::SmoothTransformation));
  empty->setAlignment(Qt::AlignCenter);
  body_->addWidget(empty);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"list"_s);
  auto* list = new QWidget;
  rowColumn_ = new QVBoxLayout(list);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(Scale::px(Scale::w(8)));
  // The stretch stays the last item and pushes the rows to the top; rebuildRows inserts in front
  // of it.
  rowColumn_->addStretch(1);
  scroll->setContent(list);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  // Confirm starts disabled since nothing is chosen yet; rebuildRows and choose are what change
  // that later.
  buttons_ = new ConfirmationButtonGroupWidget(
      [this] { submit(); },
      {.confirmDisabled = true, .axis = Qt::Horizontal, .padding = QMargins(0, 0, 0, edge)});
  column->addWidget(buttons_);
  setMinimumHeight(Scale::px(Scale::w(420)));

  // The owner label gets its text here; no rows exist yet, so the title loop does nothing. The
  // state is bound before the init event is queued, so the states that event causes find a
  // listener.
  retranslate();
  bindState(this, *bloc_, [this](const ChangeOwnerState& s) { render(s); });
  afterFirstLayout(this, [this] { bloc_->add(InitChangeOwnerEvent{order_}); });
}

ChangeOwnerBottomSheet::~ChangeOwnerBottomSheet() = default;

ButtonContainer* ChangeOwnerBottomSheet::confirmButton() const {
  return buttons_->confirmButton();
}

ButtonContainer* ChangeOwnerBottomSheet::cancelButton() const {
  return buttons_->cancelButton();
}

// The answer is the object name of the current page, so renaming a page in the constructor changes
// what callers get.
QString ChangeOwnerBottomSheet::shown() const {
  return body_->currentWidget()->objectName();
}

// With no employee rows the focus falls to Cancel, as Confirm is inactive without a choice.
QWidget* ChangeOwnerBottomSheet::firstFocus() {
  return rows_.empty() ? static_cast<QWidget*>(cancelButton()) : rows_.front();
}

// Rewrites titles in place, so a language change keeps the rows, the checks and the focus. The
// double bound keeps the index inside both lists.
void ChangeOwnerBottomSheet::retranslate() {
  owner_->setText(t().posOrder().ownerName({.name = order_.serverName()}));
  for (std::size_t i = 0; i < rows_.size() && i < shownEmployees_.size(); ++i)
    rows_[i]->setTitle(shownEmployees_[i].fullName());
}

// While loading, the rows and the choice are left as they are behind the spinner; an empty or
// changed list goes through rebuildRows, which may drop the choice.
void ChangeOwnerBottomSheet::render(const ChangeOwnerState& state) {
  if (state.status == ChangeOwnerStatus::loading || state.status == ChangeOwnerStatus::initial) {
    body_->setCurrentIndex(0);
    return;
  }
  if (state.employees.empty()) {
    // Clearing the rows also drops a stored choice and turns Confirm off, so nobody who is no
    // longer listed can be submitted from the empty page.
    rebuildRows({});
    body_->setCurrentIndex(1);
    return;
  }
  // An equal list keeps its row widgets, and with them the keyboard focus.
  if (state.employees != shownEmployees_) rebuildRows(state.employees);
  body_->setCurrentIndex(2);
}

// Replaces all rows, then restores what hangs on them: the check mark, the tab order and the
// Confirm state. For example, with B chosen and a new list of A and C, the choice is reset, no row
// is checked and Confirm becomes inactive.
void ChangeOwnerBottomSheet::rebuildRows(const std::vector<ShiftEmployee>& employees) {
  for (OptionRow* row : rows_) {
    // The row leaves the layout at once, while its deletion waits for the event loop, in case one
    // of its own handlers is still running.
    rowColumn_->removeWidget(row);
    row->deleteLater();
  }
  rows_.clear();
  shownEmployees_ = employees;
  // A choice that is no longer listed is dropped.
  if (choice_ && std::none_of(employees.begin(), employees.end(),
                              [&](const ShiftEmployee& e) { return e.id == choice_; }))
    choice_.reset();
  QWidget* previous = nullptr;
  for (const ShiftEmployee& employee : employees) {
    // An employee without an id gets an empty one, and choose ignores that, so such a row is
    // listed but cannot be picked.
    const QString id = employee.id.value_or(QString());
    auto* row = new OptionRow(employee.fullName(), [this, id] { choose(id); });
    row->setObjectName(u"employee"_s);
    row->setChecked(choice_ == id);
    // Index count - 1 is the slot just before the trailing stretch, which keeps the rows in list
    // order.
    rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    row->show();
    if (previous) QWidget::setTabOrder(previous, row);
    previous = row;
    rows_.push_back(row);
  }
  // Rows, then the pair as it reads: Cancel, Confirm.
  if (previous) QWidget::setTabOrder(previous, cancelButton());
  QWidget::setTabOrder(cancelButton(), confirmButton());
  confirmButton()->setInactive(!choice_);
}

// Ignored while a transfer runs, so the choice that stays after an error is the one that was sent.
void ChangeOwnerBottomSheet::choose(const QString& employeeId) {
  if (submitting_ || employeeId.isEmpty()) return;
  choice_ = employeeId;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    rows_[i]->setChecked(shownEmployees_[i].id == employeeId);
  confirmButton()->setInactive(false);
}

// The flag is set before the event goes out, so a second Confirm returns at the first line until
// the callback has cleared it.
void ChangeOwnerBottomSheet::submit() {
  if (!choice_ || submitting_) return;
  submitting_ = true;
  showLoading();
  // The callback is wrapped in guarded because the answer may come after the sheet is gone. An
  // empty optional means success.
  bloc_->add(SubmitChangeOwnerEvent{.employeeId = *choice_,
                                    .callback = guarded([this](std::optional<QString> error) {
                                      // Cleared before the result is looked at, so after an error
                                      // the user can choose again or retry.
                                      submitting_ = false;
                                      hideLoading();
                                      if (!error) {
                                        // The root is looked up before the pop, while the sheet is
                                        // still in the widget tree; the success toast hangs on it
                                        // and so outlives the sheet.
                                        QWidget* root = rootNavigatorOf(this);
                                        if (auto* navigator = Navigator::of(this))
                                          navigator->pop(true);
                                        ToastContainer::showSuccess(
                                            root, kitText("posOrder.changeOwnerSuccessfully"),
                                            kitText("common.notification"));
                                        return;
                                      }
                                      ToastContainer::showError(this, posOrderErrorMessage(*error),
                                                                kitText("common.notification"));
                                    })});
}

}  // namespace zelmora
