#pragma once

#include <optional>

#include <functional>

// Pieces the shift-management panels share: the white rounded card, a plain-text label and an
// icon beside a label over its value.

#include <QtCore/QString>
#include <QtGui/QRgb>

#include "app/presentation/theme/theme.h"

class QHBoxLayout;
class QScrollArea;
class QWidget;

namespace zelmora {

class ThemedLabel;

// Design units to pixels.
int panelPx(double n);
ThemedLabel* panelText(const char* name, TextRole role, QWidget* parent,
                       QRgb tint = AppColors::text);
void makePanelCard(QWidget* card, const QString& name);
// A frameless, transparent scroll area around `content` (named `contentName`), scrolling one
// way only, never a Tab stop.
QScrollArea* panelScroll(const char* name, QWidget* content, const char* contentName,
                         Qt::Orientation scrolls, QWidget* parent);
// A 24 x 24 icon beside `label` over `value`.
QHBoxLayout* iconBeside(const QString& asset, QWidget* label, QWidget* value, QWidget* parent);

// A holder's completion caught by a caller that awaits the holder: whether it answered (a
// closed shift answers nothing) and its error.
struct CaughtAnswer {
  bool answered = false;
  std::optional<QString> error;
  std::function<void(std::optional<QString>)> catcher() {
    return [this](std::optional<QString> e) {
      answered = true;
      error = std::move(e);
    };
  }
};

}  // namespace zelmora
