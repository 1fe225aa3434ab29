#pragma once

#include <QtCore/QRegularExpression>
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

// Whether `word` stands on its own in `text`. A secret of digits must not reach a log, but a
// log's ids and time stamps hold runs of digits where the same four can show up by chance.
inline bool containsWord(const QString& text, const QString& word) {
  const QRegularExpression re(QStringLiteral("(?<![0-9A-Za-z])") +
                              QRegularExpression::escape(word) + QStringLiteral("(?![0-9A-Za-z])"));
  return re.match(text).hasMatch();
}

}  // namespace zelmora_test
