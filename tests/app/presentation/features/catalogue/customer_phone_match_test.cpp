// The customer form's phone look-up: which typed numbers are a stored one, and when a look-up
// is worth starting.
#include <gtest/gtest.h>

#include <QtCore/QString>

#include "app/presentation/features/catalogue/customer/customer_phone_match.h"

using namespace Qt::StringLiterals;

namespace zelmora {
namespace {

TEST(CustomerPhoneMatchTest, WrittenFormsOfOneNumberMatch) {
  struct Case {
    const char* typed;
    const char* stored;
    bool same;
  };
  for (const Case& c :
       {Case{"0912345678", "+84912345678", true}, Case{"+84912345678", "0912345678", true},
        Case{"84912345678", "+84912345678", true}, Case{"912345678", "+84912345678", true},
        Case{" +84912345678 ", "+84912345678", true}, Case{"0912345679", "+84912345678", false},
        Case{"+14155550123", "+84912345678", false}, Case{"", "+84912345678", false}})
    EXPECT_EQ(isPhoneMatching(QString::fromUtf8(c.typed), QString::fromUtf8(c.stored), u"VN"_s),
              c.same)
        << c.typed << " / " << c.stored;
  EXPECT_FALSE(isPhoneMatching(u"0912345678"_s, std::nullopt, u"VN"_s));
  // No country stored for the shop: Vietnam.
  EXPECT_TRUE(isPhoneMatching(u"0912345678"_s, u"+84912345678"_s, QString()));
}

TEST(CustomerPhoneMatchTest, TheLookUpCountsTypedNationalDigits) {
  // The field's value carries the dial code; only the digits typed after it count.
  EXPECT_FALSE(isWorthLookingUp(u"+8491234567"_s, u"VN"_s));
  EXPECT_EQ(typedNationalDigits(u"+8491234567"_s, u"VN"_s), u"91234567"_s);
  EXPECT_TRUE(isWorthLookingUp(u"+84912345678"_s, u"VN"_s));
  EXPECT_FALSE(isWorthLookingUp(u"+84"_s, u"VN"_s));
  EXPECT_TRUE(isWorthLookingUp(u"0912345678"_s, u"VN"_s));
}

}  // namespace
}  // namespace zelmora
