#pragma once

#include <QtCore/QString>
#include <initializer_list>
#include <vector>

namespace zelmora_test {

// A UTF-8 literal as Qt text (the tests' expected values are written in UTF-8).
inline QString qs(const char* text) {
  return QString::fromUtf8(text);
}

inline std::vector<QString> qsList(std::initializer_list<const char*> texts) {
  std::vector<QString> out;
  for (const char* t : texts) out.push_back(qs(t));
  return out;
}

}  // namespace zelmora_test
