/*
 * Reads a JSON capability file and turns the code pages of its "default" profile into a list of
 * number and text pairs. Each failure on the way is thrown as a runtime_error, so a caller gets a
 * complete profile or none.
 */
#include "printer_bridge/src/esc_pos/capability_profile.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <stdexcept>

#ifndef PRINTER_BRIDGE_CAPABILITIES_PATH
// The ":/" prefix makes QFile read from the resources compiled into the program. A build may
// define another path, which must be a string literal for QStringLiteral.
#define PRINTER_BRIDGE_CAPABILITIES_PATH ":/printer_bridge/capabilities.json"
#endif

using namespace Qt::Literals::StringLiterals;

namespace printer_bridge {

QString CapabilityProfile::defaultPath() {
  return QStringLiteral(PRINTER_BRIDGE_CAPABILITIES_PATH);
}

QCoro::Task<CapabilityProfile> CapabilityProfile::load(QString path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot read the capability file " + path.toStdString() + ": " +
                             file.errorString().toStdString());
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  if (parseError.error != QJsonParseError::NoError || !doc.isObject())
    throw std::runtime_error("Invalid capability file " + path.toStdString() + ": " +
                             parseError.errorString().toStdString());
  // A missing or mistyped level yields an empty object, so the single check below covers both
  // keys.
  const QJsonValue profile = doc.object().value("profiles"_L1).toObject().value("default"_L1);
  if (!profile.isObject())
    throw std::runtime_error("The CapabilityProfile 'default' does not exist");

  CapabilityProfile result{QStringLiteral("default"), {}};
  const QJsonObject pages = profile.toObject().value("codePages"_L1).toObject();
  // QJsonObject iterates in key order, as text: "16" comes before "2", so codePages is not sorted
  // by number.
  for (auto it = pages.begin(); it != pages.end(); ++it) {
    bool ok = false;
    const int id = it.key().toInt(&ok);
    if (!ok)
      throw std::runtime_error("Invalid code page number in the capability file: " +
                               it.key().toStdString());
    result.codePages.push_back({id, it.value().toString()});
  }
  co_return result;
}

}  // namespace printer_bridge
