/*
 * Reads one caller's opt-out entry strictly, so a malformed entry throws instead of being shown in
 * part.
 */
#include "clientcore/features/receptionist/records/recording_opt_out.h"

namespace velmora::receptionist {

RecordingOptOutEntry RecordingOptOutEntry::fromJson(const engine::JsonReader& in) {
  if (!in.isObject())
    in.fail(std::string("expected an object, found ") + engine::detail::jsonTypeName(in.raw()));
  (void)in.optional<std::string>("call_id");
  (void)in.optional<std::string>("agent_id");
  // The braces fill the struct by position; as each member is a string, reordering them would
  // still compile and swap the texts.
  return {in.optionalOr<std::string>("phone", ""), in.optionalOr<std::string>("note", ""),
          in.optionalOr<std::string>("created_at", "")};
}

}  // namespace velmora::receptionist
