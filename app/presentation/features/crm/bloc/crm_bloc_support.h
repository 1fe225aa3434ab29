#pragma once

// What the customer relationship holders share: the errors of an answer as one text, and the
// error line of a failed operation (its name and stack, never the customer's data).

#include <QtCore/QString>

#include <exception>
#include <optional>

#include "app/common/json/json_fwd.h"

namespace zelmora {

// A text as it is, anything else as its JSON; none for no errors.
std::optional<QString> crmErrorsText(const std::optional<Json>& errors);

// Logs `operation` with the failure's text and stack at error level.
void logCrmFailure(const QString& operation, const std::exception_ptr& failure);

}  // namespace zelmora
