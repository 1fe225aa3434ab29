#include "app/common/utils/log_redactor.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/utils/secret_registry.h"

namespace zelmora {
namespace {

using ordered_json = nlohmann::ordered_json;

QString normalized(const QString& key) {
  QString out;
  out.reserve(key.size());
  for (const QChar c : key)
    if (c.isLetterOrNumber()) out += c.toLower();
  return out;
}

bool isAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
// The characters of a key name and of a JWT segment.
bool isNameChar(QChar c) {
  return isAsciiLetter(c) || isAsciiDigit(c) || c == u'_' || c == u'-';
}
bool isAsciiSpace(QChar c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}
bool isQuote(QChar c) {
  return c == u'"' || c == u'\'';
}

// "a=1&b=2" with the values of sensitive names masked; everything else kept as written.
QString maskPairs(const QString& text, const QStringList& extraKeys) {
  QStringList parts = text.split(QLatin1Char('&'));
  for (QString& part : parts) {
    const auto eq = part.indexOf(QLatin1Char('='));
    const QString rawName = eq < 0 ? part : part.left(eq);
    const QString name = QUrl::fromPercentEncoding(
        QString(rawName).replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    if (eq >= 0 && LogRedactor::isSensitiveKey(name, extraKeys))
      part = rawName + QLatin1Char('=') + LogRedactor::mask();
  }
  return parts.join(QLatin1Char('&'));
}

// name=value pairs joined by "&": names without "=" or white space, values without white space.
bool looksFormEncoded(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QStringView part : QStringView(text).split(u'&')) {
    const auto eq = part.indexOf(u'=');
    if (eq <= 0) return false;
    for (const QChar c : part)
      if (isAsciiSpace(c)) return false;
  }
  return true;
}

// "eyJ<4+>.<4+>.<any>" anywhere in the text. A hand scan: every position is looked at a bounded
// number of times, however long a run of letters and digits is.
QString maskJwts(const QString& text) {
  const qsizetype n = text.size();
  auto runEnd = [&](qsizetype i) {
    while (i < n && isNameChar(text[i])) ++i;
    return i;
  };
  QString out;
  qsizetype copied = 0;
  qsizetype i = 0;
  while (i < n) {
    if (!isNameChar(text[i])) {
      ++i;
      continue;
    }
    const qsizetype end = runEnd(i);
    // The earliest "eyJ" of the run leaves the most room after it: when it cannot start a token,
    // no later one in the same run can.
    const qsizetype start = QStringView(text).mid(i, end - i).indexOf(u"eyJ");
    if (start >= 0) {
      const qsizetype head = i + start;
      if (end - (head + 3) >= 4 && end < n && text[end] == u'.') {
        const qsizetype second = runEnd(end + 1);
        if (second - (end + 1) >= 4 && second < n && text[second] == u'.') {
          const qsizetype third = runEnd(second + 1);
          out += QStringView(text).mid(copied, head - copied);
          out += LogRedactor::mask();
          copied = third;
          i = third;
          continue;
        }
      }
    }
    i = end;
  }
  if (copied == 0) return text;
  out += QStringView(text).mid(copied);
  return out;
}

// Where the value after the key text[keyStart, keyEnd) begins when a ":" or "=" follows it
// (the key optionally quoted, also with escaped quotes), or -1. `from` is where the search
// started: an opening quote before it does not count.
qsizetype valueAfterKey(const QString& text, qsizetype from, qsizetype runStart, qsizetype keyStart,
                        qsizetype keyEnd) {
  const qsizetype n = text.size();
  auto close = [&](QStringView quote) -> qsizetype {
    if (!QStringView(text).mid(keyEnd).startsWith(quote)) return -1;
    qsizetype i = keyEnd + quote.size();
    while (i < n && isAsciiSpace(text[i])) ++i;
    if (i >= n || (text[i] != u':' && text[i] != u'=')) return -1;
    ++i;
    while (i < n && isAsciiSpace(text[i])) ++i;
    return i;
  };
  if (keyStart == runStart) {
    if (runStart - 2 >= from && text[runStart - 2] == u'\\' && isQuote(text[runStart - 1])) {
      const qsizetype at = close(QStringView(text).mid(runStart - 2, 2));
      if (at >= 0) return at;
    }
    if (runStart - 1 >= from && isQuote(text[runStart - 1])) {
      const qsizetype at = close(QStringView(text).mid(runStart - 1, 1));
      if (at >= 0) return at;
    }
  }
  return close(QStringView());
}

// "Bearer " or "Basic " (any case, one or more spaces) at `at`; its length, or 0.
qsizetype schemeAt(const QString& text, qsizetype at) {
  const QStringView rest = QStringView(text).mid(at);
  qsizetype length = 0;
  if (rest.startsWith(u"Bearer", Qt::CaseInsensitive))
    length = 6;
  else if (rest.startsWith(u"Basic", Qt::CaseInsensitive))
    length = 5;
  else
    return 0;
  const qsizetype spaces = length;
  while (length < rest.size() && isAsciiSpace(rest[length])) ++length;
  return length > spaces ? length : 0;
}

// The value after every sensitive "key:" or "key=" (quoted keys too) masked. One pass: a key
// is a run of name characters from its first letter, looked at once.
QString maskKeyValues(const QString& text) {
  const qsizetype n = text.size();
  QString result;
  qsizetype from = 0;  // copied up to here
  qsizetype pos = 0;   // searching from here
  while (pos < n) {
    qsizetype runStart = pos;
    while (runStart < n && !isNameChar(text[runStart])) ++runStart;
    if (runStart >= n) break;
    qsizetype runEnd = runStart;
    while (runEnd < n && isNameChar(text[runEnd])) ++runEnd;
    qsizetype keyStart = runStart;
    while (keyStart < runEnd && !isAsciiLetter(text[keyStart])) ++keyStart;
    const qsizetype valueStart =
        keyStart < runEnd ? valueAfterKey(text, pos, runStart, keyStart, runEnd) : -1;
    if (valueStart < 0) {
      pos = runEnd;
      continue;
    }
    result += QStringView(text).mid(from, valueStart - from);
    from = valueStart;
    pos = valueStart;
    if (!LogRedactor::isSensitiveKey(text.mid(keyStart, runEnd - keyStart))) continue;

    qsizetype end = valueStart;
    static const QString escapedQuote = QStringLiteral("\\\"");
    if (QStringView(text).mid(end).startsWith(escapedQuote)) {
      // JSON that was itself written into a string: {\"pin\":\"1234\"}
      const auto closing = text.indexOf(escapedQuote, end + 2);
      end = closing < 0 ? n : closing + 2;
      result += escapedQuote + LogRedactor::mask() + escapedQuote;
    } else if (end < n && isQuote(text[end])) {
      const QChar quote = text[end];
      ++end;
      while (end < n && text[end] != quote) end += text[end] == u'\\' ? 2 : 1;
      end = std::min<qsizetype>(end + 1, n);
      result += quote + LogRedactor::mask() + quote;
    } else {
      const qsizetype scheme = schemeAt(text, end);
      result += QStringView(text).mid(end, scheme);
      end += scheme;
      const qsizetype tokenStart = end;
      static const QString stops = QStringLiteral("&,;}\"'");
      while (end < n && !text[end].isSpace() && !stops.contains(text[end])) ++end;
      if (end > tokenStart) result += LogRedactor::mask();
    }
    from = end;
    pos = end;
  }
  if (from == 0) return text;
  result += QStringView(text).mid(from);
  return result;
}

std::string jsonString(const std::string& text) {
  return ordered_json(text).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// How far past the end of an excerpt a text body must have been masked. Masking is local: what
// is this far before the end of the masked window cannot come from a secret cut in two at the
// window's edge (a masked value grows to at most three times its length).
constexpr qsizetype kTextMargin = 16 * 1024;
// The same for the end of a JSON string that an excerpt cuts (a token is far shorter).
constexpr qsizetype kCutStringMargin = 4 * 1024;

// Whether a byte can be part of a token, a key or a value run (base64, URL-safe and JWT
// characters).
bool inTokenRun(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("-._~+/=%:", c) != nullptr;
}

// The first `window` bytes of a text body, backed up to the end of the last whole run, so no
// secret cut at the window's edge is left partly unmasked; a run longer than kCutStringMargin
// (far longer than a token) is cut that far back.
QByteArray tokenSafeHead(const QByteArray& body, qsizetype window) {
  qsizetype end = window;
  const qsizetype floor = std::max<qsizetype>(0, window - kCutStringMargin);
  while (end > floor && inTokenRun(body[end - 1]) && inTokenRun(body[end])) --end;
  return body.left(end);
}

// The bytes of a body that the JSON parser reads for an excerpt: at most `limit` of them, so a
// 20 MB string costs no more than a short one. A string still open at the cut is closed there,
// after a whole character and a whole escape (a surrogate pair included), so its start is kept
// and the parser hands it over; `closedAtCut` then tells the writer that this string is cut.
class BoundedJsonInput {
 public:
  BoundedJsonInput(const QByteArray& body, qsizetype limit)
      : data_(body.constData()), size_(body.size()), limit_(limit < 0 ? body.size() : limit) {}

  // Anything of the body left unread.
  bool cut() const { return cut_; }
  bool closedAtCut() const { return phase_ == Phase::end && cut_ && closedString_; }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    Iterator() = default;  // the end
    explicit Iterator(BoundedJsonInput* input) : input_(input) {}
    char operator*() const { return input_->peek(); }
    Iterator& operator++() {
      input_->advance();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const {
      const bool atEnd = !input_ || input_->atEnd();
      const bool otherAtEnd = !other.input_ || other.input_->atEnd();
      return atEnd == otherAtEnd && (atEnd || input_ == other.input_);
    }

   private:
    BoundedJsonInput* input_ = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  static Iterator end() { return {}; }

 private:
  enum class Phase { body, closingQuote, end };

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  }

  // Decides, before the next byte, whether reading stops there.
  void settle() {
    if (phase_ != Phase::body) return;
    if (pos_ >= size_) {
      phase_ = Phase::end;
      return;
    }
    if (pos_ < limit_ || afterBackslash_ || hexLeft_ > 0 || pairPending_) return;
    if (inString_ && (static_cast<unsigned char>(data_[pos_]) & 0xC0) == 0x80) return;
    cut_ = true;
    closedString_ = inString_;
    phase_ = inString_ ? Phase::closingQuote : Phase::end;
  }
  bool atEnd() {
    settle();
    return phase_ == Phase::end;
  }
  char peek() {
    settle();
    return phase_ == Phase::closingQuote ? '"' : data_[pos_];
  }
  void advance() {
    settle();
    if (phase_ == Phase::closingQuote) {
      phase_ = Phase::end;
    } else if (phase_ == Phase::body) {
      track(data_[pos_]);
      ++pos_;
    }
  }
  // Where in a string the byte leaves the reader.
  void track(char c) {
    if (!inString_) {
      inString_ = c == '"';
      return;
    }
    if (afterBackslash_) {
      afterBackslash_ = false;
      if (c == 'u') {
        hexLeft_ = 4;
        hex_ = 0;
      } else {
        pairPending_ = false;
      }
      return;
    }
    if (hexLeft_ > 0) {
      hex_ = hex_ * 16 + hexDigit(c);
      if (--hexLeft_ == 0) pairPending_ = !pairPending_ && hex_ >= 0xD800 && hex_ <= 0xDBFF;
      return;
    }
    if (c == '\\') {
      afterBackslash_ = true;
      return;
    }
    pairPending_ = false;
    if (c == '"') inString_ = false;
  }

  const char* data_;
  qsizetype size_;
  qsizetype limit_;
  qsizetype pos_ = 0;
  Phase phase_ = Phase::body;
  bool inString_ = false;
  bool afterBackslash_ = false;
  int hexLeft_ = 0;
  unsigned hex_ = 0;
  bool pairPending_ = false;  // a high surrogate waits for its low half
  bool cut_ = false;
  bool closedString_ = false;
};

// Writes a JSON text back compactly, in its own order, as it is read: values under sensitive
// keys become the mask, strings elsewhere go through scrubText. Nothing recurses: nesting is
// a counter, and text nested deeper than the limit stops the pass (the caller then masks it as
// plain text).
class RedactingWriter {
 public:
  using number_integer_t = ordered_json::number_integer_t;
  using number_unsigned_t = ordered_json::number_unsigned_t;
  using number_float_t = ordered_json::number_float_t;
  using string_t = ordered_json::string_t;
  using binary_t = ordered_json::binary_t;

  RedactingWriter(const QStringList& extraKeys, std::size_t stopAfter,
                  const BoundedJsonInput* input = nullptr)
      : extraKeys_(extraKeys), stopAfter_(stopAfter), input_(input) {}

  std::string out;
  bool stoppedEarly = false;

  bool null() { return scalar("null", true); }
  bool boolean(bool value) { return scalar(value ? "true" : "false", false); }
  bool number_integer(number_integer_t value) { return scalar(std::to_string(value), false); }
  bool number_unsigned(number_unsigned_t value) { return scalar(std::to_string(value), false); }
  bool number_float(number_float_t, const string_t& text) { return scalar(text, false); }
  bool string(string_t& value) {
    if (isCut()) {
      if (!skipping_) separate();
      return cutString(value);
    }
    if (skipping_ || maskNext_) return scalar({}, false);
    return scalar(jsonString(LogRedactor::scrubText(QString::fromStdString(value)).toStdString()),
                  false);
  }
  bool binary(binary_t&) { return scalar(jsonString(LogRedactor::mask().toStdString()), false); }

  bool start_object(std::size_t) { return open('{'); }
  bool end_object() { return closeLevel('}'); }
  bool start_array(std::size_t) { return open('['); }
  bool end_array() { return closeLevel(']'); }

  bool key(string_t& name) {
    if (skipping_) return true;
    Level& level = levels_.back();
    if (!level.first) out += ',';
    level.first = false;
    if (isCut()) return cutString(name);
    out += jsonString(name);
    out += ':';
    maskNext_ = LogRedactor::isSensitiveKey(QString::fromStdString(name), extraKeys_);
    return more();
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    // Running out of input at a cut is expected; anything else is a body that is no JSON.
    brokenBeforeEnd = std::string_view(error.what()).find("end of input") == std::string::npos;
    return false;
  }
  bool brokenBeforeEnd = false;

 private:
  struct Level {
    bool object = false;
    bool first = true;
  };

  // The comma before a list element; in an object the key wrote it already.
  void separate() {
    if (levels_.empty() || levels_.back().object) return;
    Level& level = levels_.back();
    if (!level.first) out += ',';
    level.first = false;
  }

  bool more() {
    if (out.size() <= stopAfter_) return true;
    stoppedEarly = true;
    return false;
  }

  bool isCut() const { return input_ && input_->closedAtCut(); }

  // The string the input cut: its start, without a closing quote. Only what lies well before
  // the cut is kept: a secret that the cut split in two is masked by no rule, and masking turns
  // the last kCutStringMargin characters read into at most three times as many.
  bool cutString(const string_t& value) {
    stoppedEarly = true;
    if (skipping_ || maskNext_) {
      maskNext_ = false;
      out += jsonString(LogRedactor::mask().toStdString());
      return false;
    }
    QString text = LogRedactor::scrubText(QString::fromStdString(value));
    text.chop(std::min<qsizetype>(text.size(), 3 * kCutStringMargin));
    std::string quoted = jsonString(text.toStdString());
    quoted.pop_back();
    out += quoted;
    return false;
  }

  bool scalar(const std::string& text, bool isNull) {
    if (skipping_) return true;
    if (maskNext_) {
      maskNext_ = false;
      out += isNull ? std::string("null") : jsonString(LogRedactor::mask().toStdString());
      return more();
    }
    separate();
    out += text;
    return more();
  }

  bool open(char bracket) {
    if (depth_ >= LogRedactor::kMaxJsonDepth) return false;
    ++depth_;
    if (skipping_) {
      ++skipping_;
      return true;
    }
    if (maskNext_) {  // a whole object or list under a sensitive key becomes one mask
      maskNext_ = false;
      skipping_ = 1;
      return true;
    }
    separate();
    out += bracket;
    levels_.push_back({bracket == '{', true});
    return more();
  }

  bool closeLevel(char bracket) {
    --depth_;
    if (skipping_) {
      if (--skipping_ == 0) out += jsonString(LogRedactor::mask().toStdString());
      return more();
    }
    levels_.pop_back();
    out += bracket;
    return more();
  }

  const QStringList& extraKeys_;
  std::size_t stopAfter_;
  const BoundedJsonInput* input_;
  std::vector<Level> levels_;
  int depth_ = 0;
  int skipping_ = 0;  // nesting inside a value that is masked whole
  bool maskNext_ = false;
};

struct Redacted {
  QString text;
  bool stoppedEarly = false;
};

// A body that is not JSON, masked as text.
QString redactText(const QByteArray& body, const QStringList& extraKeys) {
  const QString text = QString::fromUtf8(body);
  if (looksFormEncoded(text))
    return SecretRegistry::maskIn(maskPairs(text, extraKeys), LogRedactor::mask());
  return LogRedactor::scrubText(text);
}

// `stopAfter`: a JSON body is written only until this many bytes are out, and read only
// `inputLimit` bytes far (none: to its end). `textWindow`: a text body longer than this is
// masked only this far when that yields `stopAfter` bytes beyond the margin.
Redacted redactBody(const QByteArray& body, const QStringList& extraKeys, std::size_t stopAfter,
                    qsizetype textWindow = -1, qsizetype inputLimit = -1) {
  if (body.isEmpty()) return {};
  BoundedJsonInput input(body, inputLimit);
  RedactingWriter writer(extraKeys, stopAfter, &input);
  bool parsed = false;
  try {
    parsed = ordered_json::sax_parse(input.begin(), BoundedJsonInput::end(), &writer);
  } catch (const std::exception&) {
    parsed = false;
  }
  // Cut input ends the parse early; what was written up to there is the excerpt.
  if (parsed || writer.stoppedEarly || (input.cut() && !writer.brokenBeforeEnd))
    return {SecretRegistry::maskIn(QString::fromStdString(writer.out), LogRedactor::mask()),
            writer.stoppedEarly || input.cut()};
  if (textWindow > 0 && body.size() > textWindow) {
    // Only the window is ever masked, however much masking shortens it: an excerpt is all a log
    // needs, and masking the whole of a huge body would stall the caller.
    return {redactText(tokenSafeHead(body, textWindow), extraKeys), true};
  }
  return {redactText(body, extraKeys), false};
}

ordered_json redactJson(const ordered_json& value, const QStringList& extraKeys, int depth) {
  if (depth >= LogRedactor::kMaxJsonDepth && (value.is_object() || value.is_array()))
    return LogRedactor::mask().toStdString();
  if (value.is_object()) {
    ordered_json out = ordered_json::object();
    for (const auto& [key, item] : value.items()) {
      if (LogRedactor::isSensitiveKey(QString::fromStdString(key), extraKeys))
        out[key] = item.is_null() ? item : ordered_json(LogRedactor::mask().toStdString());
      else
        out[key] = redactJson(item, extraKeys, depth + 1);
    }
    return out;
  }
  if (value.is_array()) {
    ordered_json out = ordered_json::array();
    for (const auto& item : value) out.push_back(redactJson(item, extraKeys, depth + 1));
    return out;
  }
  if (value.is_string())
    return LogRedactor::scrubText(QString::fromStdString(value.get<std::string>())).toStdString();
  return value;
}

// The longest prefix of `utf8` of at most `limit` bytes that ends on a character boundary.
QByteArray utf8Prefix(const QByteArray& utf8, qsizetype limit) {
  if (utf8.size() <= limit) return utf8;
  qsizetype cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  return utf8.left(cut);
}

}  // namespace

const QString& LogRedactor::mask() {
  static const QString value = QStringLiteral("***");
  return value;
}

bool LogRedactor::isSensitiveKey(const QString& key, const QStringList& extraKeys) {
  const QString k = normalized(key);
  if (k.isEmpty()) return false;
  static const char* const kContains[] = {"token",  "password",      "passwd",
                                          "secret", "authorization", "cookie",
                                          "apikey", "privatekey",    "credential"};
  for (const char* part : kContains)
    if (k.contains(QLatin1String(part))) return true;
  static const char* const kExact[] = {"pin", "pincode", "passcode", "pwd",       "otp",
                                       "cvv", "cvc",     "cvv2",     "cardnumber"};
  for (const char* name : kExact)
    if (k == QLatin1String(name)) return true;
  if (k.endsWith(QLatin1String("pin"))) return true;  // managerPin, newPin, ...
  for (const QString& extra : extraKeys)
    if (k == normalized(extra)) return true;
  return false;
}

nlohmann::ordered_json LogRedactor::json(const nlohmann::ordered_json& value,
                                         const QStringList& extraKeys) {
  return redactJson(value, extraKeys, 0);
}

QString LogRedactor::body(const QByteArray& body, const QStringList& extraKeys) {
  return redactBody(body, extraKeys, std::string::npos).text;
}

QString LogRedactor::bodyExcerpt(const QByteArray& body, qsizetype maxBytes,
                                 const QStringList& extraKeys) {
  // Twice the room: masking can still shorten what was written.
  const qsizetype room = std::max<qsizetype>(maxBytes, 0) * 2;
  // Read far enough that a string of six-byte escapes, cut and trimmed, still fills the room.
  const Redacted redacted = redactBody(body, extraKeys, static_cast<std::size_t>(room),
                                       4 * (room + kTextMargin), 6 * (room + 3 * kCutStringMargin));
  const QByteArray utf8 = redacted.text.toUtf8();
  if (utf8.size() <= maxBytes && !redacted.stoppedEarly) return redacted.text;
  // The note goes first: the logger masks the line once more, and an excerpt cut inside a
  // quoted secret is masked from there to the end of the text.
  return QStringLiteral("[cut; %1 bytes in all]\n").arg(body.size()) +
         QString::fromUtf8(utf8Prefix(utf8, maxBytes)) + QStringLiteral("…");
}

QString LogRedactor::header(const QString& name, const QString& value) {
  if (!isSensitiveKey(name)) return scrubText(value);
  static const QRegularExpression scheme(QStringLiteral(R"(^\s*(Bearer|Basic)\s+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto match = scheme.match(value);
  if (match.hasMatch()) return match.captured(1) + QLatin1Char(' ') + mask();
  return mask();
}

QString LogRedactor::url(const QUrl& url) {
  QUrl copy(url);
  if (!copy.password().isEmpty()) copy.setPassword(mask());
  if (copy.hasQuery())
    copy.setQuery(maskPairs(copy.query(QUrl::FullyEncoded), {}), QUrl::TolerantMode);
  return SecretRegistry::maskIn(copy.toString(), mask());
}

QString LogRedactor::scrubText(const QString& text) {
  if (text.isEmpty()) return text;
  static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer)\s+[A-Za-z0-9\-._~+/]+=*)"),
                                         QRegularExpression::CaseInsensitiveOption);
  QString out = SecretRegistry::maskIn(text, mask());
  out.replace(bearer, QStringLiteral("\\1 ") + mask());
  return maskKeyValues(maskJwts(out));
}

}  // namespace zelmora
