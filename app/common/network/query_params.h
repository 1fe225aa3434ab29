#pragma once

// The query of one REST call: names in the order the operation lists them, null entries left
// out, list values sent with their key repeated once per element ("ids[]=1&ids[]=2").

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <concepts>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelmora {

class QueryParams {
 public:
  QueryParams& add(const QString& key, const QString& value);
  QueryParams& add(const QString& key, const char* value) {
    return add(key, QString::fromUtf8(value));
  }
  QueryParams& add(const QString& key, const std::string& value) {
    return add(key, QString::fromStdString(value));
  }
  QueryParams& add(const QString& key, bool value) {
    return add(key, QString::fromLatin1(value ? "true" : "false"));
  }
  template <std::integral T>
  requires(!std::same_as<T, bool>) QueryParams& add(const QString& key, T value) {
    return add(key, QString::number(value));
  }
  QueryParams& add(const QString& key, double value);

  // None: the entry is not sent at all.
  template <class T>
  QueryParams& add(const QString& key, const std::optional<T>& value) {
    if (value) add(key, *value);
    return *this;
  }

  // One pair per element, in list order; null elements are skipped. An empty list sends nothing.
  template <class T>
  QueryParams& add(const QString& key, const std::vector<T>& values) {
    for (const auto& value : values) add(key, value);
    return *this;
  }

  bool empty() const { return pairs_.empty(); }
  const std::vector<std::pair<QString, QString>>& pairs() const { return pairs_; }

  // "key=value&..." with keys and values percent-encoded as UTF-8 (everything but letters,
  // digits and "-._~").
  QByteArray encode() const;

 private:
  std::vector<std::pair<QString, QString>> pairs_;
};

}  // namespace zelmora
