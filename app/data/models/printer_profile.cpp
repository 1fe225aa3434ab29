/*
 * Maps a server-defined printer configuration to and from JSON. Both directions use the same five
 * keys, so a field added to one must be added to the other to survive a round trip.
 */
#include "app/data/models/printer_profile.h"

namespace zelmora {

PrinterProfile PrinterProfile::fromJson(const Json& json) {
  const JsonReader r(json);
  PrinterProfile profile;
  profile.id = r.opt<QString>("id");
  profile.name = r.opt<QString>("name");
  profile.printerIds = r.list<QString>("printerIds");
  profile.printType = r.opt<QString>("printType");
  profile.printers = r.list<POSPrinterDevice>("printers");
  return profile;
}

Json PrinterProfile::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("printerIds", printerIds)
      .put("printType", printType)
      .put("printers", printers)
      .take();
}

}  // namespace zelmora
