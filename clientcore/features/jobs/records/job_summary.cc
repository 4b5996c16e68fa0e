/*
 * Reads job rows from list pages, full job records and live events into one JobSummary form. The
 * lookup helpers accept two spellings of a key and treat null as absent, and time() and count()
 * turn a value they cannot use into nothing, so the callers decide on the fallback. A row without
 * a job id is refused, while most other gaps get a default. Events either make a new summary with
 * fromEvent() or update an existing one with withEvent().
 */
#include "clientcore/features/jobs/records/job_summary.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string_view>

#include "clientcore/core/models/json/page_reader.h"
#include "engine/json/json_number.h"

namespace velmora::jobs {
namespace {

using engine::JsonReader;

// The first of the two keys whose value is not absent or null; one key when `second` is empty.
const nlohmann::json* lookup(const nlohmann::json& object, std::string_view first,
                             std::string_view second = {}) {
  // Lets callers pass an event or row of any JSON type: a value that is not an object simply has
  // no members.
  if (!object.is_object()) return nullptr;
  for (std::string_view name : {first, second}) {
    if (name.empty()) continue;
    const auto found = object.find(std::string(name));
    if (found != object.end() && !found->is_null()) return &*found;
  }
  return nullptr;
}

// An empty text counts as missing, as does a value of another type.
std::optional<std::string> nonEmptyText(const nlohmann::json* value) {
  if (value && value->is_string() && !value->get_ref<const std::string&>().empty())
    return value->get<std::string>();
  return std::nullopt;
}

// Cut to microseconds to fit UtcInstant.
utils::UtcInstant localNow() {
  return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now());
}

}  // namespace

namespace job_summary_detail {

// Takes whole Unix seconds or a date text; a fractional number or another type gives nothing.
std::optional<utils::UtcInstant> time(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  if (value->is_number_integer()) {
    // Checked before the signed read: 18446744073709551615 would turn into -1 there and pass the
    // range check as a second before 1970.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > 253402300799ULL) return std::nullopt;
    const std::int64_t seconds = value->get<std::int64_t>();
    // Within the years the instants can be written back (1 to 9999).
    if (seconds < -62135596800LL || seconds > 253402300799LL) return std::nullopt;
    return utils::UtcInstant(std::chrono::seconds(seconds));
  }
  if (value->is_string()) return utils::parseDateTime(value->get_ref<const std::string&>());
  return std::nullopt;
}

// Reads a count from a number or a text: 3, "3" and "+3" all give 3, while "3 ", "" and -1 give
// nothing.
std::optional<std::int64_t> count(const nlohmann::json* value) {
  if (!value) return std::nullopt;
  std::optional<std::int64_t> n;
  if (value->is_number()) {
    n = engine::truncatedInRange<std::int64_t>(*value);
  } else if (value->is_string()) {
    // An optionally signed run of decimal digits, nothing around it.
    std::string_view text = value->get_ref<const std::string&>();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, parsed);
    const bool digitsOnly = !text.empty() && text.front() != '+' && (text.front() != '-' || text.size() > 1);
    if (error == std::errc() && at == end && digitsOnly) n = parsed;
  }
  if (n && *n < 0) return std::nullopt;
  return n;
}

}  // namespace job_summary_detail

using job_summary_detail::count;
using job_summary_detail::time;

// Chooses between two forms of row. A readable total marks a summary row; without one, a list of
// targets marks a full job, which is counted from its targets. With neither, the row is still read
// as a summary with a total of 0 and countsReported false.
JobSummary JobSummary::fromJson(const JsonReader& in) {
  const nlohmann::json& row = in.raw();
  const std::optional<std::int64_t> total = count(lookup(row, "total_targets", "TotalTargets"));
  if (!total) {
    const nlohmann::json* targets = lookup(row, "targets", "Targets");
    if (targets && targets->is_array()) return fromJob(JobResponse::fromJson(in));
  }
  const std::optional<std::string> id = nonEmptyText(lookup(row, "job_id", "JobId"));
  if (!id) in.fail("Job summary without a job_id");
  JobSummary summary;
  summary.jobId = *id;
  const nlohmann::json* objective = lookup(row, "objective", "Objective");
  // Some rows may carry the objective only inside their mission.
  if (!objective) {
    const nlohmann::json* mission = lookup(row, "mission", "Mission");
    if (mission && mission->is_object()) objective = lookup(*mission, "objective", "Objective");
  }
  summary.objective = objective && objective->is_string() ? objective->get<std::string>() : std::string();
  summary.status = nonEmptyText(lookup(row, "status", "Status")).value_or(job_status::draft);
  // A missing creation time becomes the present, and a missing update time then takes over the
  // creation time, so the order of these two lines matters.
  summary.createdAt = time(lookup(row, "created_at", "CreatedAt")).value_or(localNow());
  summary.updatedAt = time(lookup(row, "updated_at", "UpdatedAt")).value_or(summary.createdAt);
  summary.finishedTargets = count(lookup(row, "finished_targets", "FinishedTargets")).value_or(0);
  summary.totalTargets = total.value_or(0);
  summary.countsReported = total.has_value();
  return summary;
}

// The counts come from the targets in hand and not from the service's own totals, which
// countsReported = false records.
JobSummary JobSummary::fromJob(const JobResponse& job) {
  JobSummary summary;
  summary.jobId = job.jobId;
  summary.status = job.status;
  summary.objective = job.objective();
  summary.createdAt = job.createdAt;
  summary.updatedAt = job.updatedAt;
  summary.totalTargets = static_cast<std::int64_t>(job.targets.size());
  summary.finishedTargets = job.finishedTargets();
  summary.countsReported = false;
  return summary;
}

// An event can start a new row only with an id, a status and a total; otherwise the result is
// empty. The caller's `now` is the update time, and also the creation time if the event has none.
std::optional<JobSummary> JobSummary::fromEvent(const nlohmann::json& event, utils::UtcInstant now) {
  const std::optional<std::string> id = nonEmptyText(lookup(event, "job_id", "JobId"));
  const std::optional<std::string> status = nonEmptyText(lookup(event, "status", "Status"));
  const std::optional<std::int64_t> total = count(lookup(event, "total_targets"));
  if (!id || !status || !total) return std::nullopt;
  JobSummary summary;
  summary.jobId = *id;
  summary.status = *status;
  const nlohmann::json* objective = lookup(event, "objective", "Objective");
  summary.objective = objective && objective->is_string() ? objective->get<std::string>() : std::string();
  summary.createdAt = time(lookup(event, "created_at", "CreatedAt")).value_or(now);
  summary.updatedAt = now;
  summary.finishedTargets = count(lookup(event, "finished_targets")).value_or(0);
  summary.totalTargets = *total;
  summary.countsReported = true;
  return summary;
}

// Takes over only what the event holds in usable form: at 2/5, an event with finished_targets 3
// and no total gives 3/5. An empty status or objective keeps the old one. The event's job id is
// not compared, so the caller has to pick the matching summary.
JobSummary JobSummary::withEvent(const nlohmann::json& event, utils::UtcInstant now) const {
  JobSummary next = *this;
  if (const auto status = nonEmptyText(lookup(event, "status", "Status"))) next.status = *status;
  if (const auto objective = nonEmptyText(lookup(event, "objective", "Objective")))
    next.objective = *objective;
  if (const auto total = count(lookup(event, "total_targets"))) next.totalTargets = *total;
  if (const auto finished = count(lookup(event, "finished_targets"))) next.finishedTargets = *finished;
  next.updatedAt = now;
  return next;
}

// Uses the same reading as fromEvent(), so a total that is null, negative or not a number counts
// as absent.
bool JobSummary::eventHasCounts(const nlohmann::json& event) {
  return count(lookup(event, "total_targets")).has_value();
}

std::string JobSummary::describe() const {
  return "JobSummary(" + jobId + ", " + status + ", " + std::to_string(finishedTargets) + "/" +
         std::to_string(totalTargets) + ")";
}

std::ostream& operator<<(std::ostream& out, const JobSummary& summary) { return out << summary.describe(); }

// A page of the wrong shape fails as a whole, a page without the list gives no rows, and a single
// bad row is left to the skip policy of readPageElements().
std::vector<JobSummary> readJobSummaryPage(const nlohmann::json& page,
                                           const std::function<void(const std::exception&)>& skipped) {
  const JsonReader body(page);
  if (!body.isObject())
    body.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(page));
  const std::optional<JsonReader> rows = body.optional<JsonReader>({"jobs", "Jobs"});
  if (!rows) return {};
  if (!rows->isArray())
    rows->fail(std::string("expected a list, found ") + engine::detail::jsonTypeName(rows->raw()));
  return readPageElements(*rows, "jobs", UnreadableItems::skip, [&skipped](const JsonReader& row) {
    if (!row.isObject()) row.fail("expected an object");
    try {
      return JobSummary::fromJson(row);
    } catch (const std::exception& e) {
      // The callback hears of the row first, and the error is then thrown on so that the page
      // reader still sees the row as unreadable.
      if (skipped) skipped(e);
      throw;
    }
  });
}

}  // namespace velmora::jobs

// Each step mixes the running seed back in, so the order of the fields counts. countsReported
// takes no part, which only means that summaries differing in it alone share a hash.
std::size_t std::hash<velmora::jobs::JobSummary>::operator()(
    const velmora::jobs::JobSummary& s) const noexcept {
  std::size_t seed = 0;
  const auto mix = [&seed](std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  };
  mix(std::hash<std::string>{}(s.jobId));
  mix(std::hash<std::string>{}(s.status));
  mix(std::hash<std::string>{}(s.objective));
  mix(std::hash<std::int64_t>{}(s.createdAt.time_since_epoch().count()));
  mix(std::hash<std::int64_t>{}(s.updatedAt.time_since_epoch().count()));
  mix(std::hash<std::int64_t>{}(s.totalTargets));
  mix(std::hash<std::int64_t>{}(s.finishedTargets));
  return seed;
}
