/*
 * Builds the two confirmation popups and the button pair that the first of them ends with. Each
 * popup function is a coroutine: it fills a content widget from top to bottom, hands it to
 * BasePopup::show and stays suspended until the popup closes. The buttons reach the popup through
 * a guarded pointer to that content, which they give to Navigator::popOf. The awaited result is
 * dropped, so a caller learns of a confirmation through onConfirm and not from the finished task.
 */
#include "app/presentation/kit/confirm_dialogs.h"

#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

#include "app/presentation/kit/box_fit.h"
#include "app/presentation/kit/buttons.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/kit/svg_icon.h"
#include "app/presentation/kit/themed_label.h"
#include "app/presentation/theme/kit_text.h"
#include "app/presentation/theme/scale.h"

namespace zelmora {

namespace {}  // namespace

// The axis is settled once, at construction: an explicit options.axis wins, otherwise the device
// class decides. A later change of window size does not lay the pair out again.
ConfirmationButtonGroupWidget::ConfirmationButtonGroupWidget(std::function<void()> onConfirm,
                                                             Options options, QWidget* parent)
    : QWidget(parent),
      axis_(options.axis.value_or(kitIsSmallDevice() ? Qt::Vertical : Qt::Horizontal)) {
  setObjectName(QStringLiteral("confirmationButtonGroup"));
  ButtonOptions face;
  face.height = kitIsSmallDevice() ? Theme::kIconButtonSmallSize : Theme::kIconButtonSize;
  face.radius = Theme::kButtonRadius;

  // Each button starts from a copy of the shared face, so the confirm button's colour, disabled
  // and loading state do not reach Cancel: while Confirm is loading, Cancel can still be tapped.
  ButtonOptions confirmFace = face;
  confirmFace.background = color(options.destructive ? AppColors::error : AppColors::primary);
  confirmFace.disabledColor = color(AppColors::disabled);
  confirmFace.disabled = options.confirmDisabled;
  confirmFace.loading = options.confirmLoading;
  const QString confirmText = options.confirmLabel.value_or(kitText("common.confirm"));
  confirm_ = new ButtonContainer(confirmText, std::move(onConfirm), confirmFace);
  confirm_->setObjectName(QStringLiteral("confirmButton"));
  confirm_->setText(confirmText);
  confirm_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (options.destructive) confirm_->setProperty(kDestructiveProperty, true);

  if (options.showCancel) {
    ButtonOptions cancelFace = face;
    cancelFace.background = color(AppColors::disabled);
    const QString cancelText = options.cancelLabel.value_or(kitText("common.cancel"));
    // Copied out because the handler runs long after the options parameter is gone.
    auto onCancel = options.onCancel;
    cancel_ = new ButtonContainer(
        new ThemedLabel(cancelText, TextRole::headlineMedium),
        [this, onCancel] {
          if (onCancel)
            onCancel();
          else
            Navigator::popOf(this);
        },
        cancelFace);
    // handleConfirmDialog looks the button up by this name to mark it as the back control, so the
    // two must change together.
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    // The visible words belong to the child label. The button's own text is set as well, so that
    // text() and Qt's accessible name carry them.
    cancel_->setText(cancelText);
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

  const int pad = Scale::px(Scale::w(16));
  QBoxLayout* layout;
  // Stacked, Confirm comes first with Cancel below it. Side by side, Cancel is on the left and
  // both have stretch 1, so they share the width equally; without Cancel the confirm button takes
  // the whole row.
  if (axis_ == Qt::Vertical) {
    layout = new QVBoxLayout(this);
    layout->setSpacing(Scale::px(Scale::w(8)));
    layout->addWidget(confirm_);
    if (cancel_) layout->addWidget(cancel_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    layout = new QHBoxLayout(this);
    layout->setSpacing(Scale::px(Scale::w(16)));
    if (cancel_) layout->addWidget(cancel_, 1);
    layout->addWidget(confirm_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  layout->setContentsMargins(options.padding.value_or(QMargins(pad, pad, pad, pad)));
}

// The message, callback and options are taken by value because a coroutine keeps its parameters in
// its frame: references could dangle once the caller's statement has ended and the popup is still
// open.
QCoro::Task<> handleConfirmDialog(QWidget* context, QString message,
                                  std::function<void()> onConfirm, ConfirmDialogOptions options) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("confirmDialog"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new ThemedLabel(options.title.value_or(kitText("common.notification")),
                                TextRole::displaySmall);
  title->setObjectName(QStringLiteral("confirmTitle"));
  title->setWordWrap(true);
  if (options.destructive) {
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(Scale::px(Scale::w(12)));
    auto* icon = new SvgIcon(QStringLiteral("assets/icons/ic_delete.svg"),
                             {.width = 28, .height = 28, .tint = color(AppColors::error)});
    icon->setObjectName(QStringLiteral("confirmTitleIcon"));
    titleRow->addWidget(icon, 0, Qt::AlignVCenter);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
  } else {
    column->addWidget(title);
  }
  column->addSpacing(Scale::px(Scale::w(40)));
  auto* text = new ThemedLabel(message, TextRole::titleMedium);
  text->setObjectName(QStringLiteral("confirmMessage"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(Scale::px(Scale::w(40)));
  // With the 40 above, the message stands 56.w clear of the buttons, whose own padding is set to
  // zero below.
  column->addSpacing(Scale::px(Scale::w(16)));
  ConfirmationButtonGroupOptions buttons;
  // Resolved here because a label left unset would become the group's "common.cancel". The confirm
  // label is passed on unset, since the group's own default is the right one.
  buttons.cancelLabel = options.cancelLabel.value_or(kitText("common.back"));
  buttons.confirmLabel = options.confirmLabel;
  // A padding that is set but zero differs from none at all, which would give the group 16.w on
  // all sides.
  buttons.padding = QMargins();
  buttons.destructive = options.destructive;
  const bool closeFirst = !options.isOverrideConfirm;
  // The popup's own navigator: the opener's nearest one may be a nested navigator below it.
  QPointer<QWidget> self(content);
  auto* group = new ConfirmationButtonGroupWidget(
      [self, closeFirst, onConfirm] {
        // The pop is requested before onConfirm runs, so anything onConfirm opens comes after it.
        // If the content is already destroyed, self is null and the pop is skipped, but onConfirm
        // still runs.
        if (closeFirst && self) Navigator::popOf(self);
        if (onConfirm) onConfirm();
      },
      buttons);
  // An outside tap leaves it open; Escape means "Back".
  if (auto* back = group->findChild<ButtonContainer*>(QStringLiteral("cancelButton")))
    back->setProperty("backControl", true);
  column->addWidget(group);
  PopupOptions popup;
  popup.isDismissible = options.dismissible;
  // Small devices use the navigator nearest to the context; larger ones put the popup on the root
  // navigator.
  popup.useRootNavigator = !kitIsSmallDevice();
  co_await BasePopup::show<bool>(context, content, popup);
}

// Differs from handleConfirmDialog in offering a single button and no dismissal by an outside tap,
// and in closing before onConfirm in every case.
QCoro::Task<> showConfirmResponseDialog(QWidget* context, std::function<void()> onConfirm,
                                        QString message) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("confirmResponseDialog"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(Scale::px(Scale::w(40)));
  auto* image = new QLabel;
  // If the picture cannot be loaded the pixmap is null and the label stays empty; the rest of the
  // popup is unaffected.
  image->setPixmap(QPixmap(assetPath(QStringLiteral("assets/images/congratulations.png"))));
  image->setAlignment(Qt::AlignCenter);
  column->addWidget(image);
  column->addSpacing(Scale::px(Scale::w(20)));
  auto* text = new ThemedLabel(message, TextRole::displaySmall);
  text->setObjectName(QStringLiteral("confirmMessage"));
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(Scale::px(Scale::w(40)));
  QPointer<QWidget> self(content);
  ButtonOptions face;
  face.height = Theme::kIconButtonSize;
  const QString label = kitText("common.confirm");
  auto* button = new ButtonContainer(
      new ThemedLabel(label, TextRole::headlineMedium, Qt::white),
      [self, onConfirm] {
        if (self) Navigator::popOf(self);
        if (onConfirm) onConfirm();
      },
      face);
  button->setObjectName(QStringLiteral("confirmButton"));
  button->setText(label);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  column->addWidget(button);
  PopupOptions popup;
  popup.isDismissible = false;
  popup.useRootNavigator = false;
  co_await BasePopup::show<bool>(context, content, popup);
}

}  // namespace zelmora
