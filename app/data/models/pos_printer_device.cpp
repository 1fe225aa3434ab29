/*
 * Reads and writes printer stations with their settings and copy counts, and maps the related
 * enums to labels and numbers. Parsing is strict about most enum texts but lenient about bill
 * types, so one unfamiliar bill type does not cost the whole station. The copy methods leave the
 * original untouched and return a re-pointed station, and primaryId() then derives its key from
 * the connection type and the fields that type uses. Those copies therefore decide which stations
 * count as the same printer. deviceModelInfo() translates a station into the printer bridge's own
 * record.
 */
#include "app/data/models/pos_printer_device.h"

#include <cmath>

#include <algorithm>

#include "app/common/json/json_codec.h"
#include "app/data/models/model_texts.h"
#include "app/i18n/locale_settings.h"

namespace zelmora {

namespace {

// A number with its fraction cut toward zero; absent or null -> fallback.
std::int64_t truncatedInteger(const JsonReader& r, std::string_view key, std::int64_t fallback) {
  // Read as a double so that 2.0 or 2.7 is accepted where a whole number is meant: 2.7 becomes 2
  // and -2.7 becomes -2.
  const std::optional<double> value = r.opt<double>(key);
  if (!value) return fallback;
  // Must come before the cast, since converting a double outside the 64-bit range is undefined
  // behaviour. The limit lies just below 2^63, about 9.22e18, and the negated comparison also
  // rejects NaN.
  if (!(std::fabs(*value) < 9.2e18)) {
    JsonError error(JsonError::Kind::format, "expected a whole number in range");
    // Puts the field's name into the error, which would otherwise not say which number was bad.
    error.prependKey(key);
    throw error;
  }
  return static_cast<std::int64_t>(std::trunc(*value));
}

// Absent or null -> fallback; a text that names no value fails the read.
template <class E>
E strictEnumOr(const JsonReader& r, std::string_view key, E fallback) {
  // require() rather than opt(), because opt() reads an unfamiliar enum text as none, and the
  // fallback would then hide a bad value.
  return r.has(key) ? r.require<E>(key) : fallback;
}

}  // namespace

QString toName(POSDeviceType type) {
  // Here and in the similar two-way labels below, whatever is not the first value takes the second
  // text, so a new enumerator would silently show the wrong label until it gets its own branch.
  return modelText(type == POSDeviceType::thermal ? "common.printerThermalType"
                                                  : "common.printerImpactType");
}

QString description(POSDeviceType type) {
  return modelText(type == POSDeviceType::thermal ? "common.printerDeviceTypeThermal"
                                                  : "common.printerDeviceTypeImpact");
}

QString toPaperName(POSDeviceType type) {
  return modelText(type == POSDeviceType::thermal ? "common.printerThermal"
                                                  : "common.printerImpact");
}

QString getName(DeviceFontWeight weight) {
  return modelText(weight == DeviceFontWeight::small ? "common.printerFontSmall"
                                                     : "common.printerFontMedium");
}

QString description(DevicePaperSize size) {
  // 76 doubles as the answer for mm76 and for a size not tested below, so a new paper size needs
  // its own line here.
  int millimetres = 76;
  if (size == DevicePaperSize::mm80) millimetres = 80;
  if (size == DevicePaperSize::mm58) millimetres = 58;
  return t()[QStringLiteral("common.printerPaperSize")]({{QStringLiteral("value"), millimetres}});
}

QString getName(DevicePrinterMode mode) {
  return modelText(mode == DevicePrinterMode::receipt ? "common.printerModeReceipt"
                                                      : "common.printerModeLabel");
}

PrinterMode printerMode(DevicePrinterMode mode) {
  // Whatever is not receipt maps to label.
  return mode == DevicePrinterMode::receipt ? PrinterMode::receipt : PrinterMode::label;
}

int dpiValue(DPI dpi) {
  switch (dpi) {
    case DPI::dpi200:
      return 200;
    case DPI::dpi300:
      return 300;
    case DPI::dpi600:
      return 600;
  }
  // Satisfies the compiler for values outside the enumerators and matches the default resolution
  // of PosPrinterSetting.
  return 200;
}

// A missing count means one copy. Fractions are cut, so 2.9 reads as 2, while 0 and negative
// counts are kept as they come.
PrinterNumberConsecutive PrinterNumberConsecutive::fromJson(const Json& json) {
  const JsonReader r(json);
  PrinterNumberConsecutive n;
  n.customerReceipt = truncatedInteger(r, "customerReceipt", 1);
  n.foodServiceCounterReceipt = truncatedInteger(r, "foodServiceCounterReceipt", 1);
  n.shiftReceipt = truncatedInteger(r, "shiftReceipt", 1);
  n.afterServingTheDishReceipt = truncatedInteger(r, "afterServingTheDishReceipt", 1);
  return n;
}

Json PrinterNumberConsecutive::toJson() const {
  return JsonWriter()
      .put("customerReceipt", customerReceipt)
      .put("foodServiceCounterReceipt", foodServiceCounterReceipt)
      .put("shiftReceipt", shiftReceipt)
      .put("afterServingTheDishReceipt", afterServingTheDishReceipt)
      .take();
}

// Returns a changed copy and leaves this object alone, so the caller has to store the result. The
// count is taken unchecked.
PrinterNumberConsecutive PrinterNumberConsecutive::updatedValueByType(BillType type,
                                                                      std::int64_t count) const {
  PrinterNumberConsecutive copy = *this;
  switch (type) {
    case BillType::customer_receipt:
      copy.customerReceipt = count;
      break;
    case BillType::food_service_counter_receipt:
      copy.foodServiceCounterReceipt = count;
      break;
    case BillType::shift_receipt:
      copy.shiftReceipt = count;
      break;
    case BillType::after_serving_the_dish_receipt:
      copy.afterServingTheDishReceipt = count;
      break;
    // Listed instead of using a default, so that compilers which check switches can point out a
    // newly added bill type.
    case BillType::unknown:
      break;
  }
  return copy;
}

PosPrinterSetting PosPrinterSetting::fromJson(const Json& json) {
  const JsonReader r(json);
  PosPrinterSetting s;
  s.categoryIds = r.list<QString>("categoryIds");
  s.productIds = r.list<QString>("productIds");
  // Both lists must be read before this line, because the fallback depends on them. Without the
  // key, one product id gives false and two empty lists give true. A stored value wins over the
  // lists, whatever they hold.
  s.applyAllCategories = r.has("applyAllCategories")
                             ? r.require<bool>("applyAllCategories")
                             : s.productIds.empty() && s.categoryIds.empty();
  s.showLogo = r.get<bool>("showLogo", true);
  s.showPrice = r.get<bool>("showPrice", false);
  s.fontWeight = strictEnumOr(r, "fontWeight", DeviceFontWeight::small);
  s.printWhenPay = r.get<bool>("printWhenPay", false);
  s.autoPrintCustomer = r.get<bool>("autoPrintCustomer", true);
  s.numberConsecutive = r.get<PrinterNumberConsecutive>("numberConsecutive", {});
  s.allowPrintOrderStation = r.get<bool>("allowPrintOrderStation", true);
  s.autoPrintShift = r.get<bool>("autoPrintShift", false);
  s.separateItems = r.get<bool>("separateItems", false);
  s.paperHeight = truncatedInteger(r, "paperHeight", 30);
  s.paperWidth = truncatedInteger(r, "paperWidth", 50);
  s.dpi = strictEnumOr(r, "dpi", DPI::dpi200);
  s.printWhenMoveTable = r.get<bool>("printWhenMoveTable", false);
  s.printWhenCancelItem = r.get<bool>("printWhenCancelItem", false);
  s.printPaxCount = r.get<bool>("printPaxCount", false);
  s.printWithdrawalReceipt = r.get<bool>("printWithdrawalReceipt", false);
  s.autoPrintWithdrawal = r.get<bool>("autoPrintWithdrawal", true);
  s.cutPerItem = r.get<bool>("cutPerItem", false);
  s.beepAlert = r.get<bool>("beepAlert", false);
  s.splitComboItem = r.get<bool>("splitComboItem", false);
  return s;
}

// applyAllCategories is written out even when fromJson() inferred it, so after one save the
// inferred value is a stored one and later changes to the lists no longer alter it.
Json PosPrinterSetting::toJson() const {
  return JsonWriter()
      .put("categoryIds", categoryIds)
      .put("applyAllCategories", applyAllCategories)
      .put("showLogo", showLogo)
      .put("showPrice", showPrice)
      .put("fontWeight", fontWeight)
      .put("printWhenPay", printWhenPay)
      .put("autoPrintCustomer", autoPrintCustomer)
      .put("productIds", productIds)
      .put("numberConsecutive", numberConsecutive)
      .put("allowPrintOrderStation", allowPrintOrderStation)
      .put("autoPrintShift", autoPrintShift)
      .put("separateItems", separateItems)
      .put("paperHeight", paperHeight)
      .put("paperWidth", paperWidth)
      .put("dpi", dpi)
      .put("printWhenMoveTable", printWhenMoveTable)
      .put("printWhenCancelItem", printWhenCancelItem)
      .put("printPaxCount", printPaxCount)
      .put("printWithdrawalReceipt", printWithdrawalReceipt)
      .put("autoPrintWithdrawal", autoPrintWithdrawal)
      .put("cutPerItem", cutPerItem)
      .put("beepAlert", beepAlert)
      .put("splitComboItem", splitComboItem)
      .take();
}

POSPrinterDevice POSPrinterDevice::fromJson(const Json& json) {
  const JsonReader r(json);
  POSPrinterDevice d;
  // The one field a station cannot do without; the others fall back or stay empty.
  d.id = r.require<QString>("id");
  d.name = r.opt<QString>("name");
  d.ip = r.opt<QString>("ip");
  d.type = strictEnumOr(r, "type", ConnectionType::tcp);
  if (const Json* list = r.find("billTypes")) {
    // A billTypes value of another kind is an error, not an empty list, because an empty list
    // would quietly turn the station into one that prints no bills.
    if (!list->is_array()) {
      JsonError error(JsonError::Kind::type,
                      std::string("expected a list, got ") + list->type_name());
      error.prependKey("billTypes");
      throw error;
    }
    for (const Json& element : *list) {
      std::optional<BillType> type;
      // The namespace must be spelled out: inside this member function a plain fromJson finds the
      // static member and hides the free template.
      if (element.is_string()) type = zelmora::fromJson<BillType>(element.get<std::string>());
      // Each element yields one entry, so count and order survive. A number or an unfamiliar text
      // becomes unknown, and toJson() then writes it as unknown, not as the original text.
      d.billTypes.push_back(type.value_or(BillType::unknown));
    }
  }
  d.deviceType = strictEnumOr(r, "deviceType", POSDeviceType::thermal);
  d.port = truncatedInteger(r, "port", 9100);
  d.vendorId = r.opt<QString>("vendorId");
  d.productId = r.opt<QString>("productId");
  d.paperSize = strictEnumOr(r, "paperSize", DevicePaperSize::mm76);
  d.modelName = r.opt<QString>("modelName");
  d.modelSeries = r.opt<QString>("modelSeries");
  d.setting = r.get<PosPrinterSetting>("setting", {});
  d.mode = strictEnumOr(r, "mode", DevicePrinterMode::receipt);
  d.portName = r.opt<QString>("portName");
  d.connectionName = r.opt<QString>("connectionName");
  d.remotePrinterId = r.opt<QString>("remotePrinterId");
  d.remotePrinterName = r.opt<QString>("remotePrinterName");
  // The flag has no JSON key, so a station read back has it set even if it was cleared before
  // saving.
  d.isSupportDevice = true;
  return d;
}

Json POSPrinterDevice::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("ip", ip)
      .put("type", type)
      .put("billTypes", billTypes)
      .put("deviceType", deviceType)
      .put("port", port)
      .put("vendorId", vendorId)
      .put("productId", productId)
      .put("paperSize", paperSize)
      .put("modelName", modelName)
      .put("modelSeries", modelSeries)
      .put("setting", setting)
      .put("mode", mode)
      .put("portName", portName)
      .put("connectionName", connectionName)
      .put("remotePrinterId", remotePrinterId)
      .put("remotePrinterName", remotePrinterName)
      .take();
}

POSPrinterDevice POSPrinterDevice::copyWitPrimaryId(const StationIdentity& identity) const {
  POSPrinterDevice copy = *this;
  copy.type = identity.type;
  copy.ip = identity.ip;
  copy.port = identity.port;
  copy.deviceType = identity.deviceType;
  copy.paperSize = identity.paperSize;
  copy.mode = identity.mode;
  // An absent model name says nothing about the printer, so the station's own stays. For bill
  // types, absent and empty differ: an empty list is a given value and clears them.
  if (identity.modelName) copy.modelName = identity.modelName;
  if (identity.modelSeries) copy.modelSeries = identity.modelSeries;
  if (identity.billTypes) copy.billTypes = *identity.billTypes;
  // Overwritten even when absent, because primaryId() falls back on vendorId. A USB station with
  // vendorId "A" moved to tcp without an address would otherwise keep "A" as its key.
  copy.vendorId = identity.vendorId;
  copy.productId = identity.productId;
  if (identity.portName) copy.portName = identity.portName;
  if (identity.connectionName) copy.connectionName = identity.connectionName;
  copy.remotePrinterId = identity.remotePrinterId;
  if (identity.remotePrinterName) copy.remotePrinterName = identity.remotePrinterName;
  return copy;
}

// Connection type, port, mode and the port and connection names stay. The typed address therefore
// becomes the whole key for a tcp or blt station, part of it for pos_proxy, and plays no part for
// the other types.
POSPrinterDevice POSPrinterDevice::copyWithConfigIP(const QString& address) const {
  POSPrinterDevice copy = *this;
  copy.ip = address;
  copy.deviceType = POSDeviceType::thermal;
  copy.paperSize = DevicePaperSize::mm80;
  // These describe the previous printer. With modelSeries gone, series() answers UNKNOWN.
  copy.vendorId.reset();
  copy.productId.reset();
  copy.modelName.reset();
  copy.modelSeries.reset();
  return copy;
}

std::optional<QString> POSPrinterDevice::primaryId() const {
  switch (type) {
    case ConnectionType::sunmi_internal:
      // A fixed key: all stations of this type share one printer, whatever their other fields say.
      return QStringLiteral("sunmi_internal_printer");
    case ConnectionType::usb:
      // The desktop rule: the spooler names the printer. Discovery answers an empty port name
      // when the spooler gives none, which names no printer.
      return portName && !portName->isEmpty() ? portName : connectionName;
    case ConnectionType::pos_proxy:
      // The address alone is not enough, since several printers can sit behind one proxy; the
      // remote id tells them apart. Address "host" and id "7" give "host#7".
      return ip.value_or(QString()) + QLatin1Char('#') + remotePrinterId.value_or(QString());
    case ConnectionType::tcp:
    case ConnectionType::blt:
      break;
  }
  // Left for tcp and blt: the address when there is one, otherwise vendorId, and none when both
  // are absent.
  return ip ? ip : vendorId;
}

printer_bridge::PrinterSeries POSPrinterDevice::series() const {
  // Must precede the dereference below; a station without a series is normal, for instance after
  // copyWithConfigIP().
  if (!modelSeries) return printer_bridge::PrinterSeries::UNKNOWN;
  return printer_bridge::printerSeriesFromName(modelSeries->toStdString());
}

printer_bridge::DeviceInfoModel POSPrinterDevice::deviceModelInfo() const {
  using printer_bridge::DeviceConnectionType;
  printer_bridge::DeviceInfoModel info;
  info.ip = ip;
  // This is the model's name, not the station's own name. Absent and empty are treated alike, so
  // the record has a visible name in either case.
  info.name = modelName && !modelName->isEmpty() ? *modelName : QStringLiteral("Printer");
  info.series = series();
  // Narrows the 64-bit port to the int the bridge record is given.
  info.port = static_cast<int>(port);
  info.vendorId = vendorId;
  info.productId = productId;
  info.portName = portName;
  info.connectionName = connectionName;
  switch (type) {
    case ConnectionType::usb:
      info.type = DeviceConnectionType::usb;
      break;
    case ConnectionType::blt:
      info.type = DeviceConnectionType::blt;
      break;
    case ConnectionType::sunmi_internal:
      info.type = DeviceConnectionType::sunmi_internal;
      break;
    case ConnectionType::tcp:
    // The remote printer's id and name are not copied into the record, so a proxied station cannot
    // be told from a tcp one by its result.
    case ConnectionType::pos_proxy:
      info.type = DeviceConnectionType::tcp;
      break;
  }
  return info;
}

bool POSPrinterDevice::hasBillType(BillType wanted) const {
  // The hasCustomerReceipt() family goes through this search. An empty list matches nothing, and
  // unknown can be searched for like the others.
  return std::find(billTypes.begin(), billTypes.end(), wanted) != billTypes.end();
}

}  // namespace zelmora
