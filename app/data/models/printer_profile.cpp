#include "app/data/models/printer_profile.h"

#include "app/data/models/record_json.h"

namespace zelmora {

PrinterProfile PrinterProfile::fromJson(const nlohmann::ordered_json& json) {
  PrinterProfile profile;
  profile.id = record_json::optionalText(json, "id");
  profile.name = record_json::optionalText(json, "name");
  profile.printerIds = record_json::textList(json, "printerIds");
  if (const auto* type = record_json::field(json, "printType")) profile.printType = *type;
  if (const auto* printers = record_json::field(json, "printers")) {
    if (!printers->is_array()) throw record_json::DecodeError("printers: expected a list");
    profile.printers = *printers;
  }
  return profile;
}

nlohmann::ordered_json PrinterProfile::toJson() const {
  return {{"id", record_json::toJson(id)},
          {"name", record_json::toJson(name)},
          {"printerIds", record_json::toJson(printerIds)},
          {"printType", printType},
          {"printers", printers}};
}

}  // namespace zelmora
