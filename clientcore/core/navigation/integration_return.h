#pragma once

// IntegrationReturn: hands the authorisation code of an integration sign-in, which comes back to the app as a
// link, to the flow that waits for it. The flow registers its state value with begin() before it opens the
// browser, waits on the returned notifier and calls end() when done; the root link handler passes every link
// to receive(), which consumes integration returns (whatever their content) and leaves other links alone.
//
// A return is the web application's page https://<web app host>/settings/integration-return.html or
// velmora://app/settings/integration-return.html, with "state" and "code" in the fragment. Only a code of 16
// Base32 characters for a registered state is handed on; everything else is consumed and ignored.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/async/broadcast.h"
#include "engine/state/provider.h"

namespace velmora {

// The returned code of one pending sign-in: none until the return arrives.
class IntegrationReturnNotifier {
 public:
  const std::optional<std::string>& value() const { return value_; }
  // Emits each new code (an equal code does not emit again).
  engine::Broadcast<std::string>& changes() { return changes_; }
  bool disposed() const { return disposed_; }

 private:
  friend class IntegrationReturn;
  void set(const std::string& code);
  void dispose() { disposed_ = true; }

  std::optional<std::string> value_;
  engine::Broadcast<std::string> changes_;
  bool disposed_ = false;
};

class IntegrationReturn {
 public:
  static constexpr std::string_view kReturnPath = "/settings/integration-return.html";
  static constexpr std::size_t kLongestFragment = 128;

  explicit IntegrationReturn(std::string webAppHost);

  // A new notifier for `state`, replacing (and disposing) one registered earlier under it.
  std::shared_ptr<IntegrationReturnNotifier> begin(const std::string& state);
  void end(const std::string& state);
  // True when `uri` is an integration return (it is then consumed).
  bool receive(std::string_view uri);

 private:
  std::string webAppHost_;
  std::map<std::string, std::shared_ptr<IntegrationReturnNotifier>> pending_;
};

// The process's one registry, which the shell hands return links to and the screens that start a sign-in
// register with; the start-up provides it (a container without one gets a registry of its own that no link
// reaches).
inline const engine::Provider<std::shared_ptr<IntegrationReturn>> integrationReturnProvider{
    "integrationReturnProvider", [](engine::Ref&) { return std::make_shared<IntegrationReturn>(""); }};

}  // namespace velmora
