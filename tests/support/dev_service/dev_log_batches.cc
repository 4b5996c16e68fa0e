/*
 * Answers log batches posted to one path of the fake service and prints a line about each. The
 * handler checks the bearer token first, then the shape of the body, and only then passes the
 * decoded batch and two header values to describeLogBatch, which counts on those checks having
 * passed. A refusal prints its reason before it replies, and nothing is remembered from one batch
 * to the next.
 */
#include "tests/support/dev_service/dev_log_batches.h"

#include <map>
#include <utility>

namespace velmora::testing {

namespace {

constexpr const char* kLogsPath = "/api/v1/logs";

// A header's value for a printed line: at most 64 characters, controls replaced.
std::string printable(std::string_view value) {
  std::string out;
  // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would compare as -61 and be
  // replaced as a control. The cut counts bytes, so it can fall inside a multi-byte character.
  for (const char c : value.substr(0, 64)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return out.empty() ? "-" : out;
}

}  // namespace

// The batch must be an object with a "logs" entry: on a const json, operator[] with an absent key
// is undefined behaviour. The handler below checks this before it calls.
std::string describeLogBatch(const nlohmann::json& batch, const std::string& user, const std::string& epoch) {
  std::map<std::string, int> levels{{"debug", 0}, {"info", 0}, {"warn", 0}, {"error", 0}};
  int other = 0;
  for (const nlohmann::json& record : batch["logs"]) {
    const auto level = record.is_object() ? record.find("level") : record.end();
    // The contains test keeps ++levels from adding a new key for an unknown level such as "loud";
    // such a record counts as unreadable, as does one that is no object.
    if (record.is_object() && level != record.end() && level->is_string() && levels.contains(*level)) {
      ++levels[*level];
    } else {
      ++other;
    }
  }
  const auto session = batch.find("session_id");
  std::string line = "Log batch: " + std::to_string(batch["logs"].size()) + " records (debug " +
                     std::to_string(levels["debug"]) + ", info " + std::to_string(levels["info"]) +
                     ", warn " + std::to_string(levels["warn"]) + ", error " +
                     std::to_string(levels["error"]);
  if (other > 0) line += ", unreadable " + std::to_string(other);
  line += ") from user " + printable(user) + " epoch " + printable(epoch) + ", session " +
          (session != batch.end() && session->is_string() ? printable(session->get<std::string>()) : "-");
  return line;
}

void serveLogBatches(FakeService& service, std::function<void(const std::string&)> print) {
  service.onPost(kLogsPath, [print = std::move(print)](const RecordedRequest& request, FakeReply& reply) {
    const std::string authorization = request.headers.get("Authorization").value_or("");
    // "Bearer " is seven characters long, so a header of exactly that size has the scheme but no
    // token after it.
    if (authorization.rfind("Bearer ", 0) != 0 || authorization.size() == 7) {
      print("Log batch refused: no bearer token");
      reply.json({{"error", "unauthorized"}}, 401);
      return;
    }
    const nlohmann::json batch = request.json();
    if (!batch.is_object() || !batch.contains("logs") || !batch["logs"].is_array()) {
      print("Log batch refused: the body is no batch (" + std::to_string(request.body.size()) + " bytes)");
      reply.json({{"error", "invalid_batch"}}, 400);
      return;
    }
    // An absent header becomes an empty string here, which printable shows as "-", so a batch
    // without these headers is still accepted.
    print(describeLogBatch(batch, request.headers.get("X-Telemetry-Capture-User").value_or(""),
                           request.headers.get("X-Telemetry-Capture-Epoch").value_or("")));
    reply.json({{"accepted", batch["logs"].size()}});
  });
}

}  // namespace velmora::testing
