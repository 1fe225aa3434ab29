#pragma once

// Tells that the printer profile this station follows changed on the server and offers to
// apply it. Only its two buttons close it; onSync runs after the popup is gone.

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace zelmora {

QCoro::Task<> showPrinterProfileSyncDialog(QWidget* context, std::function<void()> onSync,
                                           std::optional<QString> profileName);

}  // namespace zelmora
