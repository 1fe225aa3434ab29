#pragma once

// What one operation on the inventory endpoint came to. Nothing is thrown: a transport
// failure, an answer that cannot be read and the GraphQL errors the server sent all arrive in
// the exception, and a result with an exception has no data.

#include <QtCore/QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/common/json/json_view.h"

namespace zelmora {

// One entry of the answer's "errors", as the server sent it (null when a member was absent).
struct GqlError {
  QString message;
  Json locations;
  Json path;
  Json extensions;

  bool operator==(const GqlError&) const = default;
};

// A failure before any GraphQL answer could be read.
struct GqlLinkException {
  enum class Kind {
    network,     // no answer: refused, reset, time-out
    server,      // a status of 300 or above
    unreadable,  // not a JSON object, neither "data" nor "errors", "errors" not a list
    other,       // the request could not be made (no endpoint, a refused address, ...)
  };
  Kind kind = Kind::other;
  QString message;  // carries no token
  std::optional<int> status;

  bool operator==(const GqlLinkException&) const = default;
};

// "network", "server", "unreadable", "other".
QString gqlLinkKindName(GqlLinkException::Kind kind);

struct GqlException {
  std::vector<GqlError> graphqlErrors;  // empty for a link failure
  std::optional<GqlLinkException> linkException;

  // The GraphQL messages joined by "; ", else "<kind>: <message>", masked
  // for the log.
  QString toString() const;

  bool operator==(const GqlException&) const = default;
};

class GqlResult {
 public:
  GqlResult() = default;
  static GqlResult failure(GqlException exception);
  // `data` views into `owner` (a tree or a fast document), which the result keeps alive.
  static GqlResult success(std::shared_ptr<const void> owner, std::optional<JsonView> data);

  const std::optional<GqlException>& exception() const { return exception_; }
  bool hasException() const { return exception_.has_value(); }

  // The answer's "data" object; none when it had none or the operation failed.
  const std::optional<JsonView>& data() const { return data_; }
  // The same as a tree (a copy), or null.
  Json dataJson() const;

 private:
  std::shared_ptr<const void> owner_;
  std::optional<JsonView> data_;
  std::optional<GqlException> exception_;
};

}  // namespace zelmora
