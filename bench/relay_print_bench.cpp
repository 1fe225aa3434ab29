// A 576 x 1600 receipt raster (about 140 KB of ESC/POS) to loopback printers in this process:
// directly over TCP, and relayed through the relay client and server on 127.0.0.1. Timed to the
// end of each job, which the printer session confirms only after the last byte was taken. Also
// 20 receipts at once to two printers, relayed, against the same jobs sent directly with each
// printer's jobs one after another on its queue. Prints both ratios.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/common/queue/queue_manager.h"
#include "app/data/printer_proxy/proxy_print_server.h"
#include "app/data/printing/print_queues.h"
#include "app/data/printing/station_printer.h"
#include "app/data/printing/station_session.h"
#include "bench/support/ratio_reporter.h"
#include "printer_bridge/src/connectors/proxy_connector.h"
#include "printer_bridge/src/esc_pos/generator.h"
#include "printer_bridge/src/utils/relay_signature.h"

namespace {

using namespace zelmora;

// Takes every byte and answers the two status queries of the session as a ready printer.
class SinkPrinter {
 public:
  // Port 0 lets the system choose a free port, so the printers cannot collide; port() reports the
  // choice once the constructor has run.
  explicit SinkPrinter(const QHostAddress& address) {
    server_.listen(address, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The last two bytes of the earlier reads, kept per connection so that a query split over
        // two reads is still found. It is shared because the handler's by-value captures are
        // const.
        auto tail = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, tail] {
          const QByteArray data = socket->readAll();
          // Counts the new data and not the window, or the two carried bytes would be counted
          // twice.
          received_ += data.size();
          QByteArray window = *tail + data;
          // A query is three bytes, 10 04 n. If a read ends in 10 04, the size check leaves it
          // unanswered, the tail carries both bytes over, and a next read starting with 01
          // completes it. Two carried bytes can't hold a whole query, so none is answered twice.
          for (qsizetype i = window.indexOf("\x10\x04"); i >= 0 && i + 2 < window.size();
               i = window.indexOf("\x10\x04", i + 2)) {
            const char n = window[i + 2];
            if (n == 1) socket->write(QByteArray::fromHex("16"));
            if (n == 4) socket->write(QByteArray::fromHex("12"));
          }
          *tail = window.right(2);
        });
        // Deleted later because the signal comes from the socket itself; its read handler and tail
        // go with it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  qint64 received() const { return received_; }

 private:
  QTcpServer server_;
  // Runs over all connections and benchmarks, and includes the status queries as well as the
  // receipts.
  qint64 received_ = 0;
};

QByteArray receiptJob() {
  QImage image(576, 1600, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels, and the loop below writes just the dark ones.
  image.fill(Qt::white);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    // Bands like lines of text: rows 0 to 19 of every 32 get dots, rows 20 to 31 stay white (y =
    // 20 gives 5, which is not below 5). Within a band 5 of every 11 pixels are dark: in row 0, x
    // = 0 and x = 2 (14 % 11 = 3) are, x = 1 (7) is not.
    for (int x = 0; x < image.width(); ++x)
      if ((y / 4) % 8 < 5 && ((x * 7 + y * 13) % 11) < 5) row[x] = qRgb(20, 20, 20);
  }
  printer_bridge::Generator generator(printer_bridge::PaperSize::mm80);
  return generator.image(image) + generator.cut();
}

// Used both by printOne() and by the relay server's writer, so the direct and relayed paths print
// with the same settings and neither spends time on logging.
StationPrinterDeps quiet() {
  StationPrinterDeps deps;
  deps.log = [](LogLevel, const QString&) {};
  deps.connectors =
      [](printer_bridge::DeviceKind kind) -> printer_bridge::PrinterManager::ConnectorFactory {
    if (kind == printer_bridge::DeviceKind::proxy)
      return [] { return std::make_unique<printer_bridge::ProxyPrinterConnector>(); };
    return printer_bridge::PrinterManager::connectorFactory(kind);
  };
  return deps;
}

// Member order matters: the printers must be listening before the constructor reads their ports,
// and the server, declared after them and the stations, is destroyed before them. The server's
// loader captures this, so a Rig must stay where it was built.
struct Rig {
  SinkPrinter a{QHostAddress(QHostAddress::LocalHost)};
  // The other printer on the IPv6 loopback: a station's printer key is its address.
  SinkPrinter b{QHostAddress(QHostAddress::LocalHostIPv6)};
  std::vector<POSPrinterDevice> stations;
  std::unique_ptr<ProxyPrintServer> server;
  QByteArray job = receiptJob();

  Rig() {
    stations = {local(QStringLiteral("a"), QStringLiteral("127.0.0.1"), a.port()),
                local(QStringLiteral("b"), QStringLiteral("::1"), b.port())};
    // One key per run, set before the server starts; the provider returns the same key on every
    // call.
    const QByteArray key = printer_bridge::relay_signature::newKey();
    printer_bridge::relay_signature::setShopKeyProvider([key] { return std::optional(key); });
    ProxyPrintServerDeps deps;
    deps.loadPrinters = [this]() -> QCoro::Task<std::vector<POSPrinterDevice>> {
      std::vector<POSPrinterDevice> copy = stations;
      co_return copy;
    };
    deps.readEnabled = [] { return true; };
    deps.readAddress = [] { return std::optional<QString>(QStringLiteral("127.0.0.1")); };
    // These ids must match those in stations, which relayed() also puts into remotePrinterId.
    deps.readSharedIds = [] { return QStringList{QStringLiteral("a"), QStringLiteral("b")}; };
    deps.port = 0;
    deps.writer = ProxyJobWriter(quiet());
    deps.log = [](LogLevel, const QString&) {};
    server = std::make_unique<ProxyPrintServer>(std::move(deps));
    server->start();
  }

  static POSPrinterDevice local(const QString& id, const QString& ip, quint16 port) {
    POSPrinterDevice s;
    s.id = id;
    s.name = id;
    s.type = ConnectionType::tcp;
    s.ip = ip;
    s.port = port;
    s.paperSize = DevicePaperSize::mm80;
    return s;
  }
  // Addresses the relay server instead of the printer; the target's id tells which printer is
  // meant. The port is read from the server, so it must have been started.
  POSPrinterDevice relayed(const POSPrinterDevice& target) const {
    POSPrinterDevice s;
    s.id = QStringLiteral("relayed-") + target.id;
    s.name = s.id;
    s.type = ConnectionType::pos_proxy;
    s.ip = QStringLiteral("127.0.0.1");
    s.port = server->port();
    s.remotePrinterId = target.id;
    s.paperSize = DevicePaperSize::mm80;
    return s;
  }
};

// Built on the first call, which must come after main() has created the application. All
// benchmarks then share its ports, key and byte totals.
Rig& rig() {
  static Rig instance;
  return instance;
}

// The parameters are taken by value so that the coroutine owns them: callers pass temporaries such
// as the result of relayed(), which are gone when it resumes.
QCoro::Task<> printOne(POSPrinterDevice station, QByteArray job) {
  StationPrinter printer(std::move(station), quiet());
  co_await printer.print([job](StationSession& s) -> QCoro::Task<> { co_await s.rawBytes(job); });
}

// Runs the tasks side by side on the event loop until all have ended.
void runAll(std::vector<std::function<QCoro::Task<>()>> starts) {
  auto left = std::make_shared<int>(static_cast<int>(starts.size()));
  std::vector<QCoro::Task<>> running;
  // The function and the counter are passed as arguments, not captured: arguments are copied into
  // the coroutine's frame, while captures would die with the temporary lambda at its first
  // suspension.
  for (auto& start : starts)
    running.push_back(
        [](std::function<QCoro::Task<>()> f, std::shared_ptr<int> n) -> QCoro::Task<> {
          // A failed job must still reach the decrement below, or the wait loop would never end.
          // Its time stays in the measurement, and the failure shows only on stderr.
          try {
            co_await f();
          } catch (const std::exception& e) {
            std::fprintf(stderr, "job failed: %s\n", e.what());
          }
          --*n;
        }(start, left));
  while (*left > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_OneReceiptDirect(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) runAll({[&] { return printOne(r.stations[0], r.job); }});
  state.SetBytesProcessed(state.iterations() * r.job.size());
}
// Real time, because a job mostly waits on sockets. The iteration count and real time become part
// of the benchmark's name, which main() looks up, so a change here must be made there too.
BENCHMARK(BM_OneReceiptDirect)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_OneReceiptRelayed(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) runAll({[&] { return printOne(r.relayed(r.stations[0]), r.job); }});
  state.SetBytesProcessed(state.iterations() * r.job.size());
}
BENCHMARK(BM_OneReceiptRelayed)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// Each printer's ten jobs one after another on its queue, the two printers side by side.
void BM_TwentyReceiptsDirect(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    std::vector<std::function<QCoro::Task<>()>> jobs;
    for (int i = 0; i < 20; ++i) {
      // Refers to an element of the rig's own vector, so the jobs may keep the reference after
      // this loop turn. Even jobs go to the first printer and odd ones to the second, ten each.
      const POSPrinterDevice& target = r.stations[i % 2];
      jobs.push_back([&r, &target] {
        // The queue is named after the printer's id, so jobs for one printer wait for each other
        // while those for the other run.
        return QueueManager::instance().add(printerQueueName(*target.primaryId()),
                                            [&r, &target] { return printOne(target, r.job); });
      });
    }
    runAll(std::move(jobs));
  }
}
BENCHMARK(BM_TwentyReceiptsDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// All twenty sent at once; the relay queues them per printer.
void BM_TwentyReceiptsRelayed(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    std::vector<std::function<QCoro::Task<>()>> jobs;
    for (int i = 0; i < 20; ++i) {
      // A local of this loop turn, hence copied into the job below.
      const POSPrinterDevice station = r.relayed(r.stations[i % 2]);
      jobs.push_back([&r, station] { return printOne(station, r.job); });
    }
    runAll(std::move(jobs));
  }
}
BENCHMARK(BM_TwentyReceiptsRelayed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  // Removes the flags it knows from argv, so whatever is left over is reported as an error on the
  // next line.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  zelmora_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("receipt of %lld bytes\n", static_cast<long long>(rig().job.size()));
  const double direct = reporter.ms("BM_OneReceiptDirect/iterations:20/real_time");
  const double relayed = reporter.ms("BM_OneReceiptRelayed/iterations:20/real_time");
  // Both times must be above zero, which also keeps the division defined; 30 ms relayed against 25
  // ms direct prints 1.20.
  if (direct > 0 && relayed > 0)
    std::printf("one receipt relayed: %.2f x direct (target 1.2)\n", relayed / direct);
  const double manyDirect = reporter.ms("BM_TwentyReceiptsDirect/iterations:3/real_time");
  const double manyRelayed = reporter.ms("BM_TwentyReceiptsRelayed/iterations:3/real_time");
  if (manyDirect > 0 && manyRelayed > 0)
    std::printf("20 receipts to two printers relayed: %.2f x direct (target 1.2)\n",
                manyRelayed / manyDirect);
  // The totals differ by design: the single receipts all go to the first printer. A full run
  // without failures sends it 20 + 20 + 6 x 10 = 100 jobs and the second 60.
  std::printf("bytes at the printers: %lld and %lld\n", static_cast<long long>(rig().a.received()),
              static_cast<long long>(rig().b.received()));
  benchmark::Shutdown();
  return 0;
}
