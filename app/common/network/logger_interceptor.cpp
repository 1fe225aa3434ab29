#include "app/common/network/logger_interceptor.h"

#include "app/common/utils/log_redactor.h"
#include "app/common/utils/logger.h"

namespace zelmora {

QCoro::Task<ErrorStep> LoggerInterceptor::onError(HttpError error) {
  const QString prefix = QString::fromLatin1(kPrefix) + httpErrorKindName(error.kind());
  const auto& response = error.response();
  if (error.kind() == HttpErrorKind::cancel) {
    // Someone chose to stop the call: nothing went wrong.
    logger().d(prefix + QStringLiteral(" ║ ") + LogRedactor::scrubText(error.message()));
  } else if (error.kind() == HttpErrorKind::badResponse && response && !response->body.isEmpty()) {
    // Only the start of the body: a large error body would otherwise be masked and written in
    // full on the UI thread.
    logger().e(prefix + QStringLiteral(" ║ ") + error.message(),
               LogRedactor::bodyExcerpt(response->body), error.stack());
  } else {
    logger().e(prefix, LogRedactor::scrubText(error.message()), error.stack());
  }
  co_return ErrorStep::next(std::move(error));
}

}  // namespace zelmora
