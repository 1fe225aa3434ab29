/*
 * Checks the VietQR helper from link to picture: parsing a payment link, finding the bank,
 * building the payload text, and drawing a QR image that is decoded again. Payload tests go
 * through checkedFields, which splits the text with fields and verifies its checksum with
 * crcByBits, so the expected CRC does not come from the helper under test; field then picks out
 * single values. Tables of cases run under SCOPED_TRACE, which names the failing row. The round
 * trip loads the helper's logo before it draws, because generateQrBase64 takes no logo argument.
 */
#include "app/data/printing/viet_qr_helper.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QSet>

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/qr_reader.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The amount is in whole units and must stay 150000 even when the caller says that its fallback is
// in hundredths. The escaped memo and name also exercise percent-decoding.
const QString kLink =
    u"https://img.vietqr.io/image/vcb-0123456789-compact2.png?amount=150000"
    "&addInfo=Thanh%20toan%20don%2042&accountName=NGUYEN%20VAN%20A"_s;

// One data object without its length: 5802VN becomes id 58 and value VN. The values of 38 and 62
// hold nested objects in the same form, which fields leaves unopened.
struct Field {
  QString id;
  QString value;
};

// Splits a payload into its data objects, failing the test when a length does not match its
// value or the text does not end with the CRC field.
std::vector<Field> fields(const QString& payload) {
  // Each object is two characters of id, two digits of length, then the value. For 5303704 the id
  // is 53, the length 3 and the value 704, so the next object starts seven characters on.
  std::vector<Field> out;
  qsizetype at = 0;
  while (at < payload.size()) {
    EXPECT_LE(at + 4, payload.size()) << payload.toStdString();
    // EXPECT_LE only records the failure and carries on, so the loop has to be left here before a
    // cut-off header is read.
    if (at + 4 > payload.size()) break;
    const QString id = payload.mid(at, 2);
    bool ok = false;
    const int length = payload.mid(at + 2, 2).toInt(&ok);
    EXPECT_TRUE(ok) << payload.toStdString();
    EXPECT_LE(at + 4 + length, payload.size()) << id.toStdString();
    out.push_back({id, payload.mid(at + 4, length)});
    // toInt gives 0 for a length that is not a number, so the step is then just the four header
    // characters. A length that runs past the end puts the position beyond the payload size, which
    // the comparison after the loop reports too.
    at += 4 + length;
  }
  EXPECT_EQ(at, payload.size());
  return out;
}

// The first match wins. A missing id gives nullopt, which keeps an absent field apart from one
// with an empty value.
std::optional<QString> field(const std::vector<Field>& list, const QString& id) {
  for (const auto& f : list)
    if (f.id == id) return f.value;
  return std::nullopt;
}

// CRC-16/CCITT-FALSE one message bit at a time (the helper works a byte at a time).
quint16 crcByBits(const QByteArray& bytes) {
  quint16 crc = 0xFFFF;
  for (char byte : bytes) {
    for (int bit = 7; bit >= 0; --bit) {
      const bool in = ((static_cast<quint8>(byte) >> bit) & 1) != 0;
      // The top bit must be read before the shift, since the cast back to 16 bits drops it. The
      // polynomial is applied when exactly one of the two bits is set: from 0xFFFF, a first
      // message bit of 0 gives 0xFFFE and then 0xEFDF.
      const bool top = (crc & 0x8000) != 0;
      crc = static_cast<quint16>(crc << 1);
      if (in != top) crc ^= 0x1021;
    }
  }
  return crc;
}

// The payload's own structure: lengths, ascending ids, and a CRC that verifies.
std::vector<Field> checkedFields(const QString& payload) {
  const auto list = fields(payload);
  // Strictly less, so a repeated id fails as well as one out of order. Ids are two digits wide,
  // which makes text order the same as number order.
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_LT(list[i - 1].id, list[i].id);
  EXPECT_TRUE(payload.size() > 8 && payload.mid(payload.size() - 8, 4) == u"6304"_s);
  // The CRC covers everything before its own four digits, including the 6304 in front of them.
  const QByteArray covered = payload.left(payload.size() - 4).toLatin1();
  // QString::number drops leading zeros, so a CRC of 0x1F has to be padded to 001F.
  EXPECT_EQ(payload.right(4),
            QString::number(crcByBits(covered), 16).toUpper().rightJustified(4, u'0'));
  return list;
}

TEST(VietQrParse, LinksAndTheirValues) {
  struct Case {
    const char* what;
    QString link;
    // Applies to the fallback only: with true, a fallback of 15000000 becomes 150000.
    bool hundredths;
    QString memo;
    std::optional<double> fallback;
    std::optional<VietQrInfo> expected;
  };
  const VietQrInfo full{u"Vietcombank"_s,  u"970436"_s, u"0123456789"_s,
                        u"NGUYEN VAN A"_s, 150000.0,    u"Thanh toan don 42"_s};
  const QString bare = u"https://img.vietqr.io/image/vcb-0123456789-compact2.png"_s;
  // A bracketed placeholder counts as missing, so the memo and fallback arguments fill in; 1234550
  // hundredths are 12345.5, rounded to 12346. The name is decoded twice: TRAN+THI%2520B turns into
  // TRAN THI%20B and then TRAN THI B. A bad escape such as AN%ZZ rejects the whole link, not just
  // the name.
  const std::vector<Case> cases = {
      {"full link", kLink, true, u"ignored"_s, 999.0, full},
      {"fallback in hundredths", bare, true, u"DH42"_s, 100.0 * 150000,
       VietQrInfo{u"Vietcombank"_s, u"970436"_s, u"0123456789"_s, std::nullopt, 150000.0,
                  u"DH42"_s}},
      {"placeholders", bare + u"?amount=[AMOUNT]&addInfo=[DESCRIPTION]"_s, true, u"DH42"_s,
       1234550.0,
       VietQrInfo{u"Vietcombank"_s, u"970436"_s, u"0123456789"_s, std::nullopt, 12346.0,
                  u"DH42"_s}},
      {"a memo with the link's own signs", bare + u"?amount=[AMOUNT]&addInfo=[DESCRIPTION]"_s, true,
       u"Bàn 5 & 6 #2+1%"_s, 100.0,
       VietQrInfo{u"Vietcombank"_s, u"970436"_s, u"0123456789"_s, std::nullopt, 1.0,
                  u"Bàn 5 & 6 #2+1%"_s}},
      {"no amount at all", bare, true, u"DH42"_s, std::nullopt,
       VietQrInfo{u"Vietcombank"_s, u"970436"_s, u"0123456789"_s, std::nullopt, std::nullopt,
                  u"DH42"_s}},
      {"memo and name fall back, name decoded twice",
       u"https://api.vietqr.io/MB-99887766/?memo=Ban+5&name=TRAN+THI%2520B"_s, false, u"x"_s,
       std::nullopt,
       VietQrInfo{u"MBBank"_s, u"970422"_s, u"99887766"_s, u"TRAN THI B"_s, std::nullopt,
                  u"Ban 5"_s}},
      {"six-digit BIN",
       u"vietqr://pay/970415-111222333"_s,
       false,
       {},
       5000.0,
       VietQrInfo{u"970415"_s, u"970415"_s, u"111222333"_s, std::nullopt, 5000.0, QString()}},
      {"malformed escape in the name", bare + u"?accountName=AN%ZZ"_s, false, {}, {}, {}},
      {"unknown bank", u"https://img.vietqr.io/image/nobank-0123.png"_s, false, {}, {}, {}},
      {"no account", u"https://img.vietqr.io/image/vcb.png"_s, false, {}, {}, {}},
      {"no path", u"https://img.vietqr.io"_s, false, {}, {}, {}},
      {"blank", u"  "_s, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto parsed = VietQrHelper::parseVietQrUrl(c.link, c.hundredths, c.memo, c.fallback);
    // Presence must agree before either side is dereferenced. ASSERT leaves the test, so the rows
    // after a failing one do not run.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) EXPECT_EQ(parsed->toString(), c.expected->toString());
  }
}

TEST(VietQrParse, TextFormNamesMissingValuesNull) {
  const VietQrInfo info{u"ACB"_s, u"970416"_s, u"123"_s, std::nullopt, std::nullopt, u"m"_s};
  EXPECT_EQ(info.toString(),
            u"VietQrInfo(bank: ACB (970416), account: 123, name: null, amount: null, memo: m)"_s);
}

// Case, spaces and hyphens do not matter, so V-C-B finds the same bank as vcb. Six or eight digits
// come back as both BIN and name, even 970415, which the table knows as VietinBank; five or nine
// digits are refused.
TEST(VietQrBanks, LookupNormalisesKeysAndPassesBinsThrough) {
  EXPECT_EQ(VietQrHelper::resolveBank(u"VietinBank"_s), (BankEntry{u"970415"_s, u"VietinBank"_s}));
  EXPECT_EQ(VietQrHelper::resolveBank(u" V-C-B "_s), (BankEntry{u"970436"_s, u"Vietcombank"_s}));
  EXPECT_EQ(VietQrHelper::resolveBank(u"970415"_s), (BankEntry{u"970415"_s, u"970415"_s}));
  EXPECT_EQ(VietQrHelper::resolveBank(u"12345678"_s), (BankEntry{u"12345678"_s, u"12345678"_s}));
  EXPECT_FALSE(VietQrHelper::resolveBank(u"12345"_s));
  EXPECT_FALSE(VietQrHelper::resolveBank(u"123456789"_s));
  EXPECT_FALSE(VietQrHelper::resolveBank(u"nobank"_s));

  const auto& table = VietQrHelper::bankTable();
  QSet<QString> bins;
  for (const auto& [key, entry] : table) {
    bins.insert(entry.bin);
    EXPECT_EQ(VietQrHelper::resolveBank(key), entry);
  }
  // Several keys can lead to one bank, so 81 keys share 47 BINs. A new alias changes only the
  // first count, a bank with a new BIN changes both.
  EXPECT_EQ(table.size(), 81u);
  EXPECT_EQ(bins.size(), 47);
}

TEST(VietQrParse, RecognisesVietQrLinks) {
  EXPECT_TRUE(VietQrHelper::isVietQrUrl(u"https://IMG.VietQR.io/image/vcb-1.png"_s));
  EXPECT_TRUE(VietQrHelper::isVietQrUrl(u" vietqr://vcb-1"_s));
  EXPECT_FALSE(VietQrHelper::isVietQrUrl(u"https://example.test/qr.png"_s));
  EXPECT_FALSE(VietQrHelper::isVietQrUrl(u"   "_s));
}

TEST(VietQrPayload, FieldsFollowTheMerchantPresentedLayout) {
  const auto payload = VietQrHelper::generateVietQrPayload(u"0123456789"_s, 150000.0, u"970436"_s,
                                                           u"Thanh toán đơn 42"_s);
  ASSERT_TRUE(payload);
  const auto list = checkedFields(*payload);
  std::vector<QString> ids;
  for (const auto& f : list) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<QString>{u"00"_s, u"01"_s, u"38"_s, u"53"_s, u"54"_s, u"58"_s,
                                       u"62"_s, u"63"_s}));
  EXPECT_EQ(*field(list, u"00"_s), u"01"_s);
  EXPECT_EQ(*field(list, u"01"_s), u"12"_s);
  // Nested objects: 00 with length 10 is A000000727, 01 with length 24 holds the bank and account,
  // and 02 with length 08 is QRIBFTTA. The 24 is 10 characters for 0006970436 plus 14 for
  // 01100123456789.
  EXPECT_EQ(*field(list, u"38"_s), u"0010A00000072701240006970436011001234567890208QRIBFTTA"_s);
  EXPECT_EQ(*field(list, u"53"_s), u"704"_s);
  EXPECT_EQ(*field(list, u"54"_s), u"150000"_s);
  EXPECT_EQ(*field(list, u"58"_s), u"VN"_s);
  // The memo sits in nested object 08, and its length, 17, is that of the text after the
  // diacritics are gone.
  EXPECT_EQ(*field(list, u"62"_s), u"0817Thanh toan don 42"_s);
}

TEST(VietQrPayload, AmountAndMemoDecideTheFields) {
  struct Case {
    const char* what;
    std::optional<double> amount;
    QString memo;
    QString initiation;
    std::optional<QString> amountField;
    std::optional<QString> additional;
  };
  // Field 01 is 12 once an amount or a memo is given, otherwise 11. The amount is judged after
  // rounding, so 0.4 counts as none, but the memo before sanitising, so !!! gives 12 with no field
  // 62. A memo of 120 characters is cut to 25, hence 0825.
  const std::vector<Case> cases = {
      {"no amount, blank memo", std::nullopt, u"  "_s, u"11"_s, {}, {}},
      {"amount rounding to zero", 0.4, {}, u"11"_s, {}, {}},
      {"amount rounding to zero with a memo", 0.4, u"DH1"_s, u"12"_s, {}, u"0803DH1"_s},
      {"half rounds away from zero", 150000.5, {}, u"12"_s, u"150001"_s, {}},
      {"memo that sanitising empties", std::nullopt, u"!!!"_s, u"12"_s, {}, {}},
      {"long memo is cut",
       std::nullopt,
       QString(120, u'x'),
       u"12"_s,
       {},
       u"0825"_s + QString(25, u'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto payload =
        VietQrHelper::generateVietQrPayload(u"0123456789"_s, c.amount, u"970436"_s, c.memo);
    ASSERT_TRUE(payload);
    const auto list = checkedFields(*payload);
    EXPECT_EQ(*field(list, u"01"_s), c.initiation);
    // Comparing optionals demands that a field without content is left out, not written with
    // length 00.
    EXPECT_EQ(field(list, u"54"_s), c.amountField);
    EXPECT_EQ(field(list, u"62"_s), c.additional);
  }
}

TEST(VietQrPayload, RefusesValuesBanksCannotRead) {
  // With 70 digits, field 38 would need 14 + 4 + 84 + 12 = 114 characters, more than a two-digit
  // length can express.
  for (const QString& account : {u"0123ă456"_s, u"0123-456"_s, QString(), QString(70, u'1')}) {
    SCOPED_TRACE(account.toStdString());
    EXPECT_FALSE(VietQrHelper::generateVietQrPayload(account, 1000.0, u"970436"_s, u"m"_s));
  }
  EXPECT_FALSE(VietQrHelper::generateVietQrPayload(u"123"_s, 1e15, u"970436"_s, {}));
  EXPECT_FALSE(VietQrHelper::generateVietQrPayload(u"123"_s, 1000.0, u"97x436"_s, {}));
}

TEST(VietQrPayload, CrcMatchesTheStandardCheckValue) {
  EXPECT_EQ(VietQrHelper::calculateCrc16("123456789"), u"29B1"_s);
  EXPECT_EQ(VietQrHelper::calculateCrc16(""), u"FFFF"_s);
  // The last text has bytes above 0x7F, which are negative where char is signed.
  for (const QByteArray& text : {QByteArray("0002010102"), QByteArray("A"), QByteArray("\x80\xFF")})
    EXPECT_EQ(VietQrHelper::calculateCrc16(text),
              QString::number(crcByBits(text), 16).toUpper().rightJustified(4, u'0'));
}

TEST(VietQrText, MemoAndAmountCaption) {
  // The letters đ and Ø have no Unicode decomposition, so splitting off accents alone would not
  // turn them into d and O. Hyphen, underscore, slash and full stop survive; the space left behind
  // by a dropped € is trimmed.
  const std::vector<std::pair<QString, QString>> memos = {
      {u"Thanh toán đơn #42, cảm ơn!"_s, u"Thanh toan don 42 cam on"_s},
      {u"  Đặt-bàn_số 5/6.  "_s, u"Dat-ban_so 5/6."_s},
      {u"   "_s, QString()},
      {u"Ø €"_s, u"O"_s},
  };
  for (const auto& [in, out] : memos) EXPECT_EQ(VietQrHelper::sanitizeMemo(in), out);

  EXPECT_EQ(VietQrHelper::formatAmountText(150000), u"150,000 đ"_s);
  EXPECT_EQ(VietQrHelper::formatAmountText(999), u"999 đ"_s);
  EXPECT_EQ(VietQrHelper::formatAmountText(1234567.5), u"1,234,568 đ"_s);
}

TEST(VietQrImage, LayoutAndCaptionWrapping) {
  const auto layout = QrImageLayout::forModules(25);
  EXPECT_EQ(layout.module, 8);
  // 232 is 29 modules of 8 pixels: the 25 of the code plus four for the margin. At 177 modules,
  // the largest QR size, a module is still one pixel.
  EXPECT_EQ(layout.side, 232);
  EXPECT_EQ(layout.lineChars, 25);
  EXPECT_EQ(QrImageLayout::forModules(177).module, 1);

  EXPECT_EQ(VietQrHelper::wrapCaption(u"SHORT NAME"_s, 25), QStringList{u"SHORT NAME"_s});
  // Words are added while the line fits: the first four take 20 characters, and THUONG would make
  // it 27. A word longer than the limit gets a line of its own, uncut.
  EXPECT_EQ(VietQrHelper::wrapCaption(u"NGAN HANG TMCP NGOAI THUONG VIET NAM"_s, 25),
            (QStringList{u"NGAN HANG TMCP NGOAI"_s, u"THUONG VIET NAM"_s}));
  EXPECT_EQ(VietQrHelper::wrapCaption(u"A "_s + QString(30, u'W') + u" B"_s, 25),
            (QStringList{u"A"_s, QString(30, u'W'), u"B"_s}));
}

TEST(VietQrImage, LogoDiscOnlyWithALogo) {
  const QString payload =
      *VietQrHelper::generateVietQrPayload(u"0123456789"_s, 150000.0, u"970436"_s, u"DH42"_s);
  QFile asset(u":/assets/logo/icon_print.png"_s);
  ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
  const QByteArray logo = asset.readAll();

  const QImage plain =
      VietQrHelper::renderQrImage(payload, {}, u"0123456789"_s, {}, {}, u"Vietcombank"_s, {});
  const QImage marked =
      VietQrHelper::renderQrImage(payload, {}, u"0123456789"_s, {}, {}, u"Vietcombank"_s, logo);
  const int s = plain.width();
  const int c = s / 2;
  const int r = static_cast<int>(std::lround(0.115 * s));
  // The ring between the logo and the disc's edge is white only when a logo was drawn.
  const auto ringHasDark = [&](const QImage& image) {
    for (int dy = -(r + 5); dy <= r + 5; ++dy)
      for (int dx = -(r + 5); dx <= r + 5; ++dx) {
        // Squared distances pick the ring from r to r + 5 without taking roots. In the plain image
        // ordinary modules cross it, so some pixel there is dark.
        const int d2 = dx * dx + dy * dy;
        if (d2 > r * r && d2 <= (r + 5) * (r + 5) && qRed(image.pixel(c + dx, c + dy)) < 128)
          return true;
      }
    return false;
  };
  EXPECT_TRUE(ringHasDark(plain));
  EXPECT_FALSE(ringHasDark(marked));
  // The logo itself shows as a silhouette inside the disc.
  int silhouette = 0;
  for (int dy = -r; dy <= r; ++dy)
    for (int dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy <= r * r && qRed(marked.pixel(c + dx, c + dy)) < 128) ++silhouette;
  EXPECT_GT(silhouette, r);
  // Two caption lines: the bank and the account.
  EXPECT_EQ(plain.height(), s + 18 * 2 + 12);
  zelmora_test::saveForReview(marked, u"viet_qr_logo"_s);
  zelmora_test::saveForReview(plain, u"viet_qr_plain"_s);
}

TEST(VietQrImage, EveryPayloadReadsBackFromItsImage) {
  // Must come before logoBytes is compared and before the images are drawn, so that the codes are
  // read back with the logo in place.
  VietQrHelper::ensureLogoLoaded();
  QFile asset(u":/assets/logo/icon_print.png"_s);
  ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
  EXPECT_EQ(VietQrHelper::logoBytes(), asset.readAll());

  struct Case {
    const char* name;
    QString account;
    std::optional<double> amount;
    QString memo;
    std::optional<QString> holder;
    std::optional<QString> caption;
  };
  const std::vector<Case> cases = {
      {"amount_memo", u"0123456789"_s, 150000.0, u"Thanh toán đơn 42"_s, u"Nguyễn Văn A"_s, {}},
      {"static", u"19036781234567"_s, {}, {}, {}, {}},
      {"long_memo", u"0011223344"_s, 2500000.0, QString(120, u'm'), u"CONG TY TNHH AN PHUC"_s,
       u"2.500.000 VND"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload =
        VietQrHelper::generateVietQrPayload(c.account, c.amount, u"970436"_s, c.memo);
    ASSERT_TRUE(payload);
    const QString uri = VietQrHelper::generateQrBase64(*payload, c.holder, c.account, c.amount,
                                                       c.caption, u"Vietcombank"_s);
    const QString prefix = u"data:image/png;base64,"_s;
    ASSERT_TRUE(uri.startsWith(prefix));
    QImage image;
    ASSERT_TRUE(
        image.loadFromData(QByteArray::fromBase64(uri.mid(prefix.size()).toLatin1()), "PNG"));
    zelmora_test::saveForReview(image, u"viet_qr_"_s + QString::fromLatin1(c.name));
    const auto read = zelmora_test::readQrCodes(image);
    // Exactly one code must be found, and it must give back the payload character for character
    // although the logo covers its centre.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(QString::fromLatin1(read[0]), *payload);
  }
}

TEST(VietQrImage, PayloadBeyondCapacityThrows) {
  // Too much text throws, whereas generateVietQrPayload reports bad input with an empty optional.
  EXPECT_THROW(VietQrHelper::generateQrBase64(QString(1300, u'a'), {}, u"1"_s, {}, {}, u"B"_s),
               std::invalid_argument);
}

}  // namespace
}  // namespace zelmora
