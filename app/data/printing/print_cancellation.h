#pragma once

// Ends a station operation that the dispatcher gave up on. The station session checks it before
// every send and registers the abort of its transport, so no ticket comes out after its failure
// was reported. Copies share one state. UI thread only.

#include <functional>
#include <memory>
#include <vector>

namespace zelmora {

class PrintCancellation {
 public:
  PrintCancellation() : state_(std::make_shared<State>()) {}

  bool isCancelled() const { return state_->cancelled; }
  // Throws PrintTimeoutError once cancelled.
  void throwIfCancelled() const;

  // Runs `abort` when the operation is cancelled (at once when it already is). Returns an id
  // for removeAbort once the transport is closed.
  int onCancel(std::function<void()> abort);
  void removeAbort(int id);

  // Marks the operation cancelled and runs the registered aborts once.
  void cancel();

 private:
  struct State {
    bool cancelled = false;
    int nextId = 0;
    std::vector<std::pair<int, std::function<void()>>> aborts;
  };
  std::shared_ptr<State> state_;
};

}  // namespace zelmora
