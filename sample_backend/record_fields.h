// Readers of one field of a stored record: a field that is absent or of another kind reads empty.
#pragma once

#include <QtCore/QString>
#include <string>

#include <nlohmann/json.hpp>

#include "app/common/json/json_fwd.h"

namespace sample_backend {

inline std::string textAt(const zelmora::Json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string()
             ? object[key].get<std::string>()
             : std::string();
}

inline QString qtextAt(const zelmora::Json& object, const char* key) {
  return QString::fromStdString(textAt(object, key));
}

}  // namespace sample_backend
