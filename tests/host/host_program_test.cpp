// Starts the built program the way a user would and checks what it reports.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <csignal>
#include <cstdio>

#include "tests/host/guarded_program.h"
#include "tests/host/terminate_process.h"
#include "tests/support/test_paths.h"

namespace {

using zelmora_test::terminateRunning;

const QString kBin = zelmora_test::binDir();

// The program fetches its configuration at start: every proxy variable points at a closed
// loopback port, so nothing leaves this machine, and without a session bus the program never
// reaches this user's keyring.
QProcessEnvironment offscreenEnv() {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  for (const char* name :
       {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    env.insert(name, "http://127.0.0.1:9");
  env.remove("no_proxy");
  env.remove("NO_PROXY");
  env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zelmora-test-bus");
  zelmora_test::guardNetwork(env);
  return env;
}

// A copy of the built program in `dir`, with `library` (when given) as its data/app.so.
bool copyProgram(const QTemporaryDir& dir, const QString& library = {}) {
  if (!QFile::copy(kBin + "/zelmora", dir.filePath("zelmora"))) return false;
  QFile::setPermissions(dir.filePath("zelmora"), QFile::ExeOwner | QFile::ReadOwner);
  if (library.isEmpty()) return true;
  return QDir(dir.path()).mkdir("data") && QFile::copy(library, dir.filePath("data/app.so"));
}

// Collects the program's output until it reports its window shown or ends; true when shown.
bool waitUntilShown(QProcess& p, QByteArray& err, QByteArray& out) {
  return QTest::qWaitFor(
      [&] {
        err += p.readAllStandardError();
        out += p.readAllStandardOutput();
        return err.contains("shown at") || p.state() == QProcess::NotRunning;
      },
      20000);
}

// offscreenEnv with this user's folders inside `home`: nothing is read from the real ones.
QProcessEnvironment homeEnv(const QTemporaryDir& home) {
  auto env = offscreenEnv();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.filePath("share"));
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  return env;
}

// For a copy of the program outside the build folder: it finds its libraries in the build
// folder, and its user folder (when given) is `home`.
QProcessEnvironment copyEnv(const QString& home = {}) {
  auto env = offscreenEnv();
  env.insert("LD_LIBRARY_PATH", kBin);
  if (!home.isEmpty()) env.insert("HOME", home);
  return env;
}

// Collects stdout and stderr into `all` until it holds `text` or the program ends; true when
// it holds it.
bool readUntil(QProcess& p, QByteArray& all, const char* text) {
  (void)QTest::qWaitFor(
      [&] {
        all += p.readAllStandardError();
        all += p.readAllStandardOutput();
        return all.contains(text) || p.state() == QProcess::NotRunning;
      },
      30000);
  return all.contains(text);
}

// Under the asan preset the leak checker stops the program's threads with a tracer of its own
// at exit; now and then, on a loaded machine, that tracer itself dies of a signal ("Tracer caught
// signal 11") and the program exits 1 without any verdict on its memory. Only such a run is made
// again, so a real leak (or any other report) still fails the test.
constexpr int kLeakCheckAttempts = 3;

bool leakCheckerCrashed(const QByteArray& output) {
  return output.contains("Tracer caught signal") &&
         output.contains("LeakSanitizer has encountered a fatal error") &&
         !output.contains("ERROR: LeakSanitizer") && !output.contains("ERROR: AddressSanitizer") &&
         !output.contains("runtime error:");
}

TEST(HostProgram, OpensTheWindowLoadsTheLibraryFromDataAndClosesCleanly) {
  QTemporaryDir home;
  QProcess p;
  p.setProcessEnvironment(homeEnv(home));
  p.start(kBin + "/zelmora",
          QStringList{"--first", "a text with spaces"} + zelmora_test::loopbackRelayArguments());
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray err;
  QByteArray out;
  const bool shown = waitUntilShown(p, err, out);
  ASSERT_TRUE(shown) << err.constData();
  ASSERT_EQ(p.state(), QProcess::Running) << err.constData();

  const QString lib = QDir(kBin).filePath("data/app.so");
  EXPECT_TRUE(err.contains(("loaded application library " + lib).toUtf8())) << err.constData();
  EXPECT_TRUE(err.contains("window \"Zelmora\" shown at 10,10 size 1280x720")) << err.constData();

  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));
  out += p.readAllStandardOutput();
  err += p.readAllStandardError();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << err.constData();
  // The four arguments arrive as four texts; the program name is not among them.
  EXPECT_TRUE(out.contains("started with 4 argument(s)")) << out.constData();
}

// The application sizes the window to the display: 1280 wide at most, centred, and the
// window's frame (2 pixels on every side on the offscreen platform) fits the screen.
TEST(HostProgram, TheApplicationSizesTheWindowToTheDisplay) {
  struct Case {
    int width, height;
    bool frame;
    const char* line;  // what the log says once it fits
  };
  const Case cases[] = {
      {1366, 768, false, "[APP] window sized 1280x768 at 43,0 (frame 1280x768)"},
      {1366, 768, true, "[APP] window sized 1280x764 at 41,0 (frame 1284x768)"},
      {1280, 800, true, "[APP] window sized 1276x796 at 0,0 (frame 1280x800)"},
      {960, 640, true, "[APP] window sized 956x636 at 0,0 (frame 960x640)"},
      {1920, 1080, true, "[APP] window sized 1280x900 at 318,88 (frame 1284x904)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
    for (int attempt = 1;; ++attempt) {
      QTemporaryDir home;
      QFile config(home.filePath("screens.json"));
      ASSERT_TRUE(config.open(QIODevice::WriteOnly));
      config.write(QStringLiteral(R"({"windowFrameMargins": %1, "screens": [
          {"name": "screen", "x": 0, "y": 0, "width": %2, "height": %3,
           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                       .arg(c.frame ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(c.width)
                       .arg(c.height)
                       .toUtf8());
      config.close();
      auto env = homeEnv(home);
      env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
      QProcess p;
      p.setProcessEnvironment(env);
      p.start(kBin + "/zelmora", zelmora_test::loopbackRelayArguments());
      ASSERT_TRUE(p.waitForStarted(5000));
      QByteArray all;
      const bool sized = readUntil(p, all, c.line);
      terminateRunning(p);
      ASSERT_TRUE(p.waitForFinished(10000));
      all += p.readAllStandardError();
      all += p.readAllStandardOutput();
      if (p.exitCode() != 0 && attempt < kLeakCheckAttempts && leakCheckerCrashed(all)) {
        std::fprintf(stderr, "the leak checker crashed before its verdict, run again:\n%s\n",
                     all.right(600).constData());
        continue;
      }
      EXPECT_TRUE(sized) << all.right(4000).constData();
      EXPECT_EQ(p.exitCode(), 0) << all.right(4000).constData();
      break;
    }
  }
}

// The detection of a leak checker that died before it judged: a run with a verdict, a leak
// or any other sanitizer report, is never taken for one.
TEST(HostProgram, OnlyALeakCheckerThatDiedBeforeItsVerdictCountsAsCrashed) {
  const QByteArray crashed =
      "Tracer caught signal 11: addr=0x0 pc=0x4d1f2a sp=0x7f00\n"
      "==4242==LeakSanitizer has encountered a fatal error.\n";
  EXPECT_TRUE(leakCheckerCrashed(crashed));
  EXPECT_FALSE(leakCheckerCrashed("==4242==ERROR: LeakSanitizer: detected memory leaks\n"));
  EXPECT_FALSE(
      leakCheckerCrashed(crashed + "==4242==ERROR: LeakSanitizer: detected memory leaks\n"));
  EXPECT_FALSE(
      leakCheckerCrashed(crashed + "==4242==ERROR: AddressSanitizer: heap-use-after-free\n"));
  EXPECT_FALSE(leakCheckerCrashed("==4242==LeakSanitizer has encountered a fatal error.\n"));
  EXPECT_FALSE(leakCheckerCrashed("[APP] window sized 1280x768 at 43,0 (frame 1280x768)\n"));
}

// Without a stored session the first screen hands over to sign-in through the route table.
TEST(HostProgram, ShowsTheFirstScreenThenSignIn) {
  QTemporaryDir home;
  QProcess p;
  p.setProcessEnvironment(homeEnv(home));
  p.start(kBin + "/zelmora", zelmora_test::loopbackRelayArguments());
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray all;
  EXPECT_TRUE(readUntil(p, all, "didReplace new screenName /onboarding"))
      << all.right(4000).constData();
  EXPECT_TRUE(all.contains("didPush screenName init")) << all.right(4000).constData();
  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0);
}

TEST(HostProgram, ClosingTheMainWindowQuitsWhileASecondWindowIsOpen) {
  // The real program beside a stand-in library that opens a second visible window.
  QTemporaryDir dir;
  ASSERT_TRUE(copyProgram(dir, zelmora_test::binPath(u"" HOST_STAND_IN_APP)));
  QProcess p;
  p.setProcessEnvironment(copyEnv(dir.filePath("home")));
  p.start(dir.filePath("zelmora"), {});
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray err;
  QByteArray out;
  const bool shown = waitUntilShown(p, err, out);
  ASSERT_TRUE(shown) << err.constData();
  ASSERT_EQ(p.state(), QProcess::Running) << err.constData();
  out += p.readAllStandardOutput();
  EXPECT_TRUE(out.contains("stand-in: second window visible")) << out.constData();
  // The main window carries the application's icon, at the usual sizes.
  EXPECT_TRUE(
      out.contains("stand-in: main window icon 16x16,24x24,32x32,48x48,64x64,128x128,"
                   "256x256\n"))
      << out.constData();

  // A terminate closes the main window as the user would; the open preview must not keep
  // the program alive.
  terminateRunning(p);
  const bool finished = p.waitForFinished(10000);
  if (!finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  ASSERT_TRUE(finished) << "still running with the second window open";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

// What leaves a slot or an event handler is reported once per throw, by the application's
// handler when it installed one, else as one line on stderr; the program goes on until it is
// terminated.
TEST(HostProgram, AnExceptionLeavingAnEventHandlerIsReportedOnceAndTheProgramGoesOn) {
  struct Case {
    QStringList arguments;
    QByteArray goesOn;           // printed once the throws are over
    QList<QByteArray> errLines;  // the host's lines, in order
    QList<QByteArray> outLines;  // the application's handler's lines
  };
  const QList<Case> cases = {
      {{"--throw-in-timer=runtime,subclass,int"},
       "stand-in: timer still ticking after 3 throws\n",
       {"zelmora: unhandled std::runtime_error in Timer event for QTimer: stand-in failure 1\n",
        "zelmora: unhandled stand_in::Failure in Timer event for QTimer: stand-in failure 2\n",
        "zelmora: unhandled int in Timer event for QTimer: exception of type int\n"},
       {}},
      {{"--throw-in-event=subclass,int"},
       "stand-in: events still delivered after 2 throws\n",
       {"zelmora: unhandled stand_in::Failure in User event for QObject: stand-in failure 1\n",
        "zelmora: unhandled int in User event for QObject: exception of type int\n"},
       {}},
      {{"--install-handler", "--throw-in-timer=subclass"},
       "stand-in: timer still ticking after 1 throws\n",
       {},
       {"stand-in: handled stand_in::Failure: stand-in failure 1 in Timer event for QTimer\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(copyProgram(dir, zelmora_test::binPath(u"" HOST_STAND_IN_APP)));
    QProcess p;
    p.setProcessEnvironment(copyEnv(dir.filePath("home")));
    p.start(dir.filePath("zelmora"), c.arguments);
    ASSERT_TRUE(p.waitForStarted(5000));
    QByteArray err;
    QByteArray out;
    const bool over = QTest::qWaitFor(
        [&] {
          err += p.readAllStandardError();
          out += p.readAllStandardOutput();
          return out.contains(c.goesOn) || p.state() == QProcess::NotRunning;
        },
        20000);
    ASSERT_TRUE(over && out.contains(c.goesOn)) << out.constData() << err.constData();
    ASSERT_EQ(p.state(), QProcess::Running) << err.constData();
    EXPECT_TRUE(err.contains("shown at")) << err.constData();

    terminateRunning(p);
    ASSERT_TRUE(p.waitForFinished(10000));
    err += p.readAllStandardError();
    out += p.readAllStandardOutput();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << err.constData();
    // Each throw once, in order, and nothing else of the kind.
    EXPECT_EQ(err.count("zelmora: unhandled"), c.errLines.size()) << err.constData();
    EXPECT_EQ(out.count("stand-in: handled"), c.outLines.size()) << out.constData();
    qsizetype at = 0;
    for (const QByteArray& line : c.errLines) {
      at = err.indexOf(line, at);
      ASSERT_GE(at, 0) << line.constData() << " in\n" << err.constData();
      at += line.size();
    }
    for (const QByteArray& line : c.outLines)
      EXPECT_TRUE(out.contains(line)) << line.constData() << " in\n" << out.constData();
  }
}

TEST(HostProgram, MissingApplicationLibraryIsAClearErrorNotACrash) {
  QTemporaryDir dir;
  ASSERT_TRUE(copyProgram(dir));
  QProcess p;
  p.setProcessEnvironment(copyEnv());
  p.start(dir.filePath("zelmora"), {});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  const QByteArray err = p.readAllStandardError();
  EXPECT_TRUE(err.contains("Failed to create view controller.")) << err.constData();
  EXPECT_TRUE(err.contains("data/app.so")) << err.constData();
}

// The sanitizer runtime starts its symbolizer with the programs' environment, the guard's
// preload included: the guard must load into a program built without the runtime, or reports
// come out as bare addresses. `llvm-symbolizer` where there is one, else any plain program.
TEST(HostProgram, ThePreloadedGuardLoadsIntoAProgramWithoutTheSanitizerRuntime) {
  QString plain = QStandardPaths::findExecutable(QStringLiteral("llvm-symbolizer"));
  if (plain.isEmpty()) plain = QStandardPaths::findExecutable(QStringLiteral("true"));
  ASSERT_FALSE(plain.isEmpty());
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  zelmora_test::guardNetwork(env);
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(plain, {QStringLiteral("--version")});
  ASSERT_TRUE(p.waitForFinished(10000));
  const QByteArray out = p.readAll();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << out.constData();
  EXPECT_FALSE(out.contains("symbol lookup error")) << out.constData();
}

// A usual laptop has one private address, which the print relay takes when told nothing: the
// program as these tests start it keeps it on loopback. Run in a network namespace of the
// test's own, holding 192.168.77.2 on a veth pair (traffic stays on its loopback).
TEST(HostProgram, TheRelayStaysOnLoopbackBesideTheMachinesOnlyPrivateAddress) {
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
    GTEST_SKIP() << "a network namespace needs root and iproute2";
  const QString ns = QStringLiteral("zelmora-relay-%1").arg(QCoreApplication::applicationPid());
  const auto ip = [&](QStringList arguments) {
    QProcess run;
    run.start(QStringLiteral("ip"), arguments);
    return run.waitForFinished(10000) && run.exitStatus() == QProcess::NormalExit &&
           run.exitCode() == 0;
  };
  ASSERT_TRUE(ip({"netns", "add", ns}));
  const std::shared_ptr<void> removeNamespace(nullptr, [&](void*) { ip({"netns", "delete", ns}); });
  ASSERT_TRUE(ip({"-n", ns, "link", "add", "zr0", "type", "veth", "peer", "name", "zr1"}));
  ASSERT_TRUE(ip({"-n", ns, "addr", "add", "192.168.77.2/24", "dev", "zr0"}));
  for (const char* link : {"lo", "zr0", "zr1"})
    ASSERT_TRUE(ip({"-n", ns, "link", "set", link, "up"}));

  QTemporaryDir home;
  QProcess p;
  p.setProcessEnvironment(homeEnv(home));
  p.start(QStringLiteral("ip"), QStringList{"netns", "exec", ns, kBin + "/zelmora"} +
                                    zelmora_test::loopbackRelayArguments());
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray all;
  const bool bound = readUntil(p, all, "[PROXY-PRINT][DIAG] bound 127.0.0.1:");
  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));
  all += p.readAllStandardError() + p.readAllStandardOutput();
  EXPECT_TRUE(bound) << all.constData();
  for (const char* refused : {"[network guard] refused bind", "[network guard] refused listen"})
    EXPECT_FALSE(all.contains(refused)) << all.constData();
  EXPECT_FALSE(all.contains("bound 192.168.77.2")) << all.constData();
}

// The host hands the application exactly the arguments it was given, in order, without the
// program name; a stand-in library in data/ prints what it received.
TEST(HostProgram, HandsTheApplicationEveryArgumentButTheProgramName) {
  QTemporaryDir dir;
  ASSERT_TRUE(copyProgram(dir, zelmora_test::binPath(u"" ECHO_APP_LIBRARY)));
  QProcess p;
  p.setProcessEnvironment(copyEnv(dir.path()));
  p.start(dir.filePath("zelmora"), {"--first", "a text with spaces", "", "Phở"});
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray err;
  QByteArray out;
  ASSERT_TRUE(waitUntilShown(p, err, out)) << err.constData();
  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 0) << err.constData();
  out += p.readAllStandardOutput();
  EXPECT_EQ(out.toStdString(),
            "argc=4\narg[0]=--first\narg[1]=a text with spaces\narg[2]=\narg[3]=Phở\n");
}

// At start the program asks the content host of its environment for the configuration. The
// "proxy" here is a loopback listener that notes the first line of each request and hangs up.
TEST(HostProgram, AsksTheEnvironmentsContentHostForTheConfigurationAtStart) {
#ifdef ZELMORA_LOCAL_FLAVOUR
  GTEST_SKIP() << "the local flavour's configuration address is the sample shop on loopback";
#endif
  QTcpServer proxy;
  ASSERT_TRUE(proxy.listen(QHostAddress::LocalHost));
  QByteArray lines;
  QObject::connect(&proxy, &QTcpServer::newConnection, &proxy, [&] {
    while (QTcpSocket* socket = proxy.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [&lines, socket] {
        if (!socket->canReadLine()) return;
        lines += socket->readLine();
        socket->disconnectFromHost();
      });
    }
  });
  QTemporaryDir home;
  auto env = offscreenEnv();
  env.insert("HOME", home.path());
  env.insert("XDG_DATA_HOME", home.filePath("share"));
  const QString url = QStringLiteral("http://127.0.0.1:%1").arg(proxy.serverPort());
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
    env.insert(name, url);
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(kBin + "/zelmora", zelmora_test::loopbackRelayArguments());
  ASSERT_TRUE(p.waitForStarted(5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lines.contains("\r\n"); }, 20000));
  terminateRunning(p);
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_TRUE(lines.startsWith("CONNECT cdn.zelmora.example:443 ")) << lines.constData();
}

}  // namespace
