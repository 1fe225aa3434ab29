/*
 * Converts categories, home menus and the priority records to and from JSON. Each decoder wraps
 * the value in a JsonReader and fills a default-constructed record key by key; the matching
 * encoder writes the same keys through a JsonWriter. A category carries its priorities as nested
 * records, while products and categories are referenced by id only. A key renamed on one side
 * alone would no longer survive a round trip.
 */
#include "app/data/models/category.h"

namespace zelmora {

// Spelled out here because the wire text of defaultType is "default", so the wire table would log
// a different name.
QString logText(CategoryType type) {
  return type == CategoryType::group ? QStringLiteral("CategoryType.group")
                                     : QStringLiteral("CategoryType.defaultType");
}

CategoryPriority CategoryPriority::fromJson(JsonView json) {
  const JsonReader r(json);
  CategoryPriority p;
  p.shopId = r.opt<QString>("shopId");
  p.channel = r.opt<ChannelEnum>("channel");
  // Stays optional, so a missing priority remains distinct from an explicit 0.
  p.priority = r.opt<std::int64_t>("priority");
  return p;
}

Json CategoryPriority::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("channel", channel)
      .put("priority", priority)
      .take();
}

ProductPriority ProductPriority::fromJson(JsonView json) {
  const JsonReader r(json);
  ProductPriority p;
  p.shopId = r.opt<QString>("shopId");
  p.channel = r.opt<ChannelEnum>("channel");
  p.priority = r.opt<std::int64_t>("priority");
  p.categoryId = r.opt<QString>("categoryId");
  return p;
}

Json ProductPriority::toJson() const {
  return JsonWriter()
      .put("shopId", shopId)
      .put("channel", channel)
      .put("priority", priority)
      .put("categoryId", categoryId)
      .take();
}

Category Category::fromJson(JsonView json) {
  const JsonReader r(json);
  Category c;
  c.id = r.opt<QString>("id");
  c.name = r.opt<QString>("name");
  // Read with opt, not strictEnum: an unknown text leaves the category readable, but the text is
  // lost when the record is written again.
  c.visibility = r.opt<ItemVisibilityEnum>("visibility");
  c.itemIds = r.list<QString>("itemIds");
  c.type = r.get<CategoryType>("type", CategoryType::defaultType);
  c.jsonPriority = r.list<CategoryPriority>("jsonPriority");
  c.imageUrl = r.opt<QString>("imageUrl");
  c.backgroundColor = r.opt<QString>("backgroundColor");
  return c;
}

Json Category::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("visibility", visibility)
      .put("itemIds", itemIds)
      .put("type", type)
      .put("jsonPriority", jsonPriority)
      .put("imageUrl", imageUrl)
      .put("backgroundColor", backgroundColor)
      .take();
}

HomeMenu HomeMenu::fromJson(JsonView json) {
  const JsonReader r(json);
  HomeMenu m;
  m.id = r.opt<QString>("id");
  m.name = r.opt<QString>("name");
  m.imageUrl = r.opt<QString>("imageUrl");
  m.backgroundColor = r.opt<QString>("backgroundColor");
  // Unlike the priority records, a menu without a priority takes 0, and toJson then writes that 0.
  m.priority = r.get<std::int64_t>("priority", 0);
  m.categoryIds = r.list<QString>("categoryIds");
  m.visibility = r.opt<ItemVisibilityEnum>("visibility");
  return m;
}

Json HomeMenu::toJson() const {
  return JsonWriter()
      .put("id", id)
      .put("name", name)
      .put("imageUrl", imageUrl)
      .put("backgroundColor", backgroundColor)
      .put("priority", priority)
      .put("categoryIds", categoryIds)
      .put("visibility", visibility)
      .take();
}

}  // namespace zelmora
