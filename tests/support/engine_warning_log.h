#pragma once

// EngineWarningLog: the warnings the engine writes to GLib's log ("velmora-engine" domain) for the life of
// the object, so that a test can check what was reported.

#include <glib.h>

#include <string>
#include <vector>

namespace velmora::testing {

class EngineWarningLog {
 public:
  EngineWarningLog() {
    handler_ = g_log_set_handler("velmora-engine", G_LOG_LEVEL_WARNING, &EngineWarningLog::collect, this);
  }
  ~EngineWarningLog() { g_log_remove_handler("velmora-engine", handler_); }
  EngineWarningLog(const EngineWarningLog&) = delete;
  EngineWarningLog& operator=(const EngineWarningLog&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  static void collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
    static_cast<EngineWarningLog*>(self)->lines_.emplace_back(message);
  }
  guint handler_ = 0;
  std::vector<std::string> lines_;
};

}  // namespace velmora::testing
