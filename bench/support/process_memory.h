#pragma once

// ProcessMemory: the process's memory as the kernel sums it up (/proc/self/smaps_rollup), in KiB: resident
// (RSS), proportional to the sharing of each page (PSS), and anonymous (the heap, the stacks and the other
// memory no file backs).
//
//   const bench::ProcessMemory memory = bench::processMemory();
//   std::printf("%.1f MB\n", memory.rssKiB / 1024.0);
//
// residentKiB() is the resident memory alone, from the cheaper /proc/self/statm, for benchmarks that read it
// often.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace velmora::bench {

struct ProcessMemory {
  long rssKiB = 0;
  long pssKiB = 0;
  long anonymousKiB = 0;
};

inline ProcessMemory processMemory() {
  ProcessMemory memory;
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string line;
  const auto field = [&line](const char* name, long& into) {
    const std::string prefix = std::string(name) + ":";
    if (line.rfind(prefix, 0) == 0) into = std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  };
  while (std::getline(rollup, line)) {
    field("Rss", memory.rssKiB);
    field("Pss", memory.pssKiB);
    field("Anonymous", memory.anonymousKiB);
  }
  return memory;
}

inline long residentKiB() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace velmora::bench
