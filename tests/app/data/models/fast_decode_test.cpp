// Records decoded from the fast parser's document are the records the tree decode gives, and a
// text that fails fails with the same error: on every fixture, and on every fixture with each
// value replaced by one of another type or removed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/data/models/customer.h"
#include "app/data/models/discount.h"
#include "app/data/models/extra_fee.h"
#include "app/data/models/gift_card.h"
#include "app/data/models/kds_order.h"
#include "app/data/models/order.h"
#include "app/data/models/order_print.h"
#include "app/data/models/order_transaction.h"
#include "app/data/models/payment_setting.h"
#include "app/data/models/pos_order.h"
#include "app/data/models/product.h"
#include "app/data/models/responses/refund_responses.h"
#include "app/data/models/serving_order.h"
#include "app/data/models/shift.h"
#include "app/data/models/shift_model.h"
#include "tests/app/data/models/model_test_support.h"
#include "tests/support/test_paths.h"

using namespace zelmora;

namespace {

std::string readFile(const std::string& relative) {
  std::ifstream in(zelmora_test::fixturesDir().toStdString() + "/models/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a decode gave: the record's text (or "decoded" for records without an encoder) and the
// record itself for comparison, or the error.
template <class T>
struct Outcome {
  std::optional<T> record;
  std::string text;
};

template <class T>
Outcome<T> decodeView(JsonView root) {
  Outcome<T> out;
  try {
    out.record = JsonCodec<T>::decode(root);
    if constexpr (JsonEncodableRecord<T>)
      out.text = dumpJson(out.record->toJson());
    else
      out.text = "decoded";
  } catch (const JsonError& e) {
    out.text = e.what();
  }
  return out;
}

// Decodes `text` through both parsers; fails the test where they differ. Returns whether the
// fast parser took the text (it may refuse, and then the tree decides).
template <class T>
bool expectSameDecode(const std::string& text, const std::string& label) {
  const auto fast = FastJsonDocument::parse(text);
  if (!fast) return false;
  const Json tree = parseJson(text);
  const Outcome<T> expected = decodeView<T>(JsonView(tree));
  const Outcome<T> got = decodeView<T>(fast->root());
  EXPECT_EQ(got.text, expected.text) << label;
  EXPECT_EQ(got.record, expected.record) << label;
  return true;
}

// Every node of `json` by its pointer, parents first.
void collectPointers(const Json& json, const Json::json_pointer& at,
                     std::vector<Json::json_pointer>& out) {
  out.push_back(at);
  if (json.is_object())
    for (const auto& [key, value] : json.items()) collectPointers(value, at / key, out);
  else if (json.is_array())
    for (size_t i = 0; i < json.size(); ++i) collectPointers(json[i], at / i, out);
}

using DecodeCheck = std::function<bool(const std::string& text, const std::string& label)>;

struct FixtureCase {
  const char* file;
  DecodeCheck check;
};

template <class T>
FixtureCase fixture(const char* file) {
  return {file, &expectSameDecode<T>};
}

const std::vector<FixtureCase>& fixtures() {
  static const std::vector<FixtureCase> cases = {
      fixture<Product>("fixtures/catalogue/product_full.json"),
      fixture<Coupon>("fixtures/coupon.json"),
      fixture<Discount>("fixtures/discount.json"),
      fixture<Order>("fixtures/order.json"),
      fixture<PosOrder>("fixtures/pos_order.json"),
      fixture<KdsOrder>("fixtures/kds_order.json"),
      fixture<OrderTransaction>("fixtures/order_transaction.json"),
      fixture<OrderPrint>("fixtures/order_print.json"),
      fixture<Customer>("fixtures/customer.json"),
      fixture<CustomerAttributeDefinition>("fixtures/attribute_definition.json"),
      fixture<ExtraFee>("fixtures/extra_fee.json"),
      fixture<GiftCardCode>("fixtures/gift_card_code.json"),
      fixture<PaymentSetting>("fixtures/payment_setting.json"),
      fixture<Shift>("fixtures/shift.json"),
      fixture<ShiftModel>("fixtures/shift_model.json"),
      fixture<ServingOrderRes<ServingItemProduct>>("fixtures/serving_by_product.json"),
      fixture<TransactionRefundRes>("fixtures/transaction_refund_res.json"),
      fixture<ItemToToRefundRes>("fixtures/item_to_refund_res.json"),
      fixture<RefundRes>("fixtures/refund_res.json"),
  };
  return cases;
}

TEST(FastDecodeTest, EveryFixtureGivesTheSameRecordsAndErrorsAsTheTreeDecode) {
  const std::vector<Json> replacements = {
      Json(nullptr), Json("x"),          Json(-7),
      Json(2.5),     Json("2026-13-01"), Json(18446744073709551615ull),
      Json::array(), Json::object(),     Json(true),
  };
  for (const FixtureCase& c : fixtures()) {
    const std::string original = readFile(c.file);
    ASSERT_FALSE(original.empty()) << c.file;
    ASSERT_TRUE(c.check(original, c.file)) << c.file << ": the fast parser refused it";

    // Each variant is made in place and undone after its check: a copy of the whole tree per
    // variant was most of this test's time.
    Json tree = parseJson(original);
    std::vector<Json::json_pointer> pointers;
    collectPointers(tree, Json::json_pointer(), pointers);
    for (const Json::json_pointer& at : pointers) {
      if (at.empty()) continue;
      Json& node = tree[at];
      const Json kept = node;
      for (const Json& replacement : replacements) {
        node = replacement;
        c.check(dumpJson(tree),
                std::string(c.file) + " " + at.to_string() + " = " + replacement.dump());
      }
      node = kept;
      Json& parent = tree[at.parent_pointer()];
      const Json before = parent;
      if (parent.is_object())
        parent.erase(at.back());
      else
        parent.erase(std::stoul(at.back()));
      c.check(dumpJson(tree), std::string(c.file) + " without " + at.to_string());
      parent = before;
    }
  }
}

// A list of records through the list codec: the index joins the path in both decodes.
TEST(FastDecodeTest, AListNamesTheFailingIndexAlike) {
  const Json product = parseJson(readFile("fixtures/catalogue/product_full.json"));
  Json list = Json::array({product, product, product});
  list[2]["productSizes"][0]["price"] = "12";
  EXPECT_TRUE(expectSameDecode<std::vector<Product>>(dumpJson(list), "list"));
  try {
    (void)decodeJson<std::vector<Product>>(FastJsonDocument::parse(dumpJson(list))->root());
    ADD_FAILURE() << "decoded";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.path(), "[2].productSizes[0].price");
    EXPECT_EQ(e.kind(), JsonError::Kind::type);
  }
}

// Mutated fixture texts (bytes flipped, cut, repeated, structural or invalid UTF-8 bytes put
// in): the fast parser never accepts what the tree refuses, and whatever it accepts reads and
// decodes as the tree does, whether it copies the text or reads it in place. ZELMORA_FUZZ_SECONDS
// runs it for that long instead of a few rounds.
TEST(FastDecodeTest, MutatedTextsDecodeAlikeOrFailCleanly) {
  const char* seconds = std::getenv("ZELMORA_FUZZ_SECONDS");
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 0);
  const int rounds = seconds ? std::numeric_limits<int>::max() : 3000;
  std::mt19937 random(20261216);
  using namespace std::string_literals;
  const std::string alphabet = "{}[],:\"\\0123456789eE.+- \t\nntfalsrue\x00\xc3\xa9\xff\xed\xa0"s;
  std::vector<std::string> corpus;
  for (const FixtureCase& c : fixtures()) corpus.push_back(readFile(c.file));
  long accepted = 0;
  long runs = 0;
  for (int round = 0; round < rounds; ++round) {
    if (seconds && std::chrono::steady_clock::now() > until) break;
    const size_t which = random() % corpus.size();
    std::string text = corpus[which];
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = random() % text.size();
      switch (random() % 6) {
        case 0:
          text[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          text.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        case 2:
          text.erase(at, 1 + random() % 16);
          break;
        case 3:
          text.resize(at);
          break;
        case 4:
          text.insert(at, text.substr(at, 1 + random() % 64));
          break;
        default:
          text[at] = char(text[at] ^ (1 << (random() % 8)));
      }
    }
    ++runs;
    std::string treeError;
    std::optional<Json> tree;
    try {
      tree = parseJson(text);
    } catch (const JsonError& e) {
      treeError = e.what();
    }
    const auto fast = FastJsonDocument::parse(text);
    // Read in place too, as large answers are, with any bytes in the room past the text.
    std::string buffer = text;
    for (size_t i = 0; i < FastJsonDocument::kPadding; ++i)
      buffer += alphabet[random() % alphabet.size()];
    const auto inPlace =
        FastJsonDocument::parse(std::string_view(buffer.data(), text.size()), buffer.size());
    ASSERT_EQ(bool(inPlace), bool(fast)) << "round " << round;
    if (!fast) continue;
    ++accepted;
    ASSERT_EQ(dumpJson(inPlace->root().toJson()), dumpJson(fast->root().toJson()))
        << "round " << round;
    ASSERT_TRUE(tree) << "the fast parser took a text the tree refuses (" << treeError
                      << "), seed round " << round;
    ASSERT_EQ(dumpJson(fast->root().toJson()), dumpJson(*tree)) << "round " << round;
    fixtures()[which].check(text, "round " + std::to_string(round));
    if (::testing::Test::HasFailure()) break;
  }
  std::printf("%ld mutated texts, %ld read by the fast parser\n", runs, accepted);
  EXPECT_GT(accepted, 0);
}

}  // namespace
