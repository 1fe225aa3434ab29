#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QString>

class QWidget;

namespace zelmora {

// A failed payment: `message`, or "Payment failed!" when it is empty, above one Cancel button
// that closes the dialog.
QCoro::Task<> paymentFailDialog(QWidget* context, QString message);

}  // namespace zelmora
