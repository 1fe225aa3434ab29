/*
 * Turns box values into tagged bytes and back. The writer puts a one-byte tag before each value
 * and stores numbers in little-endian order; for a registered type the tag carries the type id,
 * and its adapter writes or reads the content through the same writer or reader. Reading builds a
 * value, skipping passes over one, and both must move the position equally far, because long lists
 * are cut into parts by skipping and then read on several threads. Those threads share the bytes
 * and the adapter registry, so adapters must be registered before reading starts. Records are
 * taken in as numbered fields and handed out by type.
 */
#include "app/data/datasources/local/box_codec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

#include "app/common/json/json_list_parts.h"
#include "app/common/utils/text_pool.h"
#include "app/common/utils/utf8.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {

namespace {

// Integers and date-times travel as doubles; anything not finite or beyond int64 is no integer.
// The largest integers round up to 2^63 when written and come back as the largest int64.
bool toInt64(double d, int64_t& out) {
  if (!std::isfinite(d)) return false;
  // A fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
  const double t = std::trunc(d);
  if (t == 9223372036854775808.0) {
    out = INT64_MAX;
    return true;
  }
  // The lower bound itself is allowed, as -2^63 is exact in a double and fits an int64. Casting a
  // double outside the range would be undefined.
  if (t < -9223372036854775808.0 || t > 9223372036854775808.0) return false;
  out = static_cast<int64_t>(t);
  return true;
}

}  // namespace

// --- AdapterRegistry ---

void AdapterRegistry::registerAdapter(std::shared_ptr<const TypeAdapter> adapter) {
  // The checks all come before the first change, so a refused adapter leaves the registry as it
  // was.
  if (!adapter) throw BoxError(u"Cannot register a null adapter"_s);
  const uint8_t id = adapter->typeId();
  if (id > kMaxBoxTypeId)
    throw BoxError(u"Type id %1 is outside 0-%2"_s.arg(id).arg(kMaxBoxTypeId));
  if (byId_[id])
    throw BoxError(u"There is already an adapter for type id %1 (%2)"_s.arg(id).arg(
        QString::fromLatin1(boxTypeName(id).data(), boxTypeName(id).size())));
  if (byType_.count(adapter->type()))
    throw BoxError(u"The type of adapter %1 already has an adapter"_s.arg(id));
  // byId_ owns the adapter and byType_ borrows it, so the plain pointer has to be taken before the
  // move.
  byType_[adapter->type()] = adapter.get();
  byId_[id] = std::move(adapter);
}

// The range check guards the array: a type id comes from a tag in the data. Null stands for an id
// out of range as well as for one without an adapter.
const TypeAdapter* AdapterRegistry::byId(uint8_t typeId) const {
  return typeId <= kMaxBoxTypeId ? byId_[typeId].get() : nullptr;
}

const TypeAdapter* AdapterRegistry::byType(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

// --- BoxWriter ---

void BoxWriter::writeUint32(uint32_t v) {
  // Shifting fixes the order as lowest byte first on any machine: 0x01020304 is stored as 04 03 02
  // 01.
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  buffer_.append(b, 4);
}

// Stores the bit pattern, lowest byte first, so each double comes back bit for bit. 1.0 becomes
// six zero bytes followed by F0 3F.
void BoxWriter::writeDouble(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<char>(bits >> (8 * i));
  buffer_.append(b, 8);
}

// The length counts UTF-8 bytes, not characters: "é" is written as length 2 and the bytes C3 A9.
void BoxWriter::writeUtf8(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  writeUint32(static_cast<uint32_t>(utf8.size()));
  buffer_.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

BoxWriter::Level::Level(BoxWriter& writer) : writer_(writer) {
  // Checked before counting, so a refused level leaves the depth unchanged. The limit is the same
  // one the reader applies, so what is written here is not too deep to read.
  if (writer_.depth_ >= kMaxBoxValueDepth)
    throw BoxError(u"Values are nested more than %1 levels deep"_s.arg(kMaxBoxValueDepth));
  ++writer_.depth_;
}

void BoxWriter::writeNull() {
  const Level level(*this);
  writeByte(box_tag::null);
}

void BoxWriter::writeObjectBytes(std::type_index type, const void* value) {
  const Level level(*this);
  const TypeAdapter* adapter = registry_.byType(type);
  // Looked up before the tag goes out, so a type without an adapter adds no bytes of its own.
  if (!adapter)
    throw BoxError(
        u"No adapter is registered for the type %1"_s.arg(QLatin1StringView(type.name())));
  writeByte(kBoxObjectTagBase + adapter->typeId());
  adapter->writeValue(value, *this);
}

void BoxWriter::writeValue(const BoxValue& value) {
  using K = BoxValue::Kind;
  if (value.kind() == K::object)  // counted once, by writeObjectBytes
    return writeObjectBytes(value.asObject()->type(), value.asObject()->get());
  const Level level(*this);
  switch (value.kind()) {
    case K::null:
      writeByte(box_tag::null);
      return;
    case K::integer:
      writeByte(box_tag::integer);
      // Doubles are exact for integers up to 2^53. Beyond that neighbours merge: 9007199254740993
      // comes back as 9007199254740992.
      writeDouble(static_cast<double>(*value.asInteger()));
      return;
    case K::real:
      writeByte(box_tag::real);
      writeDouble(*value.asReal());
      return;
    case K::boolean:
      writeByte(box_tag::boolean);
      writeByte(*value.asBoolean() ? 1 : 0);
      return;
    case K::string:
      writeByte(box_tag::string);
      writeUtf8(*value.asString());
      return;
    case K::stringList:
      writeByte(box_tag::stringList);
      writeUint32(static_cast<uint32_t>(value.asStringList()->size()));
      // The elements have no tags, just a length and bytes each. That is why this form cannot hold
      // a null element.
      for (const QString& s : *value.asStringList()) writeUtf8(s);
      return;
    case K::list:
      writeByte(box_tag::list);
      writeUint32(static_cast<uint32_t>(value.asList()->size()));
      for (const BoxValue& e : *value.asList()) writeValue(e);
      return;
    case K::map:
      writeByte(box_tag::map);
      writeUint32(static_cast<uint32_t>(value.asMap()->size()));
      // Pairs are written in the order they are held, the key before its value; the count is of
      // pairs, so twice as many values follow.
      for (const auto& [k, v] : *value.asMap()) {
        writeValue(k);
        writeValue(v);
      }
      return;
    case K::dateTime: {
      const int64_t ms = value.asDateTime()->msSinceEpoch;
      // The reader refuses the same range, so a date let through here could not be read again.
      if (ms > kMaxBoxDateTimeMs || ms < -kMaxBoxDateTimeMs)
        throw BoxError(u"Date and time %1 ms from the epoch is beyond any calendar date"_s.arg(ms));
      writeByte(box_tag::dateTime);
      writeDouble(static_cast<double>(ms));
      // With this flag the payload is 9 bytes, the number skipValue steps over.
      writeByte(value.asDateTime()->isUtc ? 1 : 0);
      return;
    }
    case K::object:
      return;  // written above
  }
}

void BoxWriter::writeField(uint8_t number, const BoxValue& value) {
  writeByte(number);
  writeValue(value);
}

// Gives the same bytes as writeField with a string or null value, but without building a BoxValue
// first. A missing value is written as a null tag, not left out, so the record's field count still
// holds. The level is taken to apply the same depth limit; the integer, real and boolean versions
// work alike.
void BoxWriter::writeString(uint8_t number, const std::optional<QString>& v) {
  writeByte(number);
  const Level level(*this);
  if (!v) return writeByte(box_tag::null);
  writeByte(box_tag::string);
  writeUtf8(*v);
}

void BoxWriter::writeInteger(uint8_t number, const std::optional<int64_t>& v) {
  writeByte(number);
  const Level level(*this);
  if (!v) return writeByte(box_tag::null);
  writeByte(box_tag::integer);
  writeDouble(static_cast<double>(*v));
}

void BoxWriter::writeReal(uint8_t number, const std::optional<double>& v) {
  writeByte(number);
  const Level level(*this);
  if (!v) return writeByte(box_tag::null);
  writeByte(box_tag::real);
  writeDouble(*v);
}

void BoxWriter::writeBool(uint8_t number, const std::optional<bool>& v) {
  writeByte(number);
  const Level level(*this);
  if (!v) return writeByte(box_tag::null);
  writeByte(box_tag::boolean);
  writeByte(*v ? 1 : 0);
}

// Goes through writeValue so that the date range is checked there.
void BoxWriter::writeDateTime(uint8_t number, const std::optional<BoxDateTime>& v) {
  writeByte(number);
  writeValue(v ? BoxValue::dateTime(*v) : BoxValue());
}

void BoxWriter::writeStrings(uint8_t number, const std::optional<QStringList>& v) {
  writeByte(number);
  writeValue(v ? BoxValue::stringList(*v) : BoxValue());
}

// Written as a general list, since elements may be null. For "a" and a missing element the bytes
// after the field number are the list tag, count 2, a string tag with length 1 and "a", and a null
// tag.
void BoxWriter::writeNullableStrings(uint8_t number,
                                     const std::optional<std::vector<std::optional<QString>>>& v) {
  writeByte(number);
  const Level level(*this);
  if (!v) return writeByte(box_tag::null);
  writeByte(box_tag::list);
  writeUint32(static_cast<uint32_t>(v->size()));
  for (const auto& s : *v) {
    // Each element counts as a level of its own, just as it does when the list is read back
    // through readValue.
    const Level element(*this);
    if (!s) {
      writeByte(box_tag::null);
      continue;
    }
    writeByte(box_tag::string);
    writeUtf8(*s);
  }
}

// --- BoxReader ---

void BoxReader::outOfData(size_t n) const {
  throw BoxError(u"Unexpected end of data at byte %1 (%2 more needed)"_s.arg(pos_).arg(n));
}

uint32_t BoxReader::readUint32() {
  // The bounds are checked before the position moves, so a failed read leaves it at the first byte
  // that could not be read.
  need(4);
  const uint8_t* p = data_ + pos_;
  pos_ += 4;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

double BoxReader::readDouble() {
  need(8);
  uint64_t bits = 0;
  // Goes from the highest byte down, undoing the lowest-first order of writeDouble.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | data_[pos_ + i];
  pos_ += 8;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

namespace {

// Gathers the bits of all bytes and tests the top bits once at the end. The bytes left after the
// last full word land in the lowest byte, which the same mask covers: a C3 anywhere sets 0x80 and
// gives false.
bool isAscii(const char* bytes, size_t size) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    high |= word;
  }
  for (; i < size; ++i) high |= static_cast<unsigned char>(bytes[i]);
  return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

QString BoxReader::readUtf8(uint32_t byteLength) {
  need(byteLength);
  const char* bytes = reinterpret_cast<const char*>(data_ + pos_);
  // Box files hold UTF-8 without overlong forms, surrogates or anything above U+10FFFF.
  auto strict = [&] {
    auto text = decodeUtf8Strict(QByteArrayView(bytes, static_cast<qsizetype>(byteLength)));
    if (!text) throw BoxError(u"Invalid UTF-8 at byte %1"_s.arg(pos_));
    return std::move(*text);
  };
  // Most stored text (ids, links, codes) is ASCII, which reads as Latin-1 without a UTF-8 pass.
  const bool ascii = byteLength > 0 && isAscii(bytes, byteLength);
  const auto convert = [&] {
    return ascii ? QString::fromLatin1(bytes, static_cast<qsizetype>(byteLength)) : strict();
  };
  // The pool is shared with the JSON readers, which convert leniently: only text that both
  // conversions read alike may come from it (valid, not empty, no byte-order mark).
  const bool poolable = byteLength > 0 && byteLength <= text_pool::kMaxBytes &&
                        (ascii || (static_cast<unsigned char>(bytes[0]) != 0xEF &&
                                   isValidUtf8(std::string_view(bytes, byteLength))));
  // The position moves after the conversion, so an error names the start of the text.
  QString text = poolable ? pooledText(std::string_view(bytes, byteLength), convert) : convert();
  pos_ += byteLength;
  return text;
}

namespace {

// Lists at least this long and this large are read in parts on several threads: a shop's
// catalogue is one list of tens of thousands of records.
constexpr uint32_t kListPartsMinElements = 2048;
// Compared with the bytes left in the reader, since the list's own length in bytes is not known
// before it is read.
constexpr size_t kListPartsMinBytes = size_t(1) << 20;

// Held while one tagged value is read or passed over. Deeper nesting than any stored record
// needs is refused: a hostile file must not exhaust the stack.
struct Depth {
  // A reference to the reader's own counter, so it is counted down again on every way out,
  // exceptions included. Readers that try a guess and then start over rely on this.
  int& d;
  explicit Depth(int& x) : d(x) {
    if (d >= kMaxBoxValueDepth) throw BoxError(u"Values are nested too deeply"_s);
    ++d;
  }
  ~Depth() { --d; }
};

}  // namespace

// By default a record is decoded and thrown away. An override must stop at the same byte as
// readValue; skipRecordFields does that for records made of a field count and numbered fields.
void TypeAdapter::skipValue(BoxReader& reader) const {
  readValue(reader);
}

void BoxReader::skip(size_t n) {
  need(n);
  pos_ += n;
}

// Expects the position just past the record's tag, at the field count.
void BoxReader::skipRecordFields() {
  const uint8_t n = readByte();
  for (int i = 0; i < n; ++i) {
    readByte();
    skipValue();
  }
}

// Passes over a value without building it. It checks lengths and tags but not content such as
// UTF-8 or date ranges, so a value that skips well can still be refused by readValue.
void BoxReader::skipValue() {
  const Depth depth(depth_);
  const size_t at = pos_;
  const uint8_t tag = readByte();
  switch (tag) {
    case box_tag::null:
      return;
    case box_tag::integer:
    case box_tag::real:
      return skip(8);
    case box_tag::boolean:
      return skip(1);
    case box_tag::string:
      return skip(readUint32());
    case box_tag::stringList: {
      const uint32_t n = readUint32();
      // Refuses an impossible count before looping, as each element has at least its 4-byte
      // length. The multiplication is done in size_t: 1073741824 elements times 4 would be 0 in 32
      // bits.
      need(static_cast<size_t>(n) * 4);
      for (uint32_t i = 0; i < n; ++i) skip(readUint32());
      return;
    }
    case box_tag::list: {
      const uint32_t n = readUint32();
      need(n);
      for (uint32_t i = 0; i < n; ++i) skipValue();
      return;
    }
    case box_tag::map: {
      const uint32_t n = readUint32();
      need(static_cast<size_t>(n) * 2);
      for (uint32_t i = 0; i < 2 * n; ++i) skipValue();
      return;
    }
    case box_tag::dateTime:
      return skip(9);
    default:
      break;
  }
  const TypeAdapter* adapter = tag >= kBoxObjectTagBase && tag <= kBoxObjectTagBase + kMaxBoxTypeId
                                   ? registry_.byId(tag - kBoxObjectTagBase)
                                   : nullptr;
  if (!adapter) throw BoxError(u"Unknown tag %1 at byte %2"_s.arg(tag).arg(at));
  adapter->skipValue(*this);
}

namespace {

// The bytes every record of a list starts with (its tag, field count and first field number),
// or none when the list does not start with a record.
std::optional<std::array<uint8_t, 3>> recordSignature(const uint8_t* at, size_t size) {
  // Three bytes are needed for the comparison, and a list of plain values has no such common
  // start, so it gets none.
  if (size < 3 || at[0] < kBoxObjectTagBase || at[0] > kBoxObjectTagBase + kMaxBoxTypeId)
    return std::nullopt;
  return std::array<uint8_t, 3>{at[0], at[1], at[2]};
}

// A match must lie wholly before the end of the range, so ranges shorter than three bytes give
// null.
const uint8_t* findSignature(const uint8_t* from, const uint8_t* to,
                             const std::array<uint8_t, 3>& signature) {
  if (to - from < 3) return nullptr;
  const void* hit = memmem(from, size_t(to - from), signature.data(), signature.size());
  return static_cast<const uint8_t*>(hit);
}

}  // namespace

bool BoxReader::readListInParts(uint32_t n, BoxValue::List& out) {
  // A list inside a part is read in the ordinary way, so threads do not start further threads.
  // Each false return leaves the position at the first element and the output empty, so the caller
  // can start over.
  if (json_parts::insidePart()) return false;
  if (readListFromGuessedParts(n, out)) return true;
  return readListFromFoundParts(n, out);
}

// Where each part starts is guessed: the first offset at or after its share of the bytes where
// the first record's signature is, and where a second record follows the first. A guess is
// never trusted: each part must end exactly where the next begins, so by induction from the
// list's start every part starts on a true element, and the parts before the last must hold
// fewer elements than the list. The last part reads on until the list's count is reached; what
// it reads beyond is dropped. Any doubt returns false with nothing read.
bool BoxReader::readListFromGuessedParts(uint32_t n, BoxValue::List& out) {
  const size_t start = pos_;
  const std::optional<std::array<uint8_t, 3>> signature =
      recordSignature(data_ + start, size_ - start);
  const size_t parts = json_parts::partCount(n);
  if (!signature || parts < 2) return false;

  const size_t span = size_ - start;
  std::vector<size_t> starts{start};
  for (size_t part = 1; part < parts; ++part) {
    // With 1000 bytes and 4 parts, part 1 looks in 250-500 and part 2 in 500-750. Starting after
    // the last accepted start keeps the starts rising. A share without a match adds no start, and
    // the part before it reads on through it.
    const uint8_t* from = data_ + std::max(start + span * part / parts, starts.back() + 1);
    const uint8_t* to = data_ + start + span * (part + 1) / parts;
    for (const uint8_t* hit = findSignature(from, to, *signature); hit;
         hit = findSignature(hit + 1, to, *signature)) {
      // A second record right after this one: a signature inside a text or a number rarely
      // passes that.
      BoxReader probe(data_, size_, registry_);
      probe.pos_ = size_t(hit - data_);
      // The probe begins at the list's own depth, so the nesting limit strikes where it would in
      // an ordinary read.
      probe.depth_ = depth_;
      try {
        probe.skipValue();
      } catch (const std::exception&) {
        continue;
      }
      const size_t next = probe.pos_;
      // The last record has no follower, so ending exactly with the data is accepted too.
      if (next == size_ ||
          (size_ - next >= 3 && std::memcmp(data_ + next, signature->data(), 3) == 0)) {
        starts.push_back(size_t(hit - data_));
        break;
      }
    }
  }
  if (starts.size() < 2) return false;

  struct Part {
    BoxValue::List values;
    std::vector<size_t> ends;  // the last part: where each of its elements ends
    bool ok = false;
  };
  std::vector<Part> read(starts.size());
  // For 3000 elements and 4 parts the last may read up to 2997. The bound keeps it from running
  // far into whatever follows the list.
  const size_t last = starts.size() - 1;
  // Each part before the last holds at least one element, so the last holds at most this many.
  const size_t lastAtMost = n - last;
  json_parts::runParts(starts.size(), [&](size_t part) {
    // Each thread fills its own Part and moves its own reader; the bytes are shared but not
    // changed.
    Part& p = read[part];
    BoxReader reader(data_, size_, registry_);
    reader.pos_ = starts[part];
    reader.depth_ = depth_;
    try {
      if (part < last) {
        while (reader.pos_ < starts[part + 1]) p.values.push_back(reader.readValue());
        // Overshooting the next start means that start was no element boundary, and the whole
        // attempt is given up.
        p.ok = reader.pos_ == starts[part + 1];
      } else {
        while (p.values.size() < lastAtMost && reader.pos_ < size_) {
          p.values.push_back(reader.readValue());
          // Kept because the list may end before the last element read, and the position must then
          // go back to the list's true end.
          p.ends.push_back(reader.pos_);
        }
        p.ok = true;
      }
    } catch (...) {
      // The last part may run past the list into bytes that are no element: it keeps what it
      // read before them.
      p.ok = part == last;
    }
  });

  size_t before = 0;
  for (size_t part = 0; part < last; ++part) {
    if (!read[part].ok) return false;
    before += read[part].values.size();
  }
  // Refuses when nothing would be left for the last part or it read too little. For 5000 elements
  // with 3750 before it, the last part must supply 1250; had it read 1400, the other 150 are
  // dropped and the position becomes the end of its element 1250.
  if (before >= n || read[last].values.size() < n - before) return false;
  BoxValue::List& tail = read[last].values;
  const size_t keep = n - before;
  out.clear();
  out.reserve(n);
  for (size_t part = 0; part < last; ++part)
    for (BoxValue& v : read[part].values) out.push_back(std::move(v));
  for (size_t i = 0; i < keep; ++i) out.push_back(std::move(tail[i]));
  pos_ = read[last].ends[keep - 1];
  return true;
}

// The plain way to parts: one pass over the list finds where each part starts.
bool BoxReader::readListFromFoundParts(uint32_t n, BoxValue::List& out) {
  const size_t threads = json_parts::partCount(n);
  if (threads < 2) return false;
  const size_t start = pos_;
  // Rounded up so that no element is left over: 5001 elements on 4 threads give 1251 each, with
  // the last part taking 1248.
  const uint32_t perPart = uint32_t((n + threads - 1) / threads);
  std::vector<size_t> bounds;  // where each part starts, then where the list ends
  try {
    for (uint32_t i = 0; i < n; ++i) {
      if (i % perPart == 0) bounds.push_back(pos_);
      skipValue();
    }
  } catch (const std::exception&) {
    // A list that cannot be skipped is left to the ordinary read, which throws the error for the
    // byte at fault.
    pos_ = start;
    return false;
  }
  bounds.push_back(pos_);
  const size_t end = pos_;
  const size_t parts = bounds.size() - 1;

  // Sized beforehand so the threads can assign to separate slots without the vector growing under
  // them.
  out.resize(n);
  std::atomic<bool> failed{false};
  json_parts::runParts(parts, [&](size_t part) {
    try {
      // The reader's data ends where the next part starts, so a part cannot read into its
      // neighbour.
      BoxReader reader(data_, bounds[part + 1], registry_);
      reader.pos_ = bounds[part];
      reader.depth_ = depth_;
      const uint32_t last = std::min<uint32_t>(n, uint32_t(part + 1) * perPart);
      for (uint32_t i = uint32_t(part) * perPart; i < last; ++i) out[i] = reader.readValue();
      // Stopping short means reading and skipping disagree about a record's length, so the result
      // is dropped and the list is read the ordinary way.
      if (reader.pos_ != bounds[part + 1]) failed = true;
    } catch (...) {
      failed = true;
    }
  });
  if (failed) {
    out.clear();
    pos_ = start;
    return false;
  }
  pos_ = end;
  return true;
}

// Reads one value with all that is nested in it. Errors name the byte of the tag, noted before it
// is read.
BoxValue BoxReader::readValue() {
  const Depth depth(depth_);

  const size_t at = pos_;
  const uint8_t tag = readByte();
  switch (tag) {
    case box_tag::null:
      return BoxValue();
    case box_tag::integer: {
      int64_t i;
      if (!toInt64(readDouble(), i)) throw BoxError(u"Invalid integer at byte %1"_s.arg(at));
      return BoxValue::integer(i);
    }
    case box_tag::real:
      return BoxValue::real(readDouble());
    case box_tag::boolean:
      return BoxValue::boolean(readByte() != 0);
    case box_tag::string:
      return BoxValue::string(readString());
    case box_tag::stringList: {
      const uint32_t n = readUint32();
      need(static_cast<size_t>(n) * 4);  // every element has at least its length
      QStringList list;
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) list.push_back(readString());
      return BoxValue::stringList(std::move(list));
    }
    case box_tag::list: {
      const uint32_t n = readUint32();
      need(n);  // every element has at least its tag
      BoxValue::List list;
      // When the parts cannot be used, the position is back at the first element and the list is
      // read one by one below.
      if (n >= kListPartsMinElements && remaining() >= kListPartsMinBytes &&
          readListInParts(n, list))
        return BoxValue::list(std::move(list));
      list.reserve(n);
      for (uint32_t i = 0; i < n; ++i) list.push_back(readValue());
      return BoxValue::list(std::move(list));
    }
    case box_tag::map: {
      const uint32_t n = readUint32();
      need(static_cast<size_t>(n) * 2);
      BoxValue::Map map;
      map.reserve(n);
      for (uint32_t i = 0; i < n; ++i) {
        // Read in two statements because the order matters: as arguments of one call, the value
        // could be read before the key.
        BoxValue k = readValue();
        BoxValue v = readValue();
        map.emplace_back(std::move(k), std::move(v));
      }
      return BoxValue::map(std::move(map));
    }
    case box_tag::dateTime: {
      int64_t ms;
      const double d = readDouble();
      // Rounds down and not towards zero, so times before the epoch go the same way as later ones:
      // 1.5 ms becomes 1 and -1.5 ms becomes -2.
      if (!toInt64(std::floor(d), ms) || ms > kMaxBoxDateTimeMs || ms < -kMaxBoxDateTimeMs)
        throw BoxError(u"Invalid date and time at byte %1"_s.arg(at));
      const bool utc = readByte() != 0;
      return BoxValue::dateTime({ms, utc});
    }
    default:
      break;
  }
  if (tag >= kBoxObjectTagBase && tag <= kBoxObjectTagBase + kMaxBoxTypeId) {
    // The tag is already consumed, so the adapter starts at the first byte of the record's
    // content.
    const TypeAdapter* adapter = registry_.byId(tag - kBoxObjectTagBase);
    if (!adapter)
      throw BoxError(
          u"No adapter is registered for type id %1 (byte %2)"_s.arg(tag - kBoxObjectTagBase)
              .arg(at));
    return adapter->readValue(*this);
  }
  throw BoxError(u"Unknown tag %1 at byte %2"_s.arg(tag).arg(at));
}

// --- RecordFields ---

RecordFields::Values::~Values() {
  // The values were built in raw storage, which does not run their destructors, so they are ended
  // here before the memory goes.
  for (size_t i = 0; i < size_; ++i) data_[i].~BoxValue();
}

// Called once, before any value: a record's field count bounds its distinct fields.
void RecordFields::Values::reserve(size_t n) {
  // Small records stay in the inline storage and need no allocation. Moving to the heap later
  // would leave values behind, so this must come before the first push_back.
  if (n <= kInline) return;
  heap_ = std::make_unique<unsigned char[]>(n * sizeof(BoxValue));
  data_ = reinterpret_cast<BoxValue*>(heap_.get());
}

void RecordFields::Values::push_back(BoxValue&& value) {
  ::new (static_cast<void*>(data_ + size_)) BoxValue(std::move(value));
  // Counted after construction, so the destructor touches finished values alone. There is no
  // bounds check here; reserve has made the room.
  ++size_;
}

// Reads the field count and then number and value pairs. positions_ holds each number's place plus
// one, with 0 for absent. Fields 7, 2, 7 give place 1 to number 7 and place 2 to number 2, and the
// second 7 replaces the first value. A count of at most 255 keeps the places within a byte.
RecordFields::RecordFields(BoxReader& reader) {
  const uint8_t n = reader.readByte();
  fields_.reserve(n);
  for (int i = 0; i < n; ++i) {
    const uint8_t number = reader.readByte();
    BoxValue v = reader.readValue();
    if (const uint8_t at = positions_[number]) {
      fields_[at - 1] = std::move(v);
    } else {
      fields_.push_back(std::move(v));
      positions_[number] = static_cast<uint8_t>(fields_.size());
    }
  }
}

void RecordFields::mismatch(uint8_t number, const char* what) {
  throw BoxError(u"Field %1 holds %2"_s.arg(number).arg(QLatin1StringView(what)));
}

// A field that is absent and one that holds null look the same to the getters: both give no value.
const BoxValue* RecordFields::find(uint8_t number) const {
  const uint8_t at = positions_[number];
  if (!at) return nullptr;
  const BoxValue& v = fields_[at - 1];
  return v.isNull() ? nullptr : &v;
}

// Not const like the other getters, because it takes the text out of the stored value; ask for a
// field once.
std::optional<QString> RecordFields::string(uint8_t number) {
  BoxValue* v = findToTake(number);
  if (!v) return std::nullopt;
  std::optional<QString> text = v->takeString();
  if (!text) mismatch(number, "a value that is not a string");
  return text;
}

std::optional<int64_t> RecordFields::integer(uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  if (v->asInteger()) return *v->asInteger();
  int64_t i;
  // A field stored as a real is accepted with its fraction dropped, so 3.7 gives 3, while NaN or a
  // number beyond int64 is a mismatch.
  if (v->asReal() && toInt64(*v->asReal(), i)) return i;
  mismatch(number, "a value that is not an integer");
}

std::optional<double> RecordFields::real(uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  if (v->asReal()) return *v->asReal();
  // A whole number stored as an integer serves as a real, so 5 gives 5.0.
  if (v->asInteger()) return static_cast<double>(*v->asInteger());
  mismatch(number, "a value that is not a number");
}

std::optional<bool> RecordFields::boolean(uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  if (!v->asBoolean()) mismatch(number, "a value that is not a boolean");
  return *v->asBoolean();
}

std::optional<BoxDateTime> RecordFields::dateTime(uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  if (!v->asDateTime()) mismatch(number, "a value that is not a date and time");
  return *v->asDateTime();
}

// Accepts both stored forms, the compact string list and a general list. A null element in the
// general form is a mismatch here; nullableStrings is the getter that lets it through.
std::optional<QStringList> RecordFields::strings(uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  if (v->asStringList()) return *v->asStringList();
  if (const BoxValue::List* list = v->asList()) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(list->size()));
    for (const BoxValue& e : *list) {
      if (!e.asString()) mismatch(number, "a list element that is not a string");
      out.push_back(*e.asString());
    }
    return out;
  }
  mismatch(number, "a value that is not a list of strings");
}

std::optional<std::vector<std::optional<QString>>> RecordFields::nullableStrings(
    uint8_t number) const {
  const BoxValue* v = find(number);
  if (!v) return std::nullopt;
  std::vector<std::optional<QString>> out;
  // The compact form has no nulls, so each of its strings becomes a present element.
  if (const QStringList* l = v->asStringList()) {
    for (const QString& s : *l) out.emplace_back(s);
    return out;
  }
  if (const BoxValue::List* list = v->asList()) {
    for (const BoxValue& e : *list) {
      if (e.isNull())
        out.emplace_back(std::nullopt);
      else if (e.asString())
        out.emplace_back(*e.asString());
      else
        mismatch(number, "a list element that is not a string");
    }
    return out;
  }
  mismatch(number, "a value that is not a list of strings");
}

}  // namespace zelmora
