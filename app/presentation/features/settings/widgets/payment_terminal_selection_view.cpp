/*
 * Lets the user choose the payment terminal this device works with, from a list the cubit loads. A
 * tap on a row's radio goes to pick(), which only changes the local choice_, and save() passes
 * that choice to the cubit. New cubit states arrive in showState(), which rebuilds the rows if the
 * list changed and decides whether the local choice survives. render() then derives the checked
 * row, the notice and the save button from choice_ and the cubit's state. Entry i of rows_ must
 * always belong to entry i of shownList_.
 */
#include "app/presentation/features/settings/widgets/payment_terminal_selection_view.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include <algorithm>

#include "app/common/utils/error_routing.h"
#include "app/presentation/common/payment/payment_terminal_cubit.h"
#include "app/presentation/features/settings/widgets/general_config_pages.h"
#include "app/presentation/kit/bind_state.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/elided_label.h"
#include "app/presentation/kit/layout_pieces.h"
#include "app/presentation/kit/sheet_grid.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/mixins/after_layout.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// Page indexes of body_, in the order in which the constructor adds the pages.
constexpr int kEmptyBody = 0;
constexpr int kListBody = 1;

}  // namespace

// Whether the terminal can be selected is decided once, from the copy kept here. If it cannot, an
// extra label explains why, and noSerial_ stays null otherwise. The name is set here only, as it
// does not depend on the language.
PayTerminalDeviceWidget::PayTerminalDeviceWidget(const PaymentTerminalDevice& terminal,
                                                 std::function<void()> onPick, QWidget* parent)
    : QWidget(parent), terminal_(terminal), selectable_(isSelectableTerminal(terminal)) {
  auto* row = new QHBoxLayout(this);
  const int pad = Scale::px(Scale::w(12));
  row->setContentsMargins(pad, pad, pad, pad);
  row->setSpacing(pad);
  row->addWidget(new SvgIcon(u"assets/icons/ic_card_reader.svg"_s, {.width = 32, .height = 32}), 0,
                 Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(Scale::px(Scale::h(4)));
  // Names and serials come from the server: plain text only.
  name_ = new ElidedLabel(terminal_.name.value_or(QString()), TextRole::titleMedium, 1, this);
  name_->setObjectName(u"terminalName"_s);
  texts->addWidget(name_);
  serial_ = new ThemedLabel({}, TextRole::bodyMedium, color(AppColors::secondaryText), this);
  serial_->setObjectName(u"terminalSerial"_s);
  texts->addWidget(serial_);
  if (!selectable_) {
    noSerial_ = new ThemedLabel({}, TextRole::bodySmall, color(AppColors::secondaryText), this);
    noSerial_->setObjectName(u"terminalNoSerial"_s);
    noSerial_->setWordWrap(true);
    texts->addWidget(noSerial_);
  }
  row->addLayout(texts, 1);

  mark_ = new RadioMark;
  // The mark and the tap area around it are switched off separately, so a terminal that cannot be
  // selected neither looks nor acts like a choice.
  mark_->setEnabled(selectable_);
  radio_ = new InkwellWidget(mark_, std::move(onPick), {}, 20, this);
  radio_->setObjectName(u"terminalRadio"_s);
  radio_->setMinimumSize(Theme::kMinTouchTarget, Theme::kMinTouchTarget);
  radio_->setInactive(!selectable_);
  row->addWidget(radio_, 0, Qt::AlignVCenter);
  retranslate();
}

// A tap does not check the row by itself: it calls `onPick`, and the view's render() then sets the
// mark on every row, which leaves the previous one cleared.
void PayTerminalDeviceWidget::setChecked(bool checked) {
  mark_->setChecked(checked);
}

bool PayTerminalDeviceWidget::isChecked() const {
  return mark_->isChecked();
}

void PayTerminalDeviceWidget::retranslate() {
  // A terminal without a serial number shows the bare prefix.
  serial_->setText(u"SN: "_s + terminal_.serialNumber.value_or(QString()));
  if (noSerial_) noSerial_->setText(kitText("setting.paymentTerminalNoSerial"));
  radio_->setAccessibleName(terminal_.name.value_or(QString()));
}

void PayTerminalDeviceWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color(AppColors::fieldFill));
  p.drawRoundedRect(QRectF(rect()), Scale::r(12), Scale::r(12));
}

PaymentTerminalSelectionControlView::PaymentTerminalSelectionControlView(
    std::shared_ptr<PaymentTerminalCubit> terminals, Form form, QWidget* parent)
    : ScreenBase(parent), terminals_(std::move(terminals)), form_(form) {
  auto* column = pageColumn(this);
  heading_ = pageHeading(this);
  heading_->setVisible(form_ == Form::pane);
  column->addWidget(heading_);
  notice_ = new ThemedLabel({}, TextRole::bodyLarge, color(AppColors::info), this);
  notice_->setObjectName(u"terminalChoose"_s);
  notice_->setWordWrap(true);
  column->addWidget(notice_);

  body_ = new QStackedWidget(this);
  body_->setObjectName(u"terminalBody"_s);
  body_->addWidget(sheetEmptyPicture(u"terminalEmpty"_s));
  auto* list = new QWidget;
  rowColumn_ = new QVBoxLayout(list);
  rowColumn_->setContentsMargins(0, 0, 0, 0);
  rowColumn_->setSpacing(Scale::px(Scale::h(12)));
  // Keeps the rows at the top and must stay the last item, since rebuildRows() inserts just before
  // it.
  rowColumn_->addStretch(1);
  auto* scroll = new TransparentScrollArea;
  scroll->setObjectName(u"terminalList"_s);
  scroll->setContent(list);
  body_->addWidget(scroll);
  column->addWidget(body_, 1);

  save_ = makeSaveChangeButton([this] { save(); }, this);
  save_->setObjectName(u"terminalSave"_s);
  save_->setDefaultFor(this);
  column->addWidget(save_);

  retranslate();
  // A new state (the pane) or a new chosen terminal (the phone), an automatic choice included,
  // becomes the choice shown.
  bindState(this, *terminals_, [this](const PaymentTerminalState& state) { showState(state); });
  afterFirstLayout(this, [this] {
    // Rows built before the view had its page lost their order when it was put there.
    chainTabOrder();
    unawaited(terminals_->getPaymentTerminals());
    // By now the stored serial number has been emitted.
    choice_ = followed_ = terminals_->state().selectedTerminalId;
    // The choice now equals the stored selection, so the save button stays hidden until the user
    // picks another terminal.
    render();
  });
}

// The rows are rebuilt first, so that the check below runs against the new list. The pane takes
// over the selection of each state. The phone form keeps an unsaved pick while it can: with "A"
// selected and "B" picked, a state that still selects "A" and lists "B" leaves "B"; one that
// selects "C" gives "C"; one without "B" falls back to "A".
void PaymentTerminalSelectionControlView::showState(const PaymentTerminalState& state) {
  if (state.list != shownList_) rebuildRows(state.list);
  // An unset choice counts as not listed, so it takes the state's selection too.
  const auto listed = [&](const std::optional<QString>& serial) {
    return serial && shownList_ &&
           std::any_of(shownList_->begin(), shownList_->end(),
                       [&](const PaymentTerminalDevice& t) { return t.serialNumber == serial; });
  };
  // A pick the shop no longer lists is dropped rather than offered for saving.
  if (form_ == Form::pane || state.selectedTerminalId != followed_ || !listed(choice_))
    choice_ = state.selectedTerminalId;
  // Updated only after the comparison above, which needs the selection of the previous state to
  // notice a change.
  followed_ = state.selectedTerminalId;
  render();
}

void PaymentTerminalSelectionControlView::rebuildRows(
    const SharedList<PaymentTerminalDevice>& list) {
  // Set before the early return, so without a list both shownList_ and rows_ are empty and
  // render() never reads through a null list.
  shownList_ = list;
  for (auto* row : rows_) {
    rowColumn_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  if (!list) return;
  for (const PaymentTerminalDevice& terminal : *list) {
    // The handler keeps its own copy of the serial number. A missing one becomes an empty string,
    // which pick() ignores.
    const QString value = terminal.serialNumber.value_or(QString());
    auto* row = new PayTerminalDeviceWidget(terminal, [this, value] { pick(value); });
    // The size is read before the row is added, so the first row is terminalRow_0.
    row->setObjectName(u"terminalRow_"_s + QString::number(rows_.size()));
    // Above the closing stretch.
    rowColumn_->insertWidget(rowColumn_->count() - 1, row);
    rows_.push_back(row);
  }
  chainTabOrder();
}

// Links each radio to the next and the last one to the save button. Without rows nothing is
// linked.
void PaymentTerminalSelectionControlView::chainTabOrder() {
  QWidget* previous = nullptr;
  for (auto* row : rows_) {
    if (previous) QWidget::setTabOrder(previous, row->radio());
    previous = row->radio();
  }
  if (previous) QWidget::setTabOrder(previous, save_);
}

// Changes only what is shown; the cubit learns of the pick in save().
void PaymentTerminalSelectionControlView::pick(const QString& serialNumber) {
  if (serialNumber.isEmpty()) return;
  choice_ = serialNumber;
  render();
}

void PaymentTerminalSelectionControlView::render() {
  const PaymentTerminalState& state = terminals_->state();
  const bool empty = !shownList_ || shownList_->empty();
  body_->setCurrentIndex(empty ? kEmptyBody : kListBody);
  notice_->setVisible(paymentTerminalNeedsChoice(state));
  // The test of choice_ comes first for a reason: two empty optionals compare equal, so without it
  // every terminal lacking a serial number would appear checked while nothing is chosen.
  for (std::size_t i = 0; i < rows_.size(); ++i)
    rows_[i]->setChecked(choice_ && (*shownList_)[i].serialNumber == choice_);
  // Shown only for a real change: with "A" selected, a choice of "B" shows the button, while "A",
  // an empty value or no choice hides it.
  save_->setVisible(choice_ && !choice_->isEmpty() && choice_ != state.selectedTerminalId);
}

void PaymentTerminalSelectionControlView::save() {
  // The same condition as for showing the button, repeated so that a call without a change to
  // store does nothing.
  const PaymentTerminalState& state = terminals_->state();
  if (!choice_ || choice_->isEmpty() || choice_ == state.selectedTerminalId) return;
  // No message and no closing: the new state hides the button.
  terminals_->selectedPaymentTerminal(*choice_);
}

// The constructor calls this before any row exists; rows built later fill their own texts.
void PaymentTerminalSelectionControlView::retranslate() {
  heading_->setText(kitText("setting.paymentTerminal"));
  notice_->setText(kitText("setting.paymentTerminalChoose"));
  save_->label()->setText(kitText("common.saveChange"));
  for (auto* row : rows_) row->retranslate();
}

}  // namespace zelmora
