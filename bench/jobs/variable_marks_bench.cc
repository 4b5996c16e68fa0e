// Typing into a long mission text: every keystroke must give the variable tokens of the whole text for its
// highlighting. *Kept updates the field's VariableHighlighter with the new text, which re-reads only the runs
// the edit touched; *FromScratch finds every token of the text again (the baseline). One iteration is one
// keystroke; the text is about 20 KB with 200 variables, and the typing goes on in its middle.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "clientcore/features/jobs/state/template_variables.h"
#include "clientcore/features/jobs/state/variable_highlighter.h"

namespace {

using velmora::jobs::VariableHighlighter;
using velmora::jobs::VariableMark;

std::string longText() {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text += "Please confirm the appointment with {{customer_" + std::to_string(i) +
            "}} and mention the opening hours, the parking and the documents to bring along. ";
  }
  return text;
}

// The text after `typed` more characters at its middle.
std::string typedInto(const std::string& base, std::size_t typed) {
  std::string text = base;
  text.insert(base.size() / 2, std::string(typed, 'x'));
  return text;
}

void BM_KeystrokeKept(benchmark::State& state) {
  const std::string base = longText();
  VariableHighlighter marks;
  marks.reset(base);
  std::size_t typed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string next = typedInto(base, ++typed % 64);
    state.ResumeTiming();
    marks.update(next);
    benchmark::DoNotOptimize(marks.marks().data());
  }
  state.counters["bytes"] = static_cast<double>(base.size());
  state.counters["variables"] = static_cast<double>(marks.marks().size());
}

void BM_KeystrokeFromScratch(benchmark::State& state) {
  const std::string base = longText();
  std::size_t typed = 0;
  std::vector<VariableMark> marks;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string next = typedInto(base, ++typed % 64);
    state.ResumeTiming();
    marks.clear();
    for (const velmora::jobs::VariableToken& token : velmora::jobs::findVariableTokens(next))
      marks.push_back({token.offset, token.length});
    benchmark::DoNotOptimize(marks.data());
  }
  state.counters["bytes"] = static_cast<double>(base.size());
  state.counters["variables"] = static_cast<double>(marks.size());
}

}  // namespace

BENCHMARK(BM_KeystrokeKept);
BENCHMARK(BM_KeystrokeFromScratch);
