#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

namespace zelmora {

// Starts a coroutine from a field's slot; a failure is reported as screens report theirs.
void runFieldTask(QCoro::Task<> task, QString where);

}  // namespace zelmora
