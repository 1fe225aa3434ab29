#pragma once

// A keyring for a walk that needs one: a private session bus (a dbus-daemon of its own, on a
// socket in the walk's home) with a wallet service on it that the program's keyring library
// speaks to as it would to the desktop's. The wallet keeps its entries in a file of the home, so
// a restarted program finds what the one before stored. Test only: nothing here is protected.

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>
#include <QtTest/QTest>

#include <sys/prctl.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace zelmora_e2e {

// The wallet service on the process's session bus: entries by folder and key, kept in `file`.
class SessionWallet : public QDBusVirtualObject {
 public:
  static constexpr const char* kService = "org.kde.kwalletd5";
  static constexpr const char* kPath = "/modules/kwalletd5";
  static constexpr const char* kInterface = "org.kde.KWallet";

  explicit SessionWallet(QString file) : file_(std::move(file)) { load(); }

  // Registers the service; false when the bus refused it.
  bool publish() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.registerVirtualObject(QString::fromLatin1(kPath), this) &&
           bus.registerService(QString::fromLatin1(kService));
  }

  // Calls it did not know, as "member(signature)"; a walk expects none.
  const QStringList& unknownCalls() const { return unknown_; }
  // Whether an entry of that key is stored, in any folder.
  bool holds(const QString& key) const {
    for (auto folder = entries_.begin(); folder != entries_.end(); ++folder)
      if (folder.value().toObject().contains(key)) return true;
    return false;
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String(kInterface)) return false;
    const QString member = message.member();
    const QVariantList a = message.arguments();
    const auto text = [&](int i) { return a.value(i).toString(); };
    const auto is = [&](const char* name) { return member == QLatin1String(name); };
    QVariant reply;
    if (is("isEnabled")) {
      reply = true;
    } else if (is("networkWallet") || is("localWallet")) {
      reply = QStringLiteral("kdewallet");
    } else if (is("open") || is("openPath")) {
      reply = 1;
    } else if (is("isOpen")) {
      reply = true;
    } else if (is("close")) {
      reply = 0;
    } else if (is("hasFolder")) {
      reply = entries_.contains(text(1));
    } else if (is("createFolder")) {
      if (!entries_.contains(text(1))) entries_.insert(text(1), QJsonObject());
      reply = true;
    } else if (is("hasEntry")) {
      reply = entry(text(1), text(2)).has_value();
    } else if (is("entryType")) {
      // 0: none, 1: a password, 2: bytes.
      const auto stored = entry(text(1), text(2));
      reply =
          !stored
              ? 0
              : (stored->value(QStringLiteral("type")).toString() == QLatin1String("password") ? 1
                                                                                               : 2);
    } else if (is("readPassword")) {
      const auto stored = entry(text(1), text(2));
      reply = stored ? stored->value(QStringLiteral("value")).toString() : QString();
    } else if (is("readEntry")) {
      const auto stored = entry(text(1), text(2));
      reply =
          stored
              ? QByteArray::fromBase64(stored->value(QStringLiteral("value")).toString().toLatin1())
              : QByteArray();
    } else if (is("writePassword")) {
      store(text(1), text(2), QStringLiteral("password"), text(3));
      reply = 0;
    } else if (is("writeEntry")) {
      store(text(1), text(2), QStringLiteral("bytes"),
            QString::fromLatin1(a.value(3).toByteArray().toBase64()));
      reply = 0;
    } else if (is("removeEntry")) {
      QJsonObject folder = entries_.value(text(1)).toObject();
      const bool had = folder.contains(text(2));
      folder.remove(text(2));
      entries_.insert(text(1), folder);
      save();
      reply = had ? 0 : -1;
    } else {
      unknown_ << member + QLatin1Char('(') + message.signature() + QLatin1Char(')');
      connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
      return true;
    }
    connection.send(message.createReply(reply));
    return true;
  }

 private:
  std::optional<QJsonObject> entry(const QString& folder, const QString& key) const {
    const QJsonObject in = entries_.value(folder).toObject();
    if (!in.contains(key)) return std::nullopt;
    return in.value(key).toObject();
  }
  void store(const QString& folder, const QString& key, const QString& type, const QString& value) {
    QJsonObject in = entries_.value(folder).toObject();
    in.insert(key, QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("value"), value}});
    entries_.insert(folder, in);
    save();
  }
  void load() {
    QFile f(file_);
    if (f.open(QIODevice::ReadOnly)) entries_ = QJsonDocument::fromJson(f.readAll()).object();
  }
  void save() const {
    QFile f(file_);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
      f.write(QJsonDocument(entries_).toJson());
  }

  QString file_;
  QJsonObject entries_;
  QStringList unknown_;
};

// A dbus-daemon of its own whose socket lies in `folder`; the process's session bus from then
// on. Must come before anything in the process has used the session bus.
class PrivateSessionBus {
 public:
  explicit PrivateSessionBus(const QString& folder) {
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                          QStringLiteral("--address=unix:tmpdir=") + folder});
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) return;
    (void)QTest::qWaitFor(
        [&] {
          daemon_.waitForReadyRead(100);
          output_ += daemon_.readAllStandardOutput();
          return output_.contains('\n') || daemon_.state() != QProcess::Running;
        },
        10000);
    address_ = QString::fromUtf8(output_.left(output_.indexOf('\n'))).trimmed();
    if (!address_.isEmpty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8().constData(), 1);
  }
  ~PrivateSessionBus() {
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  // Empty when the daemon did not start.
  const QString& address() const { return address_; }
  QString failure() {
    return QString::fromUtf8(output_ + daemon_.readAllStandardError()) + daemon_.errorString();
  }

 private:
  QProcess daemon_;
  QByteArray output_;
  QString address_;
};

}  // namespace zelmora_e2e
