#pragma once

// Text helpers shared by screens, search and tickets. Texts are taken to NFC first, so
// decomposed input gives the same results as precomposed input.

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace zelmora {

struct StringUtils {
  // Latin letters without their marks: "Phở Đặc Biệt" -> "Pho Dac Biet". Letters whose stroke
  // is not a combining mark are mapped too: đ Đ ø Ø ł Ł.
  static QString removeDiacritics(const QString& text);
  // Avatar letter: the first character of the trimmed name upper-cased ("đào" -> "Đ"), or "#"
  // when the name is blank or does not start with a Latin letter or digit.
  static QString getFirstCharacter(const QString& name);
};

struct PhoneNumberStringExt {
  // Search key: blanks removed, lower-cased, diacritics removed.
  static QString clean(const QString& text);
  // Comparison after diacritics removal: negative, zero or positive.
  static int compare(const QString& text, const QString& other);
  // Chunks of n UTF-16 units, each trimmed, blank chunks dropped. n < 1 gives the trimmed text
  // as one chunk.
  static QStringList splitByLength(const QString& text, int n);
};

struct Utils {
  // "vi" -> "Vietnamese" / "Tiếng Việt", "en" -> "English" / "Tiếng Anh" (by the UI language),
  // any other code -> "".
  static QString languageName(const QString& languageCode);
  // First UTF-16 unit upper-cased, the rest unchanged.
  static QString capitalize(const QString& text);
};

// Absolute image address: trimmed; "" stays ""; http://, https:// and data: addresses are kept;
// otherwise the content host's base address (one trailing "/" removed) + "/" + path.
QString getImageUrl(const QString& path);

}  // namespace zelmora
