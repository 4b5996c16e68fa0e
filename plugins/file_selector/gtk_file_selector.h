#pragma once

// GtkFileSelector: the FileSelector on GtkFileChooserNative (the desktop portal's dialog where there is one,
// GTK's own file chooser otherwise), modal for the window of an anchor widget (the engine view). The anchor
// is watched, not owned; without it the dialogs have no parent.

#include <gtk/gtk.h>

#include "engine/platform/file_selector.h"

namespace velmora::plugins {

class GtkFileSelector : public engine::platform::FileSelector {
 public:
  explicit GtkFileSelector(GtkWidget* anchor);
  ~GtkFileSelector() override;
  GtkFileSelector(const GtkFileSelector&) = delete;
  GtkFileSelector& operator=(const GtkFileSelector&) = delete;

  engine::Task<std::optional<std::string>> openFile(engine::platform::FileDialogRequest request) override;
  engine::Task<std::optional<std::string>> saveFile(engine::platform::FileDialogRequest request) override;

 private:
  engine::Task<std::optional<std::string>> run(GtkFileChooserAction action,
                                               engine::platform::FileDialogRequest request);
  GtkWindow* parentWindow() const;

  GtkWidget* anchor_;
};

}  // namespace velmora::plugins
