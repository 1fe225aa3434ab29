#pragma once

// The error rule of every station print operation: a printer that cannot be reached or is not
// ready goes to the dispatcher as its exception; any other error is logged as the operation's
// failure on the station and the operation answers failed.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>

#include "app/common/utils/logger.h"
#include "app/data/printing/print_execution_result.h"

namespace zelmora {

QCoro::Task<PrintExecutionResult> guardStationPrint(
    QString operation, QString stationName, QCoro::Task<PrintExecutionResult> task,
    std::function<void(LogLevel, const QString& message)> log);

}  // namespace zelmora
