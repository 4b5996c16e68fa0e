// Reads the input as the records of a rented number's release: the first line as a release schedule of a
// fixed number and purchase, the second as a release of that purchase, the rest as an entry of the profile's
// number list whose "release_schedule" and "rental_retention" are read the profile's way.
//
// Properties: a schedule or release is accepted or refused with its one fixed FormatError, never with a text
// of the input; an accepted schedule is a preview without a generation that cannot be kept, or a release
// with one, and writes itself back to the same schedule; an accepted release writes itself back to the same
// release; the profile readers never throw, and a retention writes itself back to the same retention and
// can be restored only with a generation, outside releasing and awaiting activation.

#include "clientcore/core/models/numbers/number_release.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/numbers/number_release_schedule.h"
#include "clientcore/core/models/numbers/number_release_target.h"
#include "clientcore/core/models/numbers/rental_retention.h"
#include "engine/json/bounded_parse.h"
#include "tests/fuzz/fuzz_input.h"

using velmora::FormatError;
using velmora::NumberRelease;
using velmora::NumberReleaseSchedule;
using velmora::NumberReleaseTarget;
using velmora::RentalRetention;
using velmora::RentalRetentionState;
using velmora::fuzz::require;

namespace {

constexpr int kMaxDepth = 64;

const NumberReleaseTarget& target() {
  static const NumberReleaseTarget fixed = NumberReleaseTarget::create("+4930123456", "pur_1");
  return fixed;
}

std::optional<nlohmann::json> parse(std::string_view text) {
  velmora::engine::BoundedJson<> read = velmora::engine::parseJsonWithin(text, kMaxDepth);
  if (read.outcome != velmora::engine::JsonParseOutcome::parsed) return std::nullopt;
  return std::move(read.value);
}

void readSchedule(const nlohmann::json& json) {
  try {
    const NumberReleaseSchedule schedule = NumberReleaseSchedule::fromJson(json, target());
    require(schedule.generation() ? !schedule.generation()->empty() : !schedule.canKeep(),
            "a preview has no generation and cannot be kept");
    require(NumberReleaseSchedule::fromJson(schedule.toJson(), target()) == schedule,
            "a schedule written back reads back to itself");
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Unverified number release schedule") == 0,
            "a schedule refusal has its text");
  }
}

void readRelease(const nlohmann::json& json) {
  try {
    const NumberRelease release = NumberRelease::fromJson(json, target());
    require(release.purchaseId() == target().purchaseId(), "a release is of the purchase asked for");
    require(NumberRelease::fromJson(release.toJson(), target()) == release, "a release reads back to itself");
  } catch (const FormatError& error) {
    require(std::strcmp(error.what(), "Unverified number release response") == 0,
            "a release refusal has its text");
  }
}

void readProfileEntry(const nlohmann::json& entry) {
  const auto memberOr = [&entry](const char* key) {
    return entry.is_object() && entry.contains(key) ? entry.at(key) : nlohmann::json();
  };
  (void)NumberReleaseSchedule::forProfile(memberOr("release_schedule"), memberOr("phone_e164"),
                                          memberOr("purchase_id"));
  const std::optional<RentalRetention> retention = RentalRetention::parse(memberOr("rental_retention"));
  if (!retention) return;
  require(!retention->canRestore() ||
              (retention->generation() && retention->state() != RentalRetentionState::releasing &&
               retention->state() != RentalRetentionState::awaitingActivation),
          "only a retention with a generation outside releasing and activation can be restored");
  require(RentalRetention::parse(retention->toJson()) == retention, "a retention reads back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = velmora::fuzz::asText(data, size);
  const std::size_t first = input.find('\n');
  if (const auto schedule = parse(input.substr(0, first))) readSchedule(*schedule);
  if (first == std::string_view::npos) return 0;
  const std::size_t second = input.find('\n', first + 1);
  if (const auto release =
          parse(input.substr(first + 1, second == std::string_view::npos ? second : second - first - 1))) {
    readRelease(*release);
  }
  if (second == std::string_view::npos) return 0;
  if (const auto entry = parse(input.substr(second + 1))) readProfileEntry(*entry);
  return 0;
}
