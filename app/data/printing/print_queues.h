#pragma once

// Every write to a printer goes through the serial queue of that printer, so a printer's
// stations never interleave while different printers print side by side.
//
// The queue of a printer is "pos_print_queue:" + the station's primaryId, 100 ms between tasks. A
// printer with kQueueDepth tasks running or waiting refuses its stations as busy. A station task
// fails after kStationTask (a relayed one after kRelayStationTask): its PrintCancellation is
// cancelled, so the operation stops sending and aborts its transport, and the printer's queue goes
// on only once the operation has ended.

#include <QtCore/QString>

#include <chrono>

namespace zelmora {

namespace print_limits {

// Tasks running or waiting on one printer beyond which its stations are refused as busy.
inline constexpr int kQueueDepth = 50;

// How long a station task may take before it fails with a time-out.
inline constexpr std::chrono::milliseconds kStationTask{30000};

// A relayed station waits for the relay client's own bounds: its health check (connect, open,
// response and body, 5 s each), then its delivery (open 5 s, response 30 s, body 30 s) with its
// one retry, plus a margin. The other station may still print a job until then, so reporting it
// failed earlier would invite a duplicate reprint.
inline constexpr std::chrono::milliseconds kRelayHealthCheck{4 * 5000};
inline constexpr std::chrono::milliseconds kRelayDelivery{5000 + 30000 + 30000};
inline constexpr int kRelayDeliveryAttempts = 2;
inline constexpr std::chrono::milliseconds kRelayStationTask{
    kRelayHealthCheck + kRelayDeliveryAttempts * kRelayDelivery + std::chrono::milliseconds(5000)};

}  // namespace print_limits

// The queue of the physical printer `printerKey` (a station's primaryId).
inline QString printerQueueName(const QString& printerKey) {
  return QStringLiteral("pos_print_queue:") + printerKey;
}

}  // namespace zelmora
