/*
 * Converts address levels and whole addresses to and from JSON, and builds the one-line address
 * for display. A missing field stays none instead of becoming empty text.
 */
#include "app/data/models/inventory/location_model.h"

#include <QtCore/QStringList>

#include "app/common/json/json_codec.h"

namespace zelmora {

LocationDataModel LocationDataModel::fromJson(JsonView json) {
  const JsonReader r(json);
  return {r.opt<QString>("name"), r.opt<QString>("value")};
}

Json LocationDataModel::toJson() const {
  return JsonWriter().put("name", name).put("value", value).take();
}

LocationModel LocationModel::fromJson(JsonView json) {
  const JsonReader r(json);
  LocationModel l;
  l.country = r.opt<LocationDataModel>("country");
  l.state = r.opt<LocationDataModel>("state");
  l.city = r.opt<LocationDataModel>("city");
  l.district = r.opt<LocationDataModel>("district");
  l.ward = r.opt<LocationDataModel>("ward");
  l.address = r.opt<QString>("address");
  l.postalCode = r.opt<QString>("postalCode");
  return l;
}

Json LocationModel::toJson() const {
  return JsonWriter()
      .put("country", country)
      .put("state", state)
      .put("city", city)
      .put("district", district)
      .put("ward", ward)
      .put("address", address)
      .put("postalCode", postalCode)
      .take();
}

// The result runs from the narrowest part to the widest, and the postal code is left out. With
// address "12 Main", a city named "Hue" and a country whose name is "", it is "12 Main, Hue".
QString LocationModel::displayAddress() const {
  QStringList parts;
  if (address && !address->isEmpty()) parts << *address;
  // A level that has a value but no name adds nothing.
  for (const auto* level : {&ward, &district, &city, &state, &country})
    if (*level && (*level)->name && !(*level)->name->isEmpty()) parts << *(*level)->name;
  return parts.join(QStringLiteral(", "));
}

}  // namespace zelmora
