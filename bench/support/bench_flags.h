#pragma once

// The command line of the plain benchmark programs (those that print their own figures), so that they run
// with the flags the Google Benchmark programs take (bench/README.md) as well as with their own positional
// arguments:
//
//   --benchmark_repetitions=N                how many runs (in place of the program's runs argument)
//   --benchmark_filter=REGEX                 the cases whose names match (a program with named cases)
//   --benchmark_enable_random_interleaving   the cases of each run in a shuffled order
//
// Any other --benchmark_ flag is taken and has no effect here; everything else is positional.
//
//   const bench::BenchFlags flags = bench::readBenchFlags(argc, argv);
//   const int runs = flags.runs(flags.number(0).value_or(5));

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace velmora::bench {

struct BenchFlags {
  std::optional<int> repetitions;
  std::optional<std::regex> filter;
  bool interleave = false;
  std::vector<std::string> positional;

  // The runs to make: the repetitions asked for, else `fallback`; at least one.
  int runs(int fallback) const { return std::max(1, repetitions.value_or(fallback)); }
  // Positional argument `index` as a number, when there is one.
  std::optional<int> number(std::size_t index) const {
    if (index >= positional.size()) return std::nullopt;
    return std::atoi(positional[index].c_str());
  }
  // Whether case `name` is to run: it matches the filter, or the first positional argument names it, or
  // neither is given.
  bool selects(const std::string& name) const {
    if (filter) return std::regex_search(name, *filter);
    return positional.empty() || positional.front() == name;
  }
  // `cases` in the order one run makes them.
  template <typename T>
  std::vector<T> ordered(std::vector<T> cases) const {
    if (interleave) {
      static std::mt19937 shuffle{std::random_device{}()};
      std::shuffle(cases.begin(), cases.end(), shuffle);
    }
    return cases;
  }
};

inline BenchFlags readBenchFlags(int argc, char** argv) {
  BenchFlags flags;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto value = [&](const char* name) -> std::optional<std::string> {
      const std::string prefix = std::string(name) + "=";
      if (argument.rfind(prefix, 0) == 0) return argument.substr(prefix.size());
      return std::nullopt;
    };
    if (const std::optional<std::string> n = value("--benchmark_repetitions")) {
      flags.repetitions = std::atoi(n->c_str());
    } else if (const std::optional<std::string> pattern = value("--benchmark_filter")) {
      flags.filter.emplace(*pattern);
    } else if (argument == "--benchmark_enable_random_interleaving") {
      flags.interleave = true;
    } else if (const std::optional<std::string> on = value("--benchmark_enable_random_interleaving")) {
      // As Google Benchmark reads a flag's value: 0, f, n, false, no and off (in any case) say no.
      std::string word = *on;
      std::transform(word.begin(), word.end(), word.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      flags.interleave =
          !(word == "0" || word == "f" || word == "n" || word == "false" || word == "no" || word == "off");
    } else if (argument.rfind("--benchmark_", 0) != 0) {
      flags.positional.push_back(argument);
    }
  }
  return flags;
}

}  // namespace velmora::bench
