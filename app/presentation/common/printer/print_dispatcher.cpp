/*
 * Puts each station's print on its printer's serial queue, races it against a time limit and
 * spreads the outcome over cards, failure records, the print log and analytics. enqueue() creates
 * one shared Job and a StationRun per station; the queued task goes through runCountedStation() to
 * runStation(), which ends in stationPrinted(), stationFailed() or a quiet skip. Tasks share Core
 * and Job by shared pointer and change their counters without locks, so all of it needs one
 * thread. LogsInFlight counts prints and log records together, and printLogsSent() waits on that
 * count.
 */
#include "app/presentation/common/printer/print_dispatcher.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "app/common/bloc/timer_scheduler.h"
#include "app/common/json/json_codec.h"
#include "app/common/queue/queue_manager.h"
#include "app/common/utils/clock.h"
#include "app/common/utils/error_routing.h"
#include "app/common/utils/logger.h"
#include "app/common/wrappers/analytics_services/analytics_service.h"
#include "app/data/datasources/local/data_manager.h"
#include "app/data/models/requests/print_log_request.h"
#include "app/data/printing/print_queues.h"
#include "app/data/printing/printer_exceptions.h"
#include "app/data/repositories/receipt_repository.h"
#include "app/i18n/locale_settings.h"
#include "app/presentation/common/printer/print_job_sinks.h"

namespace zelmora {

namespace {

std::string wire(ConnectionType v) {
  return zelmora::toJson(v);
}
std::string wire(DevicePaperSize v) {
  return zelmora::toJson(v);
}
std::string wire(DevicePrinterMode v) {
  return zelmora::toJson(v);
}

std::string jobTypeName(PrintJobType type) {
  return printJobTypeName(type).toStdString();
}

// One station of a job, from its queueing on.
struct StationRun {
  POSPrinterDevice station;
  // The printer's group key: it names the queue and stands in for a missing station name.
  QString key;
  QString taskId;
  QString displayName;
  // Started by newRun() before queueing, and copied with the run, so elapsed() covers the queue
  // wait as well as the print.
  QElapsedTimer sinceQueued;
};

// One per enqueue() or failJob() call, kept alive by the tasks of its stations. The counters move
// only through tally(), so they stay at zero when each station has its own card.
struct Job {
  QString id;
  PrintJobType type = PrintJobType::customer;
  PrintAnalyticsContext context;
  PrintJobOptions options;
  // Read from the preferences once per job: a change of the setting meanwhile cannot mix the two
  // kinds of card.
  bool perStation = false;
  int total = 0;
  int finished = 0;
  int failed = 0;
  int printed = 0;         // stations that confirmed a print
  QStringList errorLines;  // in the order the stations finished
};

// The race between a station operation and its time limit. The operation is never dropped:
// after a time-out the task still waits for its real end before the printer's queue goes on.
struct Attempt {
  // Both flags can end up true: an operation abandoned at the limit still sets `done` when it
  // really ends. The reverse cannot happen, as the timer does nothing once `done` is set.
  bool done = false;
  bool timedOut = false;
  std::optional<PrintExecutionResult> result;
  std::exception_ptr error;
  std::coroutine_handle<> waiter;

  // Empties `waiter` before resuming, because the resumed runStation() may store a new handle
  // during this very call when it goes on to wait for the real end. A second wake with nobody
  // waiting does nothing.
  void wake() {
    if (auto h = std::exchange(waiter, nullptr)) h.resume();
  }
};

// An awaited object may be copied into the frame (g++ 12): it only points at the state.
struct AttemptAwaiter {
  // A plain pointer, valid because runStation() holds the shared Attempt in its frame across both
  // waits.
  Attempt* attempt;
  bool untilEnd;
  // After a time-out with the operation still running (done false, timedOut true), a wait with
  // untilEnd false is ready at once, while one with untilEnd true suspends until `done`.
  bool await_ready() const noexcept { return attempt->done || (!untilEnd && attempt->timedOut); }
  void await_suspend(std::coroutine_handle<> h) noexcept { attempt->waiter = h; }
  void await_resume() const noexcept {}
};

// Started without being awaited, so it owns its arguments by value and stores any exception in the
// Attempt instead of letting it escape. A QCoro task runs at once up to its first suspension, so
// `done` may already be set when the call returns.
QCoro::Task<> runOperation(StationPrint print, POSPrinterDevice station, PrintCancellation cancel,
                           std::shared_ptr<Attempt> attempt) {
  try {
    PrintExecutionResult result = co_await print(std::move(station), std::move(cancel));
    attempt->result = std::move(result);
  } catch (...) {
    attempt->error = std::current_exception();
  }
  // Comes after the result or error and before wake(): runStation() resumes inside wake() and
  // reads them straight away.
  attempt->done = true;
  attempt->wake();
}

// The station prints queued and the print log records on their way to the shop; who waits for
// them hears when none is left.
struct LogsInFlight {
  int count = 0;
  std::vector<std::function<void()>> idle;

  // Takes the list out before calling it, since a resumed waiter may register again. Waiters run
  // inside the call that brings the count to zero.
  void finished() {
    if (--count > 0) return;
    auto waiting = std::exchange(idle, {});
    for (auto& wake : waiting) wake();
  }
};

// Resumes once every record has gone or when `limit` has passed, whichever comes first.
struct LogsSentAwaiter {
  std::shared_ptr<LogsInFlight> logs;
  std::shared_ptr<TimerScheduler> timers;
  std::chrono::milliseconds limit;
  TimerHandle timer;

  bool await_ready() const noexcept { return logs->count == 0; }
  // The idle list and the timer each hold a copy of `wake` around one shared handle. Whichever
  // fires first takes the handle; the other finds null, so the coroutine is never resumed twice.
  // After a time-out the copy in the idle list stays there until the count next reaches zero.
  void await_suspend(std::coroutine_handle<> handle) {
    auto waiting = std::make_shared<std::coroutine_handle<>>(handle);
    auto wake = [waiting] {
      if (auto h = std::exchange(*waiting, nullptr)) h.resume();
    };
    logs->idle.push_back(wake);
    timer = timers->callAfter(limit, wake);
  }
  // Also runs when await_ready() answered true and no timer was started; the handle is then still
  // the default one.
  void await_resume() { timer.cancel(); }
};

// Counts one print or record off when it goes, however it ends.
struct LeavesInFlight {
  // Counts off in the destructor, so a return and an exception are treated alike. A copy would
  // count off a second time.
  std::shared_ptr<LogsInFlight> logs;
  ~LeavesInFlight() { logs->finished(); }
};

// The count goes up during the call itself, before the first suspension, so the caller's own place
// can be given up right afterwards. The shared pointers keep the repository and the counter alive
// until the answer comes.
QCoro::Task<> sendPrintLog(std::shared_ptr<ReceiptRepository> receipts, PrintLogRequest record,
                           std::shared_ptr<LogsInFlight> logs) {
  ++logs->count;
  const LeavesInFlight leaves{logs};
  try {
    auto sent = receipts->logPrint(std::move(record));
    co_await std::move(sent);
  } catch (const std::exception& error) {
    logger().e(
        QStringLiteral("Failed to send print log to server: ") + QString::fromUtf8(error.what()),
        QString::fromUtf8(error.what()));
  } catch (...) {
    logger().e(QStringLiteral("Failed to send print log to server: Unknown error"));
  }
}

}  // namespace

// Held by every queued task, so prints already queued go on after the dispatcher itself is
// destroyed.
struct PrintDispatcher::Core : std::enable_shared_from_this<Core> {
  PrintDispatcherDeps deps;
  std::int64_t counter = 0;
  std::shared_ptr<LogsInFlight> logs = std::make_shared<LogsInFlight>();

  // Jobs, stations and failed preparations draw from one counter. As the first work, a job with
  // two stations on printer K gets job_0, print_K_0's number taken already, and so print_K_1 and
  // print_K_2.
  QString nextId() { return QString::number(counter++); }

  // Asks under the same queue name enqueue() adds to; with a different name the depth limit would
  // not see the waiting prints.
  int depthOf(const QString& key) const {
    return QueueManager::instance().pendingFor(printerQueueName(key));
  }

  // Successive states of one job or station come with the same id, which is what ties them to one
  // card.
  void report(const QString& id, const QString& title, PrintJobType type, PrintDeviceStatus status,
              std::optional<QString> error, std::optional<QString> ip,
              std::optional<QString> orderTag) {
    if (!deps.progress) return;
    PrintDeviceProgress entry;
    entry.id = id;
    entry.title = title;
    entry.jobType = type;
    entry.status = status;
    entry.error = std::move(error);
    entry.ip = std::move(ip);
    entry.orderTag = std::move(orderTag);
    deps.progress->report(entry);
  }

  void reportStation(const Job& job, const StationRun& run, PrintDeviceStatus status,
                     std::optional<QString> error = std::nullopt) {
    report(run.taskId, run.displayName, job.type, status, std::move(error), run.station.ip,
           job.options.orderTag);
  }

  // Counts one station of a job whose progress is shown as one card; the last one ends it.
  // "Printed" needs a printer that confirmed the job: when every station skipped (nothing of
  // the job was due anywhere) the card just goes.
  void tally(Job& job, bool failed, bool printed = false) {
    if (failed) ++job.failed;
    if (printed) ++job.printed;
    // Skipped stations count as finished too. With three stations, one printed, one skipped and
    // one failed, the first two calls return here and the third reports 1 failed of 3, whatever
    // the order.
    if (++job.finished < job.total) return;
    const QString title = jobLabel(job.type);
    if (job.failed == 0 && job.printed == 0) {
      if (deps.progress) deps.progress->dismiss(job.id);
      return;
    }
    // Printed and skipped stations together make a success: one printed and two skipped leaves
    // failed at 0 and printed at 1.
    if (job.failed == 0) {
      report(job.id, title, job.type, PrintDeviceStatus::success, std::nullopt, std::nullopt,
             job.options.orderTag);
      return;
    }
    QStringList lines;
    lines << t().common().printPartialFailed({.failed = job.failed, .total = job.total});
    lines << job.errorLines;
    report(job.id, title, job.type, PrintDeviceStatus::failed, lines.join(QLatin1Char('\n')),
           std::nullopt, job.options.orderTag);
  }

  void stationFailedOnCard(Job& job, const StationRun& run, const QString& errorText) {
    if (job.perStation) {
      reportStation(job, run, PrintDeviceStatus::failed, errorText);
      return;
    }
    // Has to come before tally(), which joins the lines into the card when this is the last
    // station. An empty text adds no line, but the station still counts as failed.
    if (!errorText.isEmpty()) job.errorLines << run.displayName + QStringLiteral(": ") + errorText;
    tally(job, true);
  }

  // Adds the fields that successes, failures and refusals have in common. Optional ids that are
  // not set are left out, not written as null.
  void putStationFields(Json& fields, const Job& job, const POSPrinterDevice& station) const {
    fields["connectionType"] = wire(station.type);
    fields["paperSize"] = wire(station.paperSize);
    fields["printerMode"] = wire(station.mode);
    fields["port"] = station.port;
    if (job.options.orderTag) fields["orderTag"] = job.options.orderTag->toStdString();
    if (job.options.orderId) fields["orderId"] = job.options.orderId->toStdString();
    if (job.options.shiftId) fields["shiftId"] = job.options.shiftId->toStdString();
    fields["printType"] = jobTypeName(job.type);
  }

  // Builds the record from the job and the run; the caller's `fields` become its metadata.
  // Failures pass no product ids.
  void logResult(const Job& job, const StationRun& run, const QString& status,
                 std::optional<QString> error, Json fields, std::vector<QString> productIds) {
    if (!deps.receipts) return;
    PrintLogRequest record;
    record.printType = QString::fromStdString(jobTypeName(job.type));
    record.printerName = run.displayName;
    record.printerIp = run.station.ip;
    record.status = status;
    record.error = std::move(error);
    record.metaData = std::move(fields);
    record.orderId = job.options.orderId;
    record.shiftId = job.options.shiftId;
    record.oldTableName = job.options.oldTableName;
    record.newTableName = job.options.newTableName;
    record.productIds = std::move(productIds);
    // Never awaited: the outcome of the print does not depend on the log.
    sendPrintLog(deps.receipts, std::move(record), logs);
  }

  // Reports the time since queueing, not the printing time alone. `code` is set for failures only.
  void trackAttempt(const Job& job, const StationRun& run, AnalyticsOutcome outcome,
                    std::optional<PrintFailureCode> code) {
    if (!deps.analytics) return;
    track(*deps.analytics,
          AnalyticsEvent::printAttemptFinished(job.type, job.context.invocation, job.context.intent,
                                               analyticsTransport(run.station.type), outcome,
                                               run.sinceQueued.elapsed(), code));
  }

  void stationPrinted(Job& job, const StationRun& run, const PrintExecutionResult& result,
                      qint64 queueWaitMs, qint64 execMs) {
    // A successful print removes the record an earlier failure left for this order and station;
    // the order's other stations keep theirs.
    if (job.options.orderId && deps.failures) {
      deps.failures->clearPrintFailure(*job.options.orderId, run.station.id);
    }
    if (job.perStation) {
      reportStation(job, run, PrintDeviceStatus::success);
    } else {
      tally(job, false, true);
    }
    Json fields = Json::object();
    fields["queueWaitMs"] = queueWaitMs;
    fields["queueDepth"] = depthOf(run.key);
    fields["execMs"] = execMs;
    // Wait and print together: 2000 ms in the queue and 500 ms of printing give about 2500.
    fields["totalMs"] = run.sinceQueued.elapsed();
    putStationFields(fields, job, run.station);
    if (result.metaData && result.metaData->is_object()) {
      // Copied last, so a key the operation supplies replaces a field of the same name set above.
      for (const auto& [key, value] : result.metaData->items()) fields[key] = value;
    }
    logResult(job, run, QStringLiteral("success"), std::nullopt, std::move(fields),
              result.productIds);
    trackAttempt(job, run, AnalyticsOutcome::success, std::nullopt);
  }

  // The common end of a time-out, a thrown error, an unsuccessful result, a dropped task and a job
  // that could not be prepared. The caller supplies the two durations because some of these never
  // ran.
  void stationFailed(Job& job, const StationRun& run, const std::exception_ptr& error,
                     qint64 queueWaitMs, qint64 execMs) {
    const QString errorText = printErrorText(error);
    logger().e(
        QStringLiteral("Print failed (attempt 1/1) for %1: %2").arg(run.displayName, errorText),
        errorText);
    // The failure record and the log need a text, so an empty or blank one becomes "Print failed".
    // The card gets the original errorText instead.
    QString failureText = errorText.trimmed();
    if (failureText.isEmpty()) failureText = QStringLiteral("Print failed");
    if (job.options.orderId && deps.failures) {
      deps.failures->recordPrintFailure(run.station, failureText, job.options.itemIds,
                                        *job.options.orderId, job.type, job.options.reprint);
    }
    stationFailedOnCard(job, run, errorText);

    const PrintFailureCode code = printFailureCode(error);
    const bool timedOut = isTimeoutError(error);
    Json fields = Json::object();
    fields["queueWaitMs"] = queueWaitMs;
    fields["queueDepth"] = depthOf(run.key);
    fields["execMs"] = execMs;
    fields["totalMs"] = run.sinceQueued.elapsed();
    // Constants: runStation() starts the operation once and nothing here repeats it.
    fields["retryCount"] = 1;
    fields["maxRetries"] = 1;
    fields["isTimeout"] = timedOut;
    fields["error"] = failureText.toStdString();
    // Two separate tests: isTimeoutError() decides on "tcp_timeout" for the log, while analytics
    // below gets the code from printFailureCode().
    fields["errorCode"] = timedOut ? std::string("tcp_timeout") : analyticsName(code).toStdString();
    putStationFields(fields, job, run.station);
    logResult(job, run, QStringLiteral("failed"), failureText, std::move(fields), {});
    trackAttempt(job, run, AnalyticsOutcome::failure, code);
  }

  // For a station turned away at the depth limit. It never enters the queue and takes no place in
  // flight, so there is no execution time, and both durations below are just the moment since
  // newRun().
  void stationRefused(Job& job, const StationRun& run) {
    const QString busy = t().common().printerBusy();
    if (job.options.orderId && deps.failures) {
      deps.failures->recordPrintFailure(run.station, busy, job.options.itemIds,
                                        *job.options.orderId, job.type, job.options.reprint);
    }
    stationFailedOnCard(job, run, busy);
    Json fields = Json::object();
    fields["laneBusy"] = true;
    fields["errorCode"] = "lane_busy";
    fields["queueDepth"] = depthOf(run.key);
    fields["waitMs"] = run.sinceQueued.elapsed();
    fields["totalMs"] = run.sinceQueued.elapsed();
    putStationFields(fields, job, run.station);
    logResult(job, run, QStringLiteral("failed"), busy, std::move(fields), {});
    trackAttempt(job, run, AnalyticsOutcome::failure, PrintFailureCode::busy);
  }

  // A queued station's print, counted in flight from its queueing until its log record is on
  // its way.
  static QCoro::Task<> runCountedStation(std::shared_ptr<Core> core, std::shared_ptr<Job> job,
                                         StationRun run, StationPrint print) {
    // Gives back the place enqueue() took, once runStation() has returned. By then sendPrintLog()
    // has added its own, so the count goes 1, 2, 1, 0 and cannot touch zero between print and
    // record. After a time-out the place is held until the abandoned operation ends.
    const LeavesInFlight leaves{core->logs};
    co_await runStation(core, std::move(job), std::move(run), std::move(print));
  }

  // A station's print the queue dropped before it started (the application ended first) fails
  // with the queue's reason, so it can be printed again, and leaves the prints in flight.
  static QCoro::Task<> failIfDropped(std::shared_ptr<Core> core, std::shared_ptr<Job> job,
                                     StationRun run, std::shared_ptr<bool> started,
                                     QCoro::Task<> queued) {
    std::exception_ptr dropped;
    try {
      co_await std::move(queued);
    } catch (...) {
      dropped = std::current_exception();
    }
    // A task that started reports through runStation() and counts itself off, so going on here
    // would report it twice and lower the count once too often.
    if (*started || !dropped) co_return;
    const LeavesInFlight leaves{core->logs};
    // The whole time since queueing was waiting, and the print took none. The log record is
    // counted before `leaves` gives back the place.
    core->stationFailed(*job, run, dropped, run.sinceQueued.elapsed(), 0);
  }

  // Static, with Core and Job passed by value, so the coroutine frame keeps both alive across its
  // waits. Returning is what frees the printer for its next task, hence the second wait after a
  // time-out.
  static QCoro::Task<> runStation(std::shared_ptr<Core> core, std::shared_ptr<Job> job,
                                  StationRun run, StationPrint print) {
    const qint64 queueWaitMs = run.sinceQueued.elapsed();
    QElapsedTimer exec;
    exec.start();
    if (job->perStation) core->reportStation(*job, run, PrintDeviceStatus::printing);

    // The limit covers this task's print alone, as the timer starts here: time spent in the queue
    // does not shorten it. Stations behind a pos_proxy connection have a limit of their own.
    const std::chrono::milliseconds limit = run.station.type == ConnectionType::pos_proxy
                                                ? print_limits::kRelayStationTask
                                                : print_limits::kStationTask;
    // Shared by this frame, the operation and the timer callback, none of which waits for the
    // others before letting go.
    auto attempt = std::make_shared<Attempt>();
    PrintCancellation cancel;
    runOperation(std::move(print), run.station, cancel, attempt);
    std::shared_ptr<TimerScheduler> timers =
        core->deps.timers ? core->deps.timers : qtTimerScheduler();
    TimerHandle timer = timers->callAfter(limit, [attempt, cancel]() mutable {
      // An operation that has already ended keeps its own outcome, even if the timer still fires.
      if (attempt->done) return;
      // Set before cancelling: if the cancellation ends the operation on the spot, runStation()
      // resumes from there and must already see a time-out. The wake() below then finds no waiter.
      attempt->timedOut = true;
      // Stops the operation's sends and aborts its transport; it then ends on its own.
      cancel.cancel();
      attempt->wake();
    });
    AttemptAwaiter firstOutcome{attempt.get(), false};
    co_await firstOutcome;
    timer.cancel();

    // Tested before the error, since the cancelled operation may have stored one of its own; the
    // station is to fail with the time-out. The failure is reported now, not when the operation
    // finally ends.
    if (attempt->timedOut) {
      // Whole seconds for the message: a limit of 30000 ms would read "Print timed out after 30
      // s".
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
      const auto timeout = std::make_exception_ptr(PrintTimeoutError(
          QStringLiteral("Print timed out after %1 s").arg(seconds).toStdString()));
      core->stationFailed(*job, run, timeout, queueWaitMs, exec.elapsed());
      // The printer stays this task's until the abandoned operation has really ended.
      AttemptAwaiter end{attempt.get(), true};
      co_await end;
      co_return;
    }
    if (attempt->error) {
      core->stationFailed(*job, run, attempt->error, queueWaitMs, exec.elapsed());
      co_return;
    }
    // Neither timed out nor thrown, so runOperation() has stored a result and the optional holds a
    // value.
    const PrintExecutionResult& result = *attempt->result;
    // A skip leaves failure records, the print log and analytics untouched. On a shared card it
    // only counts as finished, neither failed nor printed.
    if (result.skipped) {
      if (job->perStation) {
        if (core->deps.progress) core->deps.progress->dismiss(run.taskId);
      } else {
        core->tally(*job, false);
      }
      co_return;
    }
    if (!result.success) {
      // A failed answer is never counted as printed.
      const auto failed = std::make_exception_ptr(PrintFailed(QStringLiteral("Print failed")));
      core->stationFailed(*job, run, failed, queueWaitMs, exec.elapsed());
      co_return;
    }
    core->stationPrinted(*job, run, result, queueWaitMs, exec.elapsed());
  }

  // The total must be complete before any station reports, because tally() closes the card when
  // `finished` reaches it. It counts stations, not printers: groups of two and one give 3. Without
  // a DataManager the job uses one shared card.
  std::shared_ptr<Job> startJob(const PrinterGroups& groups, PrintJobType type,
                                PrintAnalyticsContext context, PrintJobOptions options) {
    auto job = std::make_shared<Job>();
    job->type = type;
    job->context = context;
    job->options = std::move(options);
    job->perStation = deps.data ? deps.data->preferences().getPrintProgressPerDevice() : false;
    for (const auto& [key, stations] : groups) job->total += static_cast<int>(stations.size());
    job->id = QStringLiteral("job_") + nextId();
    return job;
  }

  // Call it at the moment of queueing, since it starts the clock that the wait and total times are
  // read from.
  StationRun newRun(const QString& key, const POSPrinterDevice& station) {
    StationRun run;
    run.station = station;
    run.key = key;
    run.displayName = station.name.value_or(key);
    run.taskId = QStringLiteral("print_") + key + QLatin1Char('_') + nextId();
    run.sinceQueued.start();
    return run;
  }
};

PrintDispatcher::PrintDispatcher(PrintDispatcherDeps deps) : core_(std::make_shared<Core>()) {
  core_->deps = std::move(deps);
}

PrintDispatcher::~PrintDispatcher() = default;

// Copies what it needs out of Core before suspending, so the wait does not touch the dispatcher
// again. Prints queued meanwhile raise the same count and can hold it back, though not past
// `limit`.
QCoro::Task<> PrintDispatcher::printLogsSent(std::chrono::milliseconds limit) {
  std::shared_ptr<LogsInFlight> logs = core_->logs;
  std::shared_ptr<TimerScheduler> timers =
      core_->deps.timers ? core_->deps.timers : qtTimerScheduler();
  co_await LogsSentAwaiter{std::move(logs), std::move(timers), limit, {}};
}

// Searches the list for each station to keep the order of first appearance. Stations A on K1, B on
// K2 and C on K1 give K1 with A and C, then K2 with B.
PrinterGroups PrintDispatcher::buildMapDevice(const std::vector<POSPrinterDevice>& stations) {
  PrinterGroups groups;
  for (const POSPrinterDevice& station : stations) {
    const std::optional<QString> key = station.primaryId();
    if (!key) continue;
    auto found = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& group) { return group.first == *key; });
    if (found == groups.end()) {
      groups.emplace_back(*key, std::vector<POSPrinterDevice>{station});
    } else {
      found->second.push_back(station);
    }
  }
  return groups;
}

void PrintDispatcher::enqueue(const PrinterGroups& groups, PrintJobType jobType, StationPrint print,
                              PrintAnalyticsContext context, PrintJobOptions options) {
  auto job = core_->startJob(groups, jobType, context, std::move(options));
  // A job without stations shows no card, since no tally() would ever come to end it.
  if (!job->perStation && job->total > 0) {
    core_->report(job->id, jobLabel(jobType), jobType, PrintDeviceStatus::printing, std::nullopt,
                  std::nullopt, job->options.orderTag);
  }
  for (const auto& [key, stations] : groups) {
    // Read once per printer: all of its stations are queued or none.
    const int depth = core_->depthOf(key);
    for (const POSPrinterDevice& station : stations) {
      StationRun run = core_->newRun(key, station);
      // `depth` does not grow with the stations added here, so a printer one below the limit still
      // takes all of its stations, and its queue may pass the limit.
      if (depth >= print_limits::kQueueDepth) {
        core_->stationRefused(*job, run);
        continue;
      }
      // Raised before the task is handed over, so that whichever coroutine ends it, run or
      // dropped, has a place to give back.
      ++core_->logs->count;
      auto started = std::make_shared<bool>(false);
      auto queued = QueueManager::instance().add(
          printerQueueName(key), [core = core_, job, run, print, started]() -> QCoro::Task<> {
            *started = true;
            // The lambda is not a coroutine itself: its captures are copied into the frame of
            // runCountedStation(), so the print does not depend on the lambda object staying
            // alive.
            return Core::runCountedStation(core, job, run, print);
          });
      // A task that ran reports its own outcome; one dropped unrun fails here.
      unawaited(Core::failIfDropped(core_, job, run, std::move(started), std::move(queued)));
    }
  }
}

// Nothing is queued and no "printing" card comes first. On a shared card the last station's
// failure brings up the only report; with empty groups nothing is reported at all.
void PrintDispatcher::failJob(const PrinterGroups& groups, PrintJobType jobType,
                              std::exception_ptr error, PrintAnalyticsContext context,
                              PrintJobOptions options) {
  auto job = core_->startJob(groups, jobType, context, std::move(options));
  for (const auto& [key, stations] : groups) {
    for (const POSPrinterDevice& station : stations) {
      StationRun run = core_->newRun(key, station);
      core_->stationFailed(*job, run, error, 0, 0);
    }
  }
}

// The card has no station task behind it, so it stays until the caller passes the returned id to
// dismissProgress(). The id comes from the clock, not from the job counter.
QString PrintDispatcher::startPreparing(const std::optional<QString>& orderTag) {
  const QString id =
      QStringLiteral("prepare_customer_") + QString::number(Clock::instance().nowMicroseconds());
  core_->report(id, jobLabel(PrintJobType::customer), PrintJobType::customer,
                PrintDeviceStatus::preparing, std::nullopt, std::nullopt, orderTag);
  return id;
}

void PrintDispatcher::dismissProgress(const QString& id) {
  if (core_->deps.progress) core_->deps.progress->dismiss(id);
}

// Touches the card only: without a station there is no failure record, log entry or analytics
// event to write.
void PrintDispatcher::reportPreparingFailed(const QString& prefix, PrintJobType jobType,
                                            const QString& error) {
  core_->report(prefix + core_->nextId(), jobLabel(jobType), jobType, PrintDeviceStatus::failed,
                error, std::nullopt, std::nullopt);
}

QString PrintDispatcher::jobLabel(PrintJobType type) {
  const auto& common = t().common();
  switch (type) {
    case PrintJobType::customer:
    case PrintJobType::credit:
    case PrintJobType::qr:
      return common.printerBillCustomerReceipt();
    case PrintJobType::kitchen:
    case PrintJobType::label:
    case PrintJobType::voidOrder:
    case PrintJobType::served:
      return common.printerBillKitchenTicket();
    case PrintJobType::shift:
      return common.printerBillShiftReport();
    case PrintJobType::moveTable:
      return common.printerMoveTableTitle();
  }
  // Reached only by a value outside the listed types; the switch has no default case.
  return common.printerBillCustomerReceipt();
}

// Rethrows to sort by type. A missing error, or a connection error that is not a time-out, gives
// `unknown`. `busy` never comes from here; stationRefused() passes it directly.
PrintFailureCode PrintDispatcher::printFailureCode(const std::exception_ptr& error) {
  if (!error) return PrintFailureCode::unknown;
  try {
    std::rethrow_exception(error);
  } catch (const PrintTimeoutError&) {
    return PrintFailureCode::timeout;
  } catch (const PrinterConnectionException& e) {
    return e.isTimeout() ? PrintFailureCode::timeout : PrintFailureCode::unknown;
  } catch (const PrinterStatusException&) {
    return PrintFailureCode::device_error;
  } catch (const PrintFailed&) {
    return PrintFailureCode::print_failed;
  } catch (...) {
    return PrintFailureCode::unknown;
  }
}

}  // namespace zelmora
