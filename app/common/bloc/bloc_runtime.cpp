#include <cxxabi.h>

#include <cstdlib>

#include "app/common/bloc/bloc.h"
#include "app/common/utils/logger.h"

namespace zelmora::detail {

QString typeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
  std::free(demangled);
  return name;
}

void logHandlerFailure(const std::type_info& event, const QString& error) {
  logger().e(QStringLiteral("[BLOC] handler of %1 failed").arg(typeName(event)), error);
}

void logUnhandledEvent(const std::type_info& event) {
  logger().e(QStringLiteral("[BLOC] no handler registered for %1").arg(typeName(event)));
}

}  // namespace zelmora::detail
