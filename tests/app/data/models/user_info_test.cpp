/*
 * Checks the signed-in user's records and the permission rules that depend on them. Users are
 * decoded from JSON or built from a role and a list of rights, and then run through tables that
 * pair each permission method with the result it should give. One table holds the checks a manager
 * passes without the right itself, the other those that need the right. The login, profile and
 * cache records are tested at the end and reuse the user text kUserText, so changing that text
 * affects them too.
 */
#include <gtest/gtest.h>

#include "app/data/models/login_res.h"
#include "app/data/models/user_cache.h"
#include "app/data/models/user_info.h"
#include "tests/app/data/models/model_test_support.h"

namespace zelmora {
namespace {

using test::decodeFailure;
using test::qs;
using enum UserPermissionEnum;

// Written in the encoder's key order, because the tests compare it with the written user and also
// place it inside the login and profile texts.
constexpr const char* kUserText =
    R"({"id":"u1","firstname":"Lan","lastname":"Tran","phoneNumber":"0901234567","tenantId":"tn1",)"
    R"("shopId":"s1","rights":["kiosk_create_order","kiosk_payment","kiosk_staff_bank"],"role":"host"})";

// Builds a user with nothing but a role and rights, so the results below cannot come from an id or
// a name.
UserInfo withRights(UserRole role, std::vector<UserPermissionEnum> rights) {
  UserInfo u;
  u.role = role;
  u.rights = std::move(rights);
  return u;
}

TEST(UserInfoTest, DecodesTheServerUserAndWritesTheSameText) {
  const UserInfo u = UserInfo::fromJson(parseJson(kUserText));
  // Filled by position; the fields follow the key order of kUserText.
  EXPECT_EQ(u, (UserInfo{qs("u1"),
                         qs("Lan"),
                         qs("Tran"),
                         qs("0901234567"),
                         qs("tn1"),
                         qs("s1"),
                         {kiosk_create_order, kiosk_payment, kiosk_staff_bank},
                         UserRole::host}));
  EXPECT_EQ(dumpJson(u.toJson()), kUserText);
  EXPECT_EQ(UserInfo::fromJson(u.toJson()), u);

  const UserInfo empty = UserInfo::fromJson(Json::object());
  EXPECT_EQ(empty, UserInfo{});
  EXPECT_EQ(dumpJson(empty.toJson()),
            R"({"id":null,"firstname":null,"lastname":null,"phoneNumber":null,"tenantId":null,)"
            R"("shopId":null,"rights":[],"role":"unknown"})");
}

// Unreadable rights keep their place as unknown instead of being dropped: four entries in, four
// out, even for the null. The original text is lost, so "kiosk_teleport" is written back as
// "unknown".
TEST(UserInfoTest, UnreadableRightsAndRolesBecomeUnknown) {
  const UserInfo u = UserInfo::fromJson(parseJson(
      R"({"rights":["kiosk_void_order","kiosk_teleport",null,"tax_list"],"role":"owner"})"));
  EXPECT_EQ(u.rights,
            (std::vector<UserPermissionEnum>{kiosk_void_order, unknown, unknown, tax_list}));
  EXPECT_EQ(u.role, UserRole::unknown);
  EXPECT_EQ(dumpJson(u.toJson()["rights"]),
            R"(["kiosk_void_order","unknown","unknown","tax_list"])");
  EXPECT_EQ(dumpJson(u.toJson()["role"]), R"("unknown")");
  EXPECT_FALSE(u.isKioskManager());
  // The list does contain unknown at this point, yet asking for it must be false. Otherwise two
  // rights that nobody could read would match each other.
  EXPECT_FALSE(u.hasRight(unknown));
}

TEST(UserInfoTest, WrongTypesFailWithTheKeyPath) {
  // A text that is not recognised is accepted as unknown, but a value that is not a text is
  // refused. The second entry of the rights is reported at rights[1].
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id":5})", "type at id"},
      {R"({"rights":"kiosk_manager"})", "type at rights"},
      {R"({"rights":["kiosk_manager",8]})", "type at rights[1]"},
      {R"({"role":["admin"]})", "type at role"},
  };
  for (const auto& [json, failure] : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(decodeFailure([&json = json] { UserInfo::fromJson(parseJson(json)); }), failure);
  }
}

// Pairs a permission method with its name. The name is used in failure messages and is also what
// the table of rights further down refers to, so it must be spelled the same in both places.
struct Check {
  const char* name;
  bool (UserInfo::*passes)() const;
};
// These checks pass for a manager, an admin or a holder of kiosk_manager, even without the
// specific right.
const Check kOverrideChecks[] = {
    {"isKioskManager", &UserInfo::isKioskManager},
    {"canCreateOrder", &UserInfo::canCreateOrder},
    {"canPayment", &UserInfo::canPayment},
    {"canDiscount", &UserInfo::canDiscount},
    {"canVoidOrder", &UserInfo::canVoidOrder},
    {"canCancelOrder", &UserInfo::canCancelOrder},
    {"canRefundOrder", &UserInfo::canRefundOrder},
    {"canApprovalRejectOrder", &UserInfo::canApprovalRejectOrder},
    {"canAdjustTip", &UserInfo::canAdjustTip},
    {"canRecallPayment", &UserInfo::canRecallPayment},
    {"canEditOrderAfterPayment", &UserInfo::canEditOrderAfterPayment},
    {"canEditBillableTime", &UserInfo::canEditBillableTime},
    {"canCloseBatch", &UserInfo::canCloseBatch},
    {"canViewKitchen", &UserInfo::canViewKitchen},
    {"canUseHardwareSetting", &UserInfo::canUseHardwareSetting},
    {"canViewReport", &UserInfo::canViewReport},
    {"canByPassPIN", &UserInfo::canByPassPIN},
    {"canEditCustomer", &UserInfo::canEditCustomer},
};
// These checks look for their own right; being a manager or an admin is not enough.
const Check kRightOnlyChecks[] = {
    {"isStaffBank", &UserInfo::isStaffBank},
    {"canByPassAccountSwitchTimeout", &UserInfo::canByPassAccountSwitchTimeout},
    {"canViewPaygate", &UserInfo::canViewPaygate},
    {"canViewInventory", &UserInfo::canViewInventory},
};

// Runs each kind of user through both tables: the result of an override check must equal the
// manager flag, and a right-only check must fail for all of them, as none holds a matching right.
// A new permission method is covered only once it is added to one of the tables.
TEST(UserInfoTest, ManagerOverridePassesItsChecksOnly) {
  struct Who {
    const char* label;
    UserInfo user;
    bool manager;
  };
  // The third user is a host who counts as a manager through the right kiosk_manager alone. The
  // last one holds only an unreadable right and must pass nothing.
  const Who people[] = {
      {"manager", withRights(UserRole::manager, {}), true},
      {"admin", withRights(UserRole::admin, {}), true},
      {"host with kiosk_manager", withRights(UserRole::host, {kiosk_manager}), true},
      {"host", withRights(UserRole::host, {}), false},
      {"kitchen", withRights(UserRole::kitchen, {}), false},
      {"unknown role", withRights(UserRole::unknown, {}), false},
      {"unreadable right", withRights(UserRole::unknown, {unknown}), false},
  };
  for (const Who& who : people) {
    for (const Check& check : kOverrideChecks) {
      SCOPED_TRACE(std::string(who.label) + " " + check.name);
      // Calls the method through its member pointer; the parentheses are needed because the call
      // binds more tightly than the pointer access.
      EXPECT_EQ((who.user.*check.passes)(), who.manager);
    }
    for (const Check& check : kRightOnlyChecks) {
      SCOPED_TRACE(std::string(who.label) + " " + check.name);
      EXPECT_FALSE((who.user.*check.passes)());
    }
  }
}

// Gives a user a single right and tries every check in both tables, so a right that opens one
// check too many fails just like one that opens too few.
TEST(UserInfoTest, EachRightPassesExactlyItsOwnChecks) {
  struct Row {
    UserPermissionEnum right;
    std::vector<const char*> passes;
  };
  // Mostly one right for one check, but paygate_list and tax_list each open canViewPaygate.
  // kiosk_manager has no row, since it opens the whole override table and is covered by the test
  // above.
  const Row rows[] = {
      {kiosk_create_order, {"canCreateOrder"}},
      {kiosk_payment, {"canPayment"}},
      {kiosk_discount, {"canDiscount"}},
      {kiosk_void_order, {"canVoidOrder"}},
      {kiosk_cancel_order, {"canCancelOrder"}},
      {kiosk_refund_order, {"canRefundOrder"}},
      {kiosk_approval_reject_order, {"canApprovalRejectOrder"}},
      {kiosk_adjust_tip, {"canAdjustTip"}},
      {kiosk_recall_payment, {"canRecallPayment"}},
      {kiosk_edit_order_after_payment, {"canEditOrderAfterPayment"}},
      {kiosk_change_time_service, {"canEditBillableTime"}},
      {kiosk_close_batch, {"canCloseBatch"}},
      {kiosk_kitchen, {"canViewKitchen"}},
      {kiosk_hardware_setting, {"canUseHardwareSetting"}},
      {pos_report_list, {"canViewReport"}},
      {kiosk_by_pass_verify_pin, {"canByPassPIN"}},
      {kiosk_staff_bank, {"isStaffBank"}},
      {kiosk_disable_account_switch_timeout, {"canByPassAccountSwitchTimeout"}},
      {paygate_list, {"canViewPaygate"}},
      {tax_list, {"canViewPaygate"}},
      {inventory_list, {"canViewInventory"}},
      {unknown, {}},
  };
  for (const Row& row : rows) {
    // The host role passes none of these checks by itself, so whatever passes comes from the
    // single right.
    const UserInfo user = withRights(UserRole::host, {row.right});
    std::vector<Check> all(std::begin(kOverrideChecks), std::end(kOverrideChecks));
    all.insert(all.end(), std::begin(kRightOnlyChecks), std::end(kRightOnlyChecks));
    for (const Check& check : all) {
      SCOPED_TRACE(zelmora::toJson(row.right) + " " + check.name);
      // The names are compared as string_view, by their characters; comparing the char pointers
      // would only tell whether both are the same literal in memory.
      const bool expected = std::find_if(row.passes.begin(), row.passes.end(), [&](const char* n) {
                              return std::string_view(n) == check.name;
                            }) != row.passes.end();
      EXPECT_EQ((user.*check.passes)(), expected);
    }
  }
}

TEST(UserInfoTest, OnlyViewKitchenLooksAtTheRightsAlone) {
  struct Row {
    UserRole role;
    std::vector<UserPermissionEnum> rights;
    bool expected;
  };
  // The answer is true for kiosk_kitchen alone, or together with kiosk_hardware_setting in either
  // order. Any further right makes it false, and so does a repeated kiosk_kitchen, so the entries
  // are not treated as a set. The role plays no part: even an admin with only this right gets
  // true.
  const Row rows[] = {
      {UserRole::kitchen, {kiosk_kitchen}, true},
      {UserRole::admin, {kiosk_kitchen}, true},
      {UserRole::host, {kiosk_hardware_setting, kiosk_kitchen}, true},
      {UserRole::host, {kiosk_kitchen, kiosk_hardware_setting}, true},
      {UserRole::kitchen, {kiosk_kitchen, kiosk_payment}, false},
      {UserRole::kitchen, {kiosk_kitchen, kiosk_hardware_setting, kiosk_payment}, false},
      {UserRole::kitchen, {kiosk_kitchen, kiosk_kitchen}, false},
      {UserRole::kitchen, {kiosk_hardware_setting}, false},
      {UserRole::kitchen, {}, false},
  };
  for (const Row& row : rows) {
    // The user's JSON serves as the label, because the rows have no names and differ only in role
    // and rights.
    SCOPED_TRACE(dumpJson(withRights(row.role, row.rights).toJson()));
    EXPECT_EQ(withRights(row.role, row.rights).onlyViewKitchen(), row.expected);
  }
}

TEST(UserInfoTest, MissingUserAndUnknownIdsPassNothing) {
  // Without a user the answer is false whichever check is passed in, so callers need no test of
  // their own before asking.
  EXPECT_FALSE(userPasses(std::nullopt, &UserInfo::canPayment));
  EXPECT_FALSE(userPasses(std::nullopt, &UserInfo::isKioskManager));
  EXPECT_TRUE(userPasses(withRights(UserRole::admin, {}), &UserInfo::canPayment));

  struct Row {
    std::optional<QString> id;
    std::optional<QString> createdBy;
    bool expected;
  };
  // Two missing ids or two empty ids do not count as a match. Otherwise a user without an id would
  // appear to be the creator of records whose creator is not known.
  const Row rows[] = {
      {qs("u1"), qs("u1"), true},          {qs("u1"), qs("u2"), false},
      {qs("u1"), std::nullopt, false},     {std::nullopt, qs("u1"), false},
      {std::nullopt, std::nullopt, false}, {qs(""), qs(""), false},
  };
  for (const Row& row : rows) {
    UserInfo u;
    u.id = row.id;
    SCOPED_TRACE(row.id.value_or(qs("<none>")).toStdString() + "/" +
                 row.createdBy.value_or(qs("<none>")).toStdString());
    EXPECT_EQ(u.isCreator(row.createdBy), row.expected);
  }
}

TEST(UserInfoTest, DisplayName) {
  struct Row {
    std::optional<QString> first, last, phone;
    const char* expected;
  };
  // The names are joined by a space, and a missing one leaves no stray space behind. Only when
  // both are missing or blank is the phone number used: "  0901 234  " is trimmed at its ends to
  // "0901 234", with the inner space kept. With nothing to show, the result is empty.
  const Row rows[] = {
      {qs("Lan"), qs("Tran"), qs("0901"), "Lan Tran"},
      {qs("Lan"), std::nullopt, std::nullopt, "Lan"},
      {std::nullopt, qs("Tran"), std::nullopt, "Tran"},
      {qs("  "), qs(""), qs("  0901 234  "), "0901 234"},
      {std::nullopt, std::nullopt, qs(" 0901 "), "0901"},
      {std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    UserInfo u;
    u.firstname = row.first;
    u.lastname = row.last;
    u.phoneNumber = row.phone;
    EXPECT_EQ(u.name(), qs(row.expected));
  }
}

// Checks the text key of each role and its label in both languages. The unknown role is shown as
// an employee, with the same word in English and Vietnamese.
TEST(UserRoleTest, LabelsByLanguage) {
  struct Row {
    UserRole role;
    const char* key;
    const char* english;
    const char* vietnamese;
  };
  const Row rows[] = {
      {UserRole::admin, "common.roleAdmin", "Admin", "Quản trị viên"},
      {UserRole::manager, "common.roleManager", "Manager", "Quản lý"},
      {UserRole::food_runner, "common.roleFoodRunner", "Food Runner", "N.V chuyển đồ ằn"},
      {UserRole::host, "common.roleHost", "Host", "Thu ngân"},
      {UserRole::kitchen, "common.roleKitchen", "Kitchen", "Bếp"},
      {UserRole::unknown, "common.roleUnknown", "Employee", "Employee"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(textKey(row.role), row.key);
    {
      // Limited to this block, so that the English setting ends before the Vietnamese one begins.
      test::ScopedLanguage en("en");
      EXPECT_EQ(toName(row.role), qs(row.english));
    }
    test::ScopedLanguage vi("vi");
    EXPECT_EQ(toName(row.role), qs(row.vietnamese));
  }
  // The stored byte is the declaration index.
  EXPECT_EQ(static_cast<int>(UserRole::unknown), 5);
}

// The copy here takes both arguments as they are: passing no brand code clears it, whereas
// TableInfo::copyWith keeps the old value in that case.
TEST(UserCacheTest, CodecDefaultsAndCopy) {
  const char* text = R"({"brandCode":"PHO","phoneNumbers":["0901","0902"]})";
  const UserCache cache = UserCache::fromJson(parseJson(text));
  EXPECT_EQ(cache, (UserCache{qs("PHO"), {qs("0901"), qs("0902")}}));
  EXPECT_EQ(dumpJson(cache.toJson()), text);
  EXPECT_EQ(UserCache::fromJson(Json::object()), UserCache{});
  EXPECT_EQ(
      decodeFailure([] { UserCache::fromJson(parseJson(R"({"phoneNumbers":["0901",901]})")); }),
      "type at phoneNumbers[1]");
  EXPECT_EQ(decodeFailure([] { UserCache::fromJson(parseJson(R"({"brandCode":1})")); }),
            "type at brandCode");
  // The copy keeps nothing of the old record.
  EXPECT_EQ(cache.copyWith(std::nullopt, {qs("0903")}), (UserCache{std::nullopt, {qs("0903")}}));
}

TEST(LoginResTest, LoginProfileAndVerifyAnswers) {
  // The user text is placed inside the login text unchanged, so writing the login back must
  // reproduce the user exactly as it is written on its own.
  const std::string loginText = std::string(R"({"token":"jwt-1","user":)") + kUserText + "}";
  const LoginRes login = LoginRes::fromJson(parseJson(loginText));
  EXPECT_EQ(login.token, qs("jwt-1"));
  EXPECT_EQ(login.user, UserInfo::fromJson(parseJson(kUserText)));
  EXPECT_EQ(dumpJson(login.toJson()), loginText);
  EXPECT_EQ(LoginRes::fromJson(Json::object()), LoginRes{});
  // A login answer may lack its user, which is then written as null. The profile below refuses the
  // same input.
  EXPECT_EQ(dumpJson(LoginRes{}.toJson()), R"({"token":null,"user":null})");

  // The shop is given with two keys only; the rest of its fields take their defaults, so the
  // profile is compared as a record and not with this text.
  const ProfileDto profile =
      ProfileDto::fromJson(parseJson(std::string(R"({"user":)") + kUserText +
                                     R"(,"token":"jwt-2","shop":{"shopId":"s1","role":"admin"}})"));
  EXPECT_EQ(profile.user.id, qs("u1"));
  EXPECT_EQ(profile.token, qs("jwt-2"));
  ASSERT_TRUE(profile.shop.has_value());
  EXPECT_EQ(profile.shop->shopId, qs("s1"));
  EXPECT_EQ(profile.shop->role, UserRole::admin);
  EXPECT_EQ(ProfileDto::fromJson(profile.toJson()), profile);
  // Kept in a variable because the iterators below point into it; taken from a temporary, they
  // would refer to an object that no longer exists.
  const Json written = profile.toJson();
  // Collects the first three keys in the order they are written, which shows that user, token and
  // shop come out in that order.
  EXPECT_EQ(dumpJson(Json::array({written.begin().key(), std::next(written.begin()).key(),
                                  std::next(written.begin(), 2).key()})),
            R"(["user","token","shop"])");
  // The shop may be absent, and an empty object is enough for the user.
  EXPECT_FALSE(ProfileDto::fromJson(parseJson(R"({"user":{}})")).shop.has_value());

  // An absent user and a null one are both reported as missing, while a user of another type is
  // reported by type. An error inside the shop carries the shop key in front of its own path.
  const std::pair<const char*, const char*> failures[] = {
      {R"({"token":"t"})", "missing at user"},
      {R"({"user":null})", "missing at user"},
      {R"({"user":"u1"})", "type at user"},
      {R"({"user":{},"shop":{"tax":"x"}})", "type at shop.tax"},
  };
  for (const auto& [json, failure] : failures) {
    SCOPED_TRACE(json);
    EXPECT_EQ(decodeFailure([&json = json] { ProfileDto::fromJson(parseJson(json)); }), failure);
  }
  // The user of a login is optional, but when present it must still be an object.
  EXPECT_EQ(decodeFailure([] { LoginRes::fromJson(parseJson(R"({"user":[]})")); }), "type at user");

  // The id has no value when the answer lacks it, and a number is refused instead of being turned
  // into text.
  const VerifyManagerRes verify = VerifyManagerRes::fromJson(parseJson(R"({"userId":"m9"})"));
  EXPECT_EQ(verify.userId, qs("m9"));
  EXPECT_EQ(dumpJson(verify.toJson()), R"({"userId":"m9"})");
  EXPECT_EQ(VerifyManagerRes::fromJson(Json::object()), VerifyManagerRes{});
  EXPECT_EQ(decodeFailure([] { VerifyManagerRes::fromJson(parseJson(R"({"userId":9})")); }),
            "type at userId");
}

}  // namespace
}  // namespace zelmora
