#pragma once

#include <QtCore/QString>
#include <optional>

#include "app/common/json/json_codec.h"
#include "app/env/env_model.h"

namespace zelmora {

// Remote feature switches. Inside the nested parts an absent or null switch is false; a value
// of the wrong JSON type throws JsonError, so a malformed document fails as a whole.
struct ConfigOrder {
  bool externalData = false;
  bool itemInOrderList = false;
  bool orderSource = false;

  bool operator==(const ConfigOrder&) const = default;
  static ConfigOrder fromJson(const Json& json);
  Json toJson() const;
};

struct ConfigPrinter {
  bool creditReceipt = false;
  bool multipleReceiptType = false;

  bool operator==(const ConfigPrinter&) const = default;
  static ConfigPrinter fromJson(const Json& json);
  Json toJson() const;
};

struct ConfigProduct {
  bool detailByTab = false;

  bool operator==(const ConfigProduct&) const = default;
  static ConfigProduct fromJson(const Json& json);
  Json toJson() const;
};

struct ConfigShift {
  bool cashCount = false;
  bool newShift = false;

  bool operator==(const ConfigShift&) const = default;
  static ConfigShift fromJson(const Json& json);
  Json toJson() const;
};

struct ConfigHome {
  QString version = QStringLiteral("1");

  bool operator==(const ConfigHome&) const = default;
  // The version parsed as an integer equals 2; text that does not parse counts as 1.
  bool isV2() const;
  static ConfigHome fromJson(const Json& json);
  Json toJson() const;
};

struct FeatureConfig {
  ConfigOrder order;
  ConfigPrinter printer;
  ConfigProduct product;
  ConfigShift shift;
  ConfigHome home;
  // Top-level switches stay none when their key is missing; readers treat only true as on.
  std::optional<bool> aiAgent;
  std::optional<bool> crm;
  std::optional<bool> kds;
  std::optional<bool> invoice;
  std::optional<bool> inventory;

  bool operator==(const FeatureConfig&) const = default;

  // Every switch false (not none), home version "1": what a document without
  // "featureConfig" gives.
  static FeatureConfig allOff();
  static FeatureConfig fromJson(const Json& json);
  Json toJson() const;
};

struct AppConfig {
  FeatureConfig featureConfig = FeatureConfig::allOff();
  std::optional<EnvModel> env;

  bool operator==(const AppConfig&) const = default;

  static AppConfig fromJson(const Json& json);
  Json toJson() const;
};

}  // namespace zelmora
