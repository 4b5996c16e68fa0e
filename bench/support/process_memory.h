#pragma once

// ProcessMemory: the process's memory as the kernel sums it up (/proc/self/smaps_rollup), in KiB: resident
// (RSS), proportional to the sharing of each page (PSS), and anonymous (the heap, the stacks and the other
// memory no file backs).
//
//   const bench::ProcessMemory memory = bench::processMemory();
//   std::printf("%.1f MB\n", memory.rssKiB / 1024.0);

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

}  // namespace velmora::bench
