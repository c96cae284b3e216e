// Time per answered line of the reply engine, over a mixed corpus, with the console
// thrown away and a clock that ticks on every read, so the fallback never waits.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "replies/replies.h"
#include "console/console.h"

static const char *const corpus[] = {
    "hello", "I want a new car", "Can I go?", "what?", "Is it raining?", "Stop it!", "so what",
    "i cannot swim", "i'd like tea", "I am tired", "no", "yes", "maybe", "because I said so",
    "I will go", "i'll go", "You are nice", "if it rains?", "if you say so", "bye", "k", "Let us see,",
    "What time is it?", "today", "help", "Let me think", "I see", "your turn", "hi there", "why?",
};
static const size_t ncorpus = sizeof corpus / sizeof *corpus;

static size_t written = 0;
static void sink(const char *, size_t n) { written += n; }
static time_t ticks = 1000000;
static time_t ticking() { return ticks++; }
static void nowait() { ++ticks; }

static void answer(const char *line) {
  if (rules(line, 1)) return;
  fallback(line);
  seed();
}

static void Engine(benchmark::State &state) {
  conout = sink;
  now = ticking;
  nextsecond = nowait;
  size_t i = 0;
  for (auto _ : state) {
    answer(corpus[i]);
    if (++i == ncorpus) i = 0;
  }
  benchmark::DoNotOptimize(written);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Engine);

// The keyword rules alone, on lines that they all answer.
static void KeywordLines(benchmark::State &state) {
  static const char *const lines[] = {"hello", "I am tired", "You are nice", "Can I go?", "help", "k"};
  conout = sink;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rules(lines[i], 1));
    if (++i == sizeof lines / sizeof *lines) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(KeywordLines);
