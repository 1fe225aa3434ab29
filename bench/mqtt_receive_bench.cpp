// Messages per second the realtime client receives from a local mosquitto (ws listener),
// against mosquitto_sub (plain TCP listener) receiving the same stream in the same run.
// Four mosquitto_pub processes publish the stream at once. Counters: client_msgs_per_s,
// mosquitto_sub_msgs_per_s, ratio (client / mosquitto_sub) and cpu_us_per_msg.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <ctime>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include "app/common/mqtt/mqtt_client_manager.h"
#include "tests/support/mqtt_peers.h"

using namespace std::chrono_literals;
using namespace zelmora;
using namespace zelmora_test;

namespace {

// Runs a local broker and feeds one stream to two receivers at once, the client under test in this
// process and a mosquitto_sub child process. Each iteration builds both receivers anew, sends
// probes until both have answered, then starts the publishers and waits until both counts reach
// the total. Signal handlers update the counts and the time of the latest arrival, and the rates
// come from those times. A failure at any stage skips the benchmark with an error instead of
// reporting a partial figure.
constexpr int kPublishers = 4;

// The caller drops the returned task and polls the flag instead, so both pointers must stay valid
// until the connect has finished.
QCoro::Task<void> connectAndMark(MQTTClientManager* manager, bool* done) {
  co_await manager->connect();
  *done = true;
}

// Each payload must stay on one line, because mosquitto_pub -l sends one message per line. For i =
// 7 the order id ends in 100007 and incrementId is 7.
QByteArray payloadLines(int count) {
  QByteArray lines;
  for (int i = 0; i < count; ++i)
    lines +=
        QByteArrayLiteral(R"({"event":"waiting","data":{"orderId":"6f1c2a9e-0d4b-4b7e-9a51-)") +
        QByteArray::number(100000 + i) + QByteArrayLiteral(R"(","incrementId":)") +
        QByteArray::number(i) + QByteArrayLiteral(R"(,"shopId":"bench","count":5}})") + '\n';
  return lines;
}

void BM_MqttReceive(benchmark::State& state) {
  const int qos = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const QString topic = QStringLiteral("order_shop_bench");
  MosquittoBroker broker;
  if (!broker.start()) {
    state.SkipWithError("mosquitto did not start");
    return;
  }
  QTemporaryDir dir;
  const QString linesFile = dir.filePath(QStringLiteral("lines.txt"));
  {
    QFile file(linesFile);
    if (!file.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the payload file");
      return;
    }
    // Every publisher reads this same file, so it holds only a quarter of the stream: 10,000 lines
    // for 40,000 messages. The enclosing block closes the file, which flushes it before any
    // publisher opens it.
    file.write(payloadLines(count / kPublishers));
  }

  double clientRate = 0, subRate = 0, cpuSeconds = 0;
  for (auto _ : state) {
    // Declared before the manager because the log sink holds a reference to it; locals are
    // destroyed in reverse order, so the list outlives the manager.
    QStringList log;
    MqttClientOptions options;
    options.brokerUrl = QUrl(broker.wsUrl());
    options.logSink = [&log](LogLevel, const QString& line) { log.append(line); };
    MQTTClientManager manager(options);
    bool connected = false;
    connectAndMark(&manager, &connected);
    // The flag only says that connect() returned, so the connection state is checked as well.
    if (!waitUntil([&] { return connected; }, 10s) ||
        manager.connectionState() != MqttConnectionState::connected) {
      state.SkipWithError("client did not connect");
      return;
    }
    // The subscription has to cover the topic order_shop_bench, otherwise no probe arrives and the
    // run is skipped.
    manager.subscribe(QStringLiteral("bench"), QStringLiteral("order_shop"));
    int clientReceived = 0;
    qint64 clientDoneNs = 0;
    QElapsedTimer clock;
    QObject::connect(manager.messagesStream(), &MqttMessageStream::messages, &manager,
                     [&](const QList<MqttReceivedMessage>& list) {
                       // One signal can carry several messages, so the list size is added. The
                       // time is overwritten on each batch and ends as that of the last one.
                       clientReceived += static_cast<int>(list.size());
                       clientDoneNs = clock.nsecsElapsed();
                     });

    QProcess sub;
    int subReceived = 0;
    qint64 subDoneNs = 0;
    QObject::connect(&sub, &QProcess::readyReadStandardOutput, &sub, [&] {
      // mosquitto_sub ends each printed payload with a newline, so counting newlines stays right
      // even when a read stops in the middle of a message.
      subReceived += static_cast<int>(sub.readAllStandardOutput().count('\n'));
      subDoneNs = clock.nsecsElapsed();
    });
    sub.start(QStringLiteral("mosquitto_sub"),
              {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
               QString::number(broker.tcpPort()), QStringLiteral("-q"), QString::number(qos),
               QStringLiteral("-t"), topic});
    // Both receivers are ready once each has seen a probe.
    const bool ready = waitUntil(
        [&] {
          if (clientReceived > 0 && subReceived > 0) return true;
          // The probe is repeated on each check, since one published before a subscription is in
          // place does not reach that receiver.
          broker.publish(topic, "probe", 1);
          return false;
        },
        10s);
    if (!ready) {
      state.SkipWithError("receivers did not get the probe");
      return;
    }
    // The receivers may have seen different numbers of probes, so each count is measured from its
    // own base.
    const int clientBase = clientReceived, subBase = subReceived;

    // Several publishers at once, so that the stream outruns a single receiver.
    std::vector<std::unique_ptr<QProcess>> publishers;
    const std::clock_t cpuStart = std::clock();
    // Started before the publishers are launched, so their start-up time weighs on both rates
    // alike.
    clock.start();
    for (int i = 0; i < kPublishers; ++i) {
      auto pub = std::make_unique<QProcess>();
      pub->setStandardInputFile(linesFile);
      pub->start(QStringLiteral("mosquitto_pub"),
                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                  QString::number(broker.tcpPort()), QStringLiteral("-q"), QString::number(qos),
                  QStringLiteral("-t"), topic, QStringLiteral("-l")});
      publishers.push_back(std::move(pub));
    }
    // Integer division drops a remainder the publishers never send: a count of 40,002 would give a
    // total of 40,000.
    const int total = (count / kPublishers) * kPublishers;
    const bool all = waitUntil(
        [&] { return clientReceived - clientBase >= total && subReceived - subBase >= total; },
        60s);
    // Read before waiting for the child processes to exit, so that the clean-up adds nothing to
    // the CPU figure.
    cpuSeconds += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    for (auto& pub : publishers) pub->waitForFinished(10000);
    // mosquitto_sub would go on listening, so it is killed; this comes before the completeness
    // check so that a failed run ends its children too.
    sub.kill();
    sub.waitForFinished(5000);
    if (!all) {
      state.SkipWithError(QStringLiteral("stream incomplete: client %1, mosquitto_sub %2 of %3")
                              .arg(clientReceived - clientBase)
                              .arg(subReceived - subBase)
                              .arg(total)
                              .toStdString()
                              .c_str());
      return;
    }
    // The reported time is the client's own, up to its last batch, not the wait for the slower
    // receiver. With 40,000 messages in 2 s the client rate is 20,000 per second.
    state.SetIterationTime(static_cast<double>(clientDoneNs) / 1e9);
    clientRate += total / (static_cast<double>(clientDoneNs) / 1e9);
    subRate += total / (static_cast<double>(subDoneNs) / 1e9);
    manager.disconnect();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["client_msgs_per_s"] = clientRate / n;
  state.counters["mosquitto_sub_msgs_per_s"] = subRate / n;
  // Both sums cover the same iterations, so dividing them equals dividing the averages; above 1
  // the client is the faster receiver.
  state.counters["ratio"] = clientRate / subRate;
  // This process's CPU per received message while the stream ran (it also drains
  // mosquitto_sub's output pipe).
  state.counters["cpu_us_per_msg"] = cpuSeconds * 1e6 / (n * (count / kPublishers) * kPublishers);
  state.SetItemsProcessed(state.iterations() * (count / kPublishers) * kPublishers);
}

}  // namespace

// Manual time makes the benchmark use the value given to SetIterationTime, which leaves out
// connecting and probing. The iteration count is fixed because each one sends the whole stream.
BENCHMARK(BM_MqttReceive)
    ->ArgNames({"qos", "messages"})
    ->Args({0, 40000})
    ->Args({1, 40000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so anything left over is a mistyped option
  // and ends the program before a run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
