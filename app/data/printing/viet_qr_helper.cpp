/*
 * Reads VietQR links, builds the payment payload from an account and a bank, and draws it as a
 * captioned QR image. parseVietQrUrl fills the link's placeholders, takes bank and account from
 * the path and the rest from the query. generateVietQrPayload nests its data objects with
 * TlvWriter and closes with a checksum. renderQrImage encodes a payload, sizes it through
 * QrImageLayout and draws modules, logo and captions in that order. The logo bytes are held once
 * per process; ensureLogoLoaded should run before the first image if the logo is to come from the
 * Qt resources.
 */
#include "app/data/printing/viet_qr_helper.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtGui/QFont>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "app/common/json/number_text.h"
#include "app/common/utils/qr_code.h"
#include "app/common/utils/string_utils.h"

using namespace Qt::Literals::StringLiterals;

namespace zelmora {
namespace {

// The public VietQR image and API hosts whose links name a bank and an account.
const QStringList& vietQrHosts() {
  // Compared with a link already in lower case, so an entry with a capital would never match.
  static const QStringList hosts{u"img.vietqr.io"_s, u"api.vietqr.io"_s};
  return hosts;
}

const QStringList& logoAssetNames() {
  // Tried in this order, and the first that holds any bytes wins. The names serve twice: as paths
  // relative to the working directory, and behind ":/" as Qt resources.
  static const QStringList names{u"assets/logo/icon_print.png"_s, u"assets/logo/logo.png"_s,
                                 u"assets/images/logo.png"_s};
  return names;
}

// The one logo of the process, shared by reference between the two loaders. Empty means not loaded
// yet, so a failed search is repeated at the next call.
QByteArray& heldLogo() {
  static QByteArray bytes;
  return bytes;
}

// Placeholder, payload and caption all take their digits from here, so the printed amount and the
// one in the code are rounded alike.
QString roundedDigits(double amount) {
  return QString::fromStdString(fixedHalfAway(amount, 0));
}

// Plain ranges instead of QChar::isLetterOrNumber, which would also accept accented letters and
// the digits of other scripts.
bool isAsciiAlnum(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// False for an empty text, which callers rely on to refuse a missing number.
bool allDigits(const QString& text) {
  return !text.isEmpty() &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Percent escapes decoded as UTF-8; a "%" not followed by two hexadecimal digits, or bytes that
// are not UTF-8, give none.
std::optional<QString> strictPercentDecode(const QString& text) {
  // Works on bytes, since one letter can span several escapes: "%C4%91" gives 0xC4 0x91, which
  // only together decode to U+0111.
  const QByteArray in = text.toUtf8();
  QByteArray out;
  out.reserve(in.size());
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    // An escape needs two more bytes; "%4" at the end of the text stops here before anything is
    // read past it.
    if (i + 2 >= in.size()) return std::nullopt;
    const int high = hex(in[i + 1]);
    const int low = hex(in[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  QString decoded = QString::fromUtf8(out);
  // fromUtf8 does not fail on bad bytes but puts U+FFFD in their place, so encoding the result
  // again and comparing is what reveals them.
  if (decoded.toUtf8() != out) return std::nullopt;
  return decoded;
}

// Query parameters in the form encoding ("+" is a blank); the first of a repeated name wins.
std::optional<std::map<QString, QString>> queryParameters(const QString& query) {
  std::map<QString, QString> params;
  if (query.isEmpty()) return params;
  for (const QString& pair : query.split(u'&', Qt::SkipEmptyParts)) {
    // Splits at the first "=" alone: "a=b=c" gives the key "a" and the value "b=c". A pair without
    // one becomes a key with an empty value.
    const qsizetype eq = pair.indexOf(u'=');
    QString key = eq < 0 ? pair : pair.left(eq);
    QString value = eq < 0 ? QString() : pair.mid(eq + 1);
    // Must come before the percent decoding, or a real plus sign sent as "%2B" would turn into a
    // blank too.
    key.replace(u'+', u' ');
    value.replace(u'+', u' ');
    auto k = strictPercentDecode(key);
    auto v = strictPercentDecode(value);
    // One malformed pair refuses the whole query, not just that parameter.
    if (!k || !v) return std::nullopt;
    params.emplace(*k, *v);
  }
  return params;
}

QString replacePlaceholders(QString link, bool amountInHundredths, const QString& memo,
                            std::optional<double> fallbackAmount) {
  double amount = 0;
  // Hundredths are brought to whole units: 1234500 becomes 12345. Without a fallback the
  // placeholder is filled with 0.
  if (fallbackAmount) amount = amountInHundredths ? *fallbackAmount / 100.0 : *fallbackAmount;
  link.replace(u"[AMOUNT]"_s, roundedDigits(amount));
  // The memo is text of the shop's: "&", "#" or a blank in it must not end the parameter.
  link.replace(u"[DESCRIPTION]"_s, QString::fromLatin1(QUrl::toPercentEncoding(memo)));
  return link;
}

// One data object: the id, the value's length in two digits, the value. Values past 99
// characters cannot be written, and the whole payload is then refused.
struct TlvWriter {
  // add("00", "970436") appends "0006970436". A value that is too long is still appended and
  // clears ok, which no later add sets again, so ok has to be read before out is used.
  QString out;
  bool ok = true;
  TlvWriter& add(const char* id, const QString& value) {
    if (value.size() > 99) ok = false;
    out += QLatin1String(id) + QString::number(value.size()).rightJustified(2, u'0') + value;
    return *this;
  }
};

void overlayCircularLogo(QImage& image, const QByteArray& bytes, int side) {
  QImage logo;
  if (!logo.loadFromData(bytes)) return;
  const int r = static_cast<int>(std::lround(0.115 * side));
  const int c = side / 2;
  const auto inside = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height();
  };
  const int disc = r + 5;
  for (int dy = -disc; dy <= disc; ++dy)
    for (int dx = -disc; dx <= disc; ++dx)
      if (dx * dx + dy * dy <= disc * disc && inside(c + dx, c + dy))
        image.setPixel(c + dx, c + dy, qRgb(255, 255, 255));
  if (r < 1) return;
  // The largest centred square is cut out, so that scaling does not distort: a logo of 300 by 200
  // loses 50 pixels on the left and on the right.
  const int square = std::min(logo.width(), logo.height());
  if (logo.width() != logo.height())
    logo = logo.copy((logo.width() - square) / 2, (logo.height() - square) / 2, square, square);
  // Qt offers no cubic filter; its smooth filter is the nearest it has.
  const QImage resized = logo.scaled(2 * r, 2 * r, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32);
  if (resized.isNull()) return;
  const int last = resized.width() - 1;
  for (int dy = -r; dy <= r; ++dy) {
    for (int dx = -r; dx <= r; ++dx) {
      if (dx * dx + dy * dy > r * r) continue;
      // dx runs from -r to r, which is 2r + 1 positions over an image 2r wide; the clamp sends the
      // last one back to the edge pixel.
      const QRgb p = resized.pixel(std::clamp(r + dx, 0, last), std::clamp(r + dy, 0, last));
      // Each logo pixel becomes either solid black or nothing. Nearly transparent and nearly white
      // ones are skipped and show the disc, so a logo on a white background does not turn into a
      // black circle.
      const bool nearWhite = qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
      if (qAlpha(p) > 30 && !nearWhite && inside(c + dx, c + dy))
        image.setPixel(c + dx, c + dy, qRgb(0, 0, 0));
    }
  }
}

QByteArray loadDefaultLogoBytes() {
  QByteArray& held = heldLogo();
  if (!held.isEmpty()) return held;
  for (const QString& name : logoAssetNames()) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) continue;
    held = bytes;
    return held;
  }
  return {};
}

}  // namespace

QString VietQrInfo::toString() const {
  const auto orNull = [](const std::optional<QString>& v) { return v ? *v : u"null"_s; };
  const QString amountText = amount ? QString::fromStdString(formatDouble(*amount)) : u"null"_s;
  return u"VietQrInfo(bank: "_s + bank + u" ("_s + bin + u"), account: "_s + account +
         u", name: "_s + orNull(name) + u", amount: "_s + amountText + u", memo: "_s +
         orNull(memo) + u")"_s;
}

// Fits the code into about 250 pixels with whole pixels per module. The 4 added modules are the
// quiet zone, two on each side. For 33 modules: 250 / 37 gives 6 pixels, a side of 222, and (222 -
// 12) / 8.5 = 24.7, so 24 characters per caption line.
QrImageLayout QrImageLayout::forModules(int modules) {
  QrImageLayout layout;
  layout.module = std::clamp(250 / (modules + 4), 1, 100);
  layout.side = (modules + 4) * layout.module;
  layout.lineChars = std::clamp(static_cast<int>(std::floor((layout.side - 12) / 8.5)), 10, 100);
  return layout;
}

// Maps each spelling of a bank to its number and display name, built once at first use. Keys may
// hold only small letters and digits, because resolveBank strips a search text down to those; a
// key with a blank or a hyphen could not be found. If a key were listed twice, emplace would keep
// the earlier row.
const std::map<QString, BankEntry>& VietQrHelper::bankTable() {
  static const std::map<QString, BankEntry> table = [] {
    struct Row {
      const char* bin;
      const char* name;
      std::initializer_list<const char*> keys;
    };
    const Row rows[] = {
        {"970436", "Vietcombank", {"vietcombank", "vcb"}},
        {"970415", "VietinBank", {"vietinbank", "ctg", "icb"}},
        {"970418", "BIDV", {"bidv"}},
        {"970405", "Agribank", {"agribank", "vba"}},
        {"970407", "Techcombank", {"techcombank", "tcb"}},
        {"970422", "MBBank", {"mbbank", "mb"}},
        {"970416", "ACB", {"acb"}},
        {"970432", "VPBank", {"vpbank", "vpb"}},
        {"970423", "TPBank", {"tpbank", "tpb"}},
        {"970403", "Sacombank", {"sacombank", "stb"}},
        {"970437", "HDBank", {"hdbank", "hdb"}},
        {"970443", "SHB", {"shb"}},
        {"970441", "VIB", {"vib"}},
        {"970426", "MSB", {"msb", "maritimebank"}},
        {"970448", "OCB", {"ocb"}},
        {"970440", "SeABank", {"seabank", "seab"}},
        {"970429", "SCB", {"scb"}},
        {"970431", "Eximbank", {"eximbank", "eib"}},
        {"970449", "LPBank", {"lpbank", "lienvietpostbank", "lpb"}},
        {"970412", "PVcomBank", {"pvcombank", "pvcb"}},
        {"970409", "Bac A Bank", {"bacabank", "bab"}},
        {"970428", "Nam A Bank", {"namabank", "nab"}},
        {"970425", "ABBank", {"abbank", "abb"}},
        {"970419", "NCB", {"ncb"}},
        {"970452", "KienlongBank", {"kienlongbank", "klb"}},
        {"970433", "VietBank", {"vietbank", "vbb"}},
        {"970438", "BaoViet Bank", {"baovietbank", "bvb"}},
        {"970400", "SaigonBank", {"saigonbank", "sgb"}},
        {"970406", "DongA Bank", {"dongabank", "dab"}},
        {"970430", "PGBank", {"pgbank", "pgb"}},
        {"970454", "BVBank", {"bvbank", "vietcapitalbank", "vccb"}},
        {"970457", "Woori Bank", {"wooribank", "woori"}},
        {"970424", "Shinhan Bank", {"shinhanbank", "shinhan"}},
        {"970458", "UOB", {"uob"}},
        {"422589", "CIMB", {"cimb"}},
        {"458761", "HSBC", {"hsbc"}},
        {"970410", "Standard Chartered", {"standardchartered", "scbvl"}},
        {"970439", "Public Bank", {"publicbank", "pbvn"}},
        {"970442", "Hong Leong Bank", {"hongleong", "hlb", "hlbvn"}},
        {"970446", "Co-op Bank", {"coopbank"}},
        {"546034", "Cake by VPBank", {"cake"}},
        {"546035", "Ubank by VPBank", {"ubank"}},
        {"963388", "Timo", {"timo"}},
        {"971005", "Viettel Money", {"viettelmoney", "vtlmoney"}},
        {"971011", "VNPT Money", {"vnptmoney"}},
        {"971004", "ZaloPay", {"zalopay"}},
        {"971003", "MoMo", {"momo"}},
    };
    std::map<QString, BankEntry> out;
    for (const Row& row : rows)
      for (const char* key : row.keys)
        out.emplace(QString::fromLatin1(key),
                    BankEntry{QString::fromLatin1(row.bin), QString::fromLatin1(row.name)});
    return out;
  }();
  return table;
}

// A comparison of text, not a parsed address, so a link written without its scheme is recognised
// as well.
bool VietQrHelper::isVietQrUrl(const QString& link) {
  const QString lower = link.trimmed().toLower();
  if (lower.isEmpty()) return false;
  if (lower.startsWith(u"vietqr://"_s)) return true;
  return std::any_of(vietQrHosts().begin(), vietQrHosts().end(),
                     [&](const QString& host) { return lower.contains(host); });
}

// Drops everything but letters and digits before the lookup: "MB Bank" becomes "mbbank" and gives
// 970422. A text not in the table that leaves 6 to 8 digits is taken as the bank number itself,
// with the trimmed input as its name.
std::optional<BankEntry> VietQrHelper::resolveBank(const QString& keyOrBin) {
  const QString trimmed = keyOrBin.trimmed();
  QString key;
  for (QChar c : trimmed.toLower())
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) key += c;
  const auto& table = bankTable();
  if (auto it = table.find(key); it != table.end()) return it->second;
  if (key.size() >= 6 && key.size() <= 8 && allDigits(key)) return BankEntry{key, trimmed};
  return std::nullopt;
}

std::optional<VietQrInfo> VietQrHelper::parseVietQrUrl(const QString& link, bool amountInHundredths,
                                                       const QString& memo,
                                                       std::optional<double> fallbackAmount) {
  if (link.trimmed().isEmpty()) return std::nullopt;
  // The placeholders go first, so that their values are parsed like any other part of the link.
  const QUrl url(replacePlaceholders(link.trimmed(), amountInHundredths, memo, fallbackAmount),
                 QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;

  QString path = url.path(QUrl::FullyDecoded);
  if (path.startsWith(u'/')) path.remove(0, 1);
  if (path.isEmpty()) return std::nullopt;
  // The last segment names bank and account: "image/vcb-123456-compact.png" loses its extension
  // and splits into "vcb", "123456" and "compact", of which the first two are used. With a slash
  // at the end the last segment is empty, and the one before it is taken.
  const QStringList segments = path.split(u'/');
  QString last = segments.back();
  if (last.isEmpty() && segments.size() >= 2) last = segments[segments.size() - 2];
  if (const qsizetype dot = last.lastIndexOf(u'.'); dot >= 0) last.truncate(dot);
  const QStringList pieces = last.split(u'-');
  if (pieces.size() < 2) return std::nullopt;
  const auto bank = resolveBank(pieces[0]);
  if (!bank) return std::nullopt;

  // Fetched still encoded, because an escaped "&" inside a value must survive until the pairs have
  // been split.
  const auto params = queryParameters(url.query(QUrl::FullyEncoded));
  if (!params) return std::nullopt;
  const auto param = [&](const char* name) -> std::optional<QString> {
    auto it = params->find(QString::fromLatin1(name));
    if (it == params->end()) return std::nullopt;
    return it->second;
  };

  VietQrInfo info;
  info.bank = bank->name;
  info.bin = bank->bin;
  info.account = pieces[1];
  // An amount that is empty or no number counts as absent, and the fallback below steps in. Only
  // the fallback is divided by 100; an amount in the link is taken as whole units.
  if (auto a = param("amount"); a && !a->isEmpty()) {
    if (auto parsed = tryParseDouble(a->toStdString())) info.amount = *parsed;
  }
  if (!info.amount && fallbackAmount)
    info.amount = amountInHundredths ? *fallbackAmount / 100.0 : *fallbackAmount;
  // An empty addInfo does not hide a filled memo parameter; the caller's memo is the last resort.
  if (auto m = param("addInfo"); m && !m->isEmpty())
    info.memo = *m;
  else if (auto m2 = param("memo"); m2 && !m2->isEmpty())
    info.memo = *m2;
  else
    info.memo = memo;
  auto name = param("accountName");
  if (!name) name = param("name");
  if (name) {
    auto decoded = strictPercentDecode(*name);
    if (!decoded) return std::nullopt;
    info.name = *decoded;
  }
  return info;
}

// The CRC-16 with start value 0xFFFF and polynomial 0x1021, highest bit first; "123456789" gives
// "29B1". The zeros in front matter: the field that carries it declares four characters, so 0xA3
// must go out as "00A3".
QString VietQrHelper::calculateCrc16(const QByteArray& text) {
  quint16 crc = 0xFFFF;
  for (char byte : text) {
    crc ^= static_cast<quint16>(static_cast<quint8>(byte) << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                           : static_cast<quint16>(crc << 1);
  }
  return QString::number(crc, 16).toUpper().rightJustified(4, u'0');
}

// Reduces a text to plain letters, digits, ASCII blanks and "-_./". The accents go first, so a
// letter loses its mark instead of being dropped whole; "Cà phê #5" becomes "Ca phe 5".
QString VietQrHelper::sanitizeMemo(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  const QString plain = StringUtils::removeDiacritics(text.trimmed());
  QString out;
  out.reserve(plain.size());
  for (QChar c : plain) {
    const bool blank = c.unicode() < 128 && c.isSpace();
    if (isAsciiAlnum(c) || blank || c == u'-' || c == u'_' || c == u'.' || c == u'/') out += c;
  }
  return out.trimmed();
}

QString VietQrHelper::formatAmountText(double amount) {
  QString digits = roundedDigits(amount);
  QString sign;
  // The sign is set aside while the digits are grouped, or -123 would come out as "-,123". 1234567
  // gets its commas from the right, at positions 4 and 1, and becomes "1,234,567".
  if (digits.startsWith(u'-')) {
    sign = u"-"_s;
    digits.remove(0, 1);
  }
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return sign + digits + u" \u0111"_s;
}

std::optional<QString> VietQrHelper::generateVietQrPayload(const QString& account,
                                                           std::optional<double> amount,
                                                           const QString& bin,
                                                           const QString& memo) {
  // Banks' apps read the payload as ASCII: an account they could not key in is refused.
  if (account.isEmpty() || !std::all_of(account.begin(), account.end(), isAsciiAlnum))
    return std::nullopt;
  if (!allDigits(bin)) return std::nullopt;
  std::optional<QString> amountText;
  // A missing, zero, negative or non-finite amount is no error: the payload is then written
  // without one. So is an amount that rounds to "0", such as 0.3.
  if (amount && std::isfinite(*amount) && *amount > 0) {
    const QString digits = roundedDigits(*amount);
    // The transaction amount holds at most 13 characters and is never zero.
    if (!allDigits(digits) || digits.size() > 13) return std::nullopt;
    if (digits != u"0"_s) amountText = digits;
  }
  // Trimmed again after the cut, which may fall just behind a blank.
  const QString cleanMemo = sanitizeMemo(memo).left(kMaxMemoLength).trimmed();

  // Built from the inside out, since each level needs the finished length of the one below. Bank
  // 970436 and account 12345 make 10 + 9 = 19 characters, so the merchant object carries them
  // behind "0119".
  TlvWriter beneficiary;
  beneficiary.add("00", bin).add("01", account);
  TlvWriter merchant;
  merchant.add("00", u"A000000727"_s).add("01", beneficiary.out).add("02", u"QRIBFTTA"_s);

  TlvWriter payload;
  payload.add("00", u"01"_s);
  // "12" marks a code made for one payment, "11" one that can be used again, as the EMV QR
  // standard has it.
  payload.add("01", (amountText || !memo.trimmed().isEmpty()) ? u"12"_s : u"11"_s);
  payload.add("38", merchant.out);
  payload.add("53", u"704"_s);
  if (amountText) payload.add("54", *amountText);
  payload.add("58", u"VN"_s);
  if (!cleanMemo.isEmpty()) {
    TlvWriter additional;
    additional.add("08", cleanMemo);
    payload.add("62", additional.out);
  }
  if (!beneficiary.ok || !merchant.ok || !payload.ok) return std::nullopt;
  // The checksum covers its own id and length, so "6304" is appended before it is computed, and
  // nothing may follow the four characters after it.
  payload.out += u"6304"_s;
  payload.out += calculateCrc16(payload.out.toLatin1());
  return payload.out;
}

// Fills lines word by word: at width 10, "TIEN CA PHE SANG" becomes "TIEN CA" and "PHE SANG", as
// adding "PHE" would make 11. A word longer than the width is not split and gets a line of its
// own. A text that fits is returned as it is, inner blanks included.
QStringList VietQrHelper::wrapCaption(const QString& text, int width) {
  if (text.size() <= width) return {text};
  QStringList lines;
  QString current;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    if (current.isEmpty()) {
      current = word;
    } else if (current.size() + 1 + word.size() <= width) {
      current += u' ' + word;
    } else {
      lines << current;
      current = word;
    }
  }
  if (!current.isEmpty()) lines << current;
  return lines;
}

QImage VietQrHelper::renderQrImage(const QString& payload, const std::optional<QString>& name,
                                   const QString& account, std::optional<double> amount,
                                   const std::optional<QString>& amountCaption,
                                   const QString& bankName, const QByteArray& logo) {
  // The high error correction level is what lets the code still be read with the logo covering its
  // centre.
  const auto matrix = encodeQr(payload.toUtf8(), QrErrorLevel::high);
  if (!matrix) throw std::invalid_argument("the payment payload does not fit a QR code");
  const QrImageLayout layout = QrImageLayout::forModules(matrix->size);
  const int m = layout.module;
  const int s = layout.side;

  QStringList captions;
  captions << bankName.trimmed().toUpper() << account.trimmed();
  if (name) captions << sanitizeMemo(*name).toUpper();
  // A caption given by the caller replaces the formatted amount and is not combined with it.
  if (amountCaption && !amountCaption->trimmed().isEmpty())
    captions << amountCaption->trimmed();
  else if (amount && *amount > 0)
    captions << formatAmountText(*amount).trimmed();
  QStringList lines;
  for (const QString& caption : captions)
    if (!caption.trimmed().isEmpty()) lines << wrapCaption(caption, layout.lineChars);

  // Each line takes 18 pixels, with 12 more as margin: a side of 222 with three lines gives 222 +
  // 54 + 12 = 288. Without captions the image stays square.
  const int height = lines.isEmpty() ? s : s + 18 * static_cast<int>(lines.size()) + 12;
  QImage image(s, height, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  {
    // This painter ends with its block, because the logo then writes pixels directly and an image
    // takes only one active painter at a time.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < matrix->size; ++r)
      for (int c = 0; c < matrix->size; ++c)
        if (matrix->isDark(r, c)) painter.fillRect(m * (c + 2), m * (r + 2), m, m, Qt::black);
  }
  if (!logo.isEmpty()) overlayCircularLogo(image, logo, s);

  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  QFont font(u"Arial"_s);
  font.setPixelSize(14);
  font.setStyleStrategy(QFont::NoAntialias);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (int j = 0; j < lines.size(); ++j) {
    const int length = static_cast<int>(lines[j].size());
    const int top = s + 6 + 18 * j;
    // Estimates 8 pixels per character to centre the line: 10 characters on a side of 222 leave
    // 142, so x is 71. The test for less than 4 also keeps std::clamp valid, whose lower bound
    // must not exceed the upper one.
    const int widest = s - 8 * length;
    // A single word wider than the image starts at the margin and is cut at the edge.
    const int x = widest < 4 ? 4 : std::clamp(widest / 2, 4, widest);
    painter.drawText(QRect(x, top, std::max(s - x, 1), 18), Qt::AlignLeft | Qt::AlignTop, lines[j]);
  }
  return image;
}

QString VietQrHelper::generateQrBase64(const QString& payload, const std::optional<QString>& name,
                                       const QString& account, std::optional<double> amount,
                                       const std::optional<QString>& amountCaption,
                                       const QString& bankName) {
  const QImage image =
      renderQrImage(payload, name, account, amount, amountCaption, bankName, logoBytes());
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64());
}

// Looks in the Qt resources first and falls back to the files on disk. Once either has filled the
// held bytes, logoBytes returns those and reads nothing more.
void VietQrHelper::ensureLogoLoaded() {
  QByteArray& held = heldLogo();
  if (!held.isEmpty()) return;
  for (const QString& name : logoAssetNames()) {
    QFile asset(u":/"_s + name);
    if (!asset.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = asset.readAll();
    if (bytes.isEmpty()) continue;
    held = bytes;
    return;
  }
  loadDefaultLogoBytes();
}

// Empty when no logo was found; renderQrImage then draws the code without one.
QByteArray VietQrHelper::logoBytes() {
  return loadDefaultLogoBytes();
}

}  // namespace zelmora
