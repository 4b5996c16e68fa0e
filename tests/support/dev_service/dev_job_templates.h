#pragma once

// The demo account's call task templates as the service would keep them: three built-in ones and two of the
// user's own (with questions, outcomes, data to collect, limits and variables), created, changed, copied and
// deleted as the service would; a built-in template cannot be changed or deleted.
//
//   GET    /me/job-templates?limit=50     {"templates": [...]}, built-in ones first
//   GET    /me/job-templates/:id
//   POST   /me/job-templates              201 with the new template (a user template)
//   PUT    /me/job-templates/:id          403 "system_template" for a built-in one
//   DELETE /me/job-templates/:id          403 "system_template" for a built-in one

#include <functional>
#include <string>

#include "tests/support/fake_service/fake_service.h"

namespace velmora::testing {

struct DevJobTemplateHooks {
  // True for a full session; otherwise the refusal is already in the reply.
  std::function<bool(const RecordedRequest&, FakeReply&)> authorize;
  // A line for the person running the service.
  std::function<void(const std::string&)> announce;
};

void registerDevJobTemplates(FakeService& service, const std::string& api, DevJobTemplateHooks hooks);

}  // namespace velmora::testing
