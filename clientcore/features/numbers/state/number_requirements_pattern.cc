/*
 * Wraps a PCRE2 expression so that a pattern that cannot be used accepts the value instead of
 * blocking it. compile() returns an object even where a step fails; code_ then stays null, and
 * satisfiedBy() accepts whatever it is given. A compiled pattern runs with its own limits, held in
 * context_.
 */
#include "clientcore/features/numbers/state/number_requirements_pattern.h"

// pcre2.h needs this width set before it is included; 8 makes the plain pcre2_ names work on
// bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "clientcore/core/logging/dev_logger.h"

namespace velmora::numbers {
namespace {

constexpr std::string_view kLog = "NumberRequirements";
// The heap one match may use, in KiB.
constexpr unsigned kHeapLimitKiB = 1024;

}  // namespace

std::shared_ptr<const RequirementPattern> RequirementPattern::compile(std::string_view pattern) {
  std::shared_ptr<RequirementPattern> compiled(new RequirementPattern());
  compiled->source_ = std::string(pattern);
  if (pattern.size() > kMaxRequirementPatternLength) {
    devWarn("A requirement pattern is too long to use; the value is not checked against it", kLog);
    return compiled;
  }
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_UTF,
                                   &error, &offset, nullptr);
  if (!code) {
    devWarn("A requirement pattern does not compile; the value is not checked against it", kLog, nullptr,
            "offset " + std::to_string(offset));
    return compiled;
  }
  // JIT where the machine has it; the limits below hold for both.
  (void)pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_context* context = pcre2_match_context_create(nullptr);
  if (!context) {
    pcre2_code_free(code);
    return compiled;
  }
  pcre2_set_match_limit(context, kRequirementMatchLimit);
  pcre2_set_depth_limit(context, kRequirementDepthLimit);
  pcre2_set_heap_limit(context, kHeapLimitKiB);
  // Code and context are stored together, so a pattern that has code_ also has its limits. The
  // early returns leave both null, which the destructor allows for.
  compiled->code_ = code;
  compiled->context_ = context;
  return compiled;
}

RequirementPattern::~RequirementPattern() {
  if (context_) pcre2_match_context_free(static_cast<pcre2_match_context*>(context_));
  if (code_) pcre2_code_free(static_cast<pcre2_code*>(code_));
}

bool RequirementPattern::satisfiedBy(std::string_view text) const {
  if (!code_) return true;
  // 1024 bytes are still matched and 1025 are refused, but only for a compiled pattern, as the
  // check above comes first.
  if (text.size() > kMaxRequirementInputLength) return false;
  auto* code = static_cast<pcre2_code*>(code_);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (!data) return true;
  const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                             static_cast<pcre2_match_context*>(context_));
  pcre2_match_data_free(data);
  // Zero is a match too: PCRE2 returns it when the match data has too little room for the groups.
  if (rc >= 0) return true;
  if (rc == PCRE2_ERROR_NOMATCH) return false;
  // A limit was hit, or the text is not valid UTF-8: the pattern does not decide this value.
  if (!reportedFailure_) {
    reportedFailure_ = true;
    devWarn("A requirement pattern could not be run on a value; the value is not checked against it", kLog,
            nullptr, "pcre2 " + std::to_string(rc));
  }
  return true;
}

}  // namespace velmora::numbers
