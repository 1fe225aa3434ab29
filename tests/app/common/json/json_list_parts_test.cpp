// Long lists are decoded in parts on several threads: the parts cover the list in order, the
// earliest failure is the one thrown, and lists inside a part are not split again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/json/json_list_parts.h"

using namespace zelmora;

namespace {

// [0,1,...,n-1] with the elements at `texts` written as texts; padded to be read fast.
std::unique_ptr<FastJsonDocument> numbers(std::size_t n, const std::vector<std::size_t>& texts) {
  std::string text(kFastParseMinBytes, ' ');
  text += '[';
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    const bool asText = std::find(texts.begin(), texts.end(), i) != texts.end();
    text += asText ? "\"" + std::to_string(i) + "\"" : std::to_string(i);
  }
  text += ']';
  auto document = FastJsonDocument::parse(text);
  EXPECT_TRUE(document);
  return document;
}

using Part = std::vector<std::int64_t>;

Part decodeNumbers(JsonView::ElementIterator it, std::size_t end) {
  Part part;
  for (; it.index() < end; ++it) {
    try {
      part.push_back(JsonCodec<std::int64_t>::decode(*it));
    } catch (JsonError& e) {
      e.prependIndex(it.index());
      throw;
    }
  }
  return part;
}

std::size_t expectedParts(std::size_t n) {
  const unsigned threads = std::min(8u, std::thread::hardware_concurrency());
  return n < json_parts::kMinElements || threads < 2 ? 1 : threads;
}

TEST(JsonListPartsTest, PartsCoverTheListInOrder) {
  for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(100),
                              json_parts::kMinElements, std::size_t(10'001)}) {
    SCOPED_TRACE(n);
    const auto document = numbers(n, {});
    const std::vector<Part> parts =
        decodeListInParts<Part>(document->root().elements(), decodeNumbers);
    EXPECT_EQ(parts.size(), n == 0 ? 1 : expectedParts(n));
    std::vector<std::int64_t> all;
    for (const Part& part : parts) all.insert(all.end(), part.begin(), part.end());
    ASSERT_EQ(all.size(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(all[i], std::int64_t(i));
  }
}

TEST(JsonListPartsTest, TheEarliestFailureIsThrown) {
  // A failure near the end (a later part) and one in an earlier part: the earlier one is thrown,
  // as a decode on one thread would stop there.
  const auto document = numbers(10'000, {9'990, 3'001, 3'500});
  try {
    decodeListInParts<Part>(document->root().elements(), decodeNumbers);
    ADD_FAILURE() << "a list with texts for numbers was decoded";
  } catch (const JsonError& e) {
    EXPECT_EQ(e.path(), "[3001]");
  }
}

TEST(JsonListPartsTest, AListInsideAPartIsOnePart) {
  const auto outer = numbers(10'000, {});
  const auto inner = numbers(10'000, {});
  std::atomic<int> nestedSplits{0};
  decodeListInParts<Part>(outer->root().elements(),
                          [&](JsonView::ElementIterator it, std::size_t end) {
                            EXPECT_TRUE(json_parts::insidePart());
                            if (json_parts::partStarts(inner->root().elements()).size() > 1)
                              ++nestedSplits;
                            return decodeNumbers(it, end);
                          });
  EXPECT_EQ(nestedSplits.load(), 0);
  EXPECT_FALSE(json_parts::insidePart());
}

}  // namespace
