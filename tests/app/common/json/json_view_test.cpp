// The fast parser's document reads as the tree does (number kinds, repeated keys, strings), and
// whatever it refuses goes to the tree parser, so every text gives the tree's value or error.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_slots.h"

using namespace zelmora;

namespace {

std::string deep(int levels, const char* open, const char* close, const char* inner) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += inner;
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

// Leading white space that puts a text on the fast parser's side of the rule.
std::string padded(const std::string& text) {
  return std::string(kFastParseMinBytes, ' ') + text;
}

// The tree parser's verdict: its value as text, or its error.
std::string treeOutcome(const std::string& text) {
  try {
    return dumpJson(parseJson(padded(text)));
  } catch (const JsonError& e) {
    return e.what();
  }
}

// The same through the rule (readJsonText).
std::string ruleOutcome(const std::string& text) {
  try {
    return readJsonText(padded(text), [](JsonView root) { return dumpJson(root.toJson()); });
  } catch (const JsonError& e) {
    return e.what();
  }
}

TEST(JsonViewTest, TheFastDocumentReadsEveryValueAsTheTreeDoes) {
  const std::vector<std::string> texts = {
      R"({"u":1,"s":-1,"r":1.0,"z":-0,"nz":-0.0,"big":18446744073709551615,"i64":-9223372036854775808})",
      R"({"t":"\u0000 \u00e9 \ud83d\ude00 \"q\" \\","e":"","a":[true,false,null,[],{}]})",
      R"({"a":1,"b":2,"a":3})",
      R"("only a text")",
      "12",
      "1e-400",
      " [ 1 , 2.5e3 , -4E-2 ] ",
      deep(255, "[", "]", "1"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    const auto fast = FastJsonDocument::parse(text);
    ASSERT_TRUE(fast);
    const Json tree = parseJson(text);
    EXPECT_EQ(dumpJson(fast->root().toJson()), dumpJson(tree));
    EXPECT_EQ(fast->root().kind(), JsonView(tree).kind());
    EXPECT_EQ(ruleOutcome(text), treeOutcome(text));
  }
}

TEST(JsonViewTest, NumberKindsAndRepeatedKeysFollowTheTree) {
  const auto fast = FastJsonDocument::parse(
      R"({"u":7,"s":-7,"r":7.0,"big":18446744073709551615,"k":1,"k":null,"m":1,"m":2})");
  ASSERT_TRUE(fast);
  const JsonReader r(fast->root());
  struct Case {
    const char* key;
    JsonView::Kind kind;
  };
  for (const Case& c :
       {Case{"u", JsonView::Kind::unsignedInt}, Case{"s", JsonView::Kind::signedInt},
        Case{"r", JsonView::Kind::real}, Case{"big", JsonView::Kind::unsignedInt}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(r.value(c.key));
    EXPECT_EQ(r.value(c.key)->kind(), c.kind);
  }
  EXPECT_EQ(r.get<std::uint64_t>("big", 0), 18446744073709551615ull);
  EXPECT_EQ(r.get<int>("r", 0), 7);
  EXPECT_EQ(r.get<double>("s", 0), -7.0);
  // The last of repeated keys wins: a null hides the earlier value.
  EXPECT_FALSE(r.has("k"));
  EXPECT_EQ(r.get<int>("m", 0), 2);
  EXPECT_EQ(fast->root().member("m")->signedInt(), 2);
  // A range error names the value as the tree decode does.
  const Json tree = parseJson(R"({"big":18446744073709551615})");
  std::string fromTree, fromFast;
  try {
    (void)JsonReader(tree).require<std::int64_t>("big");
  } catch (const JsonError& e) {
    fromTree = e.what();
  }
  try {
    (void)r.require<std::int64_t>("big");
  } catch (const JsonError& e) {
    fromFast = e.what();
  }
  EXPECT_FALSE(fromFast.empty());
  EXPECT_EQ(fromFast, fromTree);
}

// Readers find members of a fast document by a short tag of the key and a word-wise compare:
// keys of every length around those words, and keys that differ only past them, are each found
// under their own name, by a reader and by the slots alike, as in the tree.
TEST(JsonViewTest, KeysOfEveryLengthAreFoundUnderTheirOwnNameOnly) {
  const std::vector<std::string> keys = {"",
                                         "a",
                                         "ab",
                                         "abcdef",
                                         "abcdefg",
                                         "abcdefX",
                                         "abcdefgh",
                                         "abcdefgX",
                                         "abcdefgh1",
                                         "abcdefgh2",
                                         "Xbcdefgh1",
                                         "abcdefghijklmnop",
                                         "abcdefghijklmnoX",
                                         "abcdefghijklmnopq",
                                         "abcdefghijklmnopX",
                                         "đơn vị",
                                         "đơn vị tính"};
  Json tree = Json::object();
  for (std::size_t i = 0; i < keys.size(); ++i) tree[keys[i]] = static_cast<int>(i);
  const std::string text = dumpJson(tree);
  const auto fast = FastJsonDocument::parse(text);
  ASSERT_TRUE(fast);
  const JsonReader reader(fast->root());
  std::vector<std::string_view> names(keys.begin(), keys.end());
  names.push_back("abcdefgh3");  // absent: shares the first eight bytes of two keys
  const JsonSlots found(fast->root(), names);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i]);
    ASSERT_TRUE(reader.value(keys[i]));
    EXPECT_EQ(reader.value(keys[i])->unsignedInt(), i);
    ASSERT_TRUE(found[i]);
    EXPECT_EQ(found[i]->unsignedInt(), i);
    EXPECT_EQ(fast->root().member(keys[i])->unsignedInt(), i);
  }
  EXPECT_FALSE(reader.value("abcdefgh3"));
  EXPECT_FALSE(found[keys.size()]);
  EXPECT_FALSE(reader.value("abcdefghijklmnopqX"));
}

// Texts the fast parser refuses: the tree decides, whether it reads them or names the error.
TEST(JsonViewTest, RefusedTextsGetTheTreeParsersValueOrError) {
  const std::vector<std::string> texts = {
      "\xEF\xBB\xBF[1]",        // byte-order mark
      "100000000000000000000",  // beyond 64 bits: a real in the tree
      "-9223372036854775809",
      deep(256, R"({"a":)", "}", "1"),  // at the depth limit
      deep(257, "[", "]", ""),          // past it
      "[1,]",
      R"("\ud800")",
      "\"\xff\"",
      "1e400",
      R"({"a":[1,2)",
      "[1] x",
      "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_EQ(ruleOutcome(text), treeOutcome(text));
  }
}

// A text read in place (room past its end, whatever those bytes are) reads and refuses as a
// copied one, and its document keeps nothing of the caller's buffer.
TEST(JsonViewTest, ATextReadInPlaceReadsAsACopiedOneAndOutlivesItsBuffer) {
  const std::vector<std::string> texts = {
      R"({"name":"Cà phê \"đá\"","price":25000.5,"sizes":[{"id":"s"}],"n":null})",
      R"({"a":"x)",  // a string cut at the end
      "[1,2",
      "[12345678",
      "1e400",
      deep(257, "[", "]", ""),
  };
  for (const std::string& text : texts) {
    for (const char room : {' ', '"', '\\', '1', ']', '\0'}) {
      SCOPED_TRACE(text.substr(0, 40) + " room " + std::to_string(int(room)));
      std::string buffer = text + std::string(FastJsonDocument::kPadding, room);
      const auto inPlace =
          FastJsonDocument::parse(std::string_view(buffer.data(), text.size()), buffer.size());
      const auto copied = FastJsonDocument::parse(text);
      ASSERT_EQ(bool(inPlace), bool(copied));
      if (!copied) continue;
      const std::string expected = dumpJson(copied->root().toJson());
      std::fill(buffer.begin(), buffer.end(), 'x');
      EXPECT_EQ(dumpJson(inPlace->root().toJson()), expected);
    }
  }
  // Too little room: copied, and just as independent of the buffer.
  const std::string text = R"({"name":"kept"})";
  std::string buffer = text + std::string(FastJsonDocument::kPadding - 1, ' ');
  const auto shortRoom =
      FastJsonDocument::parse(std::string_view(buffer.data(), text.size()), buffer.size());
  std::fill(buffer.begin(), buffer.end(), 'x');
  ASSERT_TRUE(shortRoom);
  EXPECT_EQ(shortRoom->root().member("name")->string(), "kept");
}

// The thread's parser is reused once a document is gone: documents alive at the same time, a
// larger text after a smaller one and a text after a refused one each read as the tree does.
TEST(JsonViewTest, DocumentsReadTheirOwnTextWhileOthersLiveOrAfterThem) {
  auto list = [](int n, const char* word) {
    std::string text = "[";
    for (int i = 0; i < n; ++i)
      text += (i ? ",{\"" : "{\"") + std::string(word) + "\":" + std::to_string(i) + "}";
    return text + "]";
  };
  const std::string small = list(10, "a"), other = list(20, "b"), large = list(50'000, "c");
  auto same = [](const std::unique_ptr<FastJsonDocument>& document, const std::string& text) {
    ASSERT_TRUE(document);
    EXPECT_EQ(dumpJson(document->root().toJson()), dumpJson(parseJson(text)));
  };
  auto first = FastJsonDocument::parse(small);
  auto second = FastJsonDocument::parse(other);  // while the first lives
  same(first, small);
  same(second, other);
  first.reset();
  auto third = FastJsonDocument::parse(large);  // grows the parser the first gave back
  same(third, large);
  same(second, other);
  third.reset();
  EXPECT_FALSE(FastJsonDocument::parse("[1,"));
  same(FastJsonDocument::parse(small), small);
  EXPECT_FALSE(FastJsonDocument::parse(deep(257, "[", "]", "")));  // the depth limit holds
}

}  // namespace
