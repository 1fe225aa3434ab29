/*
 * Puts the operation's name into what goes wrong while an answer is decoded: into the reason of a
 * JsonError, or into a warning for each list element that was skipped while the rest was kept.
 */
#include "app/common/network/answer_decode.h"

#include <string>

#include "app/common/utils/logger.h"

namespace zelmora {

JsonError namedAnswerError(std::string_view operation, const JsonError& error) {
  return JsonError(error.kind(), "the answer of " + std::string(operation) + ": " + error.reason(),
                   error.path());
}

namespace {

const char* kindText(JsonError::Kind kind) {
  switch (kind) {
    case JsonError::Kind::syntax:
      return "not JSON";
    case JsonError::Kind::type:
      return "wrong type";
    case JsonError::Kind::format:
      return "unreadable value";
    case JsonError::Kind::missing:
      return "required value absent";
    case JsonError::Kind::range:
      return "number out of range";
    case JsonError::Kind::depth:
      return "nested too deep";
  }
  // Reached only by a value outside the enumerators above; without a default, compilers can warn
  // about a new Kind that has no text.
  return "undecodable";
}

}  // namespace

void logSkippedElements(std::string_view operation, const SkippedElements& skipped) {
  // All four texts go into one arg call, so a percent sign inside a path is not taken for a
  // placeholder.
  for (const SkippedElements::Entry& entry : skipped.entries())
    logger().w(QStringLiteral("%1: skipped list element %2 that cannot be decoded at %3 (%4)")
                   .arg(QString::fromUtf8(operation.data(), qsizetype(operation.size())),
                        QString::number(entry.index), QString::fromStdString(entry.error.path()),
                        QString::fromLatin1(kindText(entry.error.kind()))));
}

namespace answer_decode {

BaseResponse<bool> boolean(JsonView body) {
  return BaseResponse<bool>::fromJson(body);
}

}  // namespace answer_decode
}  // namespace zelmora
