#pragma once

// VoiceSampleFiles: the voice previews of the AI voice page, fetched from the service's content host into
// a private temporary folder (removed with the object) so the platform's player can play them. Each voice is
// fetched once per page; the name goes into the address as one percent-encoded segment, and the client takes
// the service's origin guard, so a preview is fetched only over https (plain http only from loopback) and
// never from another origin.
//
//   VoiceSampleFiles samples(container.read(voiceSampleOriginProvider));
//   std::string file = co_await samples.fileFor("Puck");      // throws when the fetch fails

#include <map>
#include <memory>
#include <string>

#include "clientcore/core/utils/temporary_folder.h"
#include "engine/async/task.h"
#include "engine/http/http_client.h"

namespace velmora::settings {

class VoiceSampleFiles {
 public:
  explicit VoiceSampleFiles(std::string origin);

  const std::string& origin() const { return origin_; }
  // The preview's address (for the log).
  std::string urlOf(const std::string& name) const;
  engine::Task<std::string> fileFor(std::string name);

 private:
  std::string origin_;
  std::unique_ptr<engine::http::HttpClient> client_;
  std::unique_ptr<utils::TemporaryFolder> folder_;
  std::map<std::string, std::string> files_;
};

}  // namespace velmora::settings
