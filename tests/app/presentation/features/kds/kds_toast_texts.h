#pragma once

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include "app/presentation/kit/toast.h"

namespace zelmora_test {

// The texts of the toasts shown over `context`'s window, oldest first.
inline QStringList kdsToastTexts(QWidget* context) {
  QStringList texts;
  if (auto* host = zelmora::ToastHost::of(context))
    for (auto* toast : host->toasts()) texts << toast->messageLabel()->fullText();
  return texts;
}

}  // namespace zelmora_test
