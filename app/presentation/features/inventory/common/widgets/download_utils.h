#pragma once

// Saving a report file the server points at (the request list, the stock reports). The URL is
// outside input: it must be https, or http to this machine; the name it gives is cleaned
// before it becomes a path, and a saved file never replaces another one.

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "app/common/wrappers/plain_fetch.h"

class QWidget;

namespace zelmora {

struct DownloadOptions {
  // Where files are saved; empty: the system's download folder.
  QString folder;
  PlainFetchOptions fetch = defaultFetch();

  static PlainFetchOptions defaultFetch() {
    PlainFetchOptions options;
    options.timeout = std::chrono::seconds(20);
    options.maxBytes = 50LL * 1024 * 1024;
    return options;
  }
  // Hands a saved file to the system's default application; none: the desktop services.
  std::function<void(const QString& path)> openFile;
};

namespace download_utils {

// A download refused or failed: a URL that is not allowed, no answer, a status other than
// 2xx, a body over the cap or a file that cannot be written. Nothing is left on disk.
class DownloadError : public std::runtime_error {
 public:
  explicit DownloadError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// https, or http to a loopback host.
bool isAllowedDownloadUrl(const QUrl& url);
// The last segment of the URL's path, percent-decoded, without "/", "\", ":", control
// characters and leading dots, at most 120 characters (the extension kept); "report" when
// nothing is left.
QString fileNameFromUrl(const QUrl& url);
// The system's download folder.
QString downloadFolder();
// A path in `folder` (empty: the download folder) for `name` that names no existing file:
// "name.ext", else "name (1).ext", "name (2).ext" ...
QString getSavePath(const QString& name, const QString& folder = {});
// Nothing to ask on a desktop: always true.
bool requestStoragePermission();
// Only spreadsheets, comma-separated tables and PDF files are handed to the system's viewer.
bool canOpenFile(const QString& path);

// Fetches `url` and saves the body through a QSaveFile; returns the saved file's path.
// Throws DownloadError (a refused URL before any traffic).
QCoro::Task<QString> saveFileFromUrl(QString url, DownloadOptions options = {});

// "Download Complete": the saved file's name, "Close" and, for a report file, "Open File"
// handing it to `openFile`. Completes when the dialog closes.
QCoro::Task<> showDownloadAlert(QWidget* context, QString path,
                                std::function<void(const QString& path)> openFile = {});
// Saves `url` and shows the alert; a failure shows the error toast "Download failed" and logs
// the error with its stack, with no dialog. Returns the saved path, none after a failure.
QCoro::Task<std::optional<QString>> downloadFileFromUrl(QWidget* context, QString url,
                                                        DownloadOptions options = {});

}  // namespace download_utils
}  // namespace zelmora
