/*
 * Turns catalogue messages into changes the POS can apply. parsePublishProductEvent decodes the
 * text into nested records, event holding result holding data, and readCatalogueChange reduces
 * those to one CatalogueChange. The records keep names and descriptions in the base64 they were
 * sent in; only readCatalogueChange decodes them, on copies, so toJson writes a record back in its
 * wire form. The helpers in the unnamed namespace serve these two steps: strict base64 decoding
 * and lists of ids without duplicates.
 */
#include "app/data/models/publish_product_event.h"

#include <QtCore/QByteArray>

#include <algorithm>

#include "app/common/utils/utf8.h"

namespace zelmora {

QString logText(ProductEventEnum event) {
  return QStringLiteral("ProductEventEnum.") + QString::fromStdString(zelmora::toJson(event));
}

QString logText(CatalogTypeEnum type) {
  return QStringLiteral("CatalogTypeEnum.") + QString::fromStdString(zelmora::toJson(type));
}

// The text after the dot is the wire name, not the C++ one: delete_ logs as
// "CatalogActionEnum.delete".
QString logText(CatalogActionEnum action) {
  return QStringLiteral("CatalogActionEnum.") + QString::fromStdString(zelmora::toJson(action));
}

PublishProductData PublishProductData::fromJson(const Json& json) {
  const JsonReader r(json);
  PublishProductData d;
  d.channels = r.list<ChannelEnum>("channels");
  d.categoryId = r.opt<QString>("categoryId");
  d.action = r.opt<CatalogActionEnum>("action");
  d.products = r.list<Product>("products");
  d.visibility = r.opt<ItemVisibilityEnum>("visibility");
  d.name = r.opt<QString>("name");
  d.priority = r.opt<std::int64_t>("priority");
  d.productIds = r.list<QString>("productIds");
  d.jsonPriority = r.list<CategoryPriority>("jsonPriority");
  return d;
}

Json PublishProductData::toJson() const {
  return JsonWriter()
      .put("channels", channels)
      .put("categoryId", categoryId)
      .put("action", action)
      .put("products", products)
      .put("visibility", visibility)
      .put("name", name)
      .put("priority", priority)
      .put("productIds", productIds)
      .put("jsonPriority", jsonPriority)
      .take();
}

PublishProductRes PublishProductRes::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<CatalogTypeEnum>("catalogType"), r.opt<PublishProductData>("data")};
}

Json PublishProductRes::toJson() const {
  return JsonWriter().put("catalogType", catalogType).put("data", data).take();
}

PublishProductEvent PublishProductEvent::fromJson(const Json& json) {
  const JsonReader r(json);
  return {r.opt<ProductEventEnum>("event"), r.opt<PublishProductRes>("result")};
}

Json PublishProductEvent::toJson() const {
  return JsonWriter().put("event", event).put("result", result).take();
}

namespace {

// Takes the full UTF-16 unit, so a character outside ASCII gives -1 instead of being cut down to a
// byte that looks valid. The padding sign gives -1 too.
int base64Value(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

// The standard alphabet, padded or not, with unused bits zero: plain words rarely pass.
std::optional<QByteArray> strictBase64(const QString& text) {
  // Padding is dropped only when the whole length is a multiple of 4, and at most two signs of it.
  // "QQ==" shrinks from 4 to 3 to 2, while "QQ=" keeps its sign and fails in the loop below.
  qsizetype n = text.size();
  if (n % 4 == 0) {
    if (n > 0 && text.at(n - 1) == u'=') --n;
    if (n > 0 && n % 4 == 3 && text.at(n - 1) == u'=') --n;
  }
  // One character over a multiple of 4 carries 6 bits, too few for a byte, so no encoder produces
  // it.
  if (n % 4 == 1) return std::nullopt;
  QByteArray out;
  out.reserve(n / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int count = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const int v = base64Value(text.at(i).unicode());
    if (v < 0) return std::nullopt;
    // Old bits are never cleared; they shift out of the top of the unsigned value. Only the low
    // `count` bits matter, and there are at most 12 of them here.
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.append(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  // Bits left after the last byte must be zero, so each byte sequence has one accepted spelling
  // apart from padding. "QQ" gives 0x41 with 0000 left over and passes; "QR" gives the same byte
  // with 0001 left over and is rejected.
  if ((bits & ((1u << count) - 1)) != 0) return std::nullopt;
  return out;
}

bool hasControlCharacter(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
  });
}

// Keeps the order of first appearance. The search is linear, so filling a list costs quadratic
// time in its length.
void addOnce(std::vector<QString>& ids, const QString& id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

}  // namespace

// Each check filters out plain text that happens to look like base64. "Cola" has four valid
// characters and decodes to 0A 89 5A, but 89 cannot start a UTF-8 character, so "Cola" is returned
// unchanged.
QString decodeBase64Text(const std::optional<QString>& text) {
  if (!text) return {};
  const auto bytes = strictBase64(*text);
  if (!bytes) return *text;
  const auto decoded = decodeUtf8Strict(*bytes);
  if (!decoded || hasControlCharacter(*decoded)) return *text;
  return *decoded;
}

std::optional<CatalogueChange> readCatalogueChange(const PublishProductEvent& message) {
  // An empty optional compares unequal to any value, so a message without an event name is ignored
  // here as well.
  if (message.event != ProductEventEnum::change_product || !message.result || !message.result->data)
    return std::nullopt;
  const PublishProductData& data = *message.result->data;

  CatalogueChange change;
  // A missing catalogType also compares unequal and is therefore handled as a product change.
  change.isCategory = message.result->catalogType == CatalogTypeEnum::category;
  // Any one of the three conditions is enough. An update whose channels hold only web is a removal
  // for the POS, and so is one with an empty channel list.
  change.isRemoval = data.action == CatalogActionEnum::delete_ ||
                     data.visibility == ItemVisibilityEnum::hidden ||
                     std::find(data.channels.begin(), data.channels.end(), ChannelEnum::pos) ==
                         data.channels.end();
  change.categoryId = data.categoryId;

  std::vector<QString> removed;
  for (const QString& id : data.productIds) addOnce(removed, id);
  std::vector<Product> kept;
  for (const Product& product : data.products) {
    // Collected before the visibility check, so itemIds also names hidden products. A product
    // without an id adds nothing here but can still be kept below.
    if (product.id) addOnce(change.itemIds, *product.id);
    if (product.visibility == ItemVisibilityEnum::hidden) {
      if (product.id) addOnce(removed, *product.id);
      continue;
    }
    Product decoded = product;
    decoded.name = decodeBase64Text(product.name);
    decoded.description = decodeBase64Text(product.description);
    kept.push_back(std::move(decoded));
  }

  // A product removal with productIds {a} and visible products a and b ends with removed ids {a,
  // b} and no products. A category removal discards the kept products without listing them, so
  // only productIds and hidden products are taken out.
  if (change.isRemoval && !change.isCategory) {
    // A removed product change takes the remaining products out as well.
    for (const Product& product : kept)
      if (product.id) addOnce(removed, *product.id);
  } else if (!change.isRemoval) {
    change.products = std::move(kept);
  }
  change.removedProductIds = std::move(removed);

  if (change.isCategory && !change.isRemoval) {
    Category category;
    category.id = data.categoryId;
    category.name = decodeBase64Text(data.name);
    category.visibility = data.visibility;
    // Copied rather than moved, because the returned change carries itemIds as well.
    category.itemIds = change.itemIds;
    category.jsonPriority = data.jsonPriority;
    change.category = std::move(category);
  }
  return change;
}

PublishProductEvent parsePublishProductEvent(std::string_view text) {
  return decodeJsonText<PublishProductEvent>(text);
}

}  // namespace zelmora
