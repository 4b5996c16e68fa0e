#pragma once

// The main() of a benchmark program that lays out and draws real widgets: GTK on the session's display with
// the app's theme (ThemedGtk), then every benchmark the command line selects.
//
//   int main(int argc, char** argv) { return velmora::bench::runThemedBenchmarks(argc, argv, "bench_x"); }

#include <benchmark/benchmark.h>

#include "bench/support/themed_gtk.h"

namespace velmora::bench {

inline int runThemedBenchmarks(int argc, char** argv, const char* program) {
  ThemedGtk gtk(argc, argv, program);
  if (!gtk.ready()) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace velmora::bench
