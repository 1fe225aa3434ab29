/*
 * Decides whether the installed app is below the configured minimum version and converts the
 * version records to and from JSON. The check first makes sure that the configured version is
 * usable, then compares the two part by part, and puts the outcome into an update status.
 */
#include "app/data/models/app_version.h"

#include "app/common/json/json_codec.h"

namespace zelmora {
namespace {

// A part that is not a decimal integer counts as 0.
long long partNumber(const QString& part) {
  // toLongLong also reports failure for a number too large for long long, so such a part counts as
  // 0 too.
  bool ok = false;
  const long long value = part.toLongLong(&ok, 10);
  return ok ? value : 0;
}

}  // namespace

Json AppVersion::toJson() const {
  return JsonWriter().put("version", version).put("buildNumber", buildNumber).take();
}

QStringList AppVersion::splitVersion() const {
  return version.split(u'.');
}

bool AppVersion::compareToPreferred(const AppVersion& preferred) const {
  const QStringList mine = splitVersion();
  const QStringList theirs = preferred.splitVersion();
  if (mine.size() != theirs.size() || mine.size() != 3) return false;
  // The first differing part decides, as numbers: 1.9.0 is below 1.10.0 because 9 < 10, though as
  // text "9" sorts after "10". Equal versions leave the loop and give false.
  for (qsizetype i = 0; i < 3; ++i) {
    const long long a = partNumber(mine[i]);
    const long long b = partNumber(theirs[i]);
    if (a < b) return true;
    if (a > b) return false;
  }
  return false;
}

AppVersionConfig AppVersionConfig::fromJson(const Json& json) {
  const JsonReader r(json);
  AppVersionConfig c;
  c.version = r.get<QString>("version", {});
  c.updateUrl = r.get<QString>("updateUrl", {});
  return c;
}

Json AppVersionConfig::toJson() const {
  return JsonWriter().put("version", version).put("updateUrl", updateUrl).take();
}

bool AppVersionConfig::hasComparableVersion() const {
  const QStringList parts = version.split(u'.');
  if (parts.size() != 3) return false;
  for (const QString& part : parts) {
    bool ok = false;
    // Stricter than the comparison, which would read "x" in 1.2.x as 0; here such a version is
    // refused.
    part.toLongLong(&ok, 10);
    if (!ok) return false;
  }
  return true;
}

Json AppUpdateStatus::toJson() const {
  return JsonWriter()
      .put("isRequiredUpdate", isRequiredUpdate)
      .put("isUpdateAvailable", isUpdateAvailable)
      .put("canPerformImmediateUpdate", canPerformImmediateUpdate)
      .put("updateUrl", updateUrl)
      .take();
}

// The parameters hide the members of the same names, so the writes must go through copy. Two
// adjacent bools are easily swapped, and their order differs from the struct's.
AppUpdateStatus AppUpdateStatus::copyWith(bool canPerformImmediateUpdate, bool isUpdateAvailable,
                                          QString updateUrl) const {
  AppUpdateStatus copy = *this;
  copy.canPerformImmediateUpdate = canPerformImmediateUpdate;
  copy.isUpdateAvailable = isUpdateAvailable;
  copy.updateUrl = std::move(updateUrl);
  return copy;
}

AppUpdateStatus AppUpdateStatus::fromMinimumVersion(const AppVersion& installed,
                                                    const AppVersionConfig& config) {
  AppUpdateStatus status;
  if (config.hasComparableVersion()) {
    // The build number plays no part in the comparison, so 0 is only a filler.
    const bool lower = installed.compareToPreferred(AppVersion{config.version, 0});
    status.isRequiredUpdate = lower;
    status.isUpdateAvailable = lower;
  }
  status.updateUrl = config.updateUrl;
  return status;
}

}  // namespace zelmora
