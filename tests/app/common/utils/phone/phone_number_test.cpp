/*
 * Checks the phone helpers with tables of cases, from the country list up to the validator. Stored
 * or typed text is split into country, dial code and national digits; those digits are then
 * masked, measured or joined again, and several tests run split and join back to back to show that
 * no digit is lost. Where the text itself names no country a default decides, and the last two
 * tests supply it through a replaceable reader that would outlive a test if it were not cleared.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>

#include "app/common/utils/phone/country_codes.h"
#include "app/common/utils/phone/country_phone_masks.h"
#include "app/common/utils/phone/default_country_resolver.h"
#include "app/common/utils/phone/phone_number_format.h"
#include "app/common/utils/phone/phone_number_utils.h"
#include "app/common/utils/phone/phone_validator.h"
#include "utils/fake_utils_context.h"

namespace zelmora {
namespace {

TEST(CountryTable, StartsWithThePickerOrderAndIsWellFormed) {
  const auto table = countryCodes();
  // A fatal check, because the loop below indexes the table without testing its bounds.
  ASSERT_EQ(table.size(), 246u);

  // Fixes the order as well as the values: AX stands before AL, so sorting the table by code would
  // break these rows.
  const std::vector<std::pair<const char*, const char*>> head = {
      {"AF", "+93"},  {"AX", "+358"},  {"AL", "+355"},  {"DZ", "+213"}, {"AS", "+1684"},
      {"AD", "+376"}, {"AO", "+244"},  {"AI", "+1264"}, {"AQ", "+672"}, {"AG", "+1268"},
      {"AR", "+54"},  {"AM", "+374"},  {"AW", "+297"},  {"AU", "+61"},  {"AT", "+43"},
      {"AZ", "+994"}, {"BS", "+1242"}, {"BH", "+973"},  {"BD", "+880"}, {"BB", "+1246"},
      {"BY", "+375"}, {"BE", "+32"},   {"BZ", "+501"},  {"BJ", "+229"}, {"BM", "+1441"},
      {"BT", "+975"}};
  for (size_t i = 0; i < head.size(); ++i) {
    EXPECT_STREQ(table[i].code, head[i].first) << "row " << i;
    EXPECT_STREQ(table[i].dialCode, head[i].second) << "row " << i;
  }

  QSet<QString> alpha2, alpha3;
  for (const CountryCode& c : table) {
    const QString code = QString::fromLatin1(c.code), iso3 = QString::fromLatin1(c.iso3Code);
    const QString dial = QString::fromLatin1(c.dialCode), name = QString::fromUtf8(c.name);
    EXPECT_TRUE(code.size() == 2 && code == code.toUpper()) << c.code;
    EXPECT_TRUE(iso3.size() == 3 && iso3 == iso3.toUpper()) << c.iso3Code;
    // toULongLong gives 0 for text that is not a number, so the last condition rejects letters
    // after the plus as well as a code of zero.
    EXPECT_TRUE(dial.size() >= 2 && dial.startsWith(u'+') && dial.mid(1).toULongLong() > 0)
        << c.dialCode;
    EXPECT_FALSE(name.isEmpty());
    // Names must be in composed form (NFC). The byte comparisons further down rely on it: the same
    // name written with separate combining marks would look alike but have other bytes.
    EXPECT_EQ(name, name.normalized(QString::NormalizationForm_C)) << c.code;
    // Looked up before the insert, so a repeated code fails on its second row. Dial codes get no
    // such check since countries may share one, as US and CA share +1.
    EXPECT_FALSE(alpha2.contains(code)) << c.code;
    EXPECT_FALSE(alpha3.contains(iso3)) << c.iso3Code;
    alpha2.insert(code);
    alpha3.insert(iso3);
  }

  // The code must be in the table, as the result of the search is dereferenced directly. Comparing
  // through string_view compares the characters, not the pointers.
  const auto row = [&](const char* code) {
    return *std::find_if(table.begin(), table.end(),
                         [&](const CountryCode& c) { return std::string_view(c.code) == code; });
  };
  EXPECT_EQ(QByteArray(row("VN").name), QByteArray("Vi\xe1\xbb\x87t Nam"));
  EXPECT_STREQ(row("VN").iso3Code, "VNM");
  EXPECT_STREQ(row("VN").dialCode, "+84");
  EXPECT_EQ(QByteArray(row("AL").name), QByteArray("Shqip\xc3\xab"
                                                   "ria"));
  EXPECT_STREQ(row("US").iso3Code, "USA");
  EXPECT_STREQ(row("US").dialCode, "+1");
  EXPECT_STREQ(row("CA").dialCode, "+1");
  EXPECT_STREQ(row("GB").dialCode, "+44");
  EXPECT_STREQ(row("PR").dialCode, "+1787");
}

TEST(PhoneMasks, MasksSlotsTrunkAndLayout) {
  EXPECT_EQ(phoneMaskFor("US"), "(000)-000-0000");
  EXPECT_EQ(phoneMaskFor("VN"), "0000 000 000");
  // A country without a layout of its own and an unknown code get the same plain run of fifteen
  // slots, the most digits an E.164 number can have.
  EXPECT_EQ(phoneMaskFor("FR"), "000000000000000");
  EXPECT_EQ(phoneMaskFor("XX"), "000000000000000");
  // Only the zeros count as slots, here 3 + 3 + 4; brackets and dashes do not.
  EXPECT_EQ(maskDigitSlots("(000)-000-0000"), 10);
  EXPECT_EQ(maskDigitSlots(""), 0);

  // The country's mask holds only while the digits fit its slots. Separators in the input are not
  // counted, so "(212)-555-0123" is ten digits and fits, while the eleven of "12125550123" switch
  // to the plain mask instead of being cut.
  EXPECT_EQ(phoneMaskForDigits("US", "(212)-555-0123"), "(000)-000-0000");
  EXPECT_EQ(phoneMaskForDigits("US", "12125550123"), "000000000000000");
  EXPECT_EQ(phoneMaskForDigits("VN", "0912 345 678"), "0000 000 000");
  EXPECT_EQ(phoneMaskForDigits("VN", "09123456789"), "000000000000000");

  struct Case {
    const char* iso;
    const char* digits;
    const char* stripped;
    const char* shown;
  };
  // Stripping removes a single leading zero and only where the country uses one: VN "00912"
  // becomes "0912", not "912", while US and FR digits stay as they are. Display goes the other way
  // and adds the zero only when it is absent, so "912345678" and "0912345678" are shown alike.
  // Empty input stays empty, with no lone zero.
  const Case cases[] = {
      {"VN", "0912345678", "912345678", "0912345678"},
      {"VN", "912345678", "912345678", "0912345678"},
      {"VN", "00912", "0912", "00912"},
      {"VN", "", "", ""},
      {"US", "0212555", "0212555", "0212555"},
      {"US", "2125550123", "2125550123", "2125550123"},
      {"FR", "0612345678", "0612345678", "0612345678"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stripTrunkPrefix(c.iso, c.digits), c.stripped) << c.iso << " " << c.digits;
    EXPECT_EQ(displayNationalFor(c.iso, c.digits), c.shown) << c.iso << " " << c.digits;
  }

  // Output ends with the last digit: "212" gives "(212" and the ")-" appears only once a fourth
  // digit follows.
  EXPECT_EQ(applyPhoneMask("(000)-000-0000", "212"), "(212");
  EXPECT_EQ(applyPhoneMask("(000)-000-0000", "2125"), "(212)-5");
  EXPECT_EQ(applyPhoneMask("(000)-000-0000", "2125550123"), "(212)-555-0123");
  // Digits beyond the last slot are appended, not dropped: nine fill the mask as "912 345 678" and
  // the remaining "90" follows directly.
  EXPECT_EQ(applyPhoneMask("000 000 000", "91234567890"), "912 345 67890");
  EXPECT_EQ(applyPhoneMask("000 000 000", ""), "");
}

TEST(PhoneNumbers, SplitE164) {
  struct Case {
    std::optional<QString> text;
    const char* fallback;
    PhoneNumberParts expected;
  };
  // With a plus, the longest matching dial code wins: "+16845551234" starts with both +1 and +1684
  // and goes to AS. Without one, the shape of the number decides before the fallback does:
  // "912345678" is read as VN although the fallback is US, and "2125550123" as US although it is
  // VN. The fallback is left for text of no known shape, such as "12345", and for text without
  // digits, which gives an empty national number.
  const Case cases[] = {
      {"+84912345678", "US", {"VN", "+84", "912345678"}},
      {"  +84 912-345-678 ", "US", {"VN", "+84", "912345678"}},
      {"+16845551234", "VN", {"AS", "+1684", "5551234"}},
      {"+12125550123", "VN", {"US", "+1", "2125550123"}},
      {"+17875550123", "VN", {"PR", "+1787", "5550123"}},
      {"+33612345678", "VN", {"FR", "+33", "612345678"}},
      {"+84", "US", {"VN", "+84", ""}},
      // No dial code matches: the number keeps its own code and takes no country's.
      {"+999123", "FR", {"", "+", "999123"}},
      {"+999 1234-567", "VN", {"", "+", "9991234567"}},
      // Older records hold national numbers.
      {"0912345678", "US", {"VN", "+84", "912345678"}},
      {"84912345678", "US", {"VN", "+84", "912345678"}},
      {"912345678", "US", {"VN", "+84", "912345678"}},
      {"091 234 5678", "US", {"VN", "+84", "912345678"}},
      {"2125550123", "VN", {"US", "+1", "2125550123"}},
      {"12345", "FR", {"FR", "+33", "12345"}},
      {"abc", "VN", {"VN", "+84", ""}},
      {"", "FR", {"FR", "+33", ""}},
      {"   ", "US", {"US", "+1", ""}},
      {std::nullopt, "VN", {"VN", "+84", ""}},
  };
  for (const Case& c : cases) {
    const PhoneNumberParts parts = splitE164(c.text, c.fallback);
    const std::string label = c.text ? c.text->toStdString() : "<none>";
    EXPECT_EQ(parts.isoCode, c.expected.isoCode) << label;
    EXPECT_EQ(parts.dialCode, c.expected.dialCode) << label;
    EXPECT_EQ(parts.nationalNumber, c.expected.nationalNumber) << label;
  }
}

TEST(PhoneNumbers, SharedDialCodesGoToTheirMainCountry) {
  struct Case {
    const char* text;
    const char* iso;  // the main country, not the first row with the code
    // Another country with the same dial code, or null to skip that check. In the last three cases
    // it is not the first row of the table, since there the expected country itself is.
    const char* firstRow;
  };
  const Case cases[] = {
      {"+12125550123", "US", "CA"},
      {"+79161234567", "RU", "KZ"},
      {"+390612345678", "IT", nullptr},
      {"+447911123456", "GB", "GG"},
      {"+4712345678", "NO", "SJ"},
      {"+61412345678", "AU", "CX"},
      {"+212612345678", "MA", "EH"},
      {"+262692123456", "RE", "TF"},
      {"+2902222", "SH", nullptr},
      {"+358401234567", "FI", "AX"},
      {"+590690123456", "GP", "BL"},
      {"+5999123456", "CW", "BQ"},
      // Shared codes without a main country keep the first row.
      {"+50012345", "FK", "GS"},
      {"+6421123456", "NZ", "PN"},
      {"+672321234", "AQ", "NF"},
  };
  for (const Case& c : cases) {
    const PhoneNumberParts parts = splitE164(QString::fromLatin1(c.text), "VN");
    EXPECT_EQ(parts.isoCode, c.iso) << c.text;
    EXPECT_TRUE(QString::fromLatin1(c.text).startsWith(parts.dialCode)) << c.text;
    // The round trip shows that the split adds and drops no digit. For "+390612345678" the zero
    // after +39 belongs to the number and has to survive, unlike the leading zero removed for VN.
    EXPECT_EQ(parts.e164(), QString::fromLatin1(c.text)) << c.text;
    // The table itself keeps its rows: the other country still carries the code.
    if (c.firstRow) {
      EXPECT_EQ(dialCodeFor(c.firstRow), parts.dialCode) << c.text;
    }
  }
  // The Holy See keeps its own code; +39 is Italy's.
  EXPECT_EQ(dialCodeFor("VA"), "+379");
  EXPECT_EQ(dialCodeFor("IT"), "+39");
  EXPECT_EQ(splitE164(QStringLiteral("+379123456"), "VN").isoCode, "VA");
}

TEST(PhoneNumbers, JoinDialCodeAndE164) {
  struct Case {
    const char* iso;
    const char* typed;
    const char* e164;
  };
  // Separators are dropped first, then the leading zero where the country has one: VN "0912 345
  // 678" loses it, FR "06 12 34 56 78" keeps it. When no digit remains, as with VN "0", the result
  // is empty, so a dial code alone is never stored as a number. An unknown country such as "XX" is
  // joined with +84.
  const Case cases[] = {
      {"VN", "0912 345 678", "+84912345678"},
      {"VN", "912345678", "+84912345678"},
      {"US", "(212)-555-0123", "+12125550123"},
      {"AS", "555-1234", "+16845551234"},
      {"FR", "06 12 34 56 78", "+330612345678"},
      {"VN", "0", ""},
      {"VN", "", ""},
      {"US", "(   )-   -", ""},
      {"XX", "123", "+84123"},
      {"", "999 1234567", "+9991234567"},  // split from an unknown dial code
  };
  for (const Case& c : cases) EXPECT_EQ(joinE164(c.iso, c.typed), c.e164) << c.iso << c.typed;

  EXPECT_EQ(dialCodeFor("AL"), "+355");
  EXPECT_EQ(dialCodeFor("CA"), "+1");
  EXPECT_EQ(dialCodeFor("XX"), "+84");
  // An empty country means +84 here, yet joinE164 puts a bare "+" before the digits for it. That
  // difference lets a number with an unknown dial code be joined again without gaining +84.
  EXPECT_EQ(dialCodeFor(""), "+84");

  // The extra parentheses keep the macro from taking the commas inside the braces as separators
  // between its arguments.
  EXPECT_EQ((PhoneNumberParts{"VN", "+84", "912345678"}.e164()), "+84912345678");
  EXPECT_EQ((PhoneNumberParts{"VN", "+84", ""}.e164()), "");
  // An unknown dial code round-trips as typed.
  const PhoneNumberParts unknown = splitE164(QStringLiteral("+999 1234567"), "VN");
  EXPECT_EQ(unknown.e164(), "+9991234567");
  EXPECT_EQ(joinE164(unknown.isoCode, unknown.nationalNumber), "+9991234567");
}

TEST(PhoneNumbers, FormatForDisplay) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  // The national part follows the country's layout without the leading zero, and a partial number
  // stops at its last digit: "+1212" gives "+1 (212". Ten digits without a plus take the US layout
  // even when they start with zero, so "0912345678" is laid out differently here from how
  // splitE164 reads it. Text that fits no case comes back unchanged.
  const Case cases[] = {
      {"+84912345678", "+84 912 345 678"},
      {"+8491234", "+84 912 34"},
      {"+12125550123", "+1 (212)-555-0123"},
      {"+1212", "+1 (212"},
      {"+16845551234", "+1684 5551234"},
      {"+33612345678", "+33 612345678"},
      {"+84", "+84"},
      {"+", "+"},
      {"+9991234567", "+9991234567"},
      {"0912345678", "(091)-234-5678"},
      {"2125550123", "(212)-555-0123"},
      {"912345678", "912345678"},
      {"not a number", "not a number"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(formatPhoneNumber(c.stored), c.shown) << c.stored;
}

TEST(PhoneNumbers, NationalLengthRules) {
  struct Case {
    const char* iso;
    const char* digits;
    bool valid;
  };
  // Digits are counted after the dial code and without a leading zero: nine for VN and ten for US,
  // with one fewer and one more both refused. FR stands for countries without a rule of their own,
  // where both ends of the range 7 to 15 are allowed.
  const Case cases[] = {
      {"VN", "912345678", true},
      {"VN", "91234567", false},
      {"VN", "9123456789", false},
      {"US", "2125550123", true},
      {"US", "212555012", false},
      {"US", "21255501234", false},
      {"FR", "1234567", true},
      {"FR", "123456", false},
      {"FR", "123456789012345", true},
      {"FR", "1234567890123456", false},
      {"XX", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidNationalNumber(c.iso, c.digits), c.valid) << c.iso << " " << c.digits;
  }
}

TEST(DefaultCountry, ResolvesStoredThenPlatformThenVietnam) {
  // The platform value is listed first, but the stored one takes precedence when it names a known
  // country.
  struct Case {
    std::optional<QString> platform;
    std::optional<QString> stored;
    const char* expected;
  };
  // Values are trimmed and upper-cased before the lookup, so " vn " counts as VN. An unknown or
  // blank value is passed over like a missing one: stored "XX" gives way to platform US, and when
  // neither is usable the answer is VN.
  const Case cases[] = {
      {"US", " vn ", "VN"}, {"US", "fr", "FR"},
      {"US", "XX", "US"},   {" de ", std::nullopt, "DE"},
      {"XX", "XX", "VN"},   {std::nullopt, std::nullopt, "VN"},
      {"", "   ", "VN"},    {"us", "", "US"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveDefaultIsoCodeFromInputs(c.platform, c.stored), c.expected)
        << (c.platform ? c.platform->toStdString() : "<none>") << " / "
        << (c.stored ? c.stored->toStdString() : "<none>");
  }
}

class DefaultCountryReaderTest : public ::testing::Test {
 protected:
  // The tests install readers that capture their local strings by reference. Clearing the reader
  // here, which also happens after a fatal assertion, keeps a later call from reading a string
  // that no longer exists.
  void TearDown() override { setDefaultPhoneCountryReader({}); }
};

TEST_F(DefaultCountryReaderTest, StoredCountryWinsAndIsReadEachTime) {
  QString stored = QStringLiteral(" jp ");
  setDefaultPhoneCountryReader([&] { return std::optional<QString>(stored); });
  EXPECT_EQ(resolveDefaultIsoCode(), "JP");
  stored = QStringLiteral("gb");
  EXPECT_EQ(resolveDefaultIsoCode(), "GB");

  // Without storage the answer is the platform's country when known, else Vietnam.
  setDefaultPhoneCountryReader({});
  // The platform's answer depends on the machine running the test, so the expected value is
  // computed from it instead of being written down.
  const auto platform = platformCountryCode();
  EXPECT_EQ(resolveDefaultIsoCode(), resolveDefaultIsoCodeFromInputs(platform, std::nullopt));
}

TEST_F(DefaultCountryReaderTest, ValidatorMessagesAndDefaultCountry) {
  // Being the current context while it lives, this object carries the language set in the loop to
  // the validator's messages.
  FakeUtilsContext context;
  QString stored = QStringLiteral("US");
  setDefaultPhoneCountryReader([&] { return std::optional<QString>(stored); });

  const QByteArray viEmpty("Kh\xc3\xb4ng \xc4\x91\xe1\xbb\x83 tr\xe1\xbb\x91ng");
  const QByteArray viInvalid(
      "Vui l\xc3\xb2ng nh\xe1\xba\xadp s\xe1\xbb\x91 \xc4\x91i\xe1\xbb\x87n tho\xe1\xba\xa1i "
      "h\xe1\xbb\xa3p l\xe1\xbb\x87");
  const QByteArray enEmpty("Not be empty");
  const QByteArray enInvalid("Please enter a valid phone number");
  const QByteArray ok;  // valid input: no message

  struct Case {
    const char* lang;
    bool allowEmpty;
    std::optional<QString> text;
    QByteArray message;
  };
  // The validator splits the text first and then applies the length rule of the country found.
  // "+8491234567" leaves 91234567, eight digits where VN needs nine; "+33612" leaves three, below
  // the minimum of seven. Blank text is judged by allowEmpty alone.
  const Case cases[] = {
      {"en", false, std::nullopt, enEmpty},
      {"en", false, "   ", enEmpty},
      {"vi", false, "", viEmpty},
      {"en", true, std::nullopt, ok},
      {"vi", true, "  ", ok},
      {"en", false, "+84912345678", ok},
      {"en", false, "+8491234567", enInvalid},
      {"vi", false, "+8491234567", viInvalid},
      {"en", false, "0912345678", ok},       // legacy Vietnamese number
      {"en", false, "(212)-555-0123", ok},   // ten digits, no "+"
      {"en", false, "12345678", enInvalid},  // US by default: needs ten digits
      {"vi", true, "+33612345678", ok},      // other countries: 7 to 15 digits
      {"vi", true, "+33612", viInvalid},
  };
  for (const Case& c : cases) {
    context.language_ = QString::fromLatin1(c.lang);
    const auto message = phoneNumberValidator(c.allowEmpty)(c.text);
    const std::string label =
        std::string(c.lang) + " " + (c.text ? c.text->toStdString() : "<none>");
    if (c.message.isEmpty()) {
      // The streamed text is evaluated only when the check fails, and then a message exists to be
      // read.
      EXPECT_FALSE(message.has_value()) << label << ": " << message->toStdString();
    } else {
      ASSERT_TRUE(message.has_value()) << label;
      EXPECT_EQ(message->toUtf8(), c.message) << label;
    }
  }

  // The default country is read at each validation, not when the validator is made.
  context.language_ = QStringLiteral("en");
  const auto validate = phoneNumberValidator(false);
  // One validator gives two answers: eight digits are too few for US, but within 7 to 15 once the
  // stored country is FR.
  EXPECT_EQ(validate(QStringLiteral("12345678")), enInvalid);
  stored = QStringLiteral("FR");
  EXPECT_EQ(validate(QStringLiteral("12345678")), std::nullopt);
}

}  // namespace
}  // namespace zelmora
