/*
 * Runs one clone request at a time, guarded by a flag in the object, which therefore has to
 * outlive the running task.
 */
#include "clientcore/features/receptionist/state/template_clone.h"

#include <exception>
#include <utility>

#include "clientcore/core/api/api_client.h"

namespace velmora::receptionist {

engine::Task<std::optional<InboundAgent>> TemplateClone::clone(std::string templateId,
                                                               std::string businessName,
                                                               std::string didPhoneE164) {
  if (busy_) co_return std::nullopt;
  busy_ = true;
  std::exception_ptr failure;
  std::optional<InboundAgent> made;
  // Parsing stands inside the try as well, so an unreadable answer, like a failed request, still
  // reaches the line that clears busy_; otherwise every later clone would return nothing.
  try {
    engine::Task<nlohmann::json> cloning = api_->cloneInboundAgentTemplate(
        std::move(templateId), std::move(businessName), std::move(didPhoneE164));
    const nlohmann::json answer = co_await std::move(cloning);
    made = InboundAgent::fromJson(engine::JsonReader(answer));
  } catch (...) {
    failure = std::current_exception();
  }
  busy_ = false;
  if (failure) std::rethrow_exception(failure);
  co_return made;
}

}  // namespace velmora::receptionist
