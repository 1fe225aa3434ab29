/*
 * Turns a receipt template and a JSON map into finished HTML. `bindOffline` merges a template
 * record and a payload into one map and passes it to `bind`, which runs `bindText`. There the
 * block tags are expanded first, recursively and with a scope per loop element; then placeholders
 * are filled, leftovers of empty values are removed, and the footer and font styles are added.
 * Every step reads the same map, and one `Binder` counts the work of a whole run. Problems are
 * thrown as exceptions inside and caught in the public methods, which return a fallback instead.
 */
#include "app/data/printing/receipt_data_binder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/json/number_text.h"
#include "app/common/utils/logger.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// The binder works on UTF-8 bytes: every marker and pattern character is ASCII, and the
// whitespace classes below are spelled out as their UTF-8 sequences.
using View = std::string_view;
constexpr std::size_t npos = std::string::npos;

// Raised when a template or its data cannot be bound, or a limit is passed. It derives from
// `std::runtime_error` so that the `std::exception` handlers of the public methods catch it along
// with the library's own errors.
struct BindError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- Whitespace -----------------------------------------------------------------------------

// Byte length of the whitespace character at `i`, 0 for none. `trimSet` adds U+0085, which
// trimming removes but the patterns' \s does not match.
std::size_t spaceAt(View s, std::size_t i, bool trimSet) {
  // An index at or past the end counts as no whitespace, so the skipping loops need no bounds
  // check of their own.
  if (i >= s.size()) return 0;
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  // Other ASCII characters and stray continuation bytes leave here; no valid multi-byte sequence
  // starts below 0xC2.
  if (c < 0xC2) return 0;
  // Bytes past the end read as 0, which equals none of the expected continuation bytes. A sequence
  // cut off by the end of the view is therefore not whitespace.
  const auto at = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
  };
  switch (c) {
    case 0xC2:  // U+00A0, U+0085
      return at(1) == 0xA0 || (trimSet && at(1) == 0x85) ? 2 : 0;
    case 0xE1:  // U+1680
      return at(1) == 0x9A && at(2) == 0x80 ? 3 : 0;
    case 0xE2:
      if (at(1) == 0x80) {  // U+2000..U+200A, U+2028, U+2029, U+202F
        const unsigned d = at(2);
        return (d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF ? 3 : 0;
      }
      return at(1) == 0x81 && at(2) == 0x9F ? 3 : 0;  // U+205F
    case 0xE3:                                        // U+3000
      return at(1) == 0x80 && at(2) == 0x80 ? 3 : 0;
    case 0xEF:  // U+FEFF
      return at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
    default:
      return 0;
  }
}

// Byte length of the trimming whitespace character that ends `s`, 0 for none.
std::size_t spaceBefore(View s) {
  // UTF-8 cannot be read backwards directly, so a start is tried one, two and three bytes before
  // the end, and the length found must reach exactly to the end. For "x" plus U+00A0 (78 C2 A0)
  // the try at A0 gives 0 and the one at C2 gives 2.
  const std::size_t n = s.size();
  if (n >= 1 && spaceAt(s, n - 1, true) == 1) return 1;
  if (n >= 2 && spaceAt(s, n - 2, true) == 2) return 2;
  if (n >= 3 && spaceAt(s, n - 3, true) == 3) return 3;
  return 0;
}

// The result is a view into the same bytes, so the text passed in must outlive it.
View trim(View s) {
  while (const std::size_t k = spaceAt(s, 0, true)) s.remove_prefix(k);
  while (const std::size_t k = spaceBefore(s)) s.remove_suffix(k);
  return s;
}

bool isBlank(View s) {
  return trim(s).empty();
}

// Past a run of \s from `i`.
std::size_t skipPatternSpace(View s, std::size_t i) {
  while (const std::size_t k = spaceAt(s, i, false)) i += k;
  return i;
}

// Takes the length from the lead byte alone. A stray continuation byte counts as 1, so a scan
// still moves on, and a truncated character can give a length past the end, so the caller must
// compare its index with the size again.
std::size_t charLength(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  if (c < 0xC0) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

// Spaces, colons, hyphens and quotes are not path characters. That keeps CSS apart from
// placeholders: in "p{color:red}" the name scan stops at the colon and finds no closing brace, so
// the text stays as it is.
bool isPathChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '/' || c == '@';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// ---- Numbers --------------------------------------------------------------------------------

// A number literal: an optional sign, then digits with an optional fraction and exponent, or a
// hexadecimal integer after "0x". Integers stay integers; one beyond 64 bits reads as a real.
std::optional<Json> numberLiteral(View s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // At least one character must follow "0x". The prefix is stepped over by hand because
  // `std::from_chars` does not accept it in base 16.
  if (s.size() > i + 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(s.data() + i + 2, s.data() + s.size(), magnitude, 16);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative side reaches one further than the positive: -0x8000000000000000 is the smallest
    // 64-bit integer, while the same digits without the sign are rejected. Unlike decimal
    // integers, a hexadecimal one that is too large does not become a real.
    if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
    // Negating while still unsigned wraps around by definition, so the smallest integer comes out
    // without a signed overflow.
    const std::int64_t value =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return Json(value);
  }
  const std::size_t start = i;
  // Counts the digits on both sides of the point, so ".5" and "5." are numbers and a lone "." or
  // sign is not.
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  bool real = false;
  if (i < s.size() && s[i] == '.') {
    real = true;
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    real = true;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // An exponent needs a digit of its own: "1e" and "1e+" are no numbers.
    const std::size_t exponentStart = i;
    while (i < s.size() && isDigit(s[i])) ++i;
    if (i == exponentStart) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // The sign is left off because `std::from_chars` rejects a leading "+".
  const std::string unsignedText(s.substr(start));
  if (!real) {
    std::int64_t value = 0;
    // The minus goes back on before parsing so that the smallest 64-bit integer fits. On overflow
    // the code falls through and reads the same digits as a real.
    const std::string text = (negative ? "-" : "") + unsignedText;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size()) return Json(value);
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(unsignedText.data(), unsignedText.data() + unsignedText.size(), value);
  // A real outside the range of double, such as "1e999", is reported as an error here and counts
  // as no number.
  if (error != std::errc() || end != unsignedText.data() + unsignedText.size()) return std::nullopt;
  return Json(negative ? -value : value);
}

double numberOf(const Json& number) {
  return number.get<double>();
}

// ---- Values ---------------------------------------------------------------------------------

// A resolved path: nothing, a value inside the binding data, or a literal of the path itself.
class Value {
 public:
  Value() = default;
  // A JSON null is treated like a missing value, so callers test one case only. The value is not
  // copied: the JSON it points to must outlive this object.
  static Value of(const Json* value) {
    Value v;
    if (value && !value->is_null()) v.ref_ = value;
    return v;
  }
  static Value literal(Json value) {
    Value v;
    v.owned_ = std::move(value);
    return v;
  }
  // Null when the path has no value.
  const Json* get() const { return owned_ ? &*owned_ : ref_; }

 private:
  // Borrowed, while `owned_` holds literals. `get` works out the address on each call and none is
  // stored, so copying or moving a `Value` leaves no pointer into the old object.
  const Json* ref_ = nullptr;
  std::optional<Json> owned_;
};

// Lists and maps are written recursively, with strings unquoted: ["a", [1, null]] becomes "[a, [1,
// null]]". The text is not escaped here; that is left to the caller.
void appendText(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      out += value.get_ref<const std::string&>();
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<std::int64_t>());
      return;
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<std::uint64_t>());
      return;
    case Json::value_t::number_float:
      out += formatDouble(value.get<double>());
      return;
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const Json& element : value) {
        if (!first) out += ", ";
        first = false;
        appendText(out, element);
      }
      out += ']';
      return;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        out += it.key();
        out += ": ";
        appendText(out, it.value());
      }
      out += '}';
      return;
    }
    case Json::value_t::null:
      out += "null";  // only inside lists and maps: a null value itself prints nothing
      return;
    default:
      // Binary and discarded values end up here, and the exception ends the binding.
      throw BindError("a value of type " + std::string(value.type_name()) + " has no text");
  }
}

std::string textOf(const Json& value) {
  std::string out;
  appendText(out, value);
  return out;
}

// Both quote marks are replaced too, because the result also goes into attribute values, as in
// `qrImage`. Working byte by byte is enough: in UTF-8 no part of a multi-byte character looks like
// one of these ASCII characters.
void appendEscaped(std::string& out, View text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string escaped(View text) {
  std::string out;
  appendEscaped(out, text);
  return out;
}

// `lower` must already be in lower case; only `text` is folded.
bool equalsIgnoringAsciiCase(View text, View lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// Decides a condition that has no operator. Numbers count when above zero, so negative ones are
// false; the texts "", "0" and "false" are false, and so is an empty list. A map is true even when
// empty.
bool truthy(const Value& value) {
  const Json* v = value.get();
  if (!v) return false;
  switch (v->type()) {
    case Json::value_t::boolean:
      return v->get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return numberOf(*v) > 0;
    case Json::value_t::string: {
      const auto& text = v->get_ref<const std::string&>();
      return !isBlank(text) && !equalsIgnoringAsciiCase(text, "false") && trim(text) != "0";
    }
    case Json::value_t::array:
      return !v->empty();
    default:
      return true;
  }
}

// Reads an amount for `gt`, `lt` and their like and for `parseAmount`. A missing value, a null or
// text without a readable number is 0, so a comparison does not fail for lack of data.
double amountOf(const Json* value) {
  if (!value || value->is_null()) return 0;
  if (value->is_number()) return numberOf(*value);
  const std::string whole = textOf(*value);
  const View text = trim(whole);
  if (text.empty()) return 0;
  // Text that is a number as it stands is taken as such: "12.5" is 12.5. Only text with something
  // else in it, such as a currency sign, goes on to the separator rules below.
  if (const auto number = numberLiteral(text)) return numberOf(*number);
  std::string kept;
  for (const char c : text)
    if (isDigit(c) || c == '.' || c == ',' || c == '-') kept += c;
  if (kept.empty()) return 0;
  const auto removeAll = [&kept](char mark) { std::erase(kept, mark); };
  // One mark that only groups thousands: "50.000", "1,234".
  const auto groupsThousands = [&kept](char mark) {
    const std::size_t at = kept.find(mark);
    // A mark that occurs more than once groups thousands, and so does a single one with exactly
    // three characters after it and something before it. From "$1,234" this makes 1234, whereas
    // "12,5 kg" leaves "12,5", with one digit behind the comma, and becomes 12.5.
    return std::count(kept.begin(), kept.end(), mark) > 1 || (at > 0 && kept.size() - at - 1 == 3);
  };
  const std::size_t dot = kept.rfind('.');
  const std::size_t comma = kept.rfind(',');
  // With both marks present the later one is the decimal mark. "1.234,56 kr" keeps "1.234,56"; the
  // comma comes last, so the dots go and the comma turns into a dot, which gives 1234.56.
  if (dot != npos && comma != npos) {
    if (comma > dot) {
      removeAll('.');
      std::replace(kept.begin(), kept.end(), ',', '.');
    } else {
      removeAll(',');
    }
  } else if (comma != npos) {
    if (groupsThousands(','))
      removeAll(',');
    else
      std::replace(kept.begin(), kept.end(), ',', '.');
  } else if (dot != npos) {
    if (groupsThousands('.')) removeAll('.');
  }
  // What was kept may still be no number: "10-20 pcs" keeps "10-20", which does not parse, and the
  // amount is 0.
  const auto number = numberLiteral(kept);
  return number ? numberOf(*number) : 0;
}

// ---- Lookups --------------------------------------------------------------------------------

std::string normalised(View name) {
  // Drops underscores and folds case, so "Bank_Name" and "bankName" both become "bankname" and
  // find each other.
  std::string out;
  bool ascii = true;
  for (const char c : name) {
    if (c == '_') continue;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (ascii) return out;
  // Non-ASCII letters cannot be folded byte by byte, so the whole name is decoded and folded by
  // Qt.
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size())).toLower().toStdString();
}

// A key found in a map; `value` is null when the key holds null.
struct Match {
  // Keeps a key that holds null apart from a missing key. A null in the current map ends the
  // lookup with no value instead of letting the root map answer.
  bool found = false;
  const Json* value = nullptr;
};

Match exactKey(const Json& map, const std::string& name) {
  const auto it = map.find(name);
  if (it == map.end()) return {};
  return {true, &*it};
}

// `wanted` must already be normalised. When several keys normalise to the same name, the first in
// the map's own order wins.
Match normalisedKey(const Json& map, const std::string& wanted) {
  for (auto it = map.begin(); it != map.end(); ++it)
    if (normalised(it.key()) == wanted) return {true, &it.value()};
  return {};
}

// The maps a name is looked up in. It holds references only, so the maps must outlive it. A loop
// makes a new scope per element, while if and unless blocks keep the one around them, so "../"
// inside an if still means the map outside the enclosing loop.
struct Scope {
  const Json& current;
  const Json& root;
  const Json* parent;  // none at the top level
};

constexpr View kRootPrefix = "@root.";
constexpr View kParentPrefix = "../";
constexpr View kThisPrefix = "this.";

// Each map in turn, exact key first, then the normalised match.
Value lookupIn(std::initializer_list<const Json*> maps, View name) {
  const std::string key(name);
  const std::string wanted = normalised(name);
  for (const Json* map : maps) {
    // There is no parent at the top level, so "../name" is answered by the root map there.
    if (!map) continue;
    if (const Match m = exactKey(*map, key); m.found) return Value::of(m.value);
    if (const Match m = normalisedKey(*map, wanted); m.found) return Value::of(m.value);
  }
  return {};
}

// Literals are tried before keys, so a key called "true" or "12" is reachable only with a prefix,
// as in "@root.12". Apart from the prefixes, a path is one key: "a.b" looks for a key of exactly
// that spelling or its normalised form and does not descend into a map "a".
Value resolve(View path, const Scope& scope) {
  // The length check stops a single quote mark from matching itself as both opening and closing
  // quote.
  if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
      path.back() == path.front())
    return Value::literal(Json(std::string(path.substr(1, path.size() - 2))));
  if (path == "true") return Value::literal(Json(true));
  if (path == "false") return Value::literal(Json(false));
  if (auto number = numberLiteral(path)) return Value::literal(std::move(*number));
  if (path == "@root") return Value::of(&scope.root);
  if (path.starts_with(kRootPrefix))
    return lookupIn({&scope.root}, path.substr(kRootPrefix.size()));
  if (path.starts_with(kParentPrefix))
    return lookupIn({scope.parent, &scope.root}, path.substr(kParentPrefix.size()));
  if (path == "this") {
    // A loop element that is not a map arrives wrapped under the key "this", which is taken first.
    // For an element that is a map without such a key, "this" is the map itself.
    const Match self = exactKey(scope.current, "this");
    return Value::of(self.found && self.value && !self.value->is_null() ? self.value
                                                                        : &scope.current);
  }
  // Exact key in the current map only, with neither the normalised match nor the root map to fall
  // back on. `Value::of` turns the null pointer of a missing key into no value.
  if (path.starts_with(kThisPrefix))
    return Value::of(exactKey(scope.current, std::string(path.substr(kThisPrefix.size()))).value);
  const std::string key(path);
  // Both exact matches come before both normalised ones. With "total" in the root map and "Total"
  // in the current one, the path "total" gives the root's value.
  if (const Match m = exactKey(scope.current, key); m.found) return Value::of(m.value);
  if (const Match m = exactKey(scope.root, key); m.found) return Value::of(m.value);
  const std::string wanted = normalised(path);
  if (const Match m = normalisedKey(scope.current, wanted); m.found) return Value::of(m.value);
  if (const Match m = normalisedKey(scope.root, wanted); m.found) return Value::of(m.value);
  return {};
}

// ---- Binding --------------------------------------------------------------------------------

struct BlockKind {
  // The opening tag up to its argument. The argument runs from there to the tag's "-->".
  View marker;
  View endTag;
  // `when` stands for the if block, as `if` is a keyword.
  enum { each, unless, when } kind;
};

constexpr BlockKind kEach{"<!--#each", "<!--/each-->", BlockKind::each};
constexpr BlockKind kUnless{"<!--#unless", "<!--/unless-->", BlockKind::unless};
constexpr BlockKind kIf{"<!--#if", "<!--/if-->", BlockKind::when};
constexpr View kElse = "<!--else-->";
constexpr View kTagEnd = "-->";

std::size_t nearest(std::size_t a, std::size_t b) {
  return a < b ? a : b;  // npos is the largest size_t
}

// Expands the blocks and placeholders of one template. `blocks` runs `pass` once per block kind,
// `pass` hands each block it finds to `replace`, and `replace` calls `blocks` on the body one
// level deeper. `work_` adds up over the whole recursion, so an instance should serve one binding
// only.
class Binder {
 public:
  std::string blocks(View text, const Scope& scope, int depth) {
    if (depth > ReceiptDataBinder::kMaxBlockDepth)
      throw BindError("blocks are nested deeper than " +
                      std::to_string(ReceiptDataBinder::kMaxBlockDepth));
    // The fixed share makes rounds with a tiny or empty body cost something too. A plain body of
    // 10 bytes is charged 42 here and 18 in `variables`, so a loop over 1000 elements spends
    // 60,000.
    spend(text.size() + 32);
    // Loops must go first: their bodies are expanded with the element's scope, conditions
    // included. If the if pass came first, an if inside a loop would be decided once, with the
    // outer map, for all elements.
    std::string out = pass(text, kEach, scope, depth);
    out = pass(out, kUnless, scope, depth);
    return pass(out, kIf, scope, depth);
  }

  std::string variables(View text, const Scope& scope) {
    spend(text.size() + 8);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t open = text.find('{', i);
      if (open == npos) break;
      std::size_t j = open + 1;
      while (j < text.size() && isPathChar(text[j])) ++j;
      // Not a placeholder: the name is empty or runs into a character that is neither a path
      // character nor "}". Only the brace is copied and the search resumes right behind it, so in
      // "{{name}" the second brace still opens a placeholder.
      if (j == open + 1 || j >= text.size() || text[j] != '}') {
        out.append(text.substr(i, open + 1 - i));
        i = open + 1;
        continue;
      }
      out.append(text.substr(i, open - i));
      const Value value = resolve(text.substr(open + 1, j - open - 1), scope);
      // A path without a value prints nothing, and the placeholder disappears with it. What this
      // leaves behind, such as "()" or a lone colon, is removed later in `bindText`.
      if (value.get()) appendEscaped(out, textOf(*value.get()));
      // Checked after each value, so an oversized result stops while it grows and not only at the
      // end.
      checkOutput(out.size());
      i = j + 1;
    }
    out.append(text.substr(i));
    checkOutput(out.size());
    return out;
  }

  // Conditions put the operator first and nest in parentheses. "and (gt total 0) (not paid)"
  // splits into "and", "(gt total 0)" and "(not paid)", and the last two are evaluated by
  // recursion. `nesting` goes down by value, so parentheses in one operand do not count against
  // its neighbour.
  bool evaluate(View condition, const Scope& scope, int nesting) {
    std::string rest;  // the operand text after a "not"
    bool negated = false;
    View text = condition;
    for (;;) {
      text = trim(text);
      // The outer pair is removed only when it encloses everything. In "(a) (b)" the first
      // parenthesis closes early, and stripping would leave "a) (b".
      while (!text.empty() && text.front() == '(' && text.back() == ')' && closesAtEnd(text)) {
        if (++nesting > ReceiptDataBinder::kMaxConditionDepth)
          throw BindError("a condition is nested deeper than " +
                          std::to_string(ReceiptDataBinder::kMaxConditionDepth) + " parentheses");
        text = trim(text.substr(1, text.size() - 2));
      }
      // An empty condition is false, so what remains is the effect of the "not" words before it.
      if (text.empty()) return negated;
      const std::vector<View> tokens = tokenize(text);
      if (tokens.empty()) return negated;
      const View op = tokens.front();
      const std::size_t count = tokens.size();
      if (op == "not" && count >= 2) {
        // The rest re-tokenises to the same tokens, so a chain of "not" is taken in one go,
        // without recursion or rescanning.
        std::size_t k = 0;
        // Stops with one token left, so there is something to negate. "not not paid" flips twice
        // and goes on with "paid"; a lone "not" does not get here and is looked up as a name.
        for (; count - k >= 2 && tokens[k] == "not"; ++k) negated = !negated;
        // The tokens may be views into `rest`, so the new text is built separately and moved in
        // only after the last of them has been read.
        std::string next;
        for (std::size_t j = k; j < count; ++j) {
          if (j > k) next += ' ';
          next.append(tokens[j]);
        }
        rest = std::move(next);
        text = rest;
        continue;
      }
      bool result = false;
      if ((op == "and" || op == "or") && count >= 2) {
        const bool all = op == "and";
        // `all` is both the starting result and the operand value that keeps the loop going: "and"
        // stops at the first false operand, "or" at the first true one, and later operands are not
        // evaluated.
        result = all;
        for (std::size_t k = 1; k < count; ++k) {
          if (evaluate(tokens[k], scope, nesting) != all) {
            result = !all;
            break;
          }
        }
      } else if ((op == "eq" || op == "ne") && count >= 3) {
        // Compares the printed texts, so the number 5 equals the text "5". Operands after the
        // second are ignored.
        const bool equal = sameText(resolve(tokens[1], scope), resolve(tokens[2], scope));
        result = op == "eq" ? equal : !equal;
      } else if ((op == "gt" || op == "gte" || op == "lt" || op == "lte") && count >= 3) {
        // A missing operand reads as 0, so "gt discount 0" is false when there is no discount.
        const double a = amountOf(resolve(tokens[1], scope).get());
        const double b = amountOf(resolve(tokens[2], scope).get());
        result = op == "gt" ? a > b : op == "gte" ? a >= b : op == "lt" ? a < b : a <= b;
      } else {
        // The whole text is looked up, not just its first token. That allows key names with
        // spaces, and an operator with too few operands, such as "eq a", is also treated as a
        // name.
        result = truthy(resolve(text, scope));
      }
      return negated ? !result : result;
    }
  }

  static void checkOutput(std::size_t bytes) {
    if (bytes > ReceiptDataBinder::kMaxOutputBytes)
      throw BindError("the bound text is larger than " +
                      std::to_string(ReceiptDataBinder::kMaxOutputBytes) + " bytes");
  }

 private:
  // Charges about one unit per byte scanned. The limit is on the total because nested loops
  // multiply: three of them over 100 elements each expand the innermost body a million times, even
  // though the depth stays small.
  void spend(std::size_t units) {
    work_ += units;
    if (work_ > ReceiptDataBinder::kMaxWork)
      throw BindError("the template needs more than " +
                      std::to_string(ReceiptDataBinder::kMaxWork) + " characters of scanning");
  }

  // Replaces the blocks of one kind from left to right. `copied` marks how far the input has been
  // taken over into `out`, and `pos` where the search continues. Tags that cannot be used are
  // skipped without moving `copied`, so they are later copied out unchanged.
  std::string pass(View text, const BlockKind& kind, const Scope& scope, int depth) {
    std::string out;
    std::size_t pos = 0;
    std::size_t copied = 0;
    while (pos < text.size()) {
      const std::size_t marker = text.find(kind.marker, pos);
      if (marker == npos) break;
      const std::size_t close = text.find(kTagEnd, marker);
      if (close == npos) break;
      pos = close + kTagEnd.size();
      const std::optional<View> argument = openTagArgument(text.substr(marker, pos - marker), kind);
      if (!argument) continue;
      const std::size_t end = matchingEndTag(text, pos, kind);
      // Without a matching end tag the opening tag stays as text, and the search continues right
      // behind it, so complete blocks further on are still replaced.
      if (end == npos) continue;
      const std::string replacement =
          replace(kind, *argument, text.substr(pos, end - pos), scope, depth);
      out.append(text.substr(copied, marker - copied));
      out += replacement;
      checkOutput(out.size());
      copied = end + kind.endTag.size();
      // The replacement is not scanned again by this pass; `replace` has already expanded the
      // blocks nested in the body.
      pos = copied;
    }
    out.append(text.substr(copied));
    checkOutput(out.size());
    return out;
  }

  // The argument of an opening tag (from its marker to its first "-->"), if the tag parses.
  static std::optional<View> openTagArgument(View tag, const BlockKind& kind) {
    const std::size_t last = tag.size() - kTagEnd.size();  // where the tag's "-->" starts
    // A tag that does not parse from its first marker is tried from later ones before its "-->".
    // In "<!--#each <!--#each items-->" the first attempt fails at "<" and the second gives
    // "items".
    for (std::size_t at = tag.find(kind.marker); at != npos; at = tag.find(kind.marker, at + 1)) {
      const std::size_t afterMarker = at + kind.marker.size();
      const std::size_t start = skipPatternSpace(tag, afterMarker);
      // Whitespace must follow the marker, so "<!--#iffy-->" is not an if.
      if (start == afterMarker || start > last) continue;
      // An if or unless takes everything up to "-->", even nothing, and an empty condition is
      // false.
      if (kind.kind != BlockKind::each) return trim(tag.substr(start, last - start));
      std::size_t end = start;
      while (end < last && isPathChar(tag[end])) ++end;
      // A loop takes a single path and nothing else: "<!--#each items as x-->" does not parse and
      // stays in the text.
      if (end == start || skipPatternSpace(tag, end) != last) continue;
      return tag.substr(start, end - start);
    }
    return std::nullopt;
  }

  // Finds the end tag that belongs to the block whose body starts at `pos`, counting tags of the
  // same kind only. For "a<!--#if x-->b<!--/if-->c<!--/if-->" the depth goes 1, 2, 1, and the
  // second end tag is returned. Opening markers count by their text alone, whether or not the tag
  // would parse.
  std::size_t matchingEndTag(View text, std::size_t pos, const BlockKind& kind) {
    const std::size_t from = pos;
    int depth = 1;
    while (pos < text.size() && depth > 0) {
      const std::size_t end = text.find(kind.endTag, pos);
      if (end == npos) break;
      const std::size_t open = text.find(kind.marker, pos);
      if (open == npos || open > end) {
        if (depth == 1) {
          // The scanned stretch is charged, as every opening tag starts a search of its own that
          // can cover the same text again.
          spend(end - from);
          return end;
        }
        --depth;
        pos = end + kind.endTag.size();
      } else {
        ++depth;
        pos = open + kind.marker.size();
      }
    }
    spend(text.size() - from);
    return npos;
  }

  // The then-part and the else-part of an if or unless body, split at its top-level else.
  std::pair<View, View> splitBody(View body) {
    // Without an else the whole body is the then-part, and the empty else-part prints nothing.
    if (body.find(kElse) == npos) return {body, {}};
    spend(body.size());
    std::size_t p = 0;
    int depth = 0;
    for (;;) {
      const std::size_t elseAt = body.find(kElse, p);
      if (elseAt == npos) break;
      // Only if and unless tags are counted: the loops of this text were already expanded, because
      // the each pass runs before the others.
      const std::size_t openIf = body.find(kIf.marker, p);
      const std::size_t openUnless = body.find(kUnless.marker, p);
      const std::size_t endIf = body.find(kIf.endTag, p);
      const std::size_t endUnless = body.find(kUnless.endTag, p);
      const std::size_t open = nearest(openIf, openUnless);
      const std::size_t end = nearest(endIf, endUnless);
      // An else belongs to this block when no nested block is open and none opens or ends before
      // it. For "<!--#if b-->x<!--else-->y<!--/if--><!--else-->z" the first else is met at depth 1
      // and passed over with the nested block, and the split falls at the second, leaving "z" as
      // the else-part.
      if (depth == 0 && elseAt < open && elseAt < end)
        return {body.substr(0, elseAt), body.substr(elseAt + kElse.size())};
      // Neither left: the depth can no longer change, so no split can follow.
      if (open == npos && end == npos) break;
      // Steps over the nearest tag and adjusts the depth. `p` moves past tags and not past an
      // else, so an else inside a nested block is left behind once that block's end tag is passed.
      if (open < end) {
        p = open + (open == openIf ? kIf.marker.size() : kUnless.marker.size());
        ++depth;
      } else {
        p = end + (end == endIf ? kIf.endTag.size() : kUnless.endTag.size());
        --depth;
      }
    }
    return {body, {}};
  }

  std::string replace(const BlockKind& kind, View argument, View body, const Scope& scope,
                      int depth) {
    if (kind.kind == BlockKind::each) {
      const Value resolved = resolve(argument, scope);
      const Json* list = resolved.get();
      std::string out;
      // A loop over a missing value or over something that is not a list prints nothing.
      if (!list || !list->is_array()) return out;
      for (const Json& element : *list) {
        Json wrapped;
        const Json* context = &element;
        // `Scope` needs a map, so a plain element such as "tea" becomes {"this": "tea"}, and
        // `{this}` prints it. The wrapper lives for one round only, which is as long as `inner` is
        // used.
        if (!element.is_object()) {
          wrapped = Json::object();
          wrapped["this"] = element;
          context = &wrapped;
        }
        // The map around the loop becomes the parent, while the root stays the same at any depth.
        const Scope inner{*context, scope.root, &scope.current};
        // Blocks first, then placeholders, both with the element's scope: once the text is back in
        // the outer level, the element's keys can no longer be reached.
        const std::string expanded = blocks(body, inner, depth + 1);
        out += variables(expanded, inner);
        checkOutput(out.size());
      }
      return out;
    }
    const bool condition = evaluate(argument, scope, 0);
    // Only the chosen part is expanded, so loops and conditions in the other one do not run.
    const auto [thenPart, elsePart] = splitBody(body);
    const bool takeThen = kind.kind == BlockKind::when ? condition : !condition;
    const View chosen = takeThen ? thenPart : elsePart;
    if (chosen.empty()) return {};
    return variables(blocks(chosen, scope, depth + 1), scope);
  }

  // Whether the parenthesis that opens `text` closes at its last character.
  static bool closesAtEnd(View text) {
    // Expects `text` to start with "(". For "(a) (b)" the count is back at 0 after 3 of 7
    // characters, so the answer is false.
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '(')
        ++count;
      else if (text[i] == ')')
        --count;
      if (count == 0) return i + 1 == text.size();
    }
    return false;
  }

  // Splits at whitespace outside quotes and parentheses. `eq status "in progress"` gives three
  // tokens, the last with its quotes still on, which `resolve` later takes as the sign of a
  // literal. A group in parentheses stays one token for `evaluate` to open. The tokens are views
  // into `text`.
  std::vector<View> tokenize(View text) {
    spend(text.size());
    std::vector<View> tokens;
    char quote = 0;  // the open quote mark, 0 outside quotes
    int depth = 0;
    std::size_t start = npos;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      // A quote mark after a backslash neither opens nor closes a quote. The backslash itself
      // stays in the token.
      if ((c == '"' || c == '\'') && (i == 0 || text[i - 1] != '\\')) {
        if (!quote)
          quote = c;
        else if (c == quote)
          quote = 0;
      }
      // Parentheses inside quotes are plain text and must not change the depth.
      if (!quote) {
        if (c == '(')
          ++depth;
        else if (c == ')')
          --depth;
      }
      const std::size_t space = spaceAt(text, i, true);
      if (!quote && depth == 0 && space) {
        if (start != npos) tokens.push_back(text.substr(start, i - start));
        start = npos;
        i += space;
        continue;
      }
      if (start == npos) start = i;
      // Moves by whole characters, so a continuation byte is not examined as if it began a
      // character.
      i += space ? space : charLength(c);
    }
    // Also takes the rest of a text whose quote or parenthesis was left open, as one token.
    if (start != npos) tokens.push_back(text.substr(start));
    return tokens;
  }

  // Two missing values are equal, but a missing value differs from an empty text, so `eq note ""`
  // is false when there is no note.
  static bool sameText(const Value& a, const Value& b) {
    const Json* x = a.get();
    const Json* y = b.get();
    if (!x || !y) return !x && !y;
    return textOf(*x) == textOf(*y);
  }

  std::size_t work_ = 0;
};

// ---- Clean-up -------------------------------------------------------------------------------

// Drops "(", \s*, ")": the parentheses an empty variable leaves.
std::string withoutEmptyParentheses(View text) {
  // Turns "Tax ( ): 5" into "Tax : 5". It is a single pass: "(())" loses its inner pair and keeps
  // "()".
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '(') {
      const std::size_t j = skipPatternSpace(text, i + 1);
      if (j < text.size() && text[j] == ')') {
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// Drops a colon and the whitespace around it where an empty label left it: at the start of the
// text, after a line break, a br element or a span start tag. The colon needs whitespace after.
std::string withoutOrphanColons(View text) {
  // Gives the position behind the colon and its whitespace, or `npos` if there is no colon to
  // drop. A colon directly followed by text, or at the very end, stays, which protects times such
  // as "12:30".
  const auto colonFrom = [text](std::size_t j) -> std::size_t {
    j = skipPatternSpace(text, j);
    if (j >= text.size() || text[j] != ':') return npos;
    const std::size_t end = skipPatternSpace(text, j + 1);
    return end == j + 1 ? npos : end;
  };
  // Where each kind of lead ends when it starts at `i`, npos when it does not.
  const auto spanLead = [text](std::size_t i) -> std::size_t {
    if (text.substr(i, 5) != "<span") return npos;
    const std::size_t close = text.find('>', i + 5);
    return close == npos ? npos : close + 1;
  };
  const auto breakLead = [text](std::size_t i) -> std::size_t {
    if (text.substr(i, 3) != "<br") return npos;
    std::size_t j = skipPatternSpace(text, i + 3);
    if (j < text.size() && text[j] == '/') ++j;
    return j < text.size() && text[j] == '>' ? j + 1 : npos;
  };
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t lead = npos;
    std::size_t end = npos;
    // The first lead with an orphan colon behind it wins. The start of the text is a lead of
    // length zero, so ": 5" becomes "5".
    for (const std::size_t candidate :
         {spanLead(i), breakLead(i), text[i] == '\n' ? i + 1 : npos, i == 0 ? i : npos}) {
      if (candidate == npos) continue;
      end = colonFrom(candidate);
      if (end != npos) {
        lead = candidate;
        break;
      }
    }
    if (lead != npos) {
      // The lead itself is kept; only the colon and the whitespace around it go. "<span>:
      // 12</span>" becomes "<span>12</span>".
      out.append(text.substr(i, lead - i));
      i = end;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// ---- Footer and fonts -----------------------------------------------------------------------

const Json* firstPresent(const Json& data, std::initializer_list<const char*> keys) {
  // The order of `keys` is the order of preference, and a key that holds null is passed over like
  // a missing one.
  for (const char* key : keys) {
    const auto it = data.find(key);
    if (it != data.end() && !it->is_null()) return &*it;
  }
  return nullptr;
}

// The first present of `keys`, which must be text.
std::optional<std::string> footerValue(const Json& data, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto it = data.find(key);
    if (it == data.end() || it->is_null()) continue;
    // The first key with a value decides, and a wrong type is not skipped in favour of the next
    // key. An account number given as a JSON number therefore ends the whole binding, and `bind`
    // returns the template unbound.
    if (!it->is_string())
      throw BindError("the footer key \"" + std::string(key) + "\" holds a value of type " +
                      std::string(it->type_name()) + ", not text");
    return it->get<std::string>();
  }
  return std::nullopt;
}

std::string trimmedValue(const Json& data, std::initializer_list<const char*> keys) {
  // `trim` gives a view into a temporary, so the copy has to be made within the same expression.
  return std::string(trim(footerValue(data, keys).value_or(std::string())));
}

// Switches are on by default. Only false or the exact text "false" turns one off; a null or a 0
// leaves it on.
bool switchOn(const Json& data, const char* key) {
  const auto it = data.find(key);
  if (it == data.end()) return true;
  if (it->is_boolean()) return it->get<bool>();
  return !(it->is_string() && it->get_ref<const std::string&>() == "false");
}

bool contains(View text, View part) {
  return text.find(part) != npos;
}

// `source` is used directly as the image's address. The crossorigin attribute requests the image
// with CORS; a canvas that draws a foreign image without it refuses to export its pixels.
std::string qrImage(View source) {
  return R"(<img src=")" + escaped(source) +
         R"(" style="max-width: 300px; height: auto; display: block; margin: 0 auto;" )"
         R"(crossorigin="anonymous" />)";
}

constexpr View kQrFooterStart =
    R"(<div class="receipt-qr-footer" style="text-align: center; margin-top: 12px; )"
    R"(margin-bottom: 8px;">)";

std::string footerPieces(const Json& data, View bound) {
  // All footer values are read before any switch is looked at, so a value of the wrong type raises
  // its error even when that part of the footer is turned off.
  const std::optional<std::string> qr = footerValue(data, {"QR"});
  const std::string staticLink = trimmedValue(data, {"staticQrLink"});
  const std::string bank = trimmedValue(data, {"Bank_Name", "bankName"});
  const std::string account =
      trimmedValue(data, {"Account_Number", "accountNumber", "Account_Code", "accountCode"});
  const std::string holder = trimmedValue(data, {"Account_Name", "accountName"});
  const std::string trademark = trimmedValue(data, {"trademark", "footerTrademark", "poweredBy"});

  std::string pieces;
  // The payment footer shows the static link but also needs the key "QR" to hold text, even empty
  // text. The comparison uses the escaped link because values stand escaped in the bound page:
  // "a&b" is found there as "a&amp;b".
  if (switchOn(data, "showQR") && qr && !staticLink.empty() &&
      !contains(bound, escaped(staticLink)) && !contains(bound, "receipt-qr-footer")) {
    std::string bankBlock;
    if (!bank.empty() || !account.empty() || !holder.empty()) {
      bankBlock = R"(<div class="receipt-qr-bank-info" style="margin-top: 6px; font-size: 13px; )"
                  R"(line-height: 1.4; text-align: center;">)";
      if (!bank.empty())
        bankBlock += R"(<div style="font-weight: bold;">)" + escaped(bank) + "</div>";
      if (!account.empty()) bankBlock += "<div>" + escaped(account) + "</div>";
      if (!holder.empty()) bankBlock += "<div>" + escaped(holder) + "</div>";
      bankBlock += "</div>";
    }
    pieces += std::string(kQrFooterStart) + "\n  " + qrImage(staticLink) + "\n  " + bankBlock +
              "\n</div>\n";
  }
  const std::string invoice(trim(qr.value_or(std::string())));
  // The payment footer may already show the same code: print it once.
  if (switchOn(data, "showInvoiceQR") && !invoice.empty() && !contains(bound, escaped(invoice)) &&
      !contains(pieces, escaped(invoice)) && !contains(bound, "receipt-qr-invoice-footer")) {
    pieces += std::string(kQrFooterStart) + "\n  " + qrImage(invoice) + "\n</div>\n";
  }
  // The class name is the sign that the template already has this footer, in which case none is
  // added.
  if (!trademark.empty() && !contains(bound, "receipt-trademark-footer")) {
    const std::string line = R"(<span style="text-align: center; display: block;">)";
    pieces += R"(<div class="receipt-trademark-footer" style="text-align: center; )"
              R"(margin-top: 8px; margin-bottom: 8px; font-size: 16px; color: #666666; )"
              R"(font-weight: normal;">)"
              "\n  " +
              line + "***************</span>\n  " + line + escaped(trademark) + "</span>\n</div>\n";
  }
  return pieces;
}

std::string withFooter(const Json& data, std::string bound) {
  const std::string pieces = footerPieces(data, bound);
  if (pieces.empty()) return bound;
  const std::size_t body = bound.find("</body>");
  // The 7 is the length of "</body>", which is removed here and put back behind the pieces. Only
  // this lower-case spelling is found; otherwise the footer goes at the end of the text.
  if (body != npos) return bound.replace(body, 7, pieces + "\n</body>");
  return bound + "\n" + pieces;
}

// A font size: the value's text as a number, truncated. Sizes beyond any page do not count.
std::optional<int> fontSizeOf(const Json* value) {
  if (!value) return std::nullopt;
  const std::string text = textOf(*value);
  // The text must be a number as a whole: "16.9" gives 16, while "18px" gives nothing and the
  // caller's default applies.
  const auto number = numberLiteral(trim(text));
  if (!number) return std::nullopt;
  const double size = std::trunc(numberOf(*number));
  // Written as a negation so that a NaN is refused as well. The bound also keeps the conversion to
  // int below within range.
  if (!(std::fabs(size) < 1e6)) return std::nullopt;
  return static_cast<int>(size);
}

std::string withFontStyles(const Json& data, std::string text) {
  const Json* baseValue = firstPresent(data, {"fontSize", "baseFontSize"});
  // Without a base size no styles are added, even if one of the other sizes is set.
  if (!baseValue) return text;
  // The other sizes follow from the base unless given. A base of 20 gives 16 for small text, 24
  // for headings and 32 for titles; a base that cannot be read counts as 24.
  const int base = fontSizeOf(baseValue).value_or(24);
  const int small = fontSizeOf(firstPresent(data, {"smallFontSize"})).value_or(base - 4);
  const int heading = fontSizeOf(firstPresent(data, {"headingFontSize"})).value_or(base + 4);
  const int title = fontSizeOf(firstPresent(data, {"titleFontSize"})).value_or(base + 12);
  // A template that already sizes these paragraphs itself is left alone, since the "!important"
  // rules below would override its ordinary ones.
  if (contains(text, "font-size:") && (contains(text, "table p") || contains(text, "p.heading")))
    return text;
  const auto rule = [](int size) {
    return "    font-size: " + std::to_string(size) + "px !important;\n";
  };
  const std::string style = "<style>\n  table p {\n" + rule(base) +
                            "    margin: 0 !important;\n"
                            "    line-height: 1.2 !important;\n"
                            "  }\n"
                            "  table p.small-text, p.small-text {\n" +
                            rule(small) +
                            "  }\n"
                            "  table p.heading, p.heading {\n" +
                            rule(heading) +
                            "  }\n"
                            "  table p.title, p.title {\n" +
                            rule(title) + "  }\n</style>\n";
  const std::size_t head = text.find("<head>");
  // The 6 is the length of "<head>". Without exactly that tag the style block goes in front of the
  // whole text.
  if (head != npos) return text.replace(head, 6, "<head>\n" + style);
  return style + "\n" + text;
}

std::string bindText(const Json& data, const std::string& templateText) {
  if (!data.is_object())
    throw BindError("the binding data is of type " + std::string(data.type_name()) + ", not a map");
  Binder binder;
  // At the top level the current map and the root map are the same, and there is no parent.
  const Scope top{data, data, nullptr};
  std::string text = binder.variables(binder.blocks(templateText, top, 0), top);
  // Parentheses go before colons, because removing an empty pair can expose a colon: "\n(): 5"
  // becomes "\n: 5" and then "\n5".
  text = withoutOrphanColons(withoutEmptyParentheses(text));
  // Runs after the clean-up, so the footer's own text is not altered by it.
  text = withFontStyles(data, withFooter(data, std::move(text)));
  // The footer and the styles were added after the binder's last check, so the size is tested once
  // more.
  Binder::checkOutput(text.size());
  return text;
}

const QString kTag = u"[ReceiptDataBinder] "_s;

// Default content of the key "fieldOrder", which a template can loop over to print its fields in
// this order. Settings or a payload with the same key replace the whole list.
const char* const kFieldOrder[] = {"showReceiptNumber",
                                   "showCustomerName",
                                   "showCustomerPhone",
                                   "showDateTime",
                                   "showCashierName",
                                   "showItemList",
                                   "showSubTotal",
                                   "showDiscount",
                                   "showAfterDiscount",
                                   "showExtraFee",
                                   "showGratuity",
                                   "showTaxableAmount",
                                   "showTax",
                                   "showTotal",
                                   "showPaymentMethod",
                                   "showRefund",
                                   "showWifiSetting",
                                   "showWifiInfo",
                                   "showWifiInformation",
                                   "showWifi",
                                   "showWifiName",
                                   "showWifiPassword",
                                   "showQR"};

}  // namespace

QString ReceiptDataBinder::bindOffline(const Json& templateRecord, const Json& payload) {
  try {
    std::string text;
    Json data = Json::object();
    // The defaults go in first, then the settings, then the payload, so on equal keys the payload
    // wins over the settings and the settings over the defaults. The merge is shallow: a nested
    // map is replaced as a whole.
    Json& order = data["fieldOrder"] = Json::array();
    for (const char* name : kFieldOrder) order.push_back(name);
    if (templateRecord.is_object()) {
      if (const Json* content = firstPresent(
              templateRecord, {"content", "template", "html", "templateHtml", "body"})) {
        // Content of the wrong type gives an empty result. Missing content is no error: binding
        // continues with an empty text, to which a footer can still be added.
        if (!content->is_string()) {
          logger().e(kTag + u"The template's content is of type "_s +
                     QString::fromUtf8(content->type_name()) + u", not text"_s);
          return {};
        }
        text = content->get<std::string>();
      }
      const Json* settings =
          firstPresent(templateRecord, {"metaData", "metadata", "meta", "settings"});
      // Settings may sit one level deeper, as in {"metaData": {"settings": {...}}}. In that case
      // the inner value takes the place of the outer map, whose other keys are not merged.
      if (settings && settings->is_object())
        if (const Json* inner = firstPresent(*settings, {"settings"})) settings = inner;
      if (settings && settings->is_object())
        for (const auto& [key, value] : settings->items()) data[key] = value;
    }
    if (payload.is_object())
      for (const auto& [key, value] : payload.items()) data[key] = value;
    return bind(data, QString::fromStdString(text));
  } catch (const std::exception& error) {
    // Covers failures while the map is being put together. An error during the binding itself is
    // caught in `bind`, which returns the template text and not an empty string.
    logger().e(kTag + u"Error binding template data: "_s + QString::fromUtf8(error.what()));
    return {};
  }
}

QString ReceiptDataBinder::bind(const Json& data, const QString& templateText) {
  try {
    return QString::fromStdString(bindText(data, templateText.toStdString()));
  } catch (const std::exception& error) {
    logger().e(kTag + u"Error binding template data: "_s + QString::fromUtf8(error.what()));
    // The template comes back as it was, with its tags and placeholders, so the result alone does
    // not tell a caller that binding failed.
    return templateText;
  }
}

double ReceiptDataBinder::parseAmount(const Json& value) {
  try {
    // Uses the same reading as the comparisons in template conditions, so both see the same
    // amount. A value that has no text form makes `amountOf` throw, and the result is 0.
    return amountOf(&value);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace zelmora
