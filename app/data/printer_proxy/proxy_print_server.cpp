/*
 * Answers one HTTP request per admitted socket and turns print and status requests into work on a
 * printer's serial queue. onNewConnection gives a socket its Connection, onReadyRead feeds the
 * reader until a request is whole, and serve runs route as a detached coroutine and passes the
 * response to answer. State ties this together: coroutines hold it by shared pointer and may
 * outlive the ProxyPrintServer, while signal handlers reach it weakly. start and stop put the
 * listening server into State and take it out; no server there means nothing is being accepted.
 */
#include "app/data/printer_proxy/proxy_print_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <algorithm>
#include <exception>
#include <map>

#include "app/common/json/json_codec.h"
#include "app/common/network/http_message.h"
#include "app/common/queue/queue_manager.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/data/printing/print_queues.h"
#include "app/data/printing/printer_exceptions.h"
#include "printer_bridge/src/utils/relay_signature.h"

namespace zelmora {

namespace {

namespace sig = printer_bridge::relay_signature;

const QString kProxyTag = QStringLiteral("[PROXY-PRINT] ");
const QString kDiag = QStringLiteral("[PROXY-PRINT][DIAG] ");

Json okFalse() {
  return Json{{"ok", false}};
}

RawHttpResponse json(int status, const Json& body) {
  RawHttpResponse response;
  response.status = status;
  response.body = QByteArray::fromStdString(body.dump());
  return response;
}

// A pos_proxy station is itself reached through a relay, so sharing it would chain relays. A
// station with an empty id could not be named by a peer.
bool isPhysical(const POSPrinterDevice& station) {
  return station.type != ConnectionType::pos_proxy && !station.id.isEmpty();
}

// Names both the serial queue and the job count. Stations with the same primaryId share one key,
// so their jobs wait in one line.
QString printerKey(const POSPrinterDevice& station) {
  return station.primaryId().value_or(station.id);
}

// Missing optionals are written as null instead of being left out, so a peer finds the same keys
// in each entry.
Json printerObject(const POSPrinterDevice& station) {
  Json bills = Json::array();
  for (BillType bill : station.billTypes) bills.push_back(zelmora::toJson(bill));
  auto orNull = [](const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
  };
  return Json{{"id", station.id.toStdString()},
              {"name", orNull(station.name)},
              {"type", zelmora::toJson(station.type)},
              {"deviceType", zelmora::toJson(station.deviceType)},
              {"paperSize", zelmora::toJson(station.paperSize)},
              {"mode", zelmora::toJson(station.mode)},
              {"modelName", orNull(station.modelName)},
              {"modelSeries", orNull(station.modelSeries)},
              {"billTypes", std::move(bills)}};
}

// Erasing its entry from State::connections destroys the partial input and the idle timer
// together, so no timeout can reach a socket that was dropped.
struct Connection {
  RawHttpReader reader{ProxyPrintServer::kBodyLimit, ProxyPrintServer::kHeaderLimit};
  QTimer idle;
  bool answering = false;  // one request per connection; later bytes are dropped
};

}  // namespace

// Used without locks on one thread: nothing else runs between two suspensions, but what was read
// before a co_await may have changed after it.
struct ProxyPrintServer::State {
  ProxyPrintServerDeps deps;
  ProxyPrintServerStatus status = ProxyPrintServerStatus::stopped;
  ProxyPrintServerFailure failure = ProxyPrintServerFailure::none;
  std::unique_ptr<QTcpServer> server;
  std::map<QTcpSocket*, std::unique_ptr<Connection>> connections;
  // Counts jobs waiting or writing, by printerKey.
  std::map<QString, int> jobsInProgress;
  std::map<QString, qint64> printedJobs;  // job id -> when printed, in microseconds
  std::vector<std::pair<int, std::function<void(ProxyPrintServerStatus)>>> listeners;
  int nextListener = 0;
  // Read when a job starts writing, so a change does not touch the timer of a job already running.
  std::chrono::milliseconds jobLimit = kJobLimit;

  void log(LogLevel level, const QString& message) const {
    if (deps.log) {
      deps.log(level, message);
    } else {
      logger().log(level, message);
    }
  }

  void setStatus(ProxyPrintServerStatus next,
                 ProxyPrintServerFailure why = ProxyPrintServerFailure::none) {
    // Stored before the early return: going from error to error with another cause updates
    // failure(), though no listener is called.
    failure = why;
    if (status == next) return;
    status = next;
    // A listener may add or remove listeners while it runs, which would invalidate a loop over the
    // live vector. One removed during the round is still called in it.
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener(next);
  }

  // A chosen address that is not IPv4, or is the any-address, ends the search without falling back
  // to the detected ones. Whether it belongs to this machine is not asked here; listen() in start
  // finds out.
  std::optional<QHostAddress> chooseAddress() const {
    const std::optional<QString> chosen = deps.readAddress ? deps.readAddress() : std::nullopt;
    if (chosen && !chosen->isEmpty()) {
      const QHostAddress address(*chosen);
      if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress::AnyIPv4)
        return address;
      log(LogLevel::error,
          kDiag + QStringLiteral("not bound: \"%1\" is not an IPv4 address of this "
                                 "station")
                      .arg(*chosen));
      return std::nullopt;
    }
    const std::vector<LanAddress> lan =
        deps.lanAddresses ? deps.lanAddresses() : privateLanAddresses();
    // Only a single candidate is taken unasked. With two, the result is nullopt and the log lists
    // both by interface.
    if (lan.size() == 1) return lan.front().address;
    QStringList candidates;
    for (const LanAddress& entry : lan)
      candidates << entry.interfaceName + QLatin1Char('=') + entry.address.toString();
    log(LogLevel::error,
        kDiag + (lan.empty() ? QStringLiteral("not bound: no private LAN address found")
                             : QStringLiteral("not bound: several private LAN addresses (%1); "
                                              "choose one in the printer settings")
                                   .arg(candidates.join(QStringLiteral(", ")))));
    return std::nullopt;
  }

  // Must run after start has put the server into State, because port() gives the configured port
  // until then.
  void logInterfaces(const QHostAddress& address) const {
    QStringList list;
    const std::vector<LanAddress> lan =
        deps.lanAddresses ? deps.lanAddresses() : privateLanAddresses();
    for (const LanAddress& entry : lan)
      list << entry.interfaceName + QLatin1Char('=') + entry.address.toString();
    const QString endpoint = address.toString() + QLatin1Char(':') + QString::number(port());
    log(LogLevel::error, kDiag + QStringLiteral("bound ") + endpoint +
                             QStringLiteral("; peers use http://") + endpoint +
                             QStringLiteral("; LAN addresses: ") + list.join(QStringLiteral(", ")) +
                             QStringLiteral("; when a peer fails to connect and no request line "
                                            "follows, check the firewall"));
  }

  // With a configured port of 0 the system picks a free one, and only the listening server knows
  // its number.
  quint16 port() const { return server ? server->serverPort() : deps.port; }

  bool signedBy(const RawHttpRequest& request) const {
    // Fetched anew for each request, so a change of shop or key needs no restart of the server.
    const std::optional<QByteArray> key = deps.shopKey ? deps.shopKey() : sig::currentShopKey();
    const auto time = request.header(sig::kTimeHeader);
    const auto signature = request.header(sig::kSignatureHeader);
    if (!key || key->isEmpty() || !time || !signature) return false;
    bool ok = false;
    sig::SignedFields fields;
    fields.method = request.method;
    // The query is part of what is signed: path /printers with query a=1 is checked as
    // /printers?a=1. An absent id header counts as an empty field.
    fields.path = request.path + (request.query.isEmpty() ? QByteArray() : "?" + request.query);
    fields.printerId = request.header("X-Printer-Id").value_or(QByteArray());
    fields.jobId = request.header("X-Job-Id").value_or(QByteArray());
    fields.unixSeconds = time->toLongLong(&ok);
    fields.body = request.body;
    // A time that is not a whole number would leave unixSeconds at 0, so it is refused before
    // verify sees it.
    if (!ok) return false;
    return sig::verify(*key, fields, *signature, Clock::instance().nowMicroseconds() / 1000000);
  }

  // Runs only when a print request arrives, so ids can stay longer than the memory time. With 600
  // seconds, an id printed at second 100 is still kept at second 700 and goes at the first prune
  // after that; from then on the same id prints again.
  void pruneJobIds() {
    const qint64 cutoff =
        Clock::instance().nowMicroseconds() -
        std::chrono::duration_cast<std::chrono::microseconds>(kPrintedJobMemory).count();
    std::erase_if(printedJobs, [cutoff](const auto& entry) { return entry.second < cutoff; });
  }
};

namespace {

using State = ProxyPrintServer::State;

// The shared printers of this station: physical and marked.
QCoro::Task<std::vector<POSPrinterDevice>> sharedPrinters(std::shared_ptr<State> state,
                                                          std::vector<POSPrinterDevice>* all) {
  // Printers and marks are read again for each request, so a printer that is no longer shared is
  // refused at once. Without readSharedIds nothing is shared.
  std::vector<POSPrinterDevice> stations = co_await state->deps.loadPrinters();
  const QStringList shared =
      state->deps.readSharedIds ? state->deps.readSharedIds() : QStringList();
  std::vector<POSPrinterDevice> found;
  for (const POSPrinterDevice& station : stations)
    if (isPhysical(station) && shared.contains(station.id)) found.push_back(station);
  // Moved only after the loop has copied its matches. The pointer must stay valid while this
  // coroutine is suspended, so callers await it directly.
  if (all) *all = std::move(stations);
  co_return found;
}

// Runs when the printer's queue reaches the job. The parameters are taken by value because they
// then live in the coroutine's own frame and do not depend on the queued lambda.
QCoro::Task<ProxyWriteResult> runJob(std::shared_ptr<State> state, POSPrinterDevice station,
                                     QString jobId, QByteArray body) {
  // A twin of this job may have printed while this one waited.
  if (state->printedJobs.contains(jobId)) co_return ProxyWriteResult{true, QStringLiteral("ready")};
  PrintCancellation cancel;
  // Started here and not on arrival, so time spent in the queue does not use up the limit. The
  // timer dies with the coroutine's frame and cannot fire into a later job.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [cancel]() mutable { cancel.cancel(); });
  limit.start(state->jobLimit);
  // Past the limit the session is aborted, so the printer is free before the next job.
  ProxyWriteResult written = co_await state->deps.writer.write(station, body, cancel);
  // A cancelled job counts as failed whatever the writer answered, and its id is not remembered,
  // so a repeat with the same id is written again.
  if (cancel.isCancelled()) written = ProxyWriteResult{false, QStringLiteral("connectFailed")};
  if (written.ok) state->printedJobs[jobId] = Clock::instance().nowMicroseconds();
  co_return written;
}

QCoro::Task<printer_bridge::PrinterStatus> probe(std::shared_ptr<State> state,
                                                 POSPrinterDevice station) {
  co_return co_await state->deps.writer.probeStatus(station);
}

// Refusals are told by the HTTP code, while a job that got as far as the queue is answered with
// 200 and its outcome in ok and status.
QCoro::Task<RawHttpResponse> handlePrint(std::shared_ptr<State> state,
                                         std::shared_ptr<const RawHttpRequest> request) {
  const auto printerId = request->header("X-Printer-Id");
  const auto jobHeader = request->header("X-Job-Id");
  if (!printerId || printerId->isEmpty() || !jobHeader) co_return json(400, okFalse());
  const QString id = QString::fromUtf8(*printerId);
  const QString jobId = QString::fromUtf8(*jobHeader);

  state->pruneJobIds();
  // Checked before the printer lookup, so a repeat of a printed job hears ready even if the
  // printer was unshared since. Twins that arrive before the first has printed both pass here;
  // runJob catches the second.
  if (state->printedJobs.contains(jobId))
    co_return json(200, Json{{"ok", true}, {"status", "ready"}});

  std::vector<POSPrinterDevice> all;
  const std::vector<POSPrinterDevice> shared = co_await sharedPrinters(state, &all);
  const auto printer = std::find_if(shared.begin(), shared.end(),
                                    [&id](const POSPrinterDevice& s) { return s.id == id; });
  if (printer == shared.end()) {
    // A relayed station is never relayed again; an unshared one is as unknown as a missing one.
    const bool relayed = std::any_of(all.begin(), all.end(), [&id](const POSPrinterDevice& s) {
      return s.id == id && s.type == ConnectionType::pos_proxy;
    });
    co_return json(relayed ? 400 : 404, okFalse());
  }

  const POSPrinterDevice station = *printer;
  const QString key = printerKey(station);
  // With ten jobs in progress the eleventh gets 503. Nothing suspends between this look and the
  // increment, so two requests cannot both take the last place.
  int& count = state->jobsInProgress[key];
  if (count >= ProxyPrintServer::kMaxJobsPerPrinter) co_return json(503, okFalse());
  ++count;

  ProxyWriteResult result;
  // Kept until the count has been lowered, so a failed job gives its place back just as a finished
  // one does.
  std::exception_ptr failure;
  try {
    auto queued = QueueManager::instance().add(printerQueueName(key),
                                               [state, station, jobId, body = request->body]() {
                                                 return runJob(state, station, jobId, body);
                                               });
    result = co_await std::move(queued);
  } catch (...) {
    failure = std::current_exception();
  }
  // This job's own count has kept the entry alive across the wait. The last job removes it, so the
  // map holds only busy printers.
  if (--state->jobsInProgress[key] <= 0) state->jobsInProgress.erase(key);
  if (failure) {
    state->log(LogLevel::error,
               kProxyTag + QStringLiteral("write failed: ") + printErrorText(failure));
    co_return json(200, Json{{"ok", false}, {"status", "connectFailed"}});
  }
  co_return json(200, Json{{"ok", result.ok}, {"status", result.status.toStdString()}});
}

// A relayed station gets the same 404 as an unknown one here, unlike in handlePrint. Exceptions
// are not caught and reach serve, which answers 500.
QCoro::Task<RawHttpResponse> handleStatus(std::shared_ptr<State> state, QString id) {
  const std::vector<POSPrinterDevice> shared = co_await sharedPrinters(state, nullptr);
  const auto printer = std::find_if(shared.begin(), shared.end(),
                                    [&id](const POSPrinterDevice& s) { return s.id == id; });
  if (printer == shared.end()) co_return json(404, okFalse());
  const POSPrinterDevice station = *printer;
  // A spooler probe opens the printer by name, which would end a running job's handle: the
  // probe waits its turn on the printer's queue.
  auto probed = QueueManager::instance().add(printerQueueName(printerKey(station)),
                                             [state, station]() { return probe(state, station); });
  const printer_bridge::PrinterStatus status = co_await std::move(probed);
  co_return json(200, Json{{"status", printer_bridge::toJson(status)}});
}

QCoro::Task<RawHttpResponse> route(std::shared_ptr<State> state,
                                   std::shared_ptr<const RawHttpRequest> request) {
  // Stands before the signature check so a peer can learn that the relay is up without a key.
  // Anything else, unknown paths included, gets 401 first when the signature fails.
  if (request->method == "GET" && request->path == "/health")
    co_return json(200, Json{{"ok", true}, {"service", "pos-proxy"}});
  if (!state->signedBy(*request)) co_return json(401, okFalse());
  if (request->method == "GET" && request->path == "/printers") {
    const std::vector<POSPrinterDevice> shared = co_await sharedPrinters(state, nullptr);
    Json list = Json::array();
    for (const POSPrinterDevice& station : shared) list.push_back(printerObject(station));
    co_return json(200, list);
  }
  if (request->method == "GET" && request->path.startsWith("/status/")) {
    // The prefix is eight characters long. The id is decoded only after the signature was checked
    // over the path as received: /status/a%20b asks for the id "a b".
    const QString id = QUrl::fromPercentEncoding(request->path.mid(8));
    co_return co_await handleStatus(state, id);
  }
  if (request->method == "POST" && request->path == "/print")
    co_return co_await handlePrint(state, request);
  co_return json(404, okFalse());
}

// disconnectFromHost lets Qt send what is still buffered before closing; abort would throw the
// response away.
void answer(QTcpSocket* socket, const RawHttpResponse& response) {
  socket->write(response.serialize(false));
  socket->disconnectFromHost();
}

// Nobody awaits this task, so errors must end here as a 500. The QPointer turns null when the
// socket is deleted meanwhile: the job still runs to its end and only the response is dropped.
QCoro::Task<> serve(std::shared_ptr<State> state, QPointer<QTcpSocket> socket,
                    std::shared_ptr<const RawHttpRequest> request) {
  state->log(LogLevel::error, kDiag + QStringLiteral("request from ") +
                                  (request->peerAddress.isEmpty() ? QStringLiteral("unknown")
                                                                  : request->peerAddress) +
                                  QStringLiteral(": ") + QString::fromUtf8(request->method) +
                                  QLatin1Char(' ') + QString::fromUtf8(request->path));
  RawHttpResponse response;
  try {
    response = co_await route(state, request);
  } catch (...) {
    state->log(LogLevel::error, kProxyTag + printErrorText(std::current_exception()));
    response = json(500, okFalse());
  }
  if (socket) answer(socket, response);
}

void onReadyRead(const std::shared_ptr<State>& state, QTcpSocket* socket) {
  const auto it = state->connections.find(socket);
  if (it == state->connections.end()) return;
  Connection& connection = *it->second;
  if (connection.answering) {
    socket->readAll();
    return;
  }
  // Each piece of data restarts the ten seconds, so a slow upload survives as long as it keeps
  // moving.
  connection.idle.start();
  connection.reader.append(socket->readAll());
  RawHttpRequest request;
  const auto status = connection.reader.next(request);
  if (status == RawHttpReader::Status::incomplete) return;
  connection.answering = true;
  // An answer may take longer than the idle limit: a job can write for up to 60 seconds and wait
  // in the queue before that.
  connection.idle.stop();
  if (status != RawHttpReader::Status::request) {
    // A job whose headers are wrong is refused as such even when its body is too large.
    const bool badJob = status == RawHttpReader::Status::bodyTooLarge && request.path == "/print" &&
                        (request.header("X-Printer-Id").value_or(QByteArray()).isEmpty() ||
                         !request.header("X-Job-Id"));
    // A /print without X-Job-Id and with too large a body gets 400; with both headers filled in it
    // gets the reader's code for that refusal.
    answer(socket, json(badJob ? 400 : RawHttpReader::refusalStatus(status), okFalse()));
    return;
  }
  request.peerAddress = socket->peerAddress().toString();
  unawaited(serve(state, QPointer<QTcpSocket>(socket),
                  std::make_shared<const RawHttpRequest>(std::move(request))));
}

void onNewConnection(const std::shared_ptr<State>& state);

// Both disconnected and errorOccurred can lead here for one socket; the second call finds no entry
// and does nothing. Deletion is deferred because this may run inside the socket's own signal.
void drop(const std::shared_ptr<State>& state, QTcpSocket* socket) {
  const auto it = state->connections.find(socket);
  if (it == state->connections.end()) return;
  state->connections.erase(it);
  socket->deleteLater();
  if (!state->server) return;
  // A freed place takes the next connection that waited.
  state->server->resumeAccepting();
  // Called directly because a connection already in Qt's pending list was announced once and will
  // not be announced again.
  onNewConnection(state);
}

void onNewConnection(const std::shared_ptr<State>& state) {
  // Past the cap, later peers wait in the system's backlog until a connection ends.
  auto full = [&state] {
    return static_cast<int>(state->connections.size()) >= ProxyPrintServer::kMaxConnections;
  };
  while (!full()) {
    QTcpSocket* socket = state->server->nextPendingConnection();
    if (!socket) break;
    // The socket arrives as a child of the server. Without a parent, its life no longer ends with
    // the server's deletion but is ruled by the code here.
    socket->setParent(nullptr);
    const bool allowed = state->deps.peerAllowed ? state->deps.peerAllowed(socket->peerAddress())
                                                 : isLanPeer(socket->peerAddress());
    // A refused peer never enters connections, so it takes none of the places and is deleted by
    // its own disconnected signal.
    if (!allowed) {
      answer(socket, json(403, okFalse()));
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      continue;
    }
    // Qt reads no further ahead than this, so a flood waits in the system's buffers.
    socket->setReadBufferSize(64 * 1024);
    auto connection = std::make_unique<Connection>();
    connection->idle.setSingleShot(true);
    connection->idle.setInterval(ProxyPrintServer::kIdleLimit);
    QObject::connect(&connection->idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
    connection->idle.start();
    // A shared pointer would tie State's life to the socket's; with a weak one a late signal finds
    // nothing to work on.
    std::weak_ptr<State> weak = state;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [weak, socket] {
      if (auto s = weak.lock()) onReadyRead(s, socket);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [weak, socket] {
      if (auto s = weak.lock()) drop(s, socket);
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [weak, socket] {
      // An error that leaves the socket connected, or still closing, is not its end; drop is for
      // sockets that are finished.
      if (socket->state() != QAbstractSocket::UnconnectedState) return;
      if (auto s = weak.lock()) drop(s, socket);
    });
    state->connections.emplace(socket, std::move(connection));
  }
  if (full()) state->server->pauseAccepting();
}

}  // namespace

ProxyPrintServer::ProxyPrintServer(ProxyPrintServerDeps deps) : state_(std::make_shared<State>()) {
  state_->deps = std::move(deps);
}

// Listeners are cleared first so that stop calls none of them from a destructor. Requests still in
// work keep State alive through their own pointers.
ProxyPrintServer::~ProxyPrintServer() {
  state_->listeners.clear();
  stop();
}

// Being disabled leaves the status as it was. After a failure State holds no server, so start can
// be called again.
void ProxyPrintServer::start() {
  State& s = *state_;
  if (s.server || !(s.deps.readEnabled ? s.deps.readEnabled() : true)) return;
  const std::optional<QHostAddress> address = s.chooseAddress();
  if (!address) {
    s.setStatus(ProxyPrintServerStatus::error, ProxyPrintServerFailure::noAddress);
    return;
  }
  auto server = std::make_unique<QTcpServer>();
  // Thirty pending connections is Qt's default; more than the open cap would only wait.
  server->setMaxPendingConnections(kMaxConnections);
  // Listening before the handlers are connected loses no peer: newConnection comes from the event
  // loop, which does not run in between.
  if (!server->listen(*address, s.deps.port)) {
    const QString line =
        server->serverError() == QAbstractSocket::AddressInUseError
            ? kProxyTag + QStringLiteral("bind failed: port %1 in use").arg(s.deps.port)
            : kProxyTag + QStringLiteral("bind failed: port %1: ").arg(s.deps.port) +
                  server->errorString();
    s.log(LogLevel::error, line);
    // The chosen address left this station (a new lease, another network).
    s.setStatus(ProxyPrintServerStatus::error,
                server->serverError() == QAbstractSocket::SocketAddressNotAvailableError
                    ? ProxyPrintServerFailure::noAddress
                    : ProxyPrintServerFailure::port);
    return;
  }
  // State owns the server and the server holds these handlers, so a shared pointer here would be a
  // cycle that is never freed.
  std::weak_ptr<State> weak = state_;
  QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [weak] {
    if (auto st = weak.lock()) onNewConnection(st);
  });
  QObject::connect(server.get(), &QTcpServer::acceptError, server.get(),
                   [weak](QAbstractSocket::SocketError) {
                     if (auto st = weak.lock())
                       st->log(LogLevel::error, kProxyTag + st->server->errorString());
                   });
  // In place before the status changes, so a listener that hears running can already ask for the
  // bound address and port.
  s.server = std::move(server);
  s.setStatus(ProxyPrintServerStatus::running);
  s.log(LogLevel::info, kProxyTag + QStringLiteral("serving on ") + address->toString() +
                            QLatin1Char(':') + QString::number(s.server->serverPort()));
  s.logInterfaces(*address);
}

// Server and connections leave State before the listeners are told, so boundAddress() already
// gives none inside a listener. Jobs already queued are not cancelled here.
void ProxyPrintServer::stop() {
  State& s = *state_;
  std::unique_ptr<QTcpServer> server = std::move(s.server);
  auto connections = std::move(s.connections);
  // A moved-from map is valid but not guaranteed to be empty.
  s.connections.clear();
  s.setStatus(ProxyPrintServerStatus::stopped);
  if (server) {
    server->close();
    for (auto& [socket, connection] : connections) {
      // Cuts the handlers first, so abort does not run drop and the socket is released only here.
      socket->disconnect();
      socket->abort();
      socket->deleteLater();
    }
  }
  s.log(LogLevel::info, kProxyTag + QStringLiteral("stopped"));
}

void ProxyPrintServer::setEnabled(bool enabled) {
  // Written first because start asks readEnabled before it binds.
  if (state_->deps.writeEnabled) state_->deps.writeEnabled(enabled);
  if (enabled) {
    start();
  } else {
    stop();
  }
}

ProxyPrintServerStatus ProxyPrintServer::status() const {
  return state_->status;
}

ProxyPrintServerFailure ProxyPrintServer::failure() const {
  return state_->failure;
}

// Ids count up and are not reused, so a late removal cannot hit another listener. The current
// status is not reported on adding.
int ProxyPrintServer::addStatusListener(std::function<void(ProxyPrintServerStatus)> listener) {
  const int id = state_->nextListener++;
  state_->listeners.emplace_back(id, std::move(listener));
  return id;
}

void ProxyPrintServer::removeStatusListener(int id) {
  std::erase_if(state_->listeners, [id](const auto& entry) { return entry.first == id; });
}

std::optional<QHostAddress> ProxyPrintServer::boundAddress() const {
  if (!state_->server) return std::nullopt;
  return state_->server->serverAddress();
}

quint16 ProxyPrintServer::port() const {
  return state_->port();
}

void ProxyPrintServer::setJobLimit(std::chrono::milliseconds limit) {
  state_->jobLimit = limit;
}

}  // namespace zelmora
