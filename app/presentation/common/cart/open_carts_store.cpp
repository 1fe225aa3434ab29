/*
 * Keeps the open carts of each user and shop in one text file. keep replaces the pair's record
 * with the carts worth keeping, and take decodes that record and removes it from the file. Both
 * read the whole file, change one record and write everything back, so the records of other pairs
 * and the damaged lines are carried along. The object itself holds only the path. A file that is
 * there but could not be read is not overwritten, because write refuses such contents.
 */
#include "app/presentation/common/cart/open_carts_store.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/common/json/json_codec.h"
#include "app/common/utils/logger.h"
#include "app/data/datasources/local/atomic_file.h"

namespace zelmora {

using namespace Qt::Literals::StringLiterals;

namespace {

// 8 MiB, or 8388608 bytes. A larger file is treated as unreadable, which also keeps write from
// replacing it.
constexpr qint64 kMaxFileBytes = 8 * 1024 * 1024;

// The separator keeps pairs apart that would join to the same text: "ab" with "c" and "a" with
// "bc" give different keys. Records are found by this exact string, so a change to its form would
// leave the kept ones unfound.
std::string keyOf(const QString& userId, const QString& shopId) {
  return (userId + u'\x1f' + shopId).toStdString();
}

// The names put here must match those decodeLine reads; the fields beside the product are kept
// separately from its own JSON.
Json encodeLine(const Product& line) {
  return JsonWriter()
      .put("product", line.toJson())
      .put("uuid", line.uuid)
      .put("note", line.note)
      .put("manualDiscount", line.manualDiscount)
      .put("isDetail", line.isDetail)
      .put("metaData", line.metaData)
      .take();
}

Product decodeLine(const Json& json) {
  const JsonReader r(json);
  const std::optional<JsonView> product = r.value("product");
  // The exception travels through decode up to take, which then gives up all carts of that record.
  if (!product)
    throw JsonError(JsonError::Kind::missing, "a kept line without its product", "product");
  Product line = Product::fromJson(*product);
  // These assignments must follow fromJson, since they replace whatever the product's own JSON set
  // for the same fields.
  line.uuid = r.opt<QString>("uuid");
  line.note = r.opt<QString>("note");
  line.manualDiscount = r.opt<DiscountModel>("manualDiscount");
  line.isDetail = r.get<bool>("isDetail", false);
  line.metaData = r.opt<BillableProductMetadata>("metaData");
  return line;
}

// One record of the file. The copy stays undecoded until take asks for it, so a cart that cannot
// be decoded does not disturb the records of others.
struct KeptRecord {
  std::string key;
  Json copy;
};

// A cheap look at the shape before any checksum is computed: eight lower-case hex digits, a space
// and an opening brace, ten characters at least. Capital digits are refused, which fits the %08lx
// that checksumText prints.
bool startsRecord(std::string_view text) {
  if (text.size() < 10 || text[8] != ' ' || text[9] != '{') return false;
  return std::all_of(text.begin(), text.begin() + 8,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Eight digits with leading zeros, so the body starts at offset 9 in every line: a checksum of
// 0x1f gives "0000001f". The mask keeps 32 bits where unsigned long is wider, and the ninth byte
// of the buffer is for the terminating null.
std::string checksumText(std::string_view body) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", static_cast<unsigned long>(crc & 0xffffffffUL));
  return std::string(hex, 8);
}

// Gives none for a wrong shape, a failed checksum, bad JSON or a missing part, and lets no parse
// error out. The checksum is compared before parsing, so damaged text does not reach the parser.
std::optional<KeptRecord> recordOf(std::string_view line) {
  if (!startsRecord(line)) return std::nullopt;
  const std::string_view body = line.substr(9);
  if (checksumText(body) != line.substr(0, 8)) return std::nullopt;
  try {
    Json json = parseJson(body);
    if (!json.is_object()) return std::nullopt;
    const auto key = json.find("key");
    const auto copy = json.find("copy");
    if (key == json.end() || !key->is_string() || copy == json.end()) return std::nullopt;
    return KeptRecord{key->get<std::string>(), std::move(*copy)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The body is dumped once and used for both the checksum and the line, so the two cannot disagree
// over formatting.
std::string lineOf(const KeptRecord& record) {
  const std::string body = dumpJson(Json{{"key", record.key}, {"copy", record.copy}});
  return checksumText(body) + ' ' + body;
}

// Tries the line as one record, then without its last byte, then as two records joined by one
// damaged byte. It expects a line that is not empty, which read ensures. On false nothing has been
// added to the records.
bool readLine(std::string_view line, std::vector<KeptRecord>& records) {
  if (auto record = recordOf(line)) {
    records.push_back(std::move(*record));
    return true;
  }
  // The last line break damaged: the record before it still checks.
  if (auto record = recordOf(line.substr(0, line.size() - 1))) {
    records.push_back(std::move(*record));
    return true;
  }
  // Two records whose line break between them was damaged: each still checks on its own.
  for (size_t at = 1; at + 9 < line.size(); ++at) {
    if (!startsRecord(line.substr(at))) continue;
    // The byte before the second record is the damaged break and belongs to neither. With a first
    // record of 50 bytes the break is at 50 and the second starts at 51: the first part is then
    // bytes 0 to 49.
    auto first = recordOf(line.substr(0, at - 1));
    if (!first) continue;
    auto second = recordOf(line.substr(at));
    if (!second) continue;
    // Added only once both have passed, so a half match leaves no record behind while the search
    // goes on.
    records.push_back(std::move(*first));
    records.push_back(std::move(*second));
    return true;
  }
  return false;
}

}  // namespace

// A given path wins; otherwise the file goes into the application's data folder. When the platform
// names no such folder the path stays empty, and then read finds nothing and write returns false.
OpenCartsStore::OpenCartsStore(QString path) : path_(std::move(path)) {
  if (path_.isEmpty()) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!folder.isEmpty()) path_ = QDir(folder).filePath(u"open_carts.json"_s);
  }
}

// A cart that edits an order is left out whatever it holds. A note of blanks alone does not count,
// nor do settings such as the cart type or the number of people.
bool OpenCartsStore::worthKeeping(const Cart& cart) {
  if (cart.isEdit) return false;
  return !cart.items->empty() || !cart.note.trimmed().isEmpty() || cart.selectedTable ||
         cart.ticketNumber || cart.customer;
}

// A cart field that is to survive must be written here and read in decode under the same name.
Json OpenCartsStore::encode(const Cart& cart) {
  Json lines = Json::array();
  for (const Product& line : *cart.items) lines.push_back(encodeLine(line));
  return JsonWriter()
      .put("items", lines)
      .put("type", cart.type)
      .put("selectedTable", cart.selectedTable)
      .put("note", cart.note)
      .put("extraFeesSelected", cart.extraFeesSelected)
      .put("extraFeeIdsDeselected", cart.extraFeeIdsDeselected)
      .put("numOfPeople", cart.numOfPeople)
      .put("discountsSelected", cart.discountsSelected)
      .put("discountAmount", cart.discountAmount)
      .put("taxAmount", cart.taxAmount)
      .put("ticketNumber", cart.ticketNumber)
      .put("customer", cart.customer)
      .put("coupon", cart.coupon)
      .put("seat", cart.seat)
      .take();
}

// Starts from an empty cart of the stored type and fills it in. An absent value takes the default
// given here, such as 1 for the number of people and for the seat, so a copy written without a
// field can still be read.
Cart OpenCartsStore::decode(const Json& json) {
  const JsonReader r(json);
  Cart cart = Cart::empty(r.get<CartType>("type", CartType::dineIn));
  std::vector<Product> lines;
  // Without an array of items the cart simply has no lines.
  if (const auto items = json.find("items"); items != json.end() && items->is_array())
    for (const Json& line : *items) lines.push_back(decodeLine(line));
  cart.items = makeSharedItems(std::move(lines));
  cart.selectedTable = r.opt<TableInfo>("selectedTable");
  cart.note = r.get<QString>("note", QString());
  cart.extraFeesSelected =
      makeSharedList(r.get<std::vector<ExtraFee>>("extraFeesSelected", std::vector<ExtraFee>{}));
  cart.extraFeeIdsDeselected =
      makeSharedList(r.get<std::vector<QString>>("extraFeeIdsDeselected", std::vector<QString>{}));
  cart.numOfPeople = r.get<std::int64_t>("numOfPeople", 1);
  cart.discountsSelected =
      makeSharedList(r.get<std::vector<Discount>>("discountsSelected", std::vector<Discount>{}));
  cart.discountAmount = r.get<double>("discountAmount", 0);
  cart.taxAmount = r.opt<double>("taxAmount");
  cart.ticketNumber = r.opt<std::int64_t>("ticketNumber");
  cart.customer = r.opt<Customer>("customer");
  cart.coupon = r.opt<Coupon>("coupon");
  cart.seat = r.get<std::int64_t>("seat", 1);
  return cart;
}

// The file holds one line per cashier and shop: the CRC-32 of the rest of the line in eight hex
// digits, a space, and the record as compact JSON (which never holds a line break). Damage then
// costs the record it hits: a line whose checksum fails is kept as it is and named, and the
// others are read. The release before wrote one JSON object of all copies; it is still read.
struct OpenCartsStore::Contents {
  std::vector<KeptRecord> records;   // in file order
  std::vector<std::string> damaged;  // lines whose checksum fails, as they were
  bool readable = true;              // false: the file is there but could not be read
};

// A missing path or file gives empty contents that still count as readable, so a first write can
// go ahead. A file that is too large or cannot be opened is marked unreadable instead.
OpenCartsStore::Contents OpenCartsStore::read() const {
  Contents contents;
  if (path_.isEmpty()) return contents;
  QFile file(path_);
  if (!file.exists()) return contents;
  if (file.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly)) {
    logger().w(u"[CART] the kept carts cannot be read"_s);
    contents.readable = false;
    return contents;
  }
  const QByteArray bytes = file.readAll();
  const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  // A record line starts with a hex digit, so a brace as the first character that is not blank
  // points to the form with one object.
  if (const size_t first = text.find_first_not_of(" \t\r\n");
      first != std::string_view::npos && text[first] == '{') {
    try {
      const Json all = parseJson(text);
      if (all.is_object()) {
        for (const auto& [key, copy] : all.items()) contents.records.push_back({key, copy});
        return contents;
      }
    } catch (const std::exception&) {
      // not the earlier form: read it line by line
    }
  }
  size_t offset = 0;
  bool lastDamaged = false;
  while (offset < text.size()) {
    size_t end = text.find('\n', offset);
    // The last line may lack its break. The offset then becomes one more than the size, which ends
    // the loop.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(offset, end - offset);
    if (!line.empty()) {
      const bool damaged = !readLine(line, contents.records);
      if (damaged) {
        contents.damaged.emplace_back(line);
        // A line broken in two by the damage is named once.
        if (!lastDamaged)
          logger().w(
              u"[CART] the kept record at byte %1 is damaged; it is left as it is"_s.arg(offset));
      }
      // Set for lines with content only, so an empty line between two damaged ones does not bring
      // a second warning. A line that reads well resets it.
      lastDamaged = damaged;
    }
    offset = end + 1;
  }
  return contents;
}

// Writes the whole file anew in the line form, which also converts one that was read as a single
// object. Records come first and damaged lines after them, so a damaged line may change its place
// but not its text.
bool OpenCartsStore::write(const Contents& contents) const {
  if (path_.isEmpty() || !contents.readable) return false;
  if (!QDir().mkpath(QFileInfo(path_).absolutePath())) return false;
  QByteArray bytes;
  for (const KeptRecord& record : contents.records) {
    const std::string line = lineOf(record);
    bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append('\n');
  }
  // What could not be read stays for someone to look at: a write never drops it.
  for (const std::string& line : contents.damaged) {
    bytes.append(line.data(), static_cast<qsizetype>(line.size()));
    bytes.append('\n');
  }
  // Names and phone numbers of customers: the owner's alone.
  return writeFileAtomically(path_, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// False means that an id was empty or the write failed. When no cart is worth keeping, the pair's
// earlier record is still removed, so old carts do not come back.
bool OpenCartsStore::keep(const QString& userId, const QString& shopId, const CartState& state) {
  if (userId.isEmpty() || shopId.isEmpty()) return false;
  Json carts = Json::array();
  QString active;
  for (const CartEntry& entry : *state.carts) {
    if (!worthKeeping(entry.cart)) continue;
    carts.push_back(Json{{"id", entry.id.toStdString()}, {"cart", encode(entry.cart)}});
    // The first kept cart is a stand-by until the active one turns up. With A, B and C kept and B
    // active, the value goes from A to B and C leaves it alone; if B was not worth keeping, A
    // remains.
    if (entry.id == state.activeCartId || active.isEmpty()) active = entry.id;
  }
  Contents contents = read();
  const std::string key = keyOf(userId, shopId);
  // Removing the old record before adding the new one leaves at most one record per key.
  std::erase_if(contents.records, [&](const KeptRecord& r) { return r.key == key; });
  if (!carts.empty())
    contents.records.push_back(
        {key, Json{{"activeCartId", active.toStdString()}, {"carts", std::move(carts)}}});
  const bool written = write(contents);
  if (!written) logger().w(u"[CART] the open carts could not be kept"_s);
  return written;
}

// Reading is also removal: once the write has gone through, a second call for the same pair finds
// nothing. None is returned for an empty id, a pair without a record, or a record that yields no
// cart.
std::optional<KeptCarts> OpenCartsStore::take(const QString& userId, const QString& shopId) {
  if (userId.isEmpty() || shopId.isEmpty()) return std::nullopt;
  Contents contents = read();
  const std::string key = keyOf(userId, shopId);
  const auto found = std::find_if(contents.records.begin(), contents.records.end(),
                                  [&](const KeptRecord& r) { return r.key == key; });
  if (found == contents.records.end()) return std::nullopt;
  KeptCarts kept;
  try {
    const Json& copy = found->copy;
    kept.activeCartId = QString::fromStdString(copy.value("activeCartId", std::string()));
    for (const Json& entry : copy.at("carts")) {
      const QString id = QString::fromStdString(entry.value("id", std::string()));
      // A cart without an id could not be addressed in the state, so it is passed over and the
      // others are still read.
      if (id.isEmpty()) continue;
      kept.carts.push_back({id, decode(entry.at("cart"))});
    }
  } catch (const std::exception& e) {
    logger().w(u"[CART] the kept carts are unreadable"_s, QString::fromUtf8(e.what()));
    // Carts decoded before the failure are dropped too, so a record is given back whole or not at
    // all when decoding throws.
    kept.carts.clear();
  }
  // This invalidates found and the copy it refers to, so it must come after the decoding. It also
  // runs when the decoding failed.
  std::erase_if(contents.records, [&](const KeptRecord& r) { return r.key == key; });
  write(contents);
  if (kept.carts.empty()) return std::nullopt;
  const bool activeKnown =
      std::any_of(kept.carts.begin(), kept.carts.end(),
                  [&](const CartEntry& e) { return e.id == kept.activeCartId; });
  // The stored active id may name a cart that was passed over or be absent; the last cart then
  // becomes the active one, so the id returned always names a cart in the list.
  if (!activeKnown) kept.activeCartId = kept.carts.back().id;
  return kept;
}

}  // namespace zelmora
