// Time per answered line of the reply engine, over a mixed corpus, with a clock that ticks
// on every read, so the fallback never waits.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "replies/replies.h"

static const char *const corpus[] = {
    "hello", "I want a new car", "Can I go?", "what?", "Is it raining?", "Stop it!", "so what",
    "i cannot swim", "i'd like tea", "I am tired", "no", "yes", "maybe", "because I said so",
    "I will go", "i'll go", "You are nice", "if it rains?", "if you say so", "bye", "k", "Let us see,",
    "What time is it?", "today", "help", "Let me think", "I see", "your turn", "hi there", "why?",
};
static const size_t ncorpus = sizeof corpus / sizeof *corpus;

// A second a read, and the next one at once when waited for.
class ticking final : public clocks {
 public:
  int64_t now() override { return ticks++; }
  int64_t next(int64_t) override { return ticks++; }
  int offset(int64_t) override { return 0; }

 private:
  int64_t ticks = 1000000;
};

static void Engine(benchmark::State &state) {
  talkstate st;
  ticking clk;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(said(answer(st, corpus[i], 1, clk)));
    if (++i == ncorpus) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Engine);

// Lines that the keyword rules all answer.
static void KeywordLines(benchmark::State &state) {
  static const char *const lines[] = {"hello", "I am tired", "You are nice", "Can I go?", "help", "k"};
  talkstate st;
  ticking clk;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(said(answer(st, lines[i], 1, clk)));
    if (++i == sizeof lines / sizeof *lines) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KeywordLines);
