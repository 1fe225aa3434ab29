#pragma once

// Runs `make` once per iteration and frees what it returns with the timing paused: the decode
// benchmarks measure text to records, and releasing 50,000 records (or a parsed tree) is not
// part of that.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/common/json/json_codec.h"
#include "app/common/network/answer_decode.h"

namespace zelmora::bench {

template <class Make, class Check>
void timeEachMake(benchmark::State& state, Make&& make, Check&& check) {
  for (auto _ : state) {
    auto made = make();
    benchmark::DoNotOptimize(made);
    state.PauseTiming();
    check(made);
    { auto released = std::move(made); }
    state.ResumeTiming();
  }
}

// The same, each make on a new thread: its first fast parse there allocates the parser's
// buffers afresh, as the first large answer of a process does.
template <class Make, class Check>
void timeEachMakeOnNewThread(benchmark::State& state, Make&& make, Check&& check) {
  timeEachMake(
      state,
      [&] {
        decltype(make()) made{};
        std::thread([&] { made = make(); }).join();
        return made;
      },
      check);
}

// A text as the body of a large answer holds it (AnswerText): the fast parser's padding after
// it, so that parser reads it in place.
class PaddedText {
 public:
  explicit PaddedText(std::string text) : size_(text.size()), buffer_(std::move(text)) {
    buffer_.append(FastJsonDocument::kPadding, ' ');
  }
  std::string_view text() const { return {buffer_.data(), size_}; }
  std::size_t size() const { return size_; }
  std::size_t readable() const { return buffer_.size(); }

 private:
  std::size_t size_;
  std::string buffer_;
};

// Whether the fast parser is told of the room past the text (read in place) or not (copied
// into its own padded buffer, as before answers had room).
enum class Room { used, unused };

inline std::size_t readableBytes(const PaddedText& text, Room room) {
  return room == Room::used ? text.readable() : text.size();
}

inline std::unique_ptr<FastJsonDocument> fastParse(const PaddedText& text, Room room = Room::used) {
  return FastJsonDocument::parse(text.text(), readableBytes(text, room));
}

// The thread's fast parser sized by one parse of `text`, as after a first large answer.
inline void warmFastParser(const PaddedText& text, Room room = Room::used) {
  (void)fastParse(text, room);
}

enum class FirstAnswer { no, yes };

// `text` decoded as the list payload of an answer (the parser rule, then each element, a bad
// one skipped) into `expected` records: after a first large answer (the parser sized), or as
// that first answer on a new thread.
template <class Record>
void timeListDecode(benchmark::State& state, const PaddedText& text, std::size_t expected,
                    FirstAnswer first, Room room = Room::used) {
  const PayloadDecoder<std::vector<Record>> listPayload = rest_decode::list<Record>();
  auto decode = [&] {
    return decodeAnswerText("bench.list", text.text(), listPayload, readableBytes(text, room));
  };
  auto check = [&](const std::vector<Record>& list) {
    if (list.size() != expected) state.SkipWithError("wrong record count");
  };
  if (first == FirstAnswer::yes) {
    timeEachMakeOnNewThread(state, decode, check);
  } else {
    warmFastParser(text, room);
    timeEachMake(state, decode, check);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace zelmora::bench
