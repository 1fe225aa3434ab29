/*
 * Checks how a product change message goes from JSON text to a typed event and on to the change
 * applied to the catalogue. parsePublishProductEvent keeps base64 names as they were sent, so the
 * record can be written back; readCatalogueChange decodes them afterwards. The tests follow that
 * path: the text decoder alone, then the parsed record with its lenient and failing fields, then
 * the derived change. kMessage feeds both the round trip and the product change test, so an edit
 * to it has to suit both.
 */
#include <gtest/gtest.h>

#include "app/data/models/publish_product_event.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;

// The result is either the decoded text or the input untouched; a bad encoding is not an error.
// "TGF0dGU" has seven characters and lacks one "=", so it still decodes to "Latte". "TGF0d" has
// five: the one left over after a group of four carries six bits, too few for a byte, so the text
// stays as sent.
TEST(CatalogueBase64NameTest, DecodesOrKeepsTheTextAsSent) {
  const struct {
    std::optional<const char*> sent;
    const char* shown;
  } cases[] = {
      {"Q8OgIHBow6o=", "Cà phê"},
      {"VHLDoCBz4buvYQ==", "Trà sữa"},
      {"TGF0dGU=", "Latte"},
      {"Drinks", "Drinks"},          // length not a multiple of four
      {"Cà phê sữa", "Cà phê sữa"},  // not the alphabet
      {"TGF0dGU", "Latte"},          // padding left out
      {"Q8OgIHBow6o", "Cà phê"},     // padding left out
      {"TGF0dGU==", "TGF0dGU=="},    // too much padding
      {"TGF0d", "TGF0d"},            // a length no encoding has
      {"TGF0d=GU", "TGF0d=GU"},      // padding inside
      {"/w==", "/w=="},              // decodes to a lone 0xFF: not UTF-8
      {"wKA=", "wKA="},              // overlong form: not UTF-8
      {"AAEC", "AAEC"},              // control bytes are not a name
      {"TGF0dGV=", "TGF0dGV="},      // stray bits after the last byte
      {"", ""},
      {std::nullopt, ""},
  };
  for (const auto& c : cases) {
    // None and the empty text are separate inputs with the same result. A missing value must not
    // be dereferenced for qs, so it is passed on as nullopt.
    const std::optional<QString> sent = c.sent ? std::optional<QString>(qs(*c.sent)) : std::nullopt;
    EXPECT_EQ(decodeBase64Text(sent), qs(c.shown)) << (c.sent ? *c.sent : "none");
  }
}

// The three products take different paths: p1 has an encoded name, p2 is hidden, and p3 has a
// plain name with no description or visibility. p7 is named only in productIds, so it can reach
// the removal list only from there. The keys of data stand in the order the record writes them,
// which the round trip test compares.
constexpr const char* kMessage =
    R"({"event":"change_product","result":{"catalogType":"product","data":{)"
    R"("channels":["pos","web"],"categoryId":"c1","action":"update","products":[)"
    R"({"id":"p1","name":"TGF0dGU=","description":"TcO0IHThuqM=","visibility":"visible"},)"
    R"({"id":"p2","name":"Q8OgIHBow6o=","visibility":"hidden"},)"
    R"({"id":"p3","name":"Plain name"}],)"
    R"("visibility":"visible","name":"VHLDoCBz4buvYQ==","priority":2.0,"productIds":["p7"],)"
    R"("jsonPriority":[{"shopId":"s1","channel":"pos","priority":1}]}}})";

// The round trip compares records, not text, so it does not depend on how a number such as 2.0 is
// spelled when written again.
TEST(PublishProductEventTest, DecodesTheMessageAndWritesItBack) {
  const PublishProductEvent message = parsePublishProductEvent(kMessage);
  EXPECT_EQ(message.event, ProductEventEnum::change_product);
  // Stops the test here if a level is missing, because the next line dereferences both.
  ASSERT_TRUE(message.result && message.result->data);
  const PublishProductData& data = *message.result->data;
  EXPECT_EQ(data.channels, (std::vector<ChannelEnum>{ChannelEnum::pos, ChannelEnum::web}));
  EXPECT_EQ(data.action, CatalogActionEnum::update);
  EXPECT_EQ(data.priority, 2);
  EXPECT_EQ(data.products.size(), 3u);
  EXPECT_EQ(data.name, qs("VHLDoCBz4buvYQ=="));  // still encoded in the record

  const PublishProductEvent again = PublishProductEvent::fromJson(message.toJson());
  EXPECT_EQ(again, message);
  // Holds its own copy of the nested value, so it stays valid after the object built by toJson()
  // is gone.
  const Json data_json = message.toJson()["result"]["data"];
  std::vector<std::string> keys;
  // The expected order is not alphabetical, so this also needs a Json type that iterates keys in
  // insertion order.
  for (const auto& [key, value] : data_json.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"channels", "categoryId", "action", "products", "visibility",
                                      "name", "priority", "productIds", "jsonPriority"}));
  // Unset fields are written as null, not left out.
  EXPECT_EQ(dumpJson(PublishProductEvent{}.toJson()), R"({"event":null,"result":null})");
  EXPECT_EQ(dumpJson(PublishProductRes{}.toJson()), R"({"catalogType":null,"data":null})");
}

// An unknown name in a single field of data, such as the visibility "secret", reads as none, and
// null lists read as empty. The same leniency does not reach inside lists: an unknown channel, or
// an unknown visibility on a product, fails the whole message.
TEST(PublishProductEventTest, LenientAndFailingFields) {
  const PublishProductEvent lenient = parsePublishProductEvent(
      R"({"event":"rename_product","result":{"catalogType":"menu","data":{"action":"move",)"
      R"("visibility":"secret","channels":null,"products":null,"productIds":null}}})");
  EXPECT_FALSE(lenient.event);
  EXPECT_FALSE(lenient.result->catalogType);
  EXPECT_FALSE(lenient.result->data->action);
  EXPECT_FALSE(lenient.result->data->visibility);
  EXPECT_TRUE(lenient.result->data->channels.empty());

  // The failure text is a kind and a path with zero-based indexes, so "kiosk" in second place is
  // reported at channels[1]. Broken JSON fails before any field is reached, which leaves the path
  // empty.
  const struct {
    const char* text;
    const char* failure;
  } failing[] = {
      {R"({"result":{"data":{"channels":["pos","kiosk"]}}})", "format at result.data.channels[1]"},
      {R"({"result":{"data":{"channels":[null]}}})", "type at result.data.channels[0]"},
      {R"({"result":{"data":{"products":[{"visibility":"gone"}]}}})",
       "format at result.data.products[0].visibility"},
      {R"({"result":{"data":{"productIds":[1]}}})", "type at result.data.productIds[0]"},
      {R"({"result":"x"})", "type at result"},
      {R"({"result":{"data":{"name":1}}})", "type at result.data.name"},
      {R"({"event":)", "syntax at "},
  };
  for (const auto& c : failing)
    EXPECT_EQ(decodeFailure([&] { parsePublishProductEvent(c.text); }), c.failure) << c.text;
}

// Vectors compare by position, so the expected lists below fix the order of the ids as well as
// their presence.
std::vector<QString> ids(std::initializer_list<const char*> list) {
  std::vector<QString> out;
  for (const char* id : list) out.push_back(qs(id));
  return out;
}

// Hidden p2 leaves the products and joins the removals, behind p7 from productIds. It still counts
// in itemIds, which keeps the message order. The catalogue type is product, so no category is
// built although categoryId is set.
TEST(CatalogueChangeTest, ProductChangeDecodesNamesAndRemovesHiddenProducts) {
  const auto change = readCatalogueChange(parsePublishProductEvent(kMessage));
  ASSERT_TRUE(change);
  EXPECT_FALSE(change->isCategory);
  EXPECT_FALSE(change->isRemoval);
  EXPECT_EQ(change->categoryId, qs("c1"));
  ASSERT_EQ(change->products.size(), 2u);
  EXPECT_EQ(change->products[0].name, qs("Latte"));
  EXPECT_EQ(change->products[0].description, qs("Mô tả"));
  EXPECT_EQ(change->products[1].name, qs("Plain name"));
  EXPECT_EQ(change->products[1].description, QString());  // missing gives the empty text
  EXPECT_EQ(change->removedProductIds, ids({"p7", "p2"}));
  EXPECT_EQ(change->itemIds, ids({"p1", "p2", "p3"}));
  EXPECT_FALSE(change->category);
}

TEST(CatalogueChangeTest, WhichMessagesChangeWhat) {
  const auto change = [](const char* text) {
    return readCatalogueChange(parsePublishProductEvent(text));
  };
  // A change needs the event change_product, a result and its data. The delete events give none
  // even with data present.
  EXPECT_FALSE(change(R"({"event":"delete_product","result":{"data":{}}})"));
  EXPECT_FALSE(change(R"({"event":"delete_category","result":{"data":{}}})"));
  EXPECT_FALSE(change(R"({"result":{"data":{}}})"));
  EXPECT_FALSE(change(R"({"event":"change_product"})"));
  EXPECT_FALSE(change(R"({"event":"change_product","result":{"catalogType":"product"}})"));

  // Removal by action, by hidden visibility, by channels without pos.
  for (const char* data :
       {R"({"channels":["pos"],"action":"delete")", R"({"channels":["pos"],"visibility":"hidden")",
        R"({"channels":["web"],"action":"create")", R"({"channels":[])"}) {
    // Each fragment leaves its object open; the appended text adds the ids and closes data, result
    // and the message.
    const std::string product = std::string(R"({"event":"change_product","result":{"data":)") +
                                data + R"(,"productIds":["p7"],"products":[{"id":"p1"}]}}})";
    const auto removal = change(product.c_str());
    ASSERT_TRUE(removal) << data;
    EXPECT_TRUE(removal->isRemoval) << data;
    EXPECT_TRUE(removal->products.empty()) << data;
    // In a product removal the listed products go too, although p1 itself is not hidden.
    EXPECT_EQ(removal->removedProductIds, ids({"p7", "p1"})) << data;
  }

  // A category removal differs: only productIds are removed, and p1, listed under the category, is
  // not.
  const auto webOnly = change(
      R"({"event":"change_product","result":{"catalogType":"category","data":{"categoryId":"c1",)"
      R"("channels":["web"],"name":"RHJpbmtz","productIds":["p7"],"products":[{"id":"p1"}]}}})");
  ASSERT_TRUE(webOnly);
  EXPECT_TRUE(webOnly->isCategory);
  EXPECT_TRUE(webOnly->isRemoval);
  EXPECT_FALSE(webOnly->category);
  EXPECT_TRUE(webOnly->products.empty());
  EXPECT_EQ(webOnly->removedProductIds, ids({"p7"}));
}

// Visibility "unavailable" does not make this a removal, unlike "hidden". The category's itemIds
// keep hidden p2, while products holds only p1 and p2 goes to the removals.
TEST(CatalogueChangeTest, CategoryChangeBuildsTheCategory) {
  const auto change = readCatalogueChange(parsePublishProductEvent(
      R"({"event":"change_product","result":{"catalogType":"category","data":{"categoryId":"c1",)"
      R"("channels":["pos"],"action":"create","visibility":"unavailable","name":"Drinks & more",)"
      R"("products":[{"id":"p1","name":"TGF0dGU="},{"id":"p2","visibility":"hidden"}],)"
      R"("jsonPriority":[{"shopId":"s1","channel":"pos","priority":1}]}}})"));
  ASSERT_TRUE(change && change->category);
  // Fields not set here keep their defaults, so the comparison also fails if the reader fills in
  // something else, such as an image.
  Category expected;
  expected.id = qs("c1");
  expected.name = qs("Drinks & more");  // plain text is shown as sent
  expected.visibility = ItemVisibilityEnum::unavailable;
  expected.itemIds = ids({"p1", "p2"});
  expected.jsonPriority = {CategoryPriority{qs("s1"), ChannelEnum::pos, 1}};
  EXPECT_EQ(*change->category, expected);
  ASSERT_EQ(change->products.size(), 1u);
  EXPECT_EQ(change->products[0].name, qs("Latte"));
  EXPECT_EQ(change->removedProductIds, ids({"p2"}));
}

}  // namespace
}  // namespace zelmora
