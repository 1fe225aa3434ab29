#pragma once

// The receipt template package kept in the preferences for printing offline: downloaded after
// a sign-in and on demand, searched for the template of a receipt type, with a built-in
// fallback template when none is found.
//
// The cache is replaced only by a download that succeeded, is at most 4 MB and yields at least
// one of the two receipt templates; anything else leaves the last good package. A lookup that
// needs a download joins the one in flight (one download for any number of waiting lookups)
// and waits for it at most 5 s; a type missing from a good package is asked for again at most
// once per 5 minutes. Lookups never fail.

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <chrono>
#include <memory>

#include "app/common/json/json_codec.h"

namespace zelmora {

class DataManager;
class ReceiptRepository;
class TimerScheduler;

struct ReceiptSyncOptions {
  std::chrono::milliseconds lookupWait{5000};
  std::chrono::milliseconds missingTypeRetry{std::chrono::minutes(5)};
  std::size_t maxPackageBytes = 4 * 1024 * 1024;
  std::shared_ptr<TimerScheduler> timers;  // none: Qt timers
};

class ReceiptSyncManager {
 public:
  static constexpr const char* kCustomerReceipt = "customer_receipt";
  static constexpr const char* kKitchenReceipt = "kitchen_receipt";

  ReceiptSyncManager(std::shared_ptr<ReceiptRepository> repository,
                     std::shared_ptr<DataManager> data, ReceiptSyncOptions options = {});
  ~ReceiptSyncManager();

  // Downloads and caches the package (or joins the download in flight). Never fails.
  QCoro::Task<> syncAllTemplatesAsync();
  // The template record of `type` ("content" and "metaData" with "settings"), if need be the
  // fallback. Never fails.
  QCoro::Task<Json> getCachedTemplate(QString type);
  // The shop information the cached package carries; an empty object without one.
  QCoro::Task<Json> getCachedShopInfo();

  // The template of `type` in a package; null when there is none.
  static Json extractTemplate(const Json& package, const QString& type);
  // The kitchen fallback for exactly "kitchen_receipt", the customer fallback for any other.
  static Json fallbackTemplate(const QString& type);
  static const QString& customerFallbackHtml();
  static const QString& kitchenFallbackHtml();
  // The package object's own keys, overwritten by the first nested shop object, then
  // "settings", then "metadata"; empty for anything but an object.
  static Json shopInfoOf(const Json& package);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace zelmora
