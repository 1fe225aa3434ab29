#pragma once

// A printer station: one configured printer with the kinds of bill it prints, its options and
// its copy counts, and the enums these records use.

#include <QtCore/QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/common/json/json_fwd.h"
#include "app/common/printer/print_job_type.h"
#include "printer_bridge/src/models/device_info.h"
#include "printer_bridge/src/models/printer_series.h"

namespace zelmora {

// Store codes differ from the positions: sunmi_internal is 4 and pos_proxy 5 (3 is unused).
enum class ConnectionType { usb, tcp, blt, sunmi_internal, pos_proxy };

template <>
struct EnumWire<ConnectionType> {
  using enum ConnectionType;
  static constexpr WireEntry<ConnectionType> table[] = {{usb, "usb"},
                                                        {tcp, "tcp"},
                                                        {blt, "blt"},
                                                        {sunmi_internal, "sunmi_internal"},
                                                        {pos_proxy, "pos_proxy"}};
};

enum class BillType {
  customer_receipt,
  food_service_counter_receipt,  // kitchen tickets
  shift_receipt,
  after_serving_the_dish_receipt,  // served-items tickets
  unknown
};

template <>
struct EnumWire<BillType> {
  using enum BillType;
  static constexpr WireEntry<BillType> table[] = {
      {customer_receipt, "customer_receipt"},
      {food_service_counter_receipt, "food_service_counter_receipt"},
      {shift_receipt, "shift_receipt"},
      {after_serving_the_dish_receipt, "after_serving_the_dish_receipt"},
      {unknown, "unknown"}};
};

enum class POSDeviceType { thermal, dot_matrix };

template <>
struct EnumWire<POSDeviceType> {
  using enum POSDeviceType;
  static constexpr WireEntry<POSDeviceType> table[] = {{thermal, "thermal"},
                                                       {dot_matrix, "dot_matrix"}};
};

// Texts of the settings screens, in the current language.
QString toName(POSDeviceType type);
QString description(POSDeviceType type);
QString toPaperName(POSDeviceType type);

enum class DeviceFontWeight { small, medium };

template <>
struct EnumWire<DeviceFontWeight> {
  using enum DeviceFontWeight;
  static constexpr WireEntry<DeviceFontWeight> table[] = {{small, "small"}, {medium, "medium"}};
};

QString getName(DeviceFontWeight weight);

enum class DevicePaperSize { mm76, mm80, mm58 };

template <>
struct EnumWire<DevicePaperSize> {
  using enum DevicePaperSize;
  static constexpr WireEntry<DevicePaperSize> table[] = {
      {mm76, "mm76"}, {mm80, "mm80"}, {mm58, "mm58"}};
};

QString description(DevicePaperSize size);

enum class DevicePrinterMode { receipt, label };

template <>
struct EnumWire<DevicePrinterMode> {
  using enum DevicePrinterMode;
  static constexpr WireEntry<DevicePrinterMode> table[] = {{receipt, "receipt"}, {label, "label"}};
};

// "Receipt" or "Label" in both languages.
QString getName(DevicePrinterMode mode);
// The printer mode analytics report.
PrinterMode printerMode(DevicePrinterMode mode);

// Resolution of a label printer.
enum class DPI { dpi200, dpi300, dpi600 };

template <>
struct EnumWire<DPI> {
  using enum DPI;
  static constexpr WireEntry<DPI> table[] = {
      {dpi200, "dpi200"}, {dpi300, "dpi300"}, {dpi600, "dpi600"}};
};

int dpiValue(DPI dpi);  // 200, 300, 600

// Copies per bill type.
struct PrinterNumberConsecutive {
  std::int64_t customerReceipt = 1;
  std::int64_t foodServiceCounterReceipt = 1;
  std::int64_t shiftReceipt = 1;
  std::int64_t afterServingTheDishReceipt = 1;

  bool operator==(const PrinterNumberConsecutive&) const = default;
  static PrinterNumberConsecutive fromJson(const Json& json);
  Json toJson() const;

  // `unknown` changes nothing.
  PrinterNumberConsecutive updatedValueByType(BillType type, std::int64_t count) const;
};

struct PosPrinterSetting {
  std::vector<QString> categoryIds;
  bool applyAllCategories = true;
  bool showLogo = true;
  bool showPrice = false;
  DeviceFontWeight fontWeight = DeviceFontWeight::small;
  bool printWhenPay = false;
  bool autoPrintCustomer = true;
  std::vector<QString> productIds;
  PrinterNumberConsecutive numberConsecutive;
  bool allowPrintOrderStation = true;
  bool autoPrintShift = false;
  bool separateItems = false;
  std::int64_t paperHeight = 30;  // mm
  std::int64_t paperWidth = 50;   // mm
  DPI dpi = DPI::dpi200;
  bool printWhenMoveTable = false;
  bool printWhenCancelItem = false;
  bool printPaxCount = false;
  bool printWithdrawalReceipt = false;
  bool autoPrintWithdrawal = true;
  bool cutPerItem = false;
  bool beepAlert = false;
  bool splitComboItem = false;

  bool operator==(const PosPrinterSetting&) const = default;
  // Without "applyAllCategories" a setting with chosen products or categories prints only
  // those (older settings lack the key).
  static PosPrinterSetting fromJson(const Json& json);
  Json toJson() const;
};

struct POSPrinterDevice;

// The connection identity of a printer chosen in discovery, for copyWitPrimaryId. The first
// group is always taken; of the optional group, the texts that say "kept" keep the station's
// value when none is given, the others take exactly what is given.
struct StationIdentity {
  ConnectionType type = ConnectionType::tcp;
  std::optional<QString> ip;  // taken as given
  std::int64_t port = 9100;
  POSDeviceType deviceType = POSDeviceType::thermal;
  DevicePaperSize paperSize = DevicePaperSize::mm76;
  DevicePrinterMode mode = DevicePrinterMode::receipt;
  std::optional<QString> modelName;                // kept
  std::optional<QString> modelSeries;              // kept
  std::optional<std::vector<BillType>> billTypes;  // kept
  std::optional<QString> vendorId;                 // taken as given
  std::optional<QString> productId;                // taken as given
  std::optional<QString> portName;                 // kept
  std::optional<QString> connectionName;           // kept
  std::optional<QString> remotePrinterId;          // taken as given
  std::optional<QString> remotePrinterName;        // kept
};

struct POSPrinterDevice {
  QString id;
  std::optional<QString> name;
  std::optional<QString> ip;
  ConnectionType type = ConnectionType::tcp;
  std::vector<BillType> billTypes;
  POSDeviceType deviceType = POSDeviceType::thermal;
  std::int64_t port = 9100;
  std::optional<QString> vendorId;
  std::optional<QString> productId;
  DevicePaperSize paperSize = DevicePaperSize::mm76;
  std::optional<QString> modelName;
  std::optional<QString> modelSeries;
  PosPrinterSetting setting;
  DevicePrinterMode mode = DevicePrinterMode::receipt;
  std::optional<QString> portName;
  std::optional<QString> connectionName;
  std::optional<QString> remotePrinterId;
  std::optional<QString> remotePrinterName;
  bool isSupportDevice = true;  // not in JSON

  bool operator==(const POSPrinterDevice&) const = default;
  // "id" must be a text; an enum text that names no value fails the read, while a bill type
  // that names none reads as `unknown`.
  static POSPrinterDevice fromJson(const Json& json);
  Json toJson() const;

  // The station re-pointed at a printer chosen in discovery; id, name, setting and the support
  // flag stay. (The name is spelled as the settings screens know it.)
  POSPrinterDevice copyWitPrimaryId(const StationIdentity& identity) const;
  // The station after its address was typed by hand: a thermal 80 mm printer of unknown model.
  POSPrinterDevice copyWithConfigIP(const QString& address) const;

  // The key of the physical printer behind the station; stations with equal keys share one
  // printer. None when the station says too little to reach a printer.
  std::optional<QString> primaryId() const;

  // The model series named by `modelSeries`, compared case-sensitively; UNKNOWN otherwise.
  printer_bridge::PrinterSeries series() const;

  // The station as a found printer, for the settings list and editor. A relayed station has no
  // connection type of its own there and shows as tcp.
  printer_bridge::DeviceInfoModel deviceModelInfo() const;

  bool hasBillType(BillType type) const;
  bool hasCustomerReceipt() const { return hasBillType(BillType::customer_receipt); }
  bool hasKitchenReceiptSetting() const {
    return hasBillType(BillType::food_service_counter_receipt);
  }
  bool hasShiftReceipt() const { return hasBillType(BillType::shift_receipt); }
  bool hasAfterServingDishReceipt() const {
    return hasBillType(BillType::after_serving_the_dish_receipt);
  }
};

}  // namespace zelmora
