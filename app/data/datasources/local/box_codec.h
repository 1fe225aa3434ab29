#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "app/data/datasources/local/box_type_ids.h"
#include "app/data/datasources/local/box_value.h"

namespace zelmora {

class AdapterRegistry;
class BoxReader;
class BoxWriter;

// Tags of the tagged values in a box entry.
namespace box_tag {
inline constexpr uint8_t null = 0;
inline constexpr uint8_t integer = 1;
inline constexpr uint8_t real = 2;
inline constexpr uint8_t boolean = 3;
inline constexpr uint8_t string = 4;
inline constexpr uint8_t stringList = 9;
inline constexpr uint8_t list = 10;
inline constexpr uint8_t map = 11;
inline constexpr uint8_t dateTime = 18;
}  // namespace box_tag

// Limits the reader enforces, so the writer refuses the same values instead of saving a record
// that would make the whole box fail to open. Every tagged value (a record field, a list or map
// element, a record inside a value) is one level below the value holding it.
inline constexpr int kMaxBoxValueDepth = 64;
// Milliseconds from the epoch of the earliest and latest date a calendar can hold.
inline constexpr int64_t kMaxBoxDateTimeMs = 8640000000000000LL;

// Writes and reads one stored record or enum type under its fixed type id. Adapters hold no
// state. The store writes the tag (32 + type id) before `writeValue` and has consumed it before
// `readValue`; the adapter writes and reads exactly its own bytes.
class TypeAdapter {
 public:
  virtual ~TypeAdapter() = default;
  virtual uint8_t typeId() const = 0;
  virtual std::type_index type() const = 0;
  virtual void writeValue(const void* value, BoxWriter& writer) const = 0;
  virtual BoxValue readValue(BoxReader& reader) const = 0;
  // Passes over the adapter's bytes without building the value (by default it reads it).
  virtual void skipValue(BoxReader& reader) const;

  // Two adapters are equal when they are the same adapter class.
  bool operator==(const TypeAdapter& other) const { return typeid(*this) == typeid(other); }
  size_t hash() const { return std::hash<int>()(typeId()); }
};

// Base of a record adapter: one byte with the field count, then per field its number and its
// tagged value (`BoxWriter::write*Field`); reading goes through `RecordFields`.
template <class T>
class RecordAdapter : public TypeAdapter {
 public:
  virtual void write(const T& value, BoxWriter& writer) const = 0;
  virtual T read(BoxReader& reader) const = 0;

  std::type_index type() const final { return std::type_index(typeid(T)); }
  void writeValue(const void* value, BoxWriter& writer) const final {
    write(*static_cast<const T*>(value), writer);
  }
  BoxValue readValue(BoxReader& reader) const final { return BoxValue::of(read(reader)); }
  void skipValue(BoxReader& reader) const final;
};

// Base of an enum adapter: exactly one byte, the value's number in the enum's table. A byte the
// table does not list reads as the enum's fallback value.
template <class E>
class EnumAdapter : public TypeAdapter {
 public:
  virtual uint8_t toByte(E value) const = 0;
  virtual E fromByte(uint8_t byte) const = 0;

  std::type_index type() const final { return std::type_index(typeid(E)); }
  void writeValue(const void* value, BoxWriter& writer) const final;
  BoxValue readValue(BoxReader& reader) const final;
  void skipValue(BoxReader& reader) const final;
};

// The adapters known to one store, by type id and by the C++ type they keep.
class AdapterRegistry {
 public:
  // Refuses an id outside 0-44, an id already in use, and a second adapter for one type.
  void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
  const TypeAdapter* byId(uint8_t typeId) const;
  const TypeAdapter* byType(std::type_index type) const;
  size_t size() const { return byType_.size(); }

 private:
  std::shared_ptr<const TypeAdapter> byId_[kMaxBoxTypeId + 1];
  std::map<std::type_index, const TypeAdapter*> byType_;
};

// Appends the little-endian bytes of tagged values to a buffer. Throws BoxError for a value the
// reader would refuse: nesting deeper than kMaxBoxValueDepth, or a date-time beyond
// ±kMaxBoxDateTimeMs.
class BoxWriter {
 public:
  explicit BoxWriter(const AdapterRegistry& registry) : registry_(registry) {}

  void writeByte(uint8_t byte) { buffer_.push_back(static_cast<char>(byte)); }
  void writeUint32(uint32_t value);
  void writeDouble(double value);
  // Byte length (unsigned 32-bit) and the UTF-8 bytes, without a tag.
  void writeUtf8(const QString& text);
  void writeValue(const BoxValue& value);

  // A value of a type that has an adapter: tag 32 + type id, then the adapter's bytes.
  template <class T>
  void writeObject(const T& value) {
    writeObjectBytes(std::type_index(typeid(T)), &value);
  }

  // Record fields: the field number, then the value tagged by its declared kind; none is tag 0.
  void writeField(uint8_t number, const BoxValue& value);
  void writeString(uint8_t number, const std::optional<QString>& value);
  void writeInteger(uint8_t number, const std::optional<int64_t>& value);
  void writeReal(uint8_t number, const std::optional<double>& value);
  void writeBool(uint8_t number, const std::optional<bool>& value);
  void writeDateTime(uint8_t number, const std::optional<BoxDateTime>& value);
  // A list of texts that are never null (tag 9).
  void writeStrings(uint8_t number, const std::optional<QStringList>& value);
  // A list of texts where an element may be null (tag 10 of tag 4 / tag 0).
  void writeNullableStrings(uint8_t number,
                            const std::optional<std::vector<std::optional<QString>>>& value);
  template <class T>
  void writeRecord(uint8_t number, const std::optional<T>& value) {
    writeByte(number);
    if (value)
      writeObject(*value);
    else
      writeNull();
  }
  template <class T>
  void writeRecord(uint8_t number, const T* value) {
    writeByte(number);
    if (value)
      writeObject(*value);
    else
      writeNull();
  }
  // A list of records or enums (tag 10, each element tagged with 32 + its type id).
  template <class T>
  void writeRecords(uint8_t number, const std::vector<T>& value) {
    writeByte(number);
    const Level level(*this);
    writeByte(box_tag::list);
    writeUint32(static_cast<uint32_t>(value.size()));
    for (const T& element : value) writeObject(element);
  }
  template <class T>
  void writeRecords(uint8_t number, const std::optional<std::vector<T>>& value) {
    if (value) return writeRecords(number, *value);
    writeByte(number);
    writeNull();
  }

  const std::string& bytes() const { return buffer_; }
  std::string take() { return std::move(buffer_); }

 private:
  // Held while one tagged value and everything inside it is written, as the reader counts it.
  class Level {
   public:
    explicit Level(BoxWriter& writer);
    ~Level() { --writer_.depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

   private:
    BoxWriter& writer_;
  };

  void writeNull();
  void writeObjectBytes(std::type_index type, const void* value);
  const AdapterRegistry& registry_;
  std::string buffer_;
  int depth_ = 0;
};

// Reads tagged values from a byte range. Every read is checked: running out of bytes, an
// unknown tag, a type id without an adapter or text that is not UTF-8 throws BoxError.
class BoxReader {
 public:
  BoxReader(const uint8_t* data, size_t size, const AdapterRegistry& registry)
      : data_(data), size_(size), registry_(registry) {}

  uint8_t readByte() {
    need(1);
    return data_[pos_++];
  }
  uint32_t readUint32();
  double readDouble();
  QString readUtf8(uint32_t byteLength);
  QString readString() { return readUtf8(readUint32()); }
  BoxValue readValue();
  // Passes over one tagged value, checking its structure but not building it.
  void skipValue();
  // The field count and fields of a record, passed over.
  void skipRecordFields();

  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  const AdapterRegistry& registry() const { return registry_; }

 private:
  void need(size_t n) const {
    if (size_ - pos_ < n) outOfData(n);
  }
  [[noreturn]] void outOfData(size_t n) const;
  void skip(size_t n);
  // Reads the `n` elements of a large list in parts on several threads. False (and nothing
  // read) when any part fails: the caller then reads the list on its own, so values and errors
  // are those of a plain read.
  bool readListInParts(uint32_t n, BoxValue::List& out);
  // Parts that start where a record's first bytes are found near their share of the bytes,
  // checked against each other as they are read; no pass over the list before.
  bool readListFromGuessedParts(uint32_t n, BoxValue::List& out);
  // Parts found by one pass over the list first.
  bool readListFromFoundParts(uint32_t n, BoxValue::List& out);
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int depth_ = 0;
  const AdapterRegistry& registry_;
};

// The fields of one record as read: field number to value, the last of a repeated number wins.
// The getters give none for a missing number or a null value, convert integer and real numbers
// as a record field needs, and throw BoxError for a value of another kind. The getters of texts
// and records move the value out, so each field is read once: the records of a fresh decode are
// nobody else's, and a catalogue is mostly nested records.
class RecordFields {
 public:
  static RecordFields read(BoxReader& reader) { return RecordFields(reader); }
  RecordFields(const RecordFields&) = delete;
  RecordFields& operator=(const RecordFields&) = delete;

  const BoxValue* find(uint8_t number) const;
  std::optional<QString> string(uint8_t number);
  std::optional<int64_t> integer(uint8_t number) const;  // a real number truncates toward zero
  std::optional<double> real(uint8_t number) const;
  std::optional<bool> boolean(uint8_t number) const;
  std::optional<BoxDateTime> dateTime(uint8_t number) const;
  std::optional<QStringList> strings(uint8_t number) const;
  std::optional<std::vector<std::optional<QString>>> nullableStrings(uint8_t number) const;

  template <class T>
  std::optional<T> record(uint8_t number) {
    BoxValue* v = findToTake(number);
    if (!v) return std::nullopt;
    std::optional<T> r = v->take<T>();
    if (!r) mismatch(number, "a record of another type");
    return r;
  }
  template <class T>
  std::optional<std::vector<T>> records(uint8_t number) {
    BoxValue* v = findToTake(number);
    if (!v) return std::nullopt;
    std::optional<BoxValue::List> list = v->takeList();
    if (!list) return emptyRecordList<T>(*v, number);
    std::vector<T> out;
    out.reserve(list->size());
    for (BoxValue& element : *list) {
      std::optional<T> r = element.take<T>();
      if (!r) mismatch(number, "a list element of another type");
      out.push_back(std::move(*r));
    }
    return out;
  }

 private:
  [[noreturn]] static void mismatch(uint8_t number, const char* what);
  BoxValue* findToTake(uint8_t number) { return const_cast<BoxValue*>(find(number)); }
  // A list of records written before the element type was known: an empty list of texts.
  template <class T>
  static std::vector<T> emptyRecordList(const BoxValue& v, uint8_t number) {
    if (v.asStringList() && v.asStringList()->isEmpty()) return std::vector<T>();
    mismatch(number, "a value that is not a list of records");
  }
  explicit RecordFields(BoxReader& reader);

  // The values, in place for a record of up to kInline fields: every nested record of a
  // catalogue read once allocated its field list and freed it again.
  class Values {
   public:
    static constexpr size_t kInline = 40;
    Values() = default;
    Values(const Values&) = delete;
    Values& operator=(const Values&) = delete;
    ~Values();
    void reserve(size_t n);
    BoxValue& operator[](size_t i) { return data_[i]; }
    const BoxValue& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }
    void push_back(BoxValue&& value);

   private:
    alignas(BoxValue) unsigned char inline_[kInline * sizeof(BoxValue)];
    BoxValue* data_ = reinterpret_cast<BoxValue*>(inline_);
    std::unique_ptr<unsigned char[]> heap_;
    size_t size_ = 0;
  };

  Values fields_;
  // Field number to its place in `fields_` plus one (zero: absent): a record has at most 255
  // fields, and a scan for each made reading a record quadratic in its fields.
  std::array<uint8_t, 256> positions_{};
};

template <class T>
void RecordAdapter<T>::skipValue(BoxReader& reader) const {
  reader.skipRecordFields();
}

template <class E>
void EnumAdapter<E>::skipValue(BoxReader& reader) const {
  reader.readByte();
}

template <class E>
void EnumAdapter<E>::writeValue(const void* value, BoxWriter& writer) const {
  writer.writeByte(toByte(*static_cast<const E*>(value)));
}

template <class E>
BoxValue EnumAdapter<E>::readValue(BoxReader& reader) const {
  return BoxValue::of(fromByte(reader.readByte()));
}

}  // namespace zelmora
