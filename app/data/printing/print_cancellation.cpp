/*
 * Keeps one cancelled flag and a list of abort callbacks in state shared by the copies; cancel()
 * sets the flag, then runs the list.
 */
#include "app/data/printing/print_cancellation.h"

#include <algorithm>
#include <utility>

#include "app/data/printing/printer_exceptions.h"

namespace zelmora {

void PrintCancellation::throwIfCancelled() const {
  if (state_->cancelled) throw PrintTimeoutError("print cancelled after its time limit");
}

int PrintCancellation::onCancel(std::function<void()> abort) {
  if (state_->cancelled) {
    if (abort) abort();
    // No entry was stored: real ids count up from 0, so removeAbort(-1) matches nothing.
    return -1;
  }
  const int id = state_->nextId++;
  state_->aborts.emplace_back(id, std::move(abort));
  return id;
}

void PrintCancellation::removeAbort(int id) {
  auto& aborts = state_->aborts;
  aborts.erase(std::remove_if(aborts.begin(), aborts.end(),
                              [id](const auto& entry) { return entry.first == id; }),
               aborts.end());
}

void PrintCancellation::cancel() {
  if (state_->cancelled) return;
  // Set before the aborts run, so an abort calling cancel() returns at once and one calling
  // onCancel() gets its callback run immediately.
  state_->cancelled = true;
  // An abort may register or remove others: run a detached copy.
  auto aborts = std::exchange(state_->aborts, {});
  for (auto& [id, abort] : aborts) {
    if (abort) abort();
  }
}

}  // namespace zelmora
