#pragma once

// The shop's print logo as a data URI that receipt HTML embeds, so the off-screen render never
// waits on the network. Preloads fill a process-wide memory cache and keep the downloaded bytes
// in one file per logo reference under the program's cache folder; files are never refreshed,
// so a logo changed under the same address keeps its old image until its file is removed.

#include <QtCore/QString>

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;

namespace zelmora {

struct ReceiptLogoCacheOptions {
  QString folder;  // empty: the program's cache folder
  std::chrono::milliseconds timeout{10'000};
  qint64 maxBytes = 5 * 1024 * 1024;
  QNetworkAccessManager* network = nullptr;  // none: a manager per download
};

struct ReceiptLogoCache {
  // A data URI, else the logo's image address (nothing is cached then), or "" for a blank
  // reference. Never throws.
  static QCoro::Task<QString> preload(QString reference);
  // The data URI known for the reference, without touching the network or the disk.
  static std::optional<QString> getCachedBase64(const QString& reference);

  // "receipt_logo_" + the reference's safe name + "_" + a digest of it + ".png".
  static QString fileNameFor(const QString& reference);
  static QString detectMimeType(const QString& reference, const QString& contentType = {});

  static void configure(ReceiptLogoCacheOptions options);
  static const ReceiptLogoCacheOptions& options();
};

}  // namespace zelmora
