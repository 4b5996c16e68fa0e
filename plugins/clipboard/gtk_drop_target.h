#pragma once

// GtkDropTarget: the DropTarget on a widget (the engine view): it accepts URI lists (files from a file
// manager) and text dropped onto it, and announces each drop. When a drag offers both, the URIs are taken.
// The widget is watched, not owned.

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "engine/platform/drop_target.h"

namespace velmora::plugins {

class GtkDropTarget : public engine::platform::DropTarget {
 public:
  explicit GtkDropTarget(GtkWidget* widget);
  ~GtkDropTarget() override;
  GtkDropTarget(const GtkDropTarget&) = delete;
  GtkDropTarget& operator=(const GtkDropTarget&) = delete;

  engine::Broadcast<engine::platform::DropEvent>& drops() override { return drops_; }

  // What a drop of that data announces; called by the drag handler (and by tests).
  void deliverUris(const std::vector<std::string>& uris, int x, int y);
  void deliverText(const std::string& text, int x, int y);

 private:
  static void onDataReceived(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* data, guint info, guint time, gpointer self);
  static void onWidgetDestroyed(GtkWidget* widget, gpointer self);

  GtkWidget* widget_;
  engine::Broadcast<engine::platform::DropEvent> drops_;
};

}  // namespace velmora::plugins
