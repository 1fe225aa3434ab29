/*
 * Gives HTTP failures their printable form: the kind's name, then the message, built once when the
 * error is constructed.
 */
#include "app/common/network/http_error.h"

namespace zelmora {

QString httpErrorKindName(HttpErrorKind kind) {
  switch (kind) {
    case HttpErrorKind::connectionTimeout:
      return QStringLiteral("connectionTimeout");
    case HttpErrorKind::badCertificate:
      return QStringLiteral("badCertificate");
    case HttpErrorKind::badResponse:
      return QStringLiteral("badResponse");
    case HttpErrorKind::connectionError:
      return QStringLiteral("connectionError");
    case HttpErrorKind::cancel:
      return QStringLiteral("cancel");
    case HttpErrorKind::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

// what_ must stay the last member declared: toString() reads kind_ and message_, which have to be
// initialized by then. Keeping the string lets what() return a pointer that lives as long as the
// error.
HttpError::HttpError(HttpErrorKind kind, QString message, HttpRequest request,
                     std::optional<HttpResponse> response)
    : kind_(kind),
      message_(std::move(message)),
      request_(std::move(request)),
      response_(std::move(response)),
      what_(toString().toStdString()) {}

QString HttpError::toString() const {
  return QStringLiteral("HttpError [%1]: %2").arg(httpErrorKindName(kind_), message_);
}

}  // namespace zelmora
