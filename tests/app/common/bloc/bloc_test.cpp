/*
 * Checks how a bloc runs the handlers of its events and publishes states, and how a cubit notifies
 * its listeners. ProbeBloc logs the start and end of each run and holds it at a gate, so a test
 * decides when and in which order runs finish; a manual timer scheduler does the same for time.
 * Opening a gate resumes the waiting run inside that call, so results can be checked on the next
 * line. The tests go through the event policies, idleness, closing, streams, errors and timers,
 * then state equality and listener order.
 */
#include "app/common/bloc/bloc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <map>
#include <memory>

#include "tests/support/coro_gate.h"
#include "tests/support/manual_timer_scheduler.h"

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using zelmora::Bloc;
using zelmora::Cubit;
using zelmora::Emitter;
using zelmora::EventPolicy;
using zelmora_test::CoroGate;
using zelmora_test::ManualTimerScheduler;

namespace {

// The id selects the gate and is also the state published; done may be empty.
struct Job {
  int id;
  zelmora::Completion done;
};

// The comparison lets the bloc recognise an equal state. Job ids start at 1, so no job repeats the
// initial 0.
struct ProbeState {
  int last = 0;
  bool operator==(const ProbeState&) const = default;
};

// Runs every Job under one policy: notes its start, waits on the job's gate, publishes the
// job's id, notes its end and completes with no error.
class ProbeBloc : public Bloc<ProbeState> {
 public:
  ProbeBloc(EventPolicy policy, std::shared_ptr<zelmora::TimerScheduler> timers = nullptr)
      : Bloc(ProbeState{}, std::move(timers)) {
    on<Job>(&ProbeBloc::onJob, policy);
    subscription_ = listen([this](const ProbeState& s) { published.push_back(s.last); });
  }

  // Creates the gate on first use, so a test may open it before the job has started; that job then
  // runs through without stopping. A map keeps its elements in place, so a run can wait on one
  // gate while others are added.
  CoroGate& gate(int id) { return gates_[id]; }
  int running() const { return running_; }

  std::vector<QString> trace;
  std::vector<int> published;
  int maxRunning = 0;
  // Whether the emitter was already done when the run resumed, by job id.
  std::map<int, bool> doneAfterWait;

 private:
  // The job comes by reference and is read again after the wait, so the event must stay alive
  // while the run is suspended.
  QCoro::Task<> onJob(const Job& job, Emitter<ProbeState> out) {
    trace.push_back(QStringLiteral("start %1").arg(job.id));
    // Counts this run before comparing, so a run on its own gives 1.
    maxRunning = std::max(maxRunning, ++running_);
    co_await gates_[job.id].wait();
    doneAfterWait[job.id] = out.isDone();
    // Called even when the emitter is done, since the tests need to see that such a state is
    // ignored. A superseded run therefore still logs its end and calls its completion.
    out(ProbeState{job.id});
    --running_;
    trace.push_back(QStringLiteral("end %1").arg(job.id));
    if (job.done) job.done(std::nullopt);
  }

  std::map<int, CoroGate> gates_;
  int running_ = 0;
  // Declared last and so destroyed first, while the vector its listener writes to still exists.
  zelmora::Subscription subscription_;
};

TEST(BlocPolicy, ConcurrentRunsOverlapAndPublishInFinishingOrder) {
  ProbeBloc bloc(EventPolicy::concurrent());
  bloc.add(Job{1, {}});
  bloc.add(Job{2, {}});
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "start 2"));
  // Job 2 is released first although it started second, so finishing order and arrival order
  // differ.
  bloc.gate(2).open();
  bloc.gate(1).open();
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "start 2", "end 2", "end 1"));
  EXPECT_THAT(bloc.published, ElementsAre(2, 1));
  EXPECT_EQ(bloc.maxRunning, 2);
}

TEST(BlocPolicy, SequentialRunsOneAtATimeInArrivalOrder) {
  ProbeBloc bloc(EventPolicy::sequential());
  bloc.add(Job{1, {}});
  bloc.add(Job{2, {}});
  bloc.add(Job{3, {}});
  EXPECT_THAT(bloc.trace, ElementsAre("start 1"));
  bloc.gate(3).open();  // a later job being ready does not let it overtake
  bloc.gate(2).open();
  EXPECT_THAT(bloc.trace, ElementsAre("start 1"));
  // The two other gates are already open, so this one call ends job 1 and then runs jobs 2 and 3
  // to their end.
  bloc.gate(1).open();
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "end 1", "start 2", "end 2", "start 3", "end 3"));
  EXPECT_THAT(bloc.published, ElementsAre(1, 2, 3));
  EXPECT_EQ(bloc.maxRunning, 1);
}

TEST(BlocPolicy, DroppableDropsEventsWhileBusy) {
  ProbeBloc bloc(EventPolicy::droppable());
  std::vector<int> completed;
  // The inner lambda copies the id but refers to the shared list, so each completion reports its
  // own job.
  auto completion = [&](int id) { return [&completed, id](auto) { completed.push_back(id); }; };
  bloc.add(Job{1, completion(1)});
  bloc.add(Job{2, completion(2)});
  // Job 2 would pass at once if it had been kept for later; its missing trace shows that it was
  // dropped, and its completion is not called either.
  bloc.gate(2).open();
  bloc.gate(1).open();
  // Job 1 has ended by now, so the policy accepts events again.
  bloc.add(Job{3, completion(3)});
  bloc.gate(3).open();
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "end 1", "start 3", "end 3"));
  EXPECT_THAT(completed, ElementsAre(1, 3));
  EXPECT_THAT(bloc.published, ElementsAre(1, 3));
}

TEST(BlocPolicy, RestartableSupersededRunCannotEmit) {
  ProbeBloc bloc(EventPolicy::restartable());
  bloc.add(Job{1, {}});
  bloc.add(Job{2, {}});
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "start 2"));
  bloc.gate(1).open();  // the superseded run resumes mid-await...
  EXPECT_TRUE(bloc.doneAfterWait[1]);
  EXPECT_THAT(bloc.published, IsEmpty());  // ...and its state goes nowhere
  bloc.gate(2).open();
  EXPECT_FALSE(bloc.doneAfterWait[2]);
  EXPECT_THAT(bloc.published, ElementsAre(2));
  EXPECT_EQ(bloc.state().last, 2);
}

TEST(BlocPolicy, RestartableEventAddedByTheRunningHandlerSupersedesIt) {
  struct Again {
    int id;
  };
  struct Holder : Bloc<ProbeState> {
    Holder() : Bloc(ProbeState{}) {
      on<Again>(
          [this](const Again& e, Emitter<ProbeState> out) -> QCoro::Task<> {
            if (e.id == 1) add(Again{2});  // before its first await
            co_await gates[e.id].wait();
            out(ProbeState{e.id});
          },
          EventPolicy::restartable());
    }
    std::map<int, CoroGate> gates;
  };
  Holder bloc;
  std::vector<int> published;
  auto sub = bloc.listen([&](const ProbeState& s) { published.push_back(s.last); });
  // Again 1 adds Again 2 from inside its own start, so 2 begins before the start of 1 has
  // returned. The bloc must still take 2 as the newer run, and Again 3 then supersedes both. If 1
  // were recorded as current after its start returned, the order would be wrong.
  bloc.add(Again{1});
  bloc.add(Again{3});
  bloc.gates[1].open();
  bloc.gates[2].open();
  EXPECT_THAT(published, IsEmpty());
  bloc.gates[3].open();
  EXPECT_THAT(published, ElementsAre(3));
}

TEST(BlocPolicy, DebounceWaitsForQuietThenLatestWins) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  ProbeBloc bloc(EventPolicy::debounce(300ms), timers);
  std::vector<int> completed;
  bloc.add(Job{1, [&](auto) { completed.push_back(1); }});
  timers->advance(200ms);
  bloc.add(Job{2, [&](auto) { completed.push_back(2); }});
  // Job 2 started the wait anew: 499 ms have passed since job 1, but only 299 since job 2, so
  // nothing runs yet.
  timers->advance(299ms);
  EXPECT_THAT(bloc.trace, IsEmpty());
  timers->advance(1ms);
  EXPECT_THAT(bloc.trace, ElementsAre("start 2"));

  // A debounced event that passes while a run is in progress supersedes it.
  bloc.add(Job{3, {}});
  // Job 2 is still held at its gate when job 3 starts, so both starts are logged although just the
  // newer run may publish.
  timers->advance(300ms);
  EXPECT_THAT(bloc.trace, ElementsAre("start 2", "start 3"));
  bloc.gate(2).open();
  bloc.gate(3).open();
  // Job 2 does resume and reach its end, which is why its completion is called below, but its
  // state is dropped.
  EXPECT_THAT(bloc.published, ElementsAre(3));
  EXPECT_THAT(completed, ElementsAre(2));  // job 1 was replaced while waiting: never called
}

// Idle means what the events so far asked for is done: no run, no event queued behind one, none
// held for its timer.
TEST(BlocIdle, OnlyOnceNothingRunsIsQueuedOrHeld) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  {
    SCOPED_TRACE("sequential");
    ProbeBloc bloc(EventPolicy::sequential(), timers);
    EXPECT_TRUE(bloc.isIdle());
    bloc.add(Job{1, {}});
    bloc.add(Job{2, {}});
    EXPECT_FALSE(bloc.isIdle());
    // Opening the gate ends job 1 and starts job 2 in the same call, so the bloc is not idle in
    // between.
    bloc.gate(1).open();
    EXPECT_FALSE(bloc.isIdle()) << "job 2 runs after it";
    bloc.gate(2).open();
    EXPECT_TRUE(bloc.isIdle());
  }
  {
    SCOPED_TRACE("debounce");
    ProbeBloc bloc(EventPolicy::debounce(300ms), timers);
    bloc.add(Job{1, {}});
    EXPECT_FALSE(bloc.isIdle()) << "held for its timer";
    timers->advance(300ms);
    EXPECT_FALSE(bloc.isIdle()) << "running";
    bloc.gate(1).open();
    EXPECT_TRUE(bloc.isIdle());
  }
  {
    SCOPED_TRACE("throttle");
    ProbeBloc bloc(EventPolicy::throttle(300ms), timers);
    bloc.add(Job{1, {}});
    bloc.gate(1).open();
    EXPECT_TRUE(bloc.isIdle()) << "an open window with nothing held asks for nothing";
    bloc.add(Job{2, {}});
    EXPECT_FALSE(bloc.isIdle()) << "held for the window's end";
    // The window ends and job 2 starts, then waits at its gate. Once it has finished, the window
    // it opened does not count against idleness.
    timers->advance(300ms);
    bloc.gate(2).open();
    EXPECT_TRUE(bloc.isIdle());
  }
}

TEST(BlocPolicy, ThrottlePassesFirstAndKeepsTrailingEvent) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  ProbeBloc bloc(EventPolicy::throttle(500ms), timers);
  // Passes at once and opens a window of 500 ms.
  bloc.add(Job{1, {}});
  EXPECT_THAT(bloc.trace, ElementsAre("start 1"));
  timers->advance(100ms);
  bloc.add(Job{2, {}});
  bloc.add(Job{3, {}});
  // Brings the time to 499 ms, one short of the end. Job 3 has meanwhile replaced job 2 as the
  // held event, so job 2 never starts.
  timers->advance(399ms);
  EXPECT_THAT(bloc.trace, ElementsAre("start 1"));
  timers->advance(1ms);  // the window closes: the last held event passes and restarts
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "start 3"));
  // Job 1 was superseded when job 3 started, so its state is not published.
  bloc.gate(1).open();
  bloc.gate(3).open();
  EXPECT_THAT(bloc.published, ElementsAre(3));

  // The trailing event opened a new window: an event inside it waits for its end.
  bloc.add(Job{4, {}});
  // Job 3 started at 500 ms, so its window runs until 1000; this stops at 999.
  timers->advance(499ms);
  EXPECT_THAT(bloc.trace.back(), "end 3");
  timers->advance(1ms);
  EXPECT_THAT(bloc.trace.back(), "start 4");
  bloc.gate(4).open();

  // A quiet window ends the burst; the next event passes at once.
  timers->advance(500ms);
  // Opened in advance so that job 5 runs to its end within add and the last trace entry is already
  // its end.
  bloc.gate(5).open();
  bloc.add(Job{5, {}});
  EXPECT_THAT(bloc.trace.back(), "end 5");
  EXPECT_THAT(bloc.published, ElementsAre(3, 4, 5));
}

TEST(BlocPolicy, ThrottleHoldsAnEventTheRunningHandlerAdds) {
  struct Again {
    int id;
  };
  struct Holder : Bloc<ProbeState> {
    explicit Holder(std::shared_ptr<zelmora::TimerScheduler> timers)
        : Bloc(ProbeState{}, std::move(timers)) {
      on<Again>(
          [this](const Again& e, Emitter<ProbeState>) -> QCoro::Task<> {
            started.push_back(e.id);
            // Runs while the first event is still being handled. The window must be open before
            // the handler is called, or this event would pass at once instead of waiting for the
            // window's end.
            if (e.id < 3) add(Again{e.id + 1});
            co_return;
          },
          EventPolicy::throttle(500ms));
    }
    std::vector<int> started;
  };
  auto timers = std::make_shared<ManualTimerScheduler>();
  Holder bloc(timers);
  bloc.add(Again{1});
  EXPECT_THAT(bloc.started, ElementsAre(1));
  timers->advance(500ms);
  EXPECT_THAT(bloc.started, ElementsAre(1, 2));
  timers->advance(500ms);
  EXPECT_THAT(bloc.started, ElementsAre(1, 2, 3));
  // Again 3 adds nothing more, so its window closes with no event held and no timer is set again.
  timers->advance(500ms);
  EXPECT_EQ(timers->pending(), 0u);
}

TEST(BlocClose, RunsInFlightCannotEmitAndNothingNewStarts) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  ProbeBloc bloc(EventPolicy::concurrent(), timers);
  bloc.add(Job{1, {}});
  bloc.close();
  EXPECT_TRUE(bloc.isClosed());
  // The run is not cut off: it resumes and logs its end, but finds its emitter done, so neither
  // the listener nor the state changes.
  bloc.gate(1).open();
  EXPECT_TRUE(bloc.doneAfterWait[1]);
  bloc.add(Job{2, {}});
  EXPECT_THAT(bloc.trace, ElementsAre("start 1", "end 1"));
  EXPECT_THAT(bloc.published, IsEmpty());
  EXPECT_EQ(bloc.state().last, 0);
}

TEST(BlocClose, DropsQueuedAndPendingEvents) {
  auto timers = std::make_shared<ManualTimerScheduler>();
  ProbeBloc sequential(EventPolicy::sequential());
  sequential.add(Job{1, {}});
  sequential.add(Job{2, {}});
  sequential.close();
  // With its gate open, job 2 would run as soon as job 1 ended if the queue had survived the
  // close.
  sequential.gate(2).open();
  sequential.gate(1).open();
  EXPECT_THAT(sequential.trace, ElementsAre("start 1", "end 1"));

  ProbeBloc debounced(EventPolicy::debounce(300ms), timers);
  debounced.add(Job{1, {}});
  debounced.close();
  timers->advance(1s);
  EXPECT_THAT(debounced.trace, IsEmpty());
  // Closing also cancels the timer, rather than letting it fire with nothing to do.
  EXPECT_EQ(timers->pending(), 0u);
}

struct Ping {};
struct Fail {};

TEST(BlocClose, ARunResumedAfterTheBlocIsDestroyedFindsItsEmitterDone) {
  // The gate and the result live outside the bloc, because the run resumes after the bloc is gone.
  CoroGate gate;
  std::optional<bool> doneAfterWait;
  struct Holder : Bloc<ProbeState> {
    Holder(CoroGate& gate, std::optional<bool>& done) : Bloc(ProbeState{}) {
      // The captures of a coroutine lambda live in the lambda object and not in the coroutine
      // frame, so a suspended run needs its handler kept alive beyond the bloc to reach done after
      // the wait.
      on<Ping>([&gate, &done](const Ping&, Emitter<ProbeState> out) -> QCoro::Task<> {
        co_await gate.wait();
        done = out.isDone();
        out(ProbeState{9});
      });
    }
  };
  auto bloc = std::make_unique<Holder>(gate, doneAfterWait);
  bloc->add(Ping{});
  bloc.reset();
  gate.open();
  EXPECT_EQ(doneAfterWait, std::optional<bool>(true));
}

class StreamBloc : public Bloc<ProbeState> {
 public:
  StreamBloc() : Bloc(ProbeState{}) {
    on<Ping>([this](const Ping&, Emitter<ProbeState> out) -> QCoro::Task<> {
      // Publishes each value as it arrives and returns when the stream ends, so finished stays
      // false while the server part is still waiting.
      co_await zelmora::emitEach(out, cacheThenServer(), [](int v) { return ProbeState{v}; });
      finished = true;
    });
    on<Fail>(
        [this](const Fail&, Emitter<ProbeState>) -> QCoro::Task<> {
          ++failures;
          // The co_return behind it is never reached, but it makes the lambda a coroutine: the
          // exception ends up in the task instead of leaving the call directly.
          throw std::runtime_error("boom");
          co_return;
        },
        EventPolicy::sequential());
  }
  CoroGate server;
  bool finished = false;
  int failures = 0;

 private:
  // Gives one value at once and the second when the gate opens, like a cached answer followed by a
  // fresh one.
  zelmora::Stream<int> cacheThenServer() {
    co_yield 7;
    co_await server.wait();
    co_yield 8;
  }
};

TEST(BlocStream, EmitEachPublishesCacheThenServer) {
  StreamBloc bloc;
  std::vector<int> seen;
  auto sub = bloc.listen([&](const ProbeState& s) { seen.push_back(s.last); });
  // The first value is published before add returns, because nothing suspends the stream ahead of
  // it.
  bloc.add(Ping{});
  EXPECT_THAT(seen, ElementsAre(7));
  EXPECT_FALSE(bloc.finished);
  bloc.server.open();
  EXPECT_THAT(seen, ElementsAre(7, 8));
  EXPECT_TRUE(bloc.finished);
}

TEST(BlocErrors, FailingHandlerIsContainedAndTheQueueGoesOn) {
  StreamBloc bloc;
  bloc.add(Fail{});
  // Under the sequential policy this runs just when the first failure has released the queue, so
  // two failures show that it went on.
  bloc.add(Fail{});
  // Opened beforehand so that the stream of the next event runs through to its last value, 8.
  bloc.server.open();
  bloc.add(Ping{});
  EXPECT_EQ(bloc.failures, 2);
  EXPECT_TRUE(bloc.finished);
  EXPECT_EQ(bloc.state().last, 8);
}

TEST(BlocTimers, DefaultSchedulerRunsOnTheEventLoop) {
  ProbeBloc bloc(EventPolicy::debounce(5ms));
  // With the gate open, the timer is all that holds the job back.
  bloc.gate(1).open();
  bloc.add(Job{1, {}});
  EXPECT_THAT(bloc.trace, IsEmpty());
  // The default timer needs a running event loop. The wait spins it until the state arrives, and
  // 2000 ms is the limit for a slow machine, not the expected delay.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bloc.published.size() == 1; }, 2000));
  EXPECT_THAT(bloc.published, ElementsAre(1));
}

struct Snapshot {
  int value = 0;  // no operator==: declared without equality
};

class SnapshotCubit : public Cubit<Snapshot> {
 public:
  SnapshotCubit() : Cubit(Snapshot{}) {}
  void set(int v) { emitState(Snapshot{v}); }
};

class CounterCubit : public Cubit<ProbeState> {
 public:
  CounterCubit() : Cubit(ProbeState{}) {}
  void set(int v) { emitState(ProbeState{v}); }
};

TEST(CubitEquality, EqualStatesAreSuppressedUnlessTheStateHasNoEquality) {
  CounterCubit counter;
  std::vector<int> seen;
  auto sub = counter.listen([&](const ProbeState& s) { seen.push_back(s.last); });
  // Equal to the initial state, so it is suppressed although nothing has been emitted before.
  counter.set(0);
  counter.set(1);
  counter.set(1);
  counter.set(2);
  EXPECT_THAT(seen, ElementsAre(1, 2));

  SnapshotCubit snapshots;
  std::vector<int> snapshotSeen;
  auto sub2 = snapshots.listen([&](const Snapshot& s) { snapshotSeen.push_back(s.value); });
  // Without a comparison the cubit cannot tell equal states apart, so both reach the listener,
  // even the one that repeats the initial value.
  snapshots.set(0);
  snapshots.set(0);
  EXPECT_THAT(snapshotSeen, ElementsAre(0, 0));
}

TEST(CubitListeners, OrderIsKeptWhenAListenerEmitsAndEndsWithSubscriptionOrContext) {
  CounterCubit counter;
  std::vector<QString> seen;
  auto first = counter.listen([&](const ProbeState& s) {
    seen.push_back(QStringLiteral("a%1").arg(s.last));
    // Emits from inside a notification. The new state has to wait until the other listeners have
    // seen 1; delivered at once, it would reach them as 2 before 1.
    if (s.last == 1) counter.set(2);
  });
  auto second = counter.listen(
      [&](const ProbeState& s) { seen.push_back(QStringLiteral("b%1").arg(s.last)); });
  auto context = std::make_unique<QObject>();
  // No subscription is kept here: the listener ends with its context object, which is destroyed
  // below.
  counter.listen(context.get(),
                 [&](const ProbeState& s) { seen.push_back(QStringLiteral("c%1").arg(s.last)); });
  counter.set(1);
  EXPECT_THAT(seen, ElementsAre("a1", "b1", "c1", "a2", "b2", "c2"));

  seen.clear();
  second.cancel();
  context.reset();
  counter.set(3);
  EXPECT_THAT(seen, ElementsAre("a3"));

  seen.clear();
  // After the close a new state is ignored entirely: no listener hears of it and the last state,
  // 3, can still be read.
  counter.close();
  counter.set(4);
  EXPECT_THAT(seen, IsEmpty());
  EXPECT_EQ(counter.state().last, 3);
}

}  // namespace
