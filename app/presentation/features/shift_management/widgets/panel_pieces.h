#pragma once

// Pieces the shift-management panels share: the white rounded card, a plain-text label and an
// icon beside a label over its value.

#include <QtCore/QString>
#include <QtGui/QRgb>

#include "app/presentation/theme/theme.h"

class QHBoxLayout;
class QWidget;

namespace zelmora {

class ThemedLabel;

// Design units to pixels.
int panelPx(double n);
ThemedLabel* panelText(const char* name, TextRole role, QWidget* parent,
                       QRgb tint = AppColors::text);
void makePanelCard(QWidget* card, const QString& name);
// A 24 x 24 icon beside `label` over `value`.
QHBoxLayout* iconBeside(const QString& asset, QWidget* label, QWidget* value, QWidget* parent);

}  // namespace zelmora
