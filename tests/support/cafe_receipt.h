// The sample café's customer receipt with 40 lines of its menu, bound from the sample shop's
// template and the binder's fixture payload: what the renderer's tests and benchmark draw.
#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

#include "app/common/json/json_codec.h"
#include "app/data/printing/receipt_data_binder.h"

namespace zelmora_test {

inline zelmora::Json readJsonFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return zelmora::Json::parse(file.readAll().toStdString(), nullptr, false);
}

// `sourceDir`: the repository; `names` receives the item names in order.
inline QString cafeReceiptHtml(const QString& sourceDir, QStringList* names = nullptr) {
  using zelmora::Json;
  const Json templates =
      readJsonFile(sourceDir + QStringLiteral("/sample_backend/data/receipt_templates.json"));
  Json record;
  for (const auto& t : templates.at("shop-hcm"))
    if (t.at("templateType") == "customer_receipt") record = t;
  Json payload = readJsonFile(
      sourceDir +
      QStringLiteral("/tests/app/data/printing/fixtures/receipt_binder/customer_payload.json"));
  const Json catalogue =
      readJsonFile(sourceDir + QStringLiteral("/sample_backend/data/catalog_vnd.json"));
  Json items = Json::array();
  const auto& products = catalogue.at("products");
  for (int i = 0; i < 40; ++i) {
    const auto& product = products.at(static_cast<size_t>(i) % products.size());
    const std::string name = product.at("name").get<std::string>();
    if (names) names->append(QString::fromStdString(name));
    items.push_back({{"Item_Name", name},
                     {"Product_Size_Name", ""},
                     {"Modifiers", Json::array()},
                     {"Addons", Json::array()},
                     {"Note", ""},
                     {"Qty", 1 + i % 3},
                     {"Item_SubTotal", std::to_string(35 + i) + ".000 đ"},
                     {"Item_Total", std::to_string(35 + i) + ".000 đ"}});
  }
  payload["Items"] = items;
  return zelmora::ReceiptDataBinder::bindOffline(record, payload);
}

}  // namespace zelmora_test
