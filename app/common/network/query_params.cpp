/*
 * Collects query pairs as text in the order added, repeated keys included, and percent-encodes
 * them only in encode().
 */
#include "app/common/network/query_params.h"

#include <QtCore/QUrl>

#include "app/common/json/number_text.h"

namespace zelmora {

QueryParams& QueryParams::add(const QString& key, const QString& value) {
  pairs_.emplace_back(key, value);
  return *this;
}

QueryParams& QueryParams::add(const QString& key, double value) {
  return add(key, QString::fromStdString(formatDouble(value)));
}

QByteArray QueryParams::encode() const {
  QByteArray out;
  for (const auto& [key, value] : pairs_) {
    // Each pair writes at least "=", so the output is empty only before the first one.
    if (!out.isEmpty()) out += '&';
    out += QUrl::toPercentEncoding(key);
    out += '=';
    out += QUrl::toPercentEncoding(value);
  }
  return out;
}

}  // namespace zelmora
