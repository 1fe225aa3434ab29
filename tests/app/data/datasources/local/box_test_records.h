// Small records and adapters that exercise the box store the way the stored records will.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <memory>
#include <string>

#include "app/data/datasources/local/box_codec.h"

namespace zelmora::box_test {

// The declaration order is part of the stored form, since ShadeAdapter casts the enumerator to its
// byte: visible is 0, hidden 1, archived 2. Reordering would change what stored bytes mean.
enum class Shade { visible, hidden, archived };

struct Part {
  std::optional<QString> name;
  double price = 0;
  bool operator==(const Part&) const = default;
};

// Combines optional and plain fields, a list of strings, nested records and an enum, so one value
// passes through many of the codec's field kinds. The default quantity of 1 matches what
// ItemAdapter uses for an absent field.
struct Item {
  std::optional<QString> id;
  std::optional<QString> name;
  double price = 0;
  int64_t quantity = 1;
  std::optional<bool> active;
  std::optional<BoxDateTime> updatedAt;
  QStringList tags;
  std::vector<Part> parts;
  std::optional<Shade> shade;
  bool operator==(const Item&) const = default;
};

// Visibility-like enum: numbers in declaration order, unknown bytes read as `visible`.
class ShadeAdapter : public EnumAdapter<Shade> {
 public:
  uint8_t typeId() const override { return 2; }
  uint8_t toByte(Shade v) const override { return static_cast<uint8_t>(v); }
  Shade fromByte(uint8_t b) const override {
    // Byte 2 gives archived, 3 already gives visible. The bound has to move when an enumerator is
    // added.
    return b <= 2 ? static_cast<Shade>(b) : Shade::visible;
  }
};

class PartAdapter : public RecordAdapter<Part> {
 public:
  uint8_t typeId() const override { return 1; }
  void write(const Part& p, BoxWriter& w) const override {
    // The number of fields that follow; it must agree with the writes below.
    w.writeByte(2);
    w.writeString(0, p.name);
    w.writeReal(1, p.price);
  }
  Part read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    return Part{f.string(0), f.real(1).value_or(0)};
  }
};

// Field 4 fell out of use and is never given to another field.
class ItemAdapter : public RecordAdapter<Item> {
 public:
  uint8_t typeId() const override { return 0; }
  void write(const Item& v, BoxWriter& w) const override {
    // Numbers 0 to 9 without 4 make nine fields.
    w.writeByte(9);
    w.writeString(0, v.id);
    w.writeString(1, v.name);
    w.writeReal(2, v.price);
    w.writeInteger(3, v.quantity);
    w.writeBool(5, v.active);
    w.writeDateTime(6, v.updatedAt);
    w.writeStrings(7, v.tags);
    w.writeRecords(8, v.parts);
    w.writeRecord(9, v.shade);
  }
  Item read(BoxReader& r) const override {
    RecordFields f = RecordFields::read(r);
    Item v;
    v.id = f.string(0);
    v.name = f.string(1);
    // An absent field falls back to the default of the struct, so a record lacking it still reads.
    v.price = f.real(2).value_or(0);
    v.quantity = f.integer(3).value_or(1);
    v.active = f.boolean(5);
    v.updatedAt = f.dateTime(6);
    v.tags = f.strings(7).value_or(QStringList());
    v.parts = f.records<Part>(8).value_or(std::vector<Part>());
    v.shade = f.record<Shade>(9);
    return v;
  }
};

// An Item holds Parts and a Shade, so all three adapters are needed to store one. Their type ids
// must stay distinct.
inline void registerTestAdapters(AdapterRegistry& registry) {
  registry.registerAdapter(std::make_shared<ItemAdapter>());
  registry.registerAdapter(std::make_shared<PartAdapter>());
  registry.registerAdapter(std::make_shared<ShadeAdapter>());
}

// Everything but id, name and price is fixed, so two calls with the same arguments compare equal.
// The non-ASCII tag exercises text encoding.
inline Item item(const QString& id, double price = 100) {
  Item v;
  v.id = id;
  v.name = "Item " + id;
  v.price = price;
  v.quantity = 2;
  v.active = true;
  v.updatedAt = BoxDateTime{1700000000123, true};
  v.tags = {"hot", "cà phê"};
  v.parts = {Part{QString("S"), 0}, Part{QString("L"), 550.5}};
  v.shade = Shade::hidden;
  return v;
}

inline QByteArray fromHex(const char* hex) {
  return QByteArray::fromHex(QByteArray(hex));
}
// Passes the size explicitly, because frames may contain zero bytes.
inline QByteArray bytes(const std::string& s) {
  return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// A file that cannot be opened reads as empty, so a caller cannot tell a missing file from an
// empty one.
inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole content. The file is closed when f goes out of scope, so the data is there
// for a box opened next.
inline void writeFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write");
  f.write(data);
}

}  // namespace zelmora::box_test
