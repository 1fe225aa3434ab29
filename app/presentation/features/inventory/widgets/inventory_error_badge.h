#pragma once

class QWidget;

namespace zelmora {

// The report pages' error mark: a crossed-out cloud in red inside a light red circle.
QWidget* inventoryErrorBadge();

}  // namespace zelmora
