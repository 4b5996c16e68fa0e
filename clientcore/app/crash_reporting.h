#pragma once

// The process's crash reporting: the fatal handlers that record a crash in the application's folder
// (core/apm/crash_reports.h), and GLib's handler of the exceptions that escape a callback of the main loop
// (a GTK signal handler, an idle or timeout callback), which reports each one and lets the loop go on.

#include <sigc++/connection.h>

namespace velmora {

// GLib's handler of escaping exceptions; the connection removes it again.
sigc::connection installCallbackExceptionReporting();

// Both, once, at the very start of the process.
void installCrashReporting();

}  // namespace velmora
