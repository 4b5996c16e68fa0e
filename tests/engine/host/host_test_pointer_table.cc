// A table of 4,096 pointers into the test application's own data: each is a relative relocation, so that the
// library's relocation table spans some two dozen pages.

#include <array>
#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t kEntries = 4096;
const char kText[kEntries] = {};

template <std::size_t... Index>
constexpr std::array<const char*, sizeof...(Index)> pointersInto(const char* text,
                                                                 std::index_sequence<Index...>) {
  return {(text + Index)...};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const std::array<const char*, kEntries>
    velmora_test_pointer_table = pointersInto(kText, std::make_index_sequence<kEntries>());

extern "C" __attribute__((visibility("default"))) const char* velmora_test_pointer_text() { return kText; }
