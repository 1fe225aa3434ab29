/*
 * Turns a page's download message into a file on disk, in the order parse, decode, clean the name,
 * check the type, write. Problems found on the way are thrown as DownloadError through fail(), so
 * the caller needs one catch. The name stays as the page gave it until saveDownload cleans it, and
 * the type is checked on the cleaned name, the one that is really written.
 */
#include "app/presentation/widgets/web_view/web_download.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace zelmora::webview {

namespace {

// Being noreturn, it can end a function that must give a value, as at the end of saveDownload.
[[noreturn]] void fail(const QString& why) {
  throw DownloadError(why.toStdString());
}

// Characters that no file name may hold here or on the other desktop systems.
bool isForbidden(QChar c) {
  // Slashes, backslashes and colons are not listed because safeFileName has already cut the name
  // behind the last of them.
  switch (c.unicode()) {
    case u'<':
    case u'>':
    case u'"':
    case u'|':
    case u'?':
    case u'*':
      return true;
    default:
      return false;
  }
}

// Control and format characters (NUL, line breaks, direction overrides that make
// "fdp.sh" read as "hs.pdf") are dropped, not replaced.
bool isInvisible(QChar c) {
  const auto category = c.category();
  return category == QChar::Other_Control || category == QChar::Other_Format;
}

// The name cut to `limit` UTF-8 bytes, whole characters only.
QString cutToBytes(const QString& text, qsizetype limit) {
  QString out;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is taken as one piece of two units, so it is never split. With a limit of
    // 5, "aéé€" gives "aéé": 1 + 2 + 2 bytes fit, and the 3 bytes of the euro sign do not.
    const qsizetype width = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QString piece = text.mid(i, width);
    const qsizetype pieceBytes = piece.toUtf8().size();
    if (bytes + pieceBytes > limit) break;
    out += piece;
    bytes += pieceBytes;
    i += width;
  }
  return out;
}

// "report.pdf" -> {"report", ".pdf"}; a name without a short extension keeps it all as stem.
std::pair<QString, QString> splitExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // Covers a missing dot (-1) and a leading one (0). The count of 10 includes the dot, so ".xlsx"
  // is split off while ".backupfile", with 11, stays in the stem.
  if (dot <= 0 || name.size() - dot > 10) return {name, QString()};
  return {name.left(dot), name.mid(dot)};
}

}  // namespace

PosDownloadMessage parsePosDownloadMessage(const QString& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) fail(u"not JSON: "_s + error.errorString());
  if (!document.isObject()) fail(u"not a JSON object"_s);
  const QJsonObject object = document.object();
  const auto base64 = object.value("base64"_L1);
  const auto fileName = object.value("fileName"_L1);
  if (!base64.isString()) fail(u"\"base64\" is missing or not a text"_s);
  if (!fileName.isString()) fail(u"\"fileName\" is missing or not a text"_s);
  return {base64.toString(), fileName.toString()};
}

DecodedDownload decodeBase64Payload(const QString& base64, const QString& fileName) {
  QString name = fileName;
  QString payload = base64;
  // A comma is not in the base64 alphabet, so the first one ends the header. From
  // "data:application/pdf;filename=bill.pdf;base64" the pattern takes "bill.pdf", which wins over
  // the name in the message.
  const qsizetype comma = base64.indexOf(u',');
  if (comma >= 0) {
    const QString header = base64.left(comma);
    payload = base64.mid(comma + 1);
    static const QRegularExpression filenamePattern(u"filename=([^;]+)"_s);
    const auto match = filenamePattern.match(header);
    if (match.hasMatch()) {
      const QString given = match.captured(1).trimmed();
      if (!given.isEmpty()) name = given;
    }
  }
  // White space goes first because the length decides the padding: "TWFu TQ" has 6 characters left
  // and becomes "TWFuTQ==".
  payload.removeIf([](QChar c) { return c.isSpace(); });
  // One character past a group of four can never be a whole byte, whatever the padding.
  if (payload.size() % 4 == 1) fail(u"base64 payload of a length that cannot be decoded"_s);
  while (payload.size() % 4 != 0) payload += u'=';
  // Checked before toLatin1, which replaces characters it cannot hold without reporting them.
  for (QChar c : payload) {
    if (c.unicode() > 0x7f) fail(u"base64 payload with a character outside the alphabet"_s);
  }
  // Without the abort option the decoder would skip invalid characters and return damaged bytes as
  // a success.
  auto decoded =
      QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) fail(u"invalid base64 payload"_s);
  return {name, std::move(*decoded)};
}

QString safeFileName(const QString& name) {
  QString clean;
  clean.reserve(name.size());
  for (QChar c : name) {
    if (isInvisible(c)) continue;
    // With one kind of separator a single cut finds the last component. For example,
    // "..\docs\C:bill?.pdf" becomes "C:bill?.pdf", then "bill?.pdf" and finally "bill_.pdf".
    clean += (c == u'\\') ? u'/' : c;
  }
  clean = clean.mid(clean.lastIndexOf(u'/') + 1);
  clean = clean.mid(clean.lastIndexOf(u':') + 1);  // a drive prefix ("C:x.pdf")
  for (QChar& c : clean) {
    if (isForbidden(c)) c = u'_';
  }
  clean = clean.trimmed();
  while (clean.startsWith(u'.')) clean.remove(0, 1);
  while (clean.endsWith(u'.') || clean.endsWith(u' ')) clean.chop(1);
  // Trims again, since removing leading dots can bring a space to the front.
  clean = clean.trimmed();
  if (clean.toUtf8().size() > kMaxFileNameBytes) {
    auto [stem, extension] = splitExtension(clean);
    // For ".pdf" 146 of the 150 bytes remain for the stem. Cutting the stem alone keeps the type
    // that saveDownload checks next.
    const qsizetype room = kMaxFileNameBytes - extension.toUtf8().size();
    clean = cutToBytes(stem, room).trimmed() + extension;
  }
  return clean;
}

bool isAcceptedDownload(const QString& fileName) {
  return fileName.endsWith(".pdf"_L1, Qt::CaseInsensitive) ||
         fileName.endsWith(".csv"_L1, Qt::CaseInsensitive) ||
         fileName.endsWith(".xlsx"_L1, Qt::CaseInsensitive);
}

QString downloadFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (folder.isEmpty()) {
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
  // May still be empty when the system names neither folder; saveDownload then throws.
  return folder;
}

QString saveDownload(const QString& folder, const QString& fileName, const QByteArray& bytes) {
  const QString safe = safeFileName(fileName);
  if (safe.isEmpty()) fail(u"empty file name"_s);
  if (!isAcceptedDownload(safe)) fail(u"file type not accepted: "_s + safe);
  if (folder.isEmpty()) fail(u"no download folder"_s);
  const QDir dir(folder);
  if (!dir.mkpath(u"."_s)) fail(u"cannot create the folder "_s + folder);
  const auto [stem, extension] = splitExtension(safe);
  // Tries the plain name and then the suffixes 1 to 999, which bounds the search in a crowded
  // folder.
  for (int n = 0; n < 1000; ++n) {
    // Joined, not formatted: a name holding "%1" must come out as itself.
    const QString candidate =
        n == 0 ? safe : stem + u" ("_s + QString::number(n) + u')' + extension;
    const QString path = dir.filePath(candidate);
    QFile file(path);
    // NewOnly is an exclusive create: a file that appears meanwhile is not replaced either.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      // A taken name leads to the next number. Any other reason, such as a missing permission,
      // would fail for every number, so it ends the search.
      if (QFileInfo::exists(path)) continue;
      fail(u"cannot create "_s + path + u": "_s + file.errorString());
    }
    // Written bytes may still sit in the buffer, so a full disk can show itself only at the flush.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      // Read before close() and remove(), which reset the error text.
      const QString why = file.errorString();
      file.close();
      file.remove();
      fail(u"cannot write "_s + path + u": "_s + why);
    }
    return path;
  }
  fail(u"no free name for "_s + safe);
}

}  // namespace zelmora::webview
