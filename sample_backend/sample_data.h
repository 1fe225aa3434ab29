#pragma once

// The sample shop's data: one brand with its shops, their settings, catalogues and tables, and
// the staff. Loaded from the JSON files of the data folder; records the client has a codec for
// are read through that codec, so what the backend serves is what the client decodes.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/general_setting.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/printer_profile.h"
#include "app/data/models/refund_setting.h"
#include "app/data/models/shop.h"
#include "app/data/models/split_payment.h"
#include "app/data/models/table_info.h"
#include "app/data/models/user_info.h"

namespace sample_backend {

using zelmora::Json;

struct SampleUser {
  zelmora::UserInfo user;
  QString pin;  // sample data, never logged
  std::vector<QString> shopIds;
};

struct SampleShopData {
  zelmora::Shop shop;
  zelmora::GeneralSetting generalSetting;
  zelmora::PaymentSetting paymentSetting;
  std::vector<zelmora::RefundSetting> refundSettings;
  std::vector<zelmora::ExtraFee> extraFees;
  std::vector<zelmora::PrinterProfile> printerProfiles;
  // The catalogue in the server's form: arrays of category, product and menu objects.
  Json categories = Json::array();
  Json products = Json::array();
  Json menus = Json::array();
  // Recipe lines by product id, in the server's form; a product without an entry has none.
  Json recipes = Json::object();
  std::vector<zelmora::TableGroup> tableGroups;
  std::vector<zelmora::TableInfo> tables;
  // The receipt template package in the server's form: a list of template objects.
  Json receiptTemplates = Json::array();
  // Discounts and coupons in the server's form (discounts.json). Customer discounts and the
  // coupons that name a phone belong to the sample customer.
  Json discounts = Json::array();
  Json coupons = Json::array();
  // Gift cards sold earlier (gift_cards.json), in the server's form; a card carries its redeem
  // "code" besides what the client reads. Cards lose balance as payments use them.
  Json giftCardCodes = Json::array();
  // customers.json, in the server's form: the customers ("createdDaysAgo" becomes "createdAt"
  // at start), their completed purchases before the order history's days ("daysAgo"), which
  // only the customer figures read, and the gift cards the shop sells.
  Json customers = Json::array();
  Json pastOrders = Json::array();
  Json giftCards = Json::array();
  // The shop's card terminals: one ("SIM-0001") unless setTerminals says otherwise.
  std::vector<zelmora::PaymentTerminalDevice> terminals;

  QString id() const { return shop.shopId.value_or(QString()); }
};

struct SampleData {
  QString brandCode;
  QString tenantId;
  std::vector<SampleShopData> shops;
  std::vector<SampleUser> users;
  Json featureConfig = Json::object();  // served as the content host's "config.json"
  QByteArray appcast;                   // served as the update feed
  QByteArray logo;                      // the café's logo (PNG) on the content host
  QString customerPhone;                // the sample customer's, whose discounts are offered
  // The customer service's tiers, attribute definitions and their source presets.
  Json customerTiers = Json::array();
  Json customerAttributes = Json::array();
  Json attributePresets = Json::array();
  // Orders open at start (orders.json), in the server's form; each decodes as the client's
  // Order and names one of the shops.
  std::vector<Json> orders;
  // Closed shifts of the last days (shifts.json), in the server's form with times relative
  // to the start: "day" before today, local "checkIn" and "checkOut" ("HH:mm"), cents.
  std::vector<Json> shifts;
  // The inventory endpoint: each shop's master data (inventory.json) and the schema it serves
  // (inventory_schema.graphql).
  Json inventory = Json::object();
  std::string inventorySchema;

  // Reads brand.json, users.json, tables.json, discounts.json, the catalogue files the brand names,
  // receipt_templates.json, orders.json, gift_cards.json, customers.json, config.json, appcast.xml,
  // the logo, inventory.json and inventory_schema.graphql.
  // Throws std::runtime_error naming the file and the fault.
  static SampleData load(const QString& dir);

  // Replaces every shop's catalogue with `count` generated products in 8 categories (sizes and
  // options on every other one), for benchmarks of large catalogues.
  void generateProducts(int count);

  // `count` terminals for the shop: "SIM-0001", "SIM-0002", ...; the third has no serial
  // number. False when there is no such shop.
  bool setTerminals(const QString& shopId, int count);

  // Serves `version` as the feature configuration's home version ("2": the menu-based sale
  // layout). False, and nothing changed, unless it is a number from 1 to 99.
  bool setHomeVersion(const QString& version);
  // Serves "shift.newShift" true: the shift-management screens in place of the older one.
  void setNewShift();
  // Serves the feature configuration's "crm" switch on: the customer service for customers.
  void setCrm();
  // Serves the feature configuration's "kds" switch: on, the kitchen entries open the kitchen
  // display; off, the serving screen.
  void setKds(bool on);

  SampleShopData* findShop(const QString& shopId);
};

}  // namespace sample_backend
