#include "app/data/models/option_type_request.h"

#include "app/common/json/json_codec.h"

namespace zelmora {

OptionTypeRequest OptionTypeRequest::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<QString>("id"), r.opt<QString>("name"), r.list<OptionRequest>("options")};
}

Json OptionTypeRequest::toJson() const {
  return JsonWriter().put("id", id).put("name", name).put("options", options).take();
}

}  // namespace zelmora
