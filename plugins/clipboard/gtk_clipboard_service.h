#pragma once

// GtkClipboardService: the Clipboard on GTK's CLIPBOARD selection. What the application puts there is served
// by this process for as long as it owns the selection; clear() gives up only what the application put there
// itself (another program's content is not ours to remove).

#include <gtk/gtk.h>

#include "engine/platform/clipboard.h"

namespace velmora::plugins {

class GtkClipboardService : public engine::platform::Clipboard {
 public:
  GtkClipboardService();

  engine::Task<std::optional<std::string>> readText() override;
  void setText(std::string text) override;
  void setHtml(std::string html, std::string plainText) override;
  void clear() override;

 private:
  GtkClipboard* clipboard_;
};

}  // namespace velmora::plugins
