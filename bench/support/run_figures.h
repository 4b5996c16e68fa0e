#pragma once

// The figures the flood benchmarks take of a run, and how several runs are summed up: the process's resident
// memory, and the median of one field over the runs.
//
//   const double before = bench::residentMb();
//   std::printf("%.1f\n", bench::medianOf(runs, &Run::peakMb));

#include <algorithm>
#include <vector>

#include "bench/support/process_memory.h"

namespace velmora::bench {

// The process's resident memory in MiB.
inline double residentMb() { return static_cast<double>(residentKiB()) / 1024.0; }

// The median of `field` over `runs`; 0 without runs.
template <typename Run>
double medianOf(const std::vector<Run>& runs, double Run::*field) {
  std::vector<double> values;
  for (const Run& run : runs) values.push_back(run.*field);
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace velmora::bench
