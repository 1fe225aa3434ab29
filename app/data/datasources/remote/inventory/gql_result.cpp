/*
 * Builds the outcome of an operation and renders its failure as text for a log. failure() and
 * success() each start from an empty result and set only their own members, so an exception and
 * data never occur together.
 */
#include "app/data/datasources/remote/inventory/gql_result.h"

#include <QtCore/QStringList>

#include "app/common/utils/log_redactor.h"

namespace zelmora {

QString gqlLinkKindName(GqlLinkException::Kind kind) {
  switch (kind) {
    case GqlLinkException::Kind::network:
      return QStringLiteral("network");
    case GqlLinkException::Kind::server:
      return QStringLiteral("server");
    case GqlLinkException::Kind::unreadable:
      return QStringLiteral("unreadable");
    // Shares the final return with values outside the enum, so the function returns a name for
    // every input.
    case GqlLinkException::Kind::other:
      break;
  }
  return QStringLiteral("other");
}

QString GqlException::toString() const {
  QString text;
  // GraphQL errors win over a link exception; messages "a" and "b" give "a; b", and with neither
  // source the text stays empty.
  if (!graphqlErrors.empty()) {
    QStringList messages;
    for (const GqlError& error : graphqlErrors) messages << error.message;
    text = messages.join(QStringLiteral("; "));
  } else if (linkException) {
    // A server failure's message names its status.
    text = gqlLinkKindName(linkException->kind) + QStringLiteral(": ") + linkException->message;
  }
  return LogRedactor::scrubText(text);
}

GqlResult GqlResult::failure(GqlException exception) {
  GqlResult result;
  result.exception_ = std::move(exception);
  return result;
}

GqlResult GqlResult::success(std::shared_ptr<const void> owner, std::optional<JsonView> data) {
  GqlResult result;
  // The view points into this owner's memory, so both must be kept together.
  result.owner_ = std::move(owner);
  result.data_ = data;
  return result;
}

Json GqlResult::dataJson() const {
  return data_ ? data_->toJson() : Json();
}

}  // namespace zelmora
