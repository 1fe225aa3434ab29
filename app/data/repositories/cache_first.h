#pragma once

// The steps every cache-first list read shares: the stored copy first (when the cache applies
// and holds something), then the server's envelope. The server's data replaces the stored copy
// only when the envelope says it succeeded; an envelope that did not decode never gets here
// (the API throws), and an unsuccessful one keeps the stored copy, so a failed or partial
// answer is never written over a good list. A failure of the call ends the stream with that
// error after any stored emission.
//
// The stream owns its collaborators (shared pointers in the coroutine frame), so it may
// outlive the repository that made it. Dropping it after the first emission ends it before the
// request.

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

#include "app/common/bloc/stream.h"

namespace zelmora::cache_first {

template <class Envelope, class Item>
struct Steps {
  // None: the cache does not apply to this read.
  std::function<QCoro::Task<std::vector<Item>>()> read;
  // The envelope of a stored, non-empty list.
  std::function<Envelope(std::vector<Item>)> wrap;
  // Whether to ask the server, given whether something stored was emitted.
  std::function<bool(bool emittedStored)> shouldFetch = [](bool) { return true; };
  std::function<QCoro::Task<Envelope>()> fetch;
  // The list to store from a successful envelope (an empty one when it carries none).
  std::function<std::vector<Item>(const Envelope&)> listOf;
  std::function<QCoro::Task<>(std::vector<Item>)> store;
};

// `prepare` runs when the stream is first listened to (it reads the key and reports a missing
// shop id then) and gives the steps.
template <class Envelope, class Item, class Prepare>
Stream<Envelope> run(Prepare prepare) {
  Steps<Envelope, Item> steps = prepare();
  bool emittedStored = false;
  if (steps.read) {
    std::vector<Item> stored = co_await steps.read();
    if (!stored.empty()) {
      emittedStored = true;
      co_yield steps.wrap(std::move(stored));
    }
  }
  if (!steps.shouldFetch(emittedStored)) co_return;
  Envelope answer = co_await steps.fetch();
  if (steps.read && answer.isSuccess) co_await steps.store(steps.listOf(answer));
  co_yield std::move(answer);
}

}  // namespace zelmora::cache_first
