// Typing a number on the keypad: every digit asks for the suggestions of the digits so far, over 5,000
// contacts (two numbers each) and 300 recent calls. BM_KeypadSuggestions runs the keypad's own ranking
// (keypad_suggestions.h); BM_PlainScan, the baseline, only walks the same numbers once per digit and keeps
// the first eight that hold the digits, without ranking or one-number-once. Each iteration types one
// ten-digit number.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "clientcore/core/contacts/contacts_cache_state.h"
#include "clientcore/features/phone/state/keypad_suggestions.h"

namespace {

using velmora::CachedContact;
using velmora::ContactsCacheState;
using velmora::phone::CallHistoryItem;

constexpr int kContacts = 5000;
constexpr int kRecents = 300;
// Typed one digit longer at a time, so the queries run from "4" to all ten digits. Its first three
// digits equal the area code given to each contact whose index is a multiple of seven, so the
// early queries have many matches.
constexpr char kTyped[] = "4155550134";

// The remainder is taken before 1000000 is added, so the tail has seven digits for any
// non-negative `i` and the two substr calls can split it three and four. number(416, 1) gives
// 1007919 and so "+1 416 100 7919".
std::string number(int area, int i) {
  std::string tail = std::to_string(1000000 + i * 7919 % 9000000);
  return "+1 " + std::to_string(area) + " " + tail.substr(0, 3) + " " + tail.substr(3);
}

ContactsCacheState addressBook() {
  std::vector<CachedContact> contacts;
  contacts.reserve(kContacts);
  for (int i = 0; i < kContacts; ++i) {
    // The second number uses `i + 1`, so its tail is that of the next contact's first number under
    // another area code: contact 0 has "+1 212 100 7919" and contact 1 "+1 416 100 7919".
    const std::vector<std::string> shown = {number(415 + i % 7, i), number(212 + i % 5, i + 1)};
    std::vector<std::string> digits;
    // Keeps `digits` and `shown` parallel: entry k of one is made from entry k of the other.
    for (const std::string& n : shown) digits.push_back(velmora::contactDigits(n));
    contacts.emplace_back("c" + std::to_string(i), "Contact " + std::to_string(i), digits, shown,
                          std::vector<std::string>{}, std::nullopt, true, "device_sync");
  }
  return ContactsCacheState().copyWith(
      {.serverContacts = std::make_shared<const ContactsCacheState::ContactList>(std::move(contacts))});
}

std::vector<CallHistoryItem> recents() {
  std::vector<CallHistoryItem> calls(kRecents);
  for (int i = 0; i < kRecents; ++i) {
    // Area code 650 lies outside the contacts' ranges (415 to 421 and 212 to 216), so no recent
    // call repeats a contact's number.
    calls[static_cast<std::size_t>(i)].toPhone = number(650, i * 13);
    calls[static_cast<std::size_t>(i)].direction = "outbound";
  }
  return calls;
}

void BM_KeypadSuggestions(benchmark::State& state) {
  const ContactsCacheState contacts = addressBook();
  const std::vector<CallHistoryItem> calls = recents();
  const std::string typed = kTyped;
  for (auto _ : state) {
    for (std::size_t end = 1; end <= typed.size(); ++end) {
      benchmark::DoNotOptimize(velmora::phone::keypadSuggestionsFor(typed.substr(0, end), contacts, calls));
    }
  }
  // Counts digits, not whole numbers: ten items per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typed.size()));
}

void BM_PlainScan(benchmark::State& state) {
  const ContactsCacheState contacts = addressBook();
  const std::vector<CallHistoryItem> calls = recents();
  const std::string typed = kTyped;
  for (auto _ : state) {
    for (std::size_t end = 1; end <= typed.size(); ++end) {
      const std::string query = typed.substr(0, end);
      std::vector<std::string> found;
      for (const CachedContact& contact : contacts.serverContacts()) {
        for (const std::string& digits : contact.phoneNumbers()) {
          // The size test comes first, so once eight are found the text search is skipped, though
          // both loops still walk to their end.
          if (found.size() < 8 && digits.find(query) != std::string::npos) found.push_back(digits);
        }
      }
      for (const CallHistoryItem& call : calls) {
        if (found.size() < 8 && call.toPhone.find(query) != std::string::npos) found.push_back(call.toPhone);
      }
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typed.size()));
}

BENCHMARK(BM_KeypadSuggestions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace
