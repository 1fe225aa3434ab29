/*
 * Reads an option type and its list of options from JSON, with empty strings as fallbacks for id
 * and name.
 */
#include "app/data/models/option_type_request.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

OptionTypeRequest OptionTypeRequest::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.get<QString>("id", QString()), r.get<QString>("name", QString()),
          r.list<OptionRequest>("options")};
}

}  // namespace zelmora
