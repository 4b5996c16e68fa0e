// The application library of the host's tests. What it does is chosen by its first entry argument:
//   "label" ...       puts a label root that describes what the context gave it
//   "replace" ...     puts one root and at once a second one (the described label)
//   "throw"           fails before putting a root
//   "throw-late"      puts a root, then fails
//   "no-root"         puts nothing
//   "fields"          puts a row of two text fields named "first" and "second"
// The description reads "arguments=<a|b|...>;probe=<name or none>;window=<yes|no>".
// It is built once for each interface version it may say it has (tests/engine/host/CMakeLists.txt); the host
// must call the entry point of none but the one built for its own.

#include <gtk/gtk.h>

#include <stdexcept>
#include <string>

#include "engine/host/client_context.h"
#include "tests/engine/host/host_probe.h"

namespace {

std::string describe(velmora::engine::ClientContext& context) {
  std::string text = "arguments=";
  const auto& arguments = context.entryArguments();
  for (size_t i = 0; i < arguments.size(); ++i) text += (i ? "|" : "") + arguments[i];
  auto probe = context.services().get<velmora::engine::testing::HostProbe>();
  text += ";probe=" + (probe ? probe->name() : std::string("none"));
  text += std::string(";window=") + (context.window() ? "yes" : "no");
  return text;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  const auto& arguments = context->entryArguments();
  std::string mode = arguments.empty() ? "label" : arguments.front();
  if (mode == "throw") throw std::runtime_error("the test application refuses to start");
  if (mode == "no-root") return;
  if (mode == "fields") {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    for (const char* name : {"first", "second"}) {
      GtkWidget* field = gtk_entry_new();
      gtk_widget_set_name(field, name);
      gtk_container_add(GTK_CONTAINER(row), field);
    }
    gtk_widget_show_all(row);
    context->setRoot(row);
    return;
  }
  if (mode == "replace") context->setRoot(gtk_label_new("first root"));
  context->setRoot(gtk_label_new(describe(*context).c_str()));
  if (mode == "throw-late") throw std::runtime_error("the test application failed after its root");
}
