#pragma once

#include <QtCore/QString>

namespace zelmora {

// Guard for work that needs a shop. A non-empty id returns false and does nothing else. An
// empty one logs "[Shop] <operation> ran without a shop id", reports it to error tracking and
// returns true; the caller carries on either way. Never throws.
bool reportMissingShopId(const QString& shopId, const QString& operationName);

}  // namespace zelmora
