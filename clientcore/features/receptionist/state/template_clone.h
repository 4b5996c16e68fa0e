#pragma once

// TemplateClone: creating a receptionist from a template, at most one at a time. The service's clone has no
// idempotency key, so a second press (a double click, Enter held down) while a clone runs sends nothing and
// gets nothing back; the first one's receptionist is the only one made.
//
//   TemplateClone cloning(api);
//   std::optional<InboundAgent> made = co_await cloning.clone("salon", "Lumen Hair Studio", "+14155550142");
//   if (made) router.replace(routes::inboundAgent(made->agentId) + "?first_run=1");

#include <memory>
#include <optional>
#include <string>

#include "clientcore/features/receptionist/records/inbound_agent.h"
#include "engine/async/task.h"

namespace velmora {
class ApiClient;
}  // namespace velmora

namespace velmora::receptionist {

class TemplateClone {
 public:
  explicit TemplateClone(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

  bool busy() const { return busy_; }
  // The new receptionist; nothing when a clone is already running. The service's failure, and an answer
  // that does not read as a receptionist, are raised.
  engine::Task<std::optional<InboundAgent>> clone(std::string templateId, std::string businessName,
                                                  std::string didPhoneE164);

 private:
  std::shared_ptr<ApiClient> api_;
  bool busy_ = false;
};

}  // namespace velmora::receptionist
