#pragma once

// The files a portal page hands over through the "POSDownload" channel: the message, the
// base64 payload, the name the file is saved under and the save itself. Nothing here shows
// anything; the web-page host asks the user before a saved document is opened.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <stdexcept>

namespace zelmora::webview {

// A message or payload that cannot be handled; the text says why.
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PosDownloadMessage {
  QString base64;
  QString fileName;
};

struct DecodedDownload {
  QString fileName;  // as given by the header or the message, not yet made safe
  QByteArray bytes;
};

// Longest saved name in UTF-8 bytes, leaving room for a " (n)" suffix below the usual limit
// of 255 bytes per name.
inline constexpr qsizetype kMaxFileNameBytes = 150;

// A JSON object with the texts "base64" and "fileName"; throws DownloadError otherwise.
PosDownloadMessage parsePosDownloadMessage(const QString& text);

// Splits an optional data-URL header ("...;filename=<name>;...,") from the payload, strips
// white space, pads to a multiple of four and decodes. Throws DownloadError when the payload
// is not base64.
DecodedDownload decodeBase64Payload(const QString& base64, const QString& fileName);

// The last component of `name` with separators, drive prefixes, control characters and
// characters that are not allowed in file names removed, no leading dots, at most
// kMaxFileNameBytes of UTF-8 (the extension kept). Empty when nothing usable is left.
QString safeFileName(const QString& name);

// Only documents are taken: ".pdf", ".csv" and ".xlsx", in any case.
bool isAcceptedDownload(const QString& fileName);

// The user's download folder, or the documents folder when there is none.
QString downloadFolder();

// Writes `bytes` into `folder` under the safe form of `fileName`; an existing file is never
// replaced: "report.pdf" becomes "report (1).pdf", "report (2).pdf", ... Gives the path
// written. Throws DownloadError for an empty or refused name or a failed write (a partly
// written file is removed).
QString saveDownload(const QString& folder, const QString& fileName, const QByteArray& bytes);

}  // namespace zelmora::webview
