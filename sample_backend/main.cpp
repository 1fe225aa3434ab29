// sample_backend: a stand-in for the shop operator's services on 127.0.0.1, for end-to-end
// tests and for trying the application on one machine. See docs/SAMPLE_SHOP.md.

#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>

#include <QtCore/QSocketNotifier>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "app/common/json/json_codec.h"
#include "sample_backend/control.h"
#include "sample_backend/http_server.h"
#include "sample_backend/inventory/inventory_store.h"
#include "sample_backend/realtime.h"
#include "sample_backend/sample_printer.h"
#include "sample_backend/sample_shop.h"

using namespace Qt::Literals::StringLiterals;
using namespace sample_backend;

namespace {

// A signal handler receives nothing but the signal number, so the socket pair lives at file scope.
// The handler writes to end 1 and the notifier in quitOnSignals watches end 0. Both are -1 until
// socketpair succeeds.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls, memory allocation and stdio are not allowed. It
// therefore does nothing but write(), which is async-signal-safe, and leaves the quitting to the
// event loop.
void onSignal(int) {
  const char byte = 1;
  // The byte's value carries no meaning, its arrival is the message. A failed write cannot be
  // handled here, and the named, unused result keeps the compiler from warning about it.
  [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so the broker is stopped on the way out.
void quitOnSignals(QCoreApplication& app) {
  // Without the pair no handler is installed. The signals then keep their default action and end
  // the process at once, skipping the cleanup after app.exec().
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
  // Turns the byte into an ordinary Qt event, so quit() runs outside the signal handler. A signal
  // that comes before any event loop runs is not lost: its byte waits in the socket and the
  // notifier fires once a loop starts. The app owns the notifier.
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
  // The braces zero the whole struct, so sa_flags is 0 and no leftover stack bytes are read as
  // flags.
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

// Standard output carries results: answers of control commands, sign-in data and the ready lines.
// The flush matters when it goes to a pipe or file, where stdio would otherwise hold the line back
// from a script waiting for it.
void say(const QString& line) {
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Errors go to standard error, so a caller that captures standard output gets only the results.
void complain(const QString& line) {
  std::fprintf(stderr, "sample_backend: %s\n", line.toUtf8().constData());
  std::fflush(stderr);
}

// The user id keeps users of one temporary folder apart: uid 1000 gets
// zelmora-sample-backend-1000. Backend and control command each work this path out for themselves,
// so they find each other only when both see the same temporary folder.
QString userStateRoot() {
  return QDir::temp().filePath(u"zelmora-sample-backend-%1"_s.arg(::getuid()));
}

// Each running backend has a folder of its own, named by its HTTP port: a second backend of the
// same user never takes over, or removes, the first one's control file.
QString defaultStateDir(quint16 httpPort) {
  // Port 8080 gives the folder 8080 under the user's root. Callers that want to reach a running
  // backend have to pass the port it really listens on, not 0.
  return QDir(userStateRoot()).filePath(QString::number(httpPort));
}

// A folder this user owns, not a link: one someone else made could hand the key to them.
bool ownFolder(const QString& dir) {
  // The owner is read through a link, so a link to one of this user's own folders would pass the
  // owner test; that is why links are refused first. Success also has an effect: the folder is now
  // closed to everyone but its owner.
  const QFileInfo info(dir);
  return !info.isSymLink() && info.ownerId() == ::getuid() &&
         QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The state file tells control commands where the backend listens and its per-run key; only
// its owner can read it.
bool writeStateFile(const QString& dir, quint16 port, const QByteArray& key) {
  // mkpath also succeeds when the folder already exists, possibly made by someone else. The
  // ownership checks therefore come after it and before the key is written.
  if (!QDir().mkpath(dir)) return false;
  if (!ownFolder(dir)) return false;
  // In the default layout the parent is the user's root, and whoever owns that could swap the port
  // folder inside it, so it has to pass the same check. With a --state-dir elsewhere the parent is
  // left alone, since ownFolder would change the permissions of a folder that is not ours.
  if (QFileInfo(dir).absolutePath() == QFileInfo(userStateRoot()).absoluteFilePath() &&
      !ownFolder(userStateRoot()))
    return false;
  // QSaveFile writes to a temporary file and renames it on commit. A control command reading at
  // the same moment finds either the earlier file or the complete new one, never half of it.
  QSaveFile file(QDir(dir).filePath(u"control.json"_s));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Narrowed before the key is written, so the key does not sit in a file with wider permissions
  // in between.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  zelmora::Json state = {{"port", port}, {"key", key.toStdString()}};
  file.write(QByteArray::fromStdString(zelmora::dumpJson(state)));
  // An earlier failed write also makes commit return false, and the previous file then stays in
  // place.
  return file.commit();
}

// Removes the state file only while it is still this run's (another backend given the same
// folder may have written its own since).
void removeOwnStateFile(const QString& dir, const QByteArray& key) {
  // The path cannot tell two runs apart when they share a folder, and the port may be the same
  // too. The random key is what differs, so it decides whose file this is.
  QFile file(QDir(dir).filePath(u"control.json"_s));
  if (!file.open(QIODevice::ReadOnly)) return;
  zelmora::Json state;
  try {
    state = zelmora::parseJson(file.readAll().toStdString());
  } catch (const std::exception&) {
    // A file that cannot be parsed cannot be shown to belong to this run, so it stays.
    return;
  }
  file.close();
  if (state.is_object() && state.value("key", std::string()) == key.toStdString()) file.remove();
}

// Client side of a control command: reads port and key from the state file, posts one JSON body to
// the backend and waits for the answer. Returns 0 for a 200 answer, 1 for any other status or no
// answer, and 2 when the state file or the price is unusable and nothing was sent.
int runControl(const QString& stateDir, const QString& command, const QString& target,
               const QString& shopId, const QString& price,
               const zelmora::Json& extra = zelmora::Json::object()) {
  QFile file(QDir(stateDir).filePath(u"control.json"_s));
  if (!file.open(QIODevice::ReadOnly)) {
    complain(u"no running sample backend (no %1)"_s.arg(file.fileName()));
    return 2;
  }
  // When parsing throws, state keeps its default value, which is not an object. The check below
  // then reports it, so the empty catch hides nothing.
  zelmora::Json state;
  try {
    state = zelmora::parseJson(file.readAll().toStdString());
  } catch (const std::exception&) {
  }
  // The order matters: is_object() has to hold before members are looked up, and contains() before
  // a member is read. A port stored as text or as a negative number is refused here, so get<int>()
  // below does not throw.
  if (!state.is_object() || !state.contains("port") || !state["port"].is_number_unsigned() ||
      !state.contains("key") || !state["key"].is_string()) {
    complain(u"the state file is damaged"_s);
    return 2;
  }
  zelmora::Json body = {{"command", command.toStdString()}};
  // Empty values are left out of the body, so the backend can tell "not given" by a missing
  // member.
  if (!target.isEmpty()) body["target"] = target.toStdString();
  if (!shopId.isEmpty()) body["shopId"] = shopId.toStdString();
  // Copied last, so an extra member named command, target or shopId would replace the one set
  // above. Callers have to keep their names distinct from these.
  for (const auto& [key, value] : extra.items()) body[key] = value;
  if (!price.isEmpty()) {
    bool ok = false;
    // The text is read in the C locale whatever the user's settings: "1250" is sent as the number
    // 1250, while "12,50" is refused.
    const double cents = price.toDouble(&ok);
    if (!ok) {
      complain(u"--price takes a number of cents"_s);
      return 2;
    }
    body["price"] = cents;
  }
  QNetworkAccessManager network;
  QNetworkRequest request(QUrl(
      u"http://127.0.0.1:%1%2"_s.arg(state["port"].get<int>()).arg(QLatin1String(kControlPath))));
  request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
  request.setRawHeader(kControlKeyHeader,
                       QByteArray::fromStdString(state["key"].get<std::string>()));
  // Without a limit a backend that accepts the connection but never answers would keep the loop
  // below running forever. After ten seconds without progress the request is aborted, which also
  // emits finished.
  request.setTransferTimeout(10000);
  // Declared after the network manager, so the reply is destroyed first, while its manager still
  // exists.
  std::unique_ptr<QNetworkReply> reply(
      network.post(request, QByteArray::fromStdString(zelmora::dumpJson(body))));
  // The application's own loop is not running on this path, so a local one drives the request and
  // ends when the reply finishes.
  QEventLoop loop;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  // With no HTTP answer, as when a leftover state file names a port nobody listens on, the
  // attribute is invalid and toInt() gives 0. That counts as a failure and is shown as status 0.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QByteArray answer = reply->readAll();
  if (status != 200) {
    complain(u"%1 %2"_s.arg(status).arg(QString::fromUtf8(answer)));
    return 1;
  }
  say(QString::fromUtf8(answer));
  return 0;
}

// Names and phone number are optional in the data; a missing one prints as empty text, so each
// user still gets a line.
void printSignIn(const SampleData& data) {
  say(u"Brand code: %1"_s.arg(data.brandCode));
  for (const auto& user : data.users)
    say(u"  %1 %2 (%3): phone %4, PIN %5"_s.arg(
        user.user.lastname.value_or(QString()), user.user.firstname.value_or(QString()),
        QString::fromStdString(zelmora::toJson(user.user.role)),
        user.user.phoneNumber.value_or(QString()), user.pin));
}

}  // namespace

// Control commands are handled first and return without loading data or opening a port. Otherwise
// the options are checked, the shop is built, the servers start, and the state file is written
// before the ready lines. Exit code 2 means a bad argument or unusable data, 1 a service that
// could not start or a control command the backend did not accept.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(u"sample_backend"_s);

  QCommandLineParser parser;
  parser.setApplicationDescription(u"The sample shop on 127.0.0.1."_s);
  parser.addHelpOption();
  const QCommandLineOption portOption(u"port"_s, u"HTTP port (0: a free one)."_s, u"port"_s,
                                      QString::number(ZELMORA_SAMPLE_HTTP_PORT));
  const QCommandLineOption mqttPortOption(u"mqtt-port"_s,
                                          u"MQTT-over-WebSocket port (0: a free one)."_s, u"port"_s,
                                          QString::number(ZELMORA_SAMPLE_MQTT_PORT));
  const QCommandLineOption crmPortOption(u"crm-port"_s,
                                         u"Port of the customer service (0: a free one)."_s,
                                         u"port"_s, QString::number(ZELMORA_SAMPLE_CRM_PORT));
  const QCommandLineOption crmOption(
      u"crm"_s, u"Serve the \"crm\" feature switch on (customers from the customer service)."_s);
  const QCommandLineOption crmMetricsDelayOption(
      u"crm-metrics-delay"_s, u"Milliseconds the customer metrics answer waits (default 0)."_s,
      u"ms"_s, u"0"_s);
  const QCommandLineOption dataOption(u"data"_s, u"Folder of the sample data."_s, u"dir"_s,
                                      QStringLiteral(SAMPLE_BACKEND_DATA_DIR));
  const QCommandLineOption productsOption(
      u"products"_s, u"Serve this many generated products instead of the sample menu."_s,
      u"count"_s);
  const QCommandLineOption tokenOption(u"token-lifetime"_s,
                                       u"Seconds an access token is valid (default 900)."_s,
                                       u"seconds"_s, u"900"_s);
  const QCommandLineOption stateOption(
      u"state-dir"_s,
      u"Folder of the state file control commands read (by default one per HTTP "
      u"port under zelmora-sample-backend-<uid> in the temporary "
      u"folder)."_s,
      u"dir"_s);
  const QCommandLineOption noBrokerOption(u"no-broker"_s, u"Start no MQTT broker."_s);
  const QCommandLineOption signInOption(u"sign-in-data"_s,
                                        u"Print the brand code, phones and PINs, then exit."_s);
  const QCommandLineOption publishOption(
      u"publish"_s,
      u"Control a running backend: \"table-help TABLE\", \"catalog-change PRODUCT\", "
      u"\"receipt-templates normal|failure|empty|hang\", \"print-logs\" or "
      u"\"payment-result TRANSACTION succeeded|failed|canceled\", \"online-order\", "
      u"\"printer-profile-change PROFILE\", \"printer-profiles normal|failure\", "
      u"\"realtime off|on\", \"inventory-reset\" (the --shop, "
      u"else "
      u"every shop), \"kitchen-order\" (--table NAME or --to-go) or "
      u"\"kitchen-event EVENT\" (--order ID, --employee ID --setting KEY=JSON)."_s,
      u"command"_s);
  const QCommandLineOption messageOption(u"message"_s,
                                         u"Failure text of --publish payment-result."_s, u"text"_s);
  const QCommandLineOption forgeOption(
      u"forge"_s, u"--publish payment-result only publishes, the transaction stays as it is."_s);
  const QCommandLineOption tableOption(
      u"table"_s, u"Table of --publish kitchen-order (default: to go)."_s, u"name"_s);
  const QCommandLineOption toGoOption(u"to-go"_s, u"--publish kitchen-order places it to go."_s);
  const QCommandLineOption orderOption(u"order"_s, u"Order of --publish kitchen-event."_s, u"id"_s);
  const QCommandLineOption employeeOption(
      u"employee"_s, u"Employee of --publish kitchen-event setting."_s, u"id"_s);
  const QCommandLineOption settingOption(
      u"setting"_s, u"Setting of --publish kitchen-event setting: KEY=JSON."_s, u"key=json"_s);
  const QCommandLineOption completeOption(
      u"complete-order"_s, u"Control a running backend: mark this stored order completed."_s,
      u"id"_s);
  const QCommandLineOption ordersOption(
      u"orders"_s,
      u"Generate this many orders per shop over 30 days instead of the sample history."_s,
      u"count"_s);
  const QCommandLineOption shopOption(
      u"shop"_s, u"Shop id for --publish and --terminals (default: the first)."_s, u"id"_s);
  const QCommandLineOption terminalsOption(
      u"terminals"_s, u"Serve this many card terminals in --shop (the third has no serial)."_s,
      u"count"_s);
  const QCommandLineOption priceOption(u"price"_s, u"New price in cents for catalog-change."_s,
                                       u"cents"_s);
  const QCommandLineOption printerPortsOption(
      u"printer-ports"_s,
      u"Ports on 127.0.0.1 of the sample printer profiles' receipt, kitchen and label stations "
      u"(default 9100,9101,9102)."_s,
      u"r,k,l"_s, u"9100,9101,9102"_s);
  const QCommandLineOption samplePrintersOption(
      u"sample-printers"_s,
      u"Serve a ready printer at each of --printer-ports; jobs go to print-jobs in --state-dir."_s);
  const QCommandLineOption terminalOption(
      u"terminal"_s,
      u"How the simulated card terminal settles card payments (in --shop when given): approve, "
      u"decline or timeout (default approve)."_s,
      u"outcome"_s, u"approve"_s);
  const QCommandLineOption terminalDelayOption(
      u"terminal-delay"_s, u"Milliseconds before the terminal settles (default 1500)."_s, u"ms"_s,
      u"1500"_s);
  const QCommandLineOption homeVersionOption(
      u"home-version"_s,
      u"Serve this home version in the feature configuration (2: the menu-based sale layout)."_s,
      u"version"_s);
  const QCommandLineOption newShiftOption(
      u"new-shift"_s, u"Serve \"shift.newShift\" true (the shift-management screens)."_s);
  const QCommandLineOption openShiftOption(
      u"open-shift"_s,
      u"Open the cashier's shift in this shop (id or name) before today's first order; "
      u"repeatable."_s,
      u"shop"_s);
  const QCommandLineOption cashSafeOption(
      u"cash-safe"_s, u"Turn the cash safe on or off (in --shop when given)."_s, u"on|off"_s);
  const QCommandLineOption kdsOption(
      u"kds"_s,
      u"Serve the \"kds\" feature switch on (the kitchen display) or off (the serving screen)."_s,
      u"on|off"_s);
  const QCommandLineOption inventoryMaterialsOption(
      u"inventory-materials"_s,
      u"Generate this many inventory materials per shop instead of the sample ones."_s, u"count"_s);
  // A new option has to be added to one of these lists as well: process() ends the program on an
  // option it does not know. The lists also set the order in the help text.
  parser.addOptions(
      {newShiftOption, openShiftOption, cashSafeOption, kdsOption, inventoryMaterialsOption});
  parser.addOptions({crmPortOption, crmOption, crmMetricsDelayOption});
  parser.addOptions({homeVersionOption, portOption,          mqttPortOption,       dataOption,
                     productsOption,    tokenOption,         stateOption,          noBrokerOption,
                     signInOption,      publishOption,       shopOption,           terminalsOption,
                     priceOption,       printerPortsOption,  samplePrintersOption, completeOption,
                     terminalOption,    terminalDelayOption, messageOption,        forgeOption,
                     ordersOption,      tableOption,         toGoOption,           orderOption,
                     employeeOption,    settingOption});
  parser.addPositionalArgument(u"target"_s, u"Table or product of --publish."_s);
  // Handles --help and unknown options itself by printing and exiting, so nothing below runs in
  // those cases.
  parser.process(app);

  // A control command reaches the backend on --port (by default the default port) unless it is
  // given the backend's state folder.
  const auto stateDirOf = [&](quint16 httpPort) {
    return parser.isSet(stateOption) ? parser.value(stateOption) : defaultStateDir(httpPort);
  };
  // A backend started with --port 0 files its state under the port it was given, so commands for
  // it need that number: if it got 41234, they take --port 41234. A port that is no number leads
  // to folder 0, where no backend files its state by default, and the command reports that none is
  // running.
  const auto controlStateDir = [&] {
    bool number = false;
    const auto port = parser.value(portOption).toUShort(&number);
    return stateDirOf(number ? port : 0);
  };

  // Tested before --publish, so it wins when both are given.
  if (parser.isSet(completeOption))
    return runControl(controlStateDir(), u"complete-order"_s, parser.value(completeOption),
                      parser.value(shopOption), QString());
  // This and the next two commands need members of their own in the body. They have to stand
  // before the general --publish branch, which would otherwise take them and send them without
  // those members.
  if (parser.isSet(publishOption) && parser.value(publishOption) == u"payment-result"_s) {
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
      complain(u"--publish payment-result needs a transaction and succeeded|failed|canceled"_s);
      return 2;
    }
    // The status word is passed on as typed. "forge" is sent in either case, as true or false.
    zelmora::Json extra = {{"status", args[1].toStdString()}, {"forge", parser.isSet(forgeOption)}};
    if (parser.isSet(messageOption)) extra["message"] = parser.value(messageOption).toStdString();
    return runControl(controlStateDir(), u"payment-result"_s, args[0], parser.value(shopOption),
                      QString(), extra);
  }
  if (parser.isSet(publishOption) && parser.value(publishOption) == u"kitchen-order"_s) {
    if (!parser.positionalArguments().isEmpty() ||
        (parser.isSet(tableOption) && parser.isSet(toGoOption))) {
      complain(u"--publish kitchen-order takes --table NAME or --to-go"_s);
      return 2;
    }
    // --table T5 sends toGo false and table "T5"; --to-go sends toGo true and no table. With
    // neither option the body has toGo false and no table.
    zelmora::Json extra = {{"toGo", parser.isSet(toGoOption)}};
    if (parser.isSet(tableOption)) extra["table"] = parser.value(tableOption).toStdString();
    return runControl(controlStateDir(), u"kitchen-order"_s, QString(), parser.value(shopOption),
                      QString(), extra);
  }
  if (parser.isSet(publishOption) && parser.value(publishOption) == u"kitchen-event"_s) {
    if (parser.positionalArguments().size() != 1) {
      complain(u"--publish kitchen-event needs one event"_s);
      return 2;
    }
    zelmora::Json extra = zelmora::Json::object();
    if (parser.isSet(orderOption)) extra["orderId"] = parser.value(orderOption).toStdString();
    if (parser.isSet(employeeOption))
      extra["employeeId"] = parser.value(employeeOption).toStdString();
    if (parser.isSet(settingOption)) {
      const QString setting = parser.value(settingOption);
      const qsizetype eq = setting.indexOf(u'=');
      try {
        // Covers both a missing "=" (-1) and an empty key (0), and shares the message for bad JSON
        // by throwing into the same catch. Only the first "=" splits: size="a=b" gives the key
        // size and the JSON text "a=b" with its quotes. A shell has to leave those quotes in
        // place, since a bare word is not JSON.
        if (eq < 1) throw std::invalid_argument("no key");
        extra["settingKey"] = setting.left(eq).toStdString();
        extra["settingValue"] = zelmora::parseJson(setting.mid(eq + 1).toStdString());
      } catch (const std::exception&) {
        complain(u"--setting takes KEY=JSON"_s);
        return 2;
      }
    }
    return runControl(controlStateDir(), u"kitchen-event"_s, parser.positionalArguments().front(),
                      parser.value(shopOption), QString(), extra);
  }
  if (parser.isSet(publishOption)) {
    // These commands take no target, the others exactly one. A new command without a target has to
    // be added here, or it is refused for lacking one. The command name itself is not checked on
    // this side.
    const bool listing = parser.value(publishOption) == u"print-logs"_s ||
                         parser.value(publishOption) == u"online-order"_s ||
                         parser.value(publishOption) == u"inventory-reset"_s;
    if (parser.positionalArguments().size() != (listing ? 0 : 1)) {
      complain(listing ? u"--publish %1 takes nothing more"_s.arg(parser.value(publishOption))
                       : u"--publish needs one target"_s);
      return 2;
    }
    return runControl(controlStateDir(), parser.value(publishOption),
                      listing ? QString() : parser.positionalArguments().front(),
                      parser.value(shopOption), parser.value(priceOption));
  }

  SampleData data;
  try {
    data = SampleData::load(parser.value(dataOption));
  } catch (const std::exception& e) {
    complain(QString::fromUtf8(e.what()));
    return 2;
  }
  if (parser.isSet(signInOption)) {
    printSignIn(data);
    return 0;
  }
  // Shared by the number checks below. Each failed check returns, so ok is true again whenever the
  // next one begins; the port chain and the printer port loop rely on that.
  bool ok = true;
  if (parser.isSet(productsOption)) {
    const int count = parser.value(productsOption).toInt(&ok);
    if (!ok || count < 0 || count > 1'000'000) {
      complain(u"--products takes a count up to 1000000"_s);
      return 2;
    }
    data.generateProducts(count);
  }
  if (parser.isSet(homeVersionOption) && !data.setHomeVersion(parser.value(homeVersionOption))) {
    complain(u"--home-version takes a number from 1 to 99"_s);
    return 2;
  }
  // Changes to the sample data belong before the SampleShop is built, because data is moved into
  // it there.
  if (parser.isSet(newShiftOption)) data.setNewShift();
  if (parser.isSet(crmOption)) data.setCrm();
  if (parser.isSet(kdsOption)) {
    const QString value = parser.value(kdsOption);
    if (value != u"on"_s && value != u"off"_s) {
      complain(u"--kds takes on or off"_s);
      return 2;
    }
    data.setKds(value == u"on"_s);
  }
  if (parser.isSet(terminalsOption)) {
    const int count = parser.value(terminalsOption).toInt(&ok);
    // front() on an empty list is undefined, so data without shops yields an empty id instead.
    const QString first = data.shops.empty() ? QString() : data.shops.front().id();
    const QString shopId = parser.isSet(shopOption) ? parser.value(shopOption) : first;
    if (!ok || count < 0 || count > 100) {
      complain(u"--terminals takes a count up to 100"_s);
      return 2;
    }
    if (!data.setTerminals(shopId, count)) {
      complain(u"--shop names no shop of the sample data"_s);
      return 2;
    }
  }
  const int lifetime = parser.value(tokenOption).toInt(&ok);
  if (!ok || lifetime <= 0) {
    complain(u"--token-lifetime takes a positive number of seconds"_s);
    return 2;
  }
  const auto httpPort = parser.value(portOption).toUShort(&ok);
  // toUShort overwrites ok, so a valid MQTT port would hide a bad HTTP port if it were read
  // regardless. A value such as 70000 does not fit and clears ok.
  const auto mqttPort = ok ? parser.value(mqttPortOption).toUShort(&ok) : 0;
  // A shop on a free port has its customer service on a free one too, unless told otherwise.
  const auto crmPort = !ok ? 0
                       : parser.isSet(crmPortOption) || httpPort != 0
                           ? parser.value(crmPortOption).toUShort(&ok)
                           : quint16(0);
  if (!ok) {
    complain(u"ports are numbers from 0 to 65535"_s);
    return 2;
  }
  const int metricsDelay = parser.value(crmMetricsDelayOption).toInt(&ok);
  if (!ok || metricsDelay < 0) {
    complain(u"--crm-metrics-delay takes milliseconds"_s);
    return 2;
  }

  const QStringList printerPorts = parser.value(printerPortsOption).split(u',');
  std::array<int, 3> stationPorts{};
  for (int i = 0; ok && i < 3; ++i) {
    // A list that does not have three entries gives 0, which fails the range test, so "9100,9101"
    // stops at the first round with the common message. Unlike the server ports, 0 is not accepted
    // here.
    stationPorts[i] = printerPorts.size() == 3 ? printerPorts[i].toInt(&ok) : 0;
    ok = ok && stationPorts[i] > 0 && stationPorts[i] <= 65535;
  }
  if (!ok) {
    complain(u"--printer-ports takes three ports from 1 to 65535, separated by commas"_s);
    return 2;
  }

  using TerminalOutcome = SampleShop::Options::TerminalOutcome;
  const QString outcome = parser.value(terminalOption);
  const std::map<QString, TerminalOutcome> outcomes = {{u"approve"_s, TerminalOutcome::approve},
                                                       {u"decline"_s, TerminalOutcome::decline},
                                                       {u"timeout"_s, TerminalOutcome::timeout}};
  const int terminalDelay = parser.value(terminalDelayOption).toInt(&ok);
  // Checking the name here is what lets outcomes.at() below run without throwing.
  if (!outcomes.contains(outcome) || !ok || terminalDelay < 0) {
    complain(u"--terminal takes approve, decline or timeout; --terminal-delay milliseconds"_s);
    return 2;
  }

  // Installed once the basic options are checked and before the broker or any server starts, so a
  // signal from here on leads to an orderly end through the event loop.
  quitOnSignals(app);
  SampleShop::Options options;
  options.terminalOutcome = outcomes.at(outcome);
  // --shop also serves --terminals and --cash-safe, so it limits the outcome only when --terminal
  // was given as well. Otherwise terminalShop keeps its default.
  if (parser.isSet(terminalOption) && parser.isSet(shopOption))
    options.terminalShop = parser.value(shopOption);
  options.terminalDelay = std::chrono::milliseconds(terminalDelay);
  options.accessTokenLifetime = std::chrono::seconds(lifetime);
  options.printerPorts = stationPorts;
  if (parser.isSet(ordersOption)) {
    options.historyOrders = parser.value(ordersOption).toInt(&ok);
    if (!ok || options.historyOrders < 1 || options.historyOrders > 100'000) {
      complain(u"--orders takes a count from 1 to 100000"_s);
      return 2;
    }
  }
  options.log = [](const QString& line) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  };
  // The seed's check through the client's declarations passes or fails alike for this build
  // and these files: once done, later starts skip it.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!cache.isEmpty()) InventoryStore::rememberChecksIn(cache + u"/zelmora-sample-backend"_s);
  // data is moved from here and must not be used afterwards. What still has to change goes through
  // the shop's own methods, as the next options do.
  SampleShop shop(std::move(data), options);
  if (parser.isSet(inventoryMaterialsOption)) {
    const int count = parser.value(inventoryMaterialsOption).toInt(&ok);
    if (!ok || count < 1 || count > 100'000) {
      complain(u"--inventory-materials takes a count from 1 to 100000"_s);
      return 2;
    }
    shop.generateInventoryMaterials(count);
  }
  for (const QString& shopName : parser.values(openShiftOption))
    if (!shop.openSampleShift(shopName)) {
      complain(u"--open-shift names no shop without an open shift: %1"_s.arg(shopName));
      return 2;
    }
  if (parser.isSet(cashSafeOption)) {
    const QString value = parser.value(cashSafeOption);
    // The value is tested first, so setCashSafe is not called for a word other than on or off.
    // Without --shop it receives an empty id.
    if ((value != u"on"_s && value != u"off"_s) ||
        !shop.setCashSafe(parser.value(shopOption), value == u"on"_s)) {
      complain(u"--cash-safe takes on or off, and --shop a shop of the sample data"_s);
      return 2;
    }
  }

  // Locals are destroyed in reverse order: publisher, bridge and broker go before the shop. The
  // callbacks given to the shop hold references to the first two, so the shop must not call them
  // from its destructor.
  PrivateBroker broker;
  std::unique_ptr<MqttWebSocketBridge> bridge;
  std::unique_ptr<MqttPublisher> publisher;
  if (!parser.isSet(noBrokerOption)) {
    QString error;
    if (!broker.start(&error)) {
      complain(error);
      return 1;
    }
    // The broker's TCP port is known only after start(). Clients reach the broker through this
    // bridge, while the publisher below connects to that TCP port directly.
    bridge = std::make_unique<MqttWebSocketBridge>(broker.tcpPort());
    if (!bridge->listen(mqttPort)) {
      complain(u"cannot listen on 127.0.0.1:%1: %2"_s.arg(mqttPort).arg(bridge->errorString()));
      return 1;
    }
    shop.setRealtimeSwitch([&bridge](bool on) { return bridge->setEnabled(on); });
    publisher = std::make_unique<MqttPublisher>(broker.tcpPort());
    shop.setPublisher([&publisher](const QString& topic, const QByteArray& payload) {
      std::fprintf(stderr, "MQTT publish %s (%lld bytes)\n", topic.toUtf8().constData(),
                   static_cast<long long>(payload.size()));
      publisher->publish(topic, payload);
    });
  }

  // Six 32-bit words from the system's generator are 24 bytes, which Base64 turns into 32
  // characters without padding. The URL alphabet has no "+" or "/", so the key fits a header and
  // JSON as it is.
  quint32 keyWords[6];
  QRandomGenerator::system()->fillRange(keyWords);
  const QByteArray controlKey = QByteArray(reinterpret_cast<const char*>(keyWords), sizeof keyWords)
                                    .toBase64(QByteArray::Base64UrlEncoding);
  SampleHttpServer server([&shop, &controlKey](const HttpRequest& request) {
    // The control path is taken out first and gets the key to compare with; other requests go to
    // the shop. Both captured locals outlive the server, which is declared after them.
    if (request.path == kControlPath) return handleControl(shop, request, controlKey);
    return shop.handle(request);
  });
  // Method, path and status only: queries, headers and bodies may carry PINs and tokens.
  // An inventory request adds its operation's name, never its document or variables.
  // A report file's path is its only key: it is not logged.
  server.answered = [&shop](const HttpRequest& request, const HttpResponse& response) {
    // The space belongs to the name, so a line without an operation ends right after the status,
    // as in "HTTP GET /x -> 200".
    const QByteArray operation =
        shop.lastOperation().isEmpty() ? QByteArray() : ' ' + shop.lastOperation().toUtf8();
    const QByteArray reports = SampleShop::kReportPath.toUtf8();
    const QByteArray path = request.path.startsWith(reports) ? reports + "..." : request.path;
    std::fprintf(stderr, "HTTP %s %s -> %d%s\n", request.method.constData(), path.constData(),
                 response.status, operation.constData());
  };
  if (!server.listen(httpPort)) {
    complain(u"cannot listen on 127.0.0.1:%1: %2"_s.arg(httpPort).arg(server.errorString()));
    return 1;
  }
  // Has to follow listen(): with --port 0 the real port is known only now, and the shop's content
  // addresses need it.
  shop.setContentBaseUrl(u"http://127.0.0.1:%1"_s.arg(server.port()));
  SampleHttpServer crmServer(
      [&shop](const HttpRequest& request) { return shop.handleCrm(request); });
  crmServer.answered = [](const HttpRequest& request, const HttpResponse& response) {
    std::fprintf(stderr, "HTTP crm %s %s -> %d\n", request.method.constData(),
                 request.path.constData(), response.status);
  };
  // Delays one path on the main server, not on the customer service, and gives 0 for the others.
  // Setting it after listen() is in time, because requests are handled only once the event loop
  // runs.
  server.holdFor = [metricsDelay](const HttpRequest& request) {
    return std::chrono::milliseconds(
        request.path == "/api/v1/kiosk/customers/query-metrics" ? metricsDelay : 0);
  };
  if (!crmServer.listen(crmPort)) {
    complain(u"cannot listen on 127.0.0.1:%1: %2"_s.arg(crmPort).arg(crmServer.errorString()));
    return 1;
  }
  // Uses the port the server really got, so --port 0 also leads to a folder of its own. Both HTTP
  // servers already listen when the file appears, so a command that finds it has something to
  // connect to.
  const QString stateDir = stateDirOf(server.port());
  if (!writeStateFile(stateDir, server.port(), controlKey)) {
    complain(u"cannot write the state file in %1"_s.arg(stateDir));
    return 1;
  }
  std::vector<std::unique_ptr<SamplePrinter>> printers;
  if (parser.isSet(samplePrintersOption)) {
    // The job folder lies inside the state folder, which writeStateFile has just created and
    // restricted to its owner.
    const QString jobs = QDir(stateDir).filePath(u"print-jobs"_s);
    for (const int port : stationPorts) {
      auto printer = std::make_unique<SamplePrinter>(jobs);
      if (!printer->listen(static_cast<quint16>(port))) {
        complain(u"cannot listen on 127.0.0.1:%1: %2"_s.arg(port).arg(printer->errorString()));
        return 1;
      }
      // The vector keeps the printers alive, and so listening, until main returns.
      printers.push_back(std::move(printer));
    }
    say(u"sample printers on 127.0.0.1:%1,%2,%3; their jobs go to %4"_s.arg(stationPorts[0])
            .arg(stationPorts[1])
            .arg(stationPorts[2])
            .arg(jobs));
  }
  // The ready lines come last, after every requested service is listening, so a script can wait
  // for them. A client that connects before exec() waits in the listen queue.
  say(u"sample_backend customer service ready at http://127.0.0.1:%1"_s.arg(crmServer.port()));
  // The realtime address uses the bridge's actual port, which matters with --mqtt-port 0. With
  // --no-broker there is no bridge and the line ends in "realtime off".
  say(u"sample_backend ready: http://127.0.0.1:%1 realtime %2"_s.arg(server.port())
          .arg(bridge ? u"ws://127.0.0.1:%1/mqtt"_s.arg(bridge->port()) : u"off"_s));
  const int code = app.exec();
  // Runs before the locals are destroyed, so new control commands stop finding this backend before
  // its servers close.
  removeOwnStateFile(stateDir, controlKey);
  return code;
}
