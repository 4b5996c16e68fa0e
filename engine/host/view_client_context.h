#pragma once

// ViewClientContext: the ClientContext that an engine view hands to the application's entry point. It is
// owned by the view and lives as long as it; it shares the view's services table and forwards root changes to
// it.

#include <memory>
#include <string>
#include <vector>

#include "engine/host/client_context.h"
#include "engine/host/engine_host.h"

namespace velmora::engine {

class ViewClientContext final : public ClientContext {
 public:
  ViewClientContext(EngineView* view, std::vector<std::string> entryArguments,
                    std::shared_ptr<PlatformServices> services);

  const std::vector<std::string>& entryArguments() const override { return entryArguments_; }
  PlatformServices& services() override { return *services_; }
  void setRoot(GtkWidget* root) override;
  GtkWindow* window() const override;

 private:
  EngineView* view_;  // owns this context
  std::vector<std::string> entryArguments_;
  std::shared_ptr<PlatformServices> services_;
};

}  // namespace velmora::engine
