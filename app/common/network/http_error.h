#pragma once

// The failure of an HTTP call after the pipeline: a transport error (no response) or a status
// outside 200..299 (response attached, body included). Every caller of a REST operation
// catches this type.

#include <QtCore/QString>
#include <exception>
#include <optional>
#include <string>

#include "app/common/network/http_types.h"

namespace zelmora {

enum class HttpErrorKind {
  connectionTimeout,  // connecting or waiting for bytes took longer than the request allows
  badCertificate,     // the server's certificate failed verification
  badResponse,        // a status outside 200..299
  connectionError,    // refused, reset, host not found, ...
  cancel,             // the caller cancelled the call (HttpRequest::cancelToken)
  unknown,            // anything else, also failures wrapped on the way
};

// "connectionTimeout", "badResponse", ...
QString httpErrorKindName(HttpErrorKind kind);

class HttpError : public std::exception {
 public:
  HttpError(HttpErrorKind kind, QString message, HttpRequest request,
            std::optional<HttpResponse> response = std::nullopt);

  HttpErrorKind kind() const { return kind_; }
  const QString& message() const { return message_; }
  const HttpRequest& request() const { return request_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  std::optional<int> statusCode() const {
    return response_ ? std::optional<int>(response_->statusCode) : std::nullopt;
  }
  // The call failed after it went out (no answer, or only part of one): the server may have
  // acted on it. A caller that moves money or places an order reads the state back before it
  // sends the call again.
  bool mayHaveReachedServer() const { return mayHaveReachedServer_; }
  void setMayHaveReachedServer(bool value) { mayHaveReachedServer_ = value; }

  // Where the call was made, when known; logged with the error.
  const std::optional<QString>& stack() const { return stack_; }
  void setStack(std::optional<QString> stack) { stack_ = std::move(stack); }

  // "HttpError [badResponse]: Status 404 on GET /api/v1/kiosk/profile"
  QString toString() const;
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  HttpErrorKind kind_;
  QString message_;
  HttpRequest request_;
  std::optional<HttpResponse> response_;
  std::optional<QString> stack_;
  bool mayHaveReachedServer_ = false;
  std::string what_;
};

}  // namespace zelmora
