/*
 * Writes a bus configuration into the caller's folder, launches dbus-daemon on it and keeps the
 * address that the daemon prints. The constructor blocks until that line arrives, so clients can
 * connect as soon as the object exists. The destructor kills the daemon, and the configuration
 * file stays in the folder.
 */
#include "tests/launcher/private_bus.h"

#include <glib.h>

#include <stdexcept>

namespace velmora::testing {

namespace {

std::string configuration(const std::optional<std::string>& refusedName) {
  std::string text =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:tmpdir=/tmp</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n";
  // The daemon applies mandatory policies after the default one, so this deny overrides the allow
  // for all names above.
  if (refusedName) {
    g_autofree char* escaped = g_markup_escape_text(refusedName->c_str(), -1);
    text +=
        std::string("  <policy context=\"mandatory\">\n    <deny own=\"") + escaped + "\"/>\n  </policy>\n";
  }
  return text + "</busconfig>\n";
}

}  // namespace

PrivateBus::PrivateBus(const std::string& folder, std::optional<std::string> refusedName) {
  g_autofree char* path = g_build_filename(folder.c_str(), "bus.conf", nullptr);
  std::string text = configuration(refusedName);
  g_autoptr(GError) error = nullptr;
  if (!g_file_set_contents(path, text.c_str(), -1, &error)) throw std::runtime_error(error->message);
  g_autofree char* configArgument = g_strconcat("--config-file=", path, nullptr);
  // With --nofork the daemon stays the direct child that the destructor kills; --print-address=1
  // sends the address to the piped stdout.
  daemon_ = g_subprocess_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error, "dbus-daemon", configArgument, "--nofork", "--print-address=1", nullptr);
  if (!daemon_) throw std::runtime_error(std::string("cannot start dbus-daemon: ") + error->message);
  g_autoptr(GDataInputStream) out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
  g_autofree char* line = g_data_input_stream_read_line(out, nullptr, nullptr, &error);
  if (!line) throw std::runtime_error("dbus-daemon printed no address");
  // Strips in place and copies the text into the member before `line` is freed.
  address_ = g_strstrip(line);
}

PrivateBus::~PrivateBus() {
  if (!daemon_) return;
  g_subprocess_force_exit(daemon_);
  // Returns once the killed daemon has ended, so none outlives the object.
  g_subprocess_wait(daemon_, nullptr, nullptr);
  g_object_unref(daemon_);
}

}  // namespace velmora::testing
