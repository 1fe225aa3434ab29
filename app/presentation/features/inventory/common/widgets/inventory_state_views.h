#pragma once

#include <initializer_list>

class QString;
class QWidget;

namespace zelmora {

// A page of the report and movement lists' states (error, empty): the widgets one under the
// other, centred both ways.
QWidget* inventoryCentredPage(const QString& name, std::initializer_list<QWidget*> widgets);

// The report pages' error mark: a crossed-out cloud in red inside a light red circle.
QWidget* inventoryErrorBadge();

}  // namespace zelmora
