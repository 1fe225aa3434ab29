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

// Lower case without diacritics ("Nguyễn Huệ" and "nguyen hue" are alike).
inline QString foldedForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    if (c == u'đ' || c == u'Đ') c = u'd';
    out += c.toLower();
  }
  return out;
}

}  // namespace sample_backend
