// The application's entry point, loaded by the engine host once the plugins are registered. Everything the
// process holds from here on is made by the runtime (clientcore/app/app_runtime.cc): the platform services,
// the provider container, the router, and the start-up sequence that ends with the root screen.

#include <gtkmm/main.h>

#include "clientcore/app/app_runtime.h"
#include "clientcore/app/crash_reporting.h"
#include "clientcore/app/private_folders.h"
#include "clientcore/core/logging/task_failure_logging.h"
#include "engine/host/client_context.h"

// The engine host asks this before it calls the entry point below, and calls it only when the library was
// built for the same version of the engine's interface as the program that loads it.
extern "C" __attribute__((visibility("default"))) int velmora_client_abi_version() {
  return velmora::engine::kClientAbiVersion;
}

extern "C" __attribute__((visibility("default"))) void velmora_client_main(
    velmora::engine::ClientContext* context) {
  Gtk::Main::init_gtkmm_internals();
  // First: a failure that escapes a task from here on reaches the log.
  velmora::installDevLoggerAsTaskFailureHandler();
  // Before any store, log or crash record is opened: none of them is readable by other local users.
  velmora::tightenPrivateFolders();
  // A crash from here on is recorded, and reported at the next start.
  velmora::installCrashReporting();
  velmora::startApplication(*context);
}
