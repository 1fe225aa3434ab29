/*
 * Holds back the main window's close event while the injected predicate reports cart lines, and
 * asks on the window's navigator instead. A confirmed popup sets allowed_ and posts a second
 * close(), which the filter then lets through. The two flags carry the state from the first close
 * event to the repeated one.
 */
#include "app/presentation/app/close_guard.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include "app/common/di/service_locator.h"
#include "app/presentation/common/cart/cart_bloc.h"
#include "app/presentation/kit/confirm_dialogs.h"
#include "app/presentation/kit/modal_frames.h"
#include "app/presentation/kit/navigator.h"
#include "app/presentation/theme/kit_text.h"

namespace zelmora {

CloseGuard::CloseGuard(QWidget* window, std::function<bool()> holdsLines)
    : QObject(window), window_(window), holdsLines_(std::move(holdsLines)) {
  window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::Close || allowed_) return false;
  // asking_ is tested first, so another close during the popup is swallowed without a second
  // popup. An empty predicate counts as no lines.
  if (!asking_ && !(holdsLines_ && holdsLines_())) return false;
  event->ignore();
  if (!asking_) ask();
  return true;
}

void CloseGuard::ask() {
  Navigator* any = window_->findChild<Navigator*>();
  Navigator* root = any ? rootNavigatorOf(any) : nullptr;
  if (!root) root = any;
  if (!root) {
    // Nothing to ask on: the close goes through.
    allowed_ = true;
    // Posted, not called, because this still runs inside the filter of the close being ignored.
    QTimer::singleShot(0, window_.data(), [window = window_] {
      if (window) window->close();
    });
    return;
  }
  asking_ = true;
  ConfirmDialogOptions options;
  options.confirmLabel = kitText("common.close");
  options.cancelLabel = kitText("common.cancel");
  QPointer<CloseGuard> self(this);
  // The outer lambda captures nothing: its parameters are copied into the coroutine frame, while
  // captures would die with the closure when ask() returns.
  auto asked = [](QPointer<CloseGuard> self, QWidget* context,
                  ConfirmDialogOptions options) -> QCoro::Task<> {
    co_await handleConfirmDialog(
        context, kitText("main.closeWithOpenCarts"),
        [self] {
          if (!self) return;
          self->allowed_ = true;
          // After the popup has gone.
          QTimer::singleShot(0, self->window_.data(), [window = self->window_] {
            if (window) window->close();
          });
        },
        options);
    // After "Cancel" this lets the next close ask again.
    if (self) self->asking_ = false;
  };
  unawaited(asked(self, root, options));
}

bool openCartsHoldLines() {
  const auto cart = ServiceLocator::instance().tryGet<CartBloc>();
  if (!cart) return false;
  for (const CartEntry& entry : *cart->state().carts)
    if (entry.cart.items && !entry.cart.items->empty()) return true;
  return false;
}

}  // namespace zelmora
