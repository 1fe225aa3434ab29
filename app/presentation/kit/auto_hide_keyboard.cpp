/*
 * Takes keyboard focus away from a text field when the user taps elsewhere. A press nobody
 * accepted climbs to the wrapper, whose dismissKeyboard() clears the focus inside it and, on
 * Windows, then hides the input method and closes the touch keyboard window. leaveEditedField() is
 * a separate route for controls that handle their own tap.
 */
#include "app/presentation/kit/auto_hide_keyboard.h"

#include <QtGui/QInputMethod>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "app/common/utils/logger.h"
#include "app/common/utils/touch_keyboard.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {
#ifdef _WIN32
constexpr bool kIsWindows = true;
#else
constexpr bool kIsWindows = false;
#endif
}  // namespace

AutoHideKeyboard::AutoHideKeyboard(QWidget* child, QWidget* parent)
    : QWidget(parent), child_(child) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
  // With this policy a click focuses the wrapper before mousePressEvent() runs, so the field may
  // already have lost its focus. That is why dismissKeyboard() accepts the wrapper itself as the
  // focus widget on Windows.
  if constexpr (kIsWindows) setFocusPolicy(Qt::StrongFocus);
}

void AutoHideKeyboard::mousePressEvent(QMouseEvent* event) {
  // Only presses that no control inside accepted arrive here.
  dismissKeyboard();
  event->accept();
}

void leaveEditedField(const QWidget* strip) {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled)) return;
  if (strip->isAncestorOf(focus) || !strip->window()->isAncestorOf(focus)) return;
  focus->clearFocus();
}

void AutoHideKeyboard::dismissKeyboard() {
  QWidget* focus = QApplication::focusWidget();
  if (focus == this && !kIsWindows) return;
  if (!focus || (focus != this && !isAncestorOf(focus))) return;
  focus->clearFocus();
  if constexpr (kIsWindows) {
    QGuiApplication::inputMethod()->hide();
    WindowsOSK::close();
  }
}

void WindowsOSK::close() {
  try {
    const std::intptr_t window = findWindowW();
    // Zero or a negative value counts as no window, and no message is sent.
    if (window <= 0) return;
#ifdef _WIN32
    const LRESULT answer = SendMessageW(reinterpret_cast<HWND>(window), WM_SYSCOMMAND, SC_CLOSE, 0);
    logger().d(u"[OSK] SendMessageW returned "_s + QString::number(static_cast<qint64>(answer)));
#endif
  } catch (const std::exception& error) {
    logger().e(u"[OSK] closing the touch keyboard failed"_s, QString::fromUtf8(error.what()));
  }
}

}  // namespace zelmora
