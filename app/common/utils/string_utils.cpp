/*
 * Normalises text for search keys, avatars, chunking and display, and completes image addresses.
 * The diacritics removal is the shared core: the avatar letter, the search key and the comparison
 * are built on it. Language names and image addresses also depend on the current UtilsContext, so
 * their results can change when another one is installed.
 */
#include "app/common/utils/string_utils.h"

#include "app/common/utils/utils_context.h"

namespace zelmora {
namespace {

// Letters whose stroke or slash does not decompose.
QChar strokeFree(QChar c) {
  switch (c.unicode()) {
    case 0x0111:
      return QLatin1Char('d');  // đ
    case 0x0110:
      return QLatin1Char('D');  // Đ
    case 0x00F8:
      return QLatin1Char('o');  // ø
    case 0x00D8:
      return QLatin1Char('O');  // Ø
    case 0x0142:
      return QLatin1Char('l');  // ł
    case 0x0141:
      return QLatin1Char('L');  // Ł
    default:
      return c;
  }
}

}  // namespace

QString StringUtils::removeDiacritics(const QString& text) {
  // Form D splits a letter from its marks: "ặ" becomes "a" plus two non-spacing marks, which the
  // loop drops.
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString out;
  out.reserve(decomposed.size());
  for (QChar c : decomposed) {
    if (c.category() == QChar::Mark_NonSpacing) continue;
    out += strokeFree(c);
  }
  // Recomposes what form D split but the loop kept, such as Hangul syllables.
  return out.normalized(QString::NormalizationForm_C);
}

QString StringUtils::getFirstCharacter(const QString& name) {
  const QString trimmed = name.normalized(QString::NormalizationForm_C).trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("#");
  const QString first = trimmed.left(1);
  // The test runs on the bare letter but the original is returned, so "đ" passes as "d" and keeps
  // its stroke.
  const QString bare = removeDiacritics(first);
  // A lone combining mark leaves nothing behind; the null character then fails the range test and
  // gives "#".
  const QChar c = bare.isEmpty() ? QChar() : bare.front();
  const bool latinOrDigit = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
  if (!latinOrDigit) return QStringLiteral("#");
  return first.toUpper();
}

QString PhoneNumberStringExt::clean(const QString& text) {
  QString compact;
  for (QChar c : text.normalized(QString::NormalizationForm_C))
    if (!c.isSpace()) compact += c;
  return StringUtils::removeDiacritics(compact.toLower());
}

int PhoneNumberStringExt::compare(const QString& text, const QString& other) {
  // Unlike the search key, this keeps case and blanks significant.
  return StringUtils::removeDiacritics(text).compare(StringUtils::removeDiacritics(other));
}

QStringList PhoneNumberStringExt::splitByLength(const QString& text, int n) {
  const QString normalized = text.normalized(QString::NormalizationForm_C);
  QStringList chunks;
  if (n < 1) {
    if (!normalized.trimmed().isEmpty()) chunks << normalized.trimmed();
    return chunks;
  }
  // Cuts fall at fixed positions before trimming, so chunks can be shorter than n: "ab cd" with n
  // = 3 gives "ab" and "cd".
  for (qsizetype i = 0; i < normalized.size(); i += n) {
    const QString chunk = normalized.mid(i, n).trimmed();
    if (!chunk.isEmpty()) chunks << chunk;
  }
  return chunks;
}

QString Utils::languageName(const QString& languageCode) {
  const bool english = UtilsContext::current().isEnglish();
  if (languageCode == QLatin1String("vi"))
    return english ? QStringLiteral("Vietnamese") : QStringLiteral("Ti\u1EBFng Vi\u1EC7t");
  if (languageCode == QLatin1String("en"))
    return english ? QStringLiteral("English") : QStringLiteral("Ti\u1EBFng Anh");
  return {};
}

QString Utils::capitalize(const QString& text) {
  if (text.isEmpty()) return {};
  return text.left(1).toUpper() + text.mid(1);
}

QString getImageUrl(const QString& path) {
  const QString trimmed = path.trimmed();
  if (trimmed.isEmpty()) return {};
  if (trimmed.startsWith(QLatin1String("http://")) ||
      trimmed.startsWith(QLatin1String("https://")) || trimmed.startsWith(QLatin1String("data:")))
    return trimmed;
  QString base = UtilsContext::current().resourceUrl();
  // Without a base address the path is returned trimmed but still relative.
  if (base.isEmpty()) return trimmed;
  if (base.endsWith(QLatin1Char('/'))) base.chop(1);
  // One slash joins the two parts whether or not either brought its own: "base/" and "/a.png" give
  // "base/a.png".
  return base + (trimmed.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + trimmed;
}

}  // namespace zelmora
