/*
 * Lets the user tick receipts of a shift and sends them off as one print request, then turns the
 * answer into a toast. A tap on a row changes the selection held by the dialog, and one render
 * step copies that selection onto the rows and the confirm button. Confirming raises the loader
 * and passes the request to a replaceable print function, whose callback lowers the loader and
 * either closes the dialog or leaves it open. The stock shortcut skips the dialog but uses the
 * same request type, loader and toast step.
 */
#include "app/presentation/features/shift/sheets/print_shift_dialog.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

#include "app/common/di/service_locator.h"
#include "app/presentation/common/printer/printer_device_bloc.h"
#include "app/presentation/common/printer/printer_error_type.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/loading_overlay.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/kit/toast.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"
#include "app/presentation/theme/theme.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

QString getName(ShiftReceiptModeType type) {
  switch (type) {
    case ShiftReceiptModeType::total:
      return kitText("common.printSummary");
    case ShiftReceiptModeType::product:
      return kitText("common.printProduct");
    case ShiftReceiptModeType::ingredient:
      return kitText("common.printStock");
    case ShiftReceiptModeType::managerWithdrawal:
      return u"Print Manager Withdrawal"_s;
    case ShiftReceiptModeType::staffBank:
      return u"Print Staff Bank"_s;
  }
  // Reached when the value matches no case. With no default label, a compiler that checks switches
  // can point out a mode left unnamed here.
  return {};
}

ShiftPrintRequest printerDeviceShiftPrint() {
  // The locator is asked at each request, not when this function is made, so a holder registered
  // in between is still found.
  return [](StartPrintShiftEvent event) {
    const auto printers = ServiceLocator::instance().tryGet<PrinterDeviceBloc>();
    if (!printers) {
      // This answer arrives before the print call returns, so callers must have their loader and
      // flags set before they call.
      if (event.callback) event.callback(u"error"_s);
      return;
    }
    printers->add(std::move(event));
  };
}

namespace {

// Heights go through the width scale as well, so a row keeps its proportions when the width scale
// changes.
int dialogPx(double n) {
  return Scale::px(Scale::w(n));
}

// The row's rounded face: the accent tint when ticked, light grey otherwise.
class ModeFace final : public QWidget {
 public:
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color(selected_ ? AppColors::primaryLight : AppColors::fieldFill));
    const double radius = Scale::r(ReceiptModeWidget::kRadius);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
  }

 private:
  bool selected_ = false;
};

}  // namespace

// The face is handed to the base class and fetched back through child(), which works because bases
// are built before members. It is therefore a ModeFace, and the cast in setSelected relies on
// that.
ReceiptModeWidget::ReceiptModeWidget(ShiftReceiptModeType mode, std::function<void()> onTap,
                                     QWidget* parent)
    : InkwellWidget(new ModeFace, std::move(onTap), {}, ReceiptModeWidget::kRadius, parent),
      mode_(mode),
      face_(child()) {
  setObjectName(u"receiptMode_%1"_s.arg(static_cast<int>(mode)));
  setFocusPolicy(Qt::StrongFocus);
  face_->setFixedHeight(dialogPx(kHeight));
  auto* row = new QHBoxLayout(face_);
  row->setContentsMargins(dialogPx(16), 0, dialogPx(16), 0);
  row->setSpacing(dialogPx(8));
  name_ = new ThemedLabel(getName(mode), TextRole::bodyLarge, color(AppColors::text));
  name_->setObjectName(u"receiptModeName"_s);
  name_->setWordWrap(false);
  row->addWidget(name_, 1);
  check_ =
      new SvgIcon(u"assets/icons/ic_check.svg"_s,
                  SvgIcon::Options{.width = 16, .height = 16, .tint = color(AppColors::primary)});
  check_->setObjectName(u"receiptModeCheck"_s);
  check_->setVisible(false);
  row->addWidget(check_);
  setFixedHeight(dialogPx(kHeight));
}

void ReceiptModeWidget::setSelected(bool selected) {
  selected_ = selected;
  static_cast<ModeFace*>(face_)->setSelected(selected);
  check_->setVisible(selected);
  // The tint and the check mark are visual only; this gives the same state to assistive tools.
  setAccessibleDescription(selected ? u"selected"_s : QString());
}

void ReceiptModeWidget::retranslate() {
  name_->setText(getName(mode_));
}

void ReceiptModeWidget::keyPressEvent(QKeyEvent* event) {
  // Return confirms the dialog: it goes on to the dialog's default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // An ignored key event is offered to the parent widget by Qt, which is how it gets past the
    // row.
    event->ignore();
    return;
  }
  InkwellWidget::keyPressEvent(event);
}

const std::vector<ShiftReceiptModeType>& PrintShiftWidget::offeredModes() {
  // Built once on the first call, so the returned reference stays valid. The manager withdrawal
  // and staff bank modes have names above but are not offered here.
  static const std::vector<ShiftReceiptModeType> modes{
      ShiftReceiptModeType::total, ShiftReceiptModeType::product, ShiftReceiptModeType::ingredient};
  return modes;
}

// An empty print function is replaced by the locator's, so onPrint can call print_ without a
// check.
PrintShiftWidget::PrintShiftWidget(std::optional<QString> shiftId, ShiftPrintRequest print,
                                   QWidget* parent)
    : ScreenBase(parent),
      shiftId_(std::move(shiftId)),
      print_(print ? std::move(print) : printerDeviceShiftPrint()) {
  setObjectName(u"printShiftWidget"_s);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(dialogPx(12));
  title_ = new ThemedLabel(kitText("common.printShiftReceipt"), TextRole::titleLarge,
                           color(AppColors::text));
  title_->setObjectName(u"printShiftTitle"_s);
  title_->setAlignment(Qt::AlignCenter);
  column->addWidget(title_);
  auto* rows = new QVBoxLayout;
  rows->setSpacing(dialogPx(8));
  for (ShiftReceiptModeType mode : offeredModes()) {
    // The tap only reports the mode. The row does not tick itself; render sets the tick from the
    // selection.
    auto* row = new ReceiptModeWidget(mode, [this, mode] { onSelect(mode); });
    rows_.push_back(row);
    rows->addWidget(row);
  }
  // The rows have no parent until their layout joins the column; from then on this widget owns
  // them, and rows_ merely points at them.
  column->addLayout(rows);
  buttons_ = new ConfirmationButtonGroupWidget([this] { onPrint(); },
                                               {.cancelLabel = kitText("common.close"),
                                                .confirmDisabled = true,
                                                .axis = Qt::Horizontal,
                                                .padding = QMargins(0, dialogPx(8), 0, 0)});
  column->addWidget(buttons_);
  confirmButton()->setObjectName(u"printShiftConfirm"_s);
  if (closeButton()) closeButton()->setObjectName(u"printShiftClose"_s);
  confirmButton()->setDefaultFor(this);
  // Comes last because it touches the rows and the confirm button. With nothing ticked yet it
  // leaves Confirm inactive.
  render();
}

ButtonContainer* PrintShiftWidget::confirmButton() const {
  return buttons_->confirmButton();
}

ButtonContainer* PrintShiftWidget::closeButton() const {
  return buttons_->cancelButton();
}

QWidget* PrintShiftWidget::firstFocus() {
  return rows_.empty() ? nullptr : rows_.front();
}

// Texts are replaced in place, so the ticks and their order survive a language change.
void PrintShiftWidget::retranslate() {
  title_->setText(kitText("common.printShiftReceipt"));
  for (ReceiptModeWidget* row : rows_) row->retranslate();
  // A button made with its own face has no label of its own: its title is the face's label.
  const auto relabel = [](ButtonContainer* button, const QString& text) {
    if (!button) return;
    if (ThemedLabel* label = button->label())
      label->setText(text);
    else if (auto* face = button->findChild<ThemedLabel*>())
      face->setText(text);
  };
  relabel(confirmButton(), kitText("common.confirm"));
  relabel(closeButton(), kitText("common.close"));
}

// The selection holds a mode at most once, in tick order. Tapping total, product, total leaves
// {product}; tapping total again gives {product, total}, and the request lists them that way.
void PrintShiftWidget::onSelect(ShiftReceiptModeType mode) {
  const auto found = std::find(selected_.begin(), selected_.end(), mode);
  if (found != selected_.end())
    selected_.erase(found);
  else
    selected_.push_back(mode);
  render();
}

// Must follow every change of selected_, since the rows and Confirm keep their own copy of the
// state.
void PrintShiftWidget::render() {
  for (ReceiptModeWidget* row : rows_)
    row->setSelected(std::find(selected_.begin(), selected_.end(), row->mode()) != selected_.end());
  confirmButton()->setInactive(selected_.empty());
}

void PrintShiftWidget::onPrint() {
  // Stops an empty request, and a second one while the first is unanswered.
  if (selected_.empty() || printing_) return;
  // Set before the request goes out, because the callback may run inside print_. Setting it
  // afterwards would leave it stuck at true and block later prints.
  printing_ = true;
  showLoading();
  // The answer may come after the dialog is destroyed; the guarded pointer is then null and the
  // answer is dropped.
  QPointer<PrintShiftWidget> self(this);
  print_(StartPrintShiftEvent{.callback =
                                  [self](std::optional<QString> error) {
                                    if (self) self->answered(error);
                                  },
                              .modes = selected_,
                              .shiftId = shiftId_});
}

// Flag and loader are released first for both outcomes, so a refused request can be sent again
// with the same selection.
void PrintShiftWidget::answered(const std::optional<QString>& error) {
  printing_ = false;
  hideLoading();
  if (!error) {
    // The toast outlives the dialog: it goes over the navigator the dialog leaves.
    QPointer<QWidget> host = Navigator::of(this);
    if (!host) host = window();
    // The host is fetched beforehand because this widget may be on its way out after the pop; from
    // here on only locals and the argument are used.
    Navigator::popOf(this);
    if (host) showShiftPrintAnswer(host, error);
    return;
  }
  showShiftPrintAnswer(this, error);
}

void showShiftPrintAnswer(QWidget* host, const std::optional<QString>& error) {
  // No error means the request was taken, not that paper came out, hence a notice about
  // connecting.
  if (!error) {
    ToastContainer::showInfo(host, kitText("common.printerConnecting"),
                             kitText("common.notification"));
    return;
  }
  if (const auto type = printerErrorTypeFromKey(*error))
    ToastContainer::showError(host, msg(*type), kitText("common.notification"));
}

void printStock(QWidget* context, bool hasShift, ShiftPrintRequest print) {
  if (!hasShift) return;
  if (!print) print = printerDeviceShiftPrint();
  // Shown before the request, since an immediate answer would otherwise hide the loader first and
  // leave it up.
  LoadingOverlay::instance().show(context);
  QPointer<QWidget> host(context);
  print(StartPrintShiftEvent{.callback =
                                 [host](std::optional<QString> error) {
                                   // Hidden before the host is checked, so the loader goes away
                                   // even when the screen that asked is gone.
                                   LoadingOverlay::instance().hide();
                                   if (host) showShiftPrintAnswer(host, error);
                                 },
                             .modes = {ShiftReceiptModeType::ingredient},
                             .shiftId = std::nullopt});
}

QCoro::Task<> printShiftDialog(QWidget* context, std::optional<QString> shiftId,
                               ShiftPrintRequest print) {
  auto* content = new PrintShiftWidget(std::move(shiftId), std::move(print));
  PopupOptions options;
  options.hasIconClose = false;
  auto shown = BasePopup::show<bool>(context, content, options);
  // The popup's result is dropped: the widget handles printing itself, and the caller learns only
  // that the dialog closed.
  co_await std::move(shown);
}

QCoro::Task<> ShiftReportPrintDialog::printShiftDialog(QWidget* context,
                                                       std::optional<QString> shiftId) {
  // The qualified name is needed because the member hides the free function. print_ is copied, so
  // the dialog can be opened repeatedly.
  co_await zelmora::printShiftDialog(context, std::move(shiftId), print_);
}

}  // namespace zelmora
