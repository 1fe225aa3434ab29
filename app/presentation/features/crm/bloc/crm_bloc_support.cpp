/*
 * Turns CRM errors into text: missing or JSON null errors give none, and the failure helper passes
 * on the exception it is handed, so it works outside a catch block too.
 */
#include "app/presentation/features/crm/bloc/crm_bloc_support.h"

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/presentation/mixins/error_handler_mixin.h"

namespace zelmora {

std::optional<QString> crmErrorsText(const std::optional<Json>& errors) {
  if (!errors || errors->is_null()) return std::nullopt;
  // dump() would put quotes around a string.
  if (errors->is_string()) return QString::fromStdString(errors->get<std::string>());
  return QString::fromStdString(errors->dump());
}

void logCrmFailure(const QString& operation, const std::exception_ptr& failure) {
  logger().e(operation + QStringLiteral(" failed"), ErrorHandlerMixin::failureText(failure),
             ErrorHandlerMixin::failureStack(failure));
}

}  // namespace zelmora
