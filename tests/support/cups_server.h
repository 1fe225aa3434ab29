// A private CUPS scheduler for tests: started here as root, on a free 127.0.0.1 port, with its
// own files, and a test backend ("testfile:PATH") that appends each job to PATH. Clients reach
// it through CUPS_SERVER (or cupsSetServer) set to server().
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <string>
#include <utility>

namespace zelmora_test {

// Appends the job (the file in argument 6, else standard input) to the path of its device URI.
inline constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
out="${DEVICE_URI#testfile:}"
if [ -n "$6" ]; then cat "$6" >> "$out"; else cat >> "$out"; fi
)";

// A printer that never finishes: it takes the job and waits (bounded) for a gate nobody opens.
inline constexpr const char* kStuckBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
i=0
while [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done
exit 1
)";

// A printer whose connection fails: the backend reports failure at once.
inline constexpr const char* kFailingBackend = R"(#!/bin/sh
[ $# -eq 0 ] && exit 0
echo "ERROR: printer unreachable" >&2
exit 1
)";

inline bool writeFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A private cupsd on 127.0.0.1 that lets anyone on loopback administer it.
class CupsServer {
 public:
  ~CupsServer() { stop(); }

  // Empty on success, else why it could not start.
  QString start() {
    if (geteuid() != 0) return "cupsd must start as root to switch to its user";
    const QString cupsd =
        QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/sbin", "/usr/local/sbin"});
    if (cupsd.isEmpty()) return "cupsd is not installed";
    const passwd* user = getpwnam("lp");
    if (!user) return "there is no user lp to run cupsd's jobs";
    if (!dir_.isValid()) return "no temporary folder";
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;

    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return "no free loopback port";
    port_ = probe.serverPort();
    probe.close();

    const QString root = dir_.path();
    ::chmod(QFile::encodeName(root).constData(), 0755);
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out"}) {
      const QString path = root + "/" + sub;
      if (!QDir().mkpath(path) || ::chown(QFile::encodeName(path).constData(), uid_, gid_) != 0) {
        return "cannot prepare " + path;
      }
    }
    // The package's helpers, with a backend folder of our own.
    const QString serverBin = root + "/bin";
    QDir().mkpath(serverBin + "/backend");
    const QDir packaged(systemServerBin());
    for (const QString& entry : packaged.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry != "backend") QFile::link(packaged.filePath(entry), serverBin + "/" + entry);
    }
    // cupsd takes a device scheme only when it has a backend for it. The network queue is
    // listed, never printed to, so the test backend stands in for "socket" as well.
    const std::pair<const char*, const char*> backends[] = {{"testfile", kBackend},
                                                            {"socket", kBackend},
                                                            {"stuckfile", kStuckBackend},
                                                            {"failfile", kFailingBackend}};
    for (const auto& [scheme, script] : backends) {
      const QString backend = serverBin + "/backend/" + scheme;
      if (!writeFile(backend, script)) return "cannot write the test backend";
      ::chmod(QFile::encodeName(backend).constData(), 0755);
    }

    const QString listen = QString("127.0.0.1:%1").arg(port_);
    writeFile(root + "/cupsd.conf", QString("Listen %1\n"
                                            "Listen %2/cups.sock\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "DefaultAuthType None\n"
                                            "LogLevel warn\n"
                                            "<Location />\n  Order allow,deny\n"
                                            "  Allow from 127.0.0.1\n</Location>\n"
                                            "<Policy default>\n  <Limit All>\n"
                                            "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                        .arg(listen, root)
                                        .toUtf8());
    writeFile(root + "/cups-files.conf", QString("User lp\nGroup %1\n"
                                                 "ServerRoot %2\nServerBin %2/bin\n"
                                                 "RequestRoot %2/spool\nCacheDir %2/cache\n"
                                                 "StateDir %2/state\nTempDir %2/tmp\n"
                                                 "AccessLog %2/log/access_log\n"
                                                 "ErrorLog %2/log/error_log\n"
                                                 "PageLog %2/log/page_log\n")
                                             .arg(groupName(), root)
                                             .toUtf8());

    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(cupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
    const bool up = QTest::qWaitFor(
        [&] {
          if (process_.state() == QProcess::NotRunning) return true;
          QTcpSocket socket;
          socket.connectToHost(QHostAddress::LocalHost, port_);
          return socket.waitForConnected(200);
        },
        15000);
    if (!up || process_.state() != QProcess::Running) {
      const QString why = QString::fromLocal8Bit(process_.readAll()) + " " +
                          QString::fromLocal8Bit(readFile(root + "/log/error_log"));
      stop();
      return "cupsd did not start: " + why.trimmed();
    }
    return {};
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(2000);
    }
  }

  QString server() const { return QString("127.0.0.1:%1").arg(port_); }
  QString outputPath(const QString& name) const { return dir_.path() + "/out/" + name; }

  // Runs one CUPS client command against this server; empty on success, else its output.
  std::string admin(const QString& program, const QStringList& arguments) {
    return run(program, arguments).toStdString();
  }

  QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("CUPS_SERVER", server());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(20000)) {
      p.kill();
      p.waitForFinished(2000);
      return program + " timed out";
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return {};
    return program + " " + arguments.join(' ') + ": " + QString::fromLocal8Bit(p.readAll());
  }

  // A raw queue whose jobs land in out/<file> (through the backend of `scheme`).
  std::string addFileQueue(const QString& name, const QString& file, const QString& location,
                           const QString& scheme = "testfile") {
    const QString path = outputPath(file);
    if (!writeFile(path, {}) || ::chown(QFile::encodeName(path).constData(), uid_, gid_) != 0) {
      return "cannot create " + path.toStdString();
    }
    return run("lpadmin",
               {"-p", name, "-E", "-v", scheme + ":" + path, "-m", "raw", "-L", location})
        .toStdString();
  }

 private:
  static QString systemServerBin() {
    QProcess p;
    p.start("cups-config", {"--serverbin"});
    if (p.waitForFinished(5000) && p.exitCode() == 0) {
      const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
      if (!dir.isEmpty()) return dir;
    }
    return "/usr/lib/cups";
  }

  QString groupName() const {
    const group* g = getgrgid(gid_);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString("lp");
  }

  QTemporaryDir dir_{QDir::tempPath() + "/zelmora-cups-XXXXXX"};
  QProcess process_;
  quint16 port_ = 0;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace zelmora_test
