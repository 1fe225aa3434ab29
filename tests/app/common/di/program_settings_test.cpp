// The command line's settings: the relay port and address, given in either form or not at all.
#include "app/common/di/program_settings.h"

#include <gtest/gtest.h>

using namespace zelmora;

namespace {

// Each row checks the port and the refused texts of one call, so a bad value must leave the port
// alone and also be reported. The default is 19100 and the accepted range is 1 to 65535: "0" and
// "65536" both fall back to 19100.
TEST(ProgramSettings, TheRelayPortFromTheCommandLine) {
  struct Case {
    const char* name;
    QStringList arguments;
    quint16 port;
    // A refused value is expected as it was given: the two-argument form joined by one space
    // ("--relay-port 0"), the "=" form unchanged, and an option with nothing after it as the
    // option alone.
    QStringList rejected;
  };
  const QString kOption = QStringLiteral("--relay-port");
  // A bare 19555 after another option is not taken for a port. Later values replace earlier ones,
  // 1 and then 65535 giving 65535, but a refused one changes nothing: 19200 followed by an empty
  // value stays 19200.
  const Case cases[] = {
      {"none given", {}, 19100, {}},
      {"others only", {QStringLiteral("--verbose"), QStringLiteral("19555")}, 19100, {}},
      {"as two arguments", {QStringLiteral("-x"), kOption, QStringLiteral("19555")}, 19555, {}},
      {"joined", {QStringLiteral("--relay-port=40001")}, 40001, {}},
      {"the last one wins",
       {kOption, QStringLiteral("1"), QStringLiteral("--relay-port=65535")},
       65535,
       {}},
      {"zero", {kOption, QStringLiteral("0")}, 19100, {QStringLiteral("--relay-port 0")}},
      {"over the range",
       {QStringLiteral("--relay-port=65536")},
       19100,
       {QStringLiteral("--relay-port=65536")}},
      {"no number",
       {kOption, QStringLiteral("9100a")},
       19100,
       {QStringLiteral("--relay-port 9100a")}},
      {"negative", {QStringLiteral("--relay-port=-5")}, 19100, {QStringLiteral("--relay-port=-5")}},
      {"no value", {kOption}, 19100, {kOption}},
      {"a bad one keeps the good one before",
       {QStringLiteral("--relay-port=19200"), QStringLiteral("--relay-port=")},
       19200,
       {QStringLiteral("--relay-port=")}},
  };
  for (const Case& c : cases) {
    // All rows share the same checks, so the trace is what names the failing row.
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so no row sees the refusals of the row before it.
    QStringList rejected;
    EXPECT_EQ(ProgramSettings::fromArguments(c.arguments, &rejected).relayPort, c.port);
    EXPECT_EQ(rejected, c.rejected);
  }
  // Settings built without any parsing must agree with the "none given" row.
  EXPECT_EQ(ProgramSettings{}.relayPort, 19100);
}

// The accepted rows are complete four-part IPv4 addresses. The all-interfaces address, IPv6, a
// host name and a shortened form are each refused and reported.
TEST(ProgramSettings, TheRelayAddressFromTheCommandLine) {
  struct Case {
    const char* name;
    QStringList arguments;
    // An empty text stands for "no address set", which is also the result when the only value
    // given was refused.
    QString address;
    QStringList rejected;
  };
  const QString kOption = QStringLiteral("--relay-address");
  const Case cases[] = {
      {"none given", {QStringLiteral("--relay-port=19200")}, {}, {}},
      {"as two arguments", {kOption, QStringLiteral("127.0.0.1")}, QStringLiteral("127.0.0.1"), {}},
      {"joined", {QStringLiteral("--relay-address=127.0.0.20")}, QStringLiteral("127.0.0.20"), {}},
      {"the last one wins",
       {kOption, QStringLiteral("127.0.0.2"), QStringLiteral("--relay-address=127.0.0.1")},
       QStringLiteral("127.0.0.1"),
       {}},
      {"every interface",
       {QStringLiteral("--relay-address=0.0.0.0")},
       {},
       {QStringLiteral("--relay-address=0.0.0.0")}},
      {"IPv6", {kOption, QStringLiteral("::1")}, {}, {QStringLiteral("--relay-address ::1")}},
      {"a name",
       {kOption, QStringLiteral("localhost")},
       {},
       {QStringLiteral("--relay-address localhost")}},
      {"a short form",
       {QStringLiteral("--relay-address=127.1")},
       {},
       {QStringLiteral("--relay-address=127.1")}},
      {"no value", {kOption}, {}, {kOption}},
      {"a bad one keeps the good one before",
       {QStringLiteral("--relay-address=127.0.0.1"), QStringLiteral("--relay-address=")},
       QStringLiteral("127.0.0.1"),
       {QStringLiteral("--relay-address=")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList rejected;
    // Parsed once per row, so the address and the refusals compared below come from the same call.
    const ProgramSettings settings = ProgramSettings::fromArguments(c.arguments, &rejected);
    EXPECT_EQ(settings.relayAddress, c.address);
    EXPECT_EQ(rejected, c.rejected);
  }
  // Both together, as the test rig starts programs.
  const ProgramSettings both = ProgramSettings::fromArguments(
      {QStringLiteral("--relay-port"), QStringLiteral("19300"), QStringLiteral("--relay-address"),
       QStringLiteral("127.0.0.1")});
  // The list of refusals may be left out, as in this call. Neither option takes the other's value.
  EXPECT_EQ(both.relayAddress, QStringLiteral("127.0.0.1"));
  EXPECT_EQ(both.relayPort, 19300);
}

// The switch takes no value at all. Unlike a bad port, a bad value here also cancels a good switch
// before it: "--compact --compact=true" ends as false with the second text reported.
TEST(ProgramSettings, ThePhoneLayoutSwitch) {
  struct Case {
    const char* name;
    QStringList arguments;
    bool compact;
    quint16 port;
    QStringList rejected;
  };
  const QString kOption = QStringLiteral("--compact");
  // The argument after the bare switch is not consumed, so "--compact 1" is true and nothing is
  // refused. "--compacted" shows that the match is on the whole name, not on a prefix.
  const Case cases[] = {
      {"none given", {}, false, 19100, {}},
      {"given", {kOption}, true, 19100, {}},
      {"twice", {kOption, kOption}, true, 19100, {}},
      {"with a value",
       {QStringLiteral("--compact=1")},
       false,
       19100,
       {QStringLiteral("--compact=1")}},
      {"an empty value",
       {QStringLiteral("--compact=")},
       false,
       19100,
       {QStringLiteral("--compact=")}},
      {"a value beside the bare one",
       {kOption, QStringLiteral("--compact=true")},
       false,
       19100,
       {QStringLiteral("--compact=true")}},
      {"the next argument is not its value", {kOption, QStringLiteral("1")}, true, 19100, {}},
      {"mixed with the relay port",
       {QStringLiteral("--relay-port"), QStringLiteral("19200"), kOption},
       true,
       19200,
       {}},
      {"a look-alike is another option", {QStringLiteral("--compacted")}, false, 19100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList rejected;
    const ProgramSettings settings = ProgramSettings::fromArguments(c.arguments, &rejected);
    EXPECT_EQ(settings.compact, c.compact);
    // The port is checked in each row to show that the switch leaves its neighbours' values in
    // place.
    EXPECT_EQ(settings.relayPort, c.port);
    EXPECT_EQ(rejected, c.rejected);
  }
  EXPECT_FALSE(ProgramSettings{}.compact);
}

}  // namespace
