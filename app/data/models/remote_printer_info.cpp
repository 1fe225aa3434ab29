/*
 * Decodes one relayed printer from JSON, strict about its id and texts but lenient about enum
 * names. A bad text aborts the decode with an exception, while an unfamiliar enum name falls back
 * to a default or is skipped.
 */
#include "app/data/models/remote_printer_info.h"

#include <stdexcept>

#include "app/common/json/json_codec.h"

namespace zelmora {

namespace {

std::optional<QString> relayText(const Json& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_string())
    throw std::runtime_error(std::string("relay printer: \"") + key + "\" is not a text");
  return QString::fromStdString(found->get<std::string>());
}

// A value that is not a string is treated like an unknown name and gives the fallback, so this
// does not throw for a wrong type as relayText does.
template <class E>
E relayEnum(const Json& json, const char* key, E fallback) {
  const auto found = json.find(key);
  if (found == json.end() || !found->is_string()) return fallback;
  return zelmora::fromJson<E>(found->get<std::string>()).value_or(fallback);
}

}  // namespace

RemotePrinterInfo RemotePrinterInfo::fromJson(const Json& json) {
  if (!json.is_object()) throw std::runtime_error("relay printer: not an object");
  RemotePrinterInfo info;
  // Checked here and not through relayText, which would let a missing or null id pass as none.
  const auto id = json.find("id");
  if (id == json.end() || !id->is_string())
    throw std::runtime_error("relay printer: \"id\" is not a text");
  info.id = QString::fromStdString(id->get<std::string>());
  info.name = relayText(json, "name");
  info.type = relayText(json, "type").value_or(QString());
  info.deviceType = relayEnum(json, "deviceType", POSDeviceType::thermal);
  info.paperSize = relayEnum(json, "paperSize", DevicePaperSize::mm80);
  info.mode = relayEnum(json, "mode", DevicePrinterMode::receipt);
  info.modelName = relayText(json, "modelName");
  info.modelSeries = relayText(json, "modelSeries");
  if (const auto bills = json.find("billTypes"); bills != json.end() && !bills->is_null()) {
    if (!bills->is_array()) throw std::runtime_error("relay printer: \"billTypes\" is not a list");
    for (const Json& bill : *bills) {
      if (!bill.is_string()) continue;
      // The namespace is spelled out because the class's own fromJson would otherwise hide the
      // template.
      const std::optional<BillType> known = zelmora::fromJson<BillType>(bill.get<std::string>());
      if (known) info.billTypes.push_back(*known);
    }
  }
  return info;
}

}  // namespace zelmora
