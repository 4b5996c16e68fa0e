/*
 * Sorts an exception that escaped a callback by type: a Glib::Exception is logged and captured
 * here, everything else goes to the crash module.
 */
#include "clientcore/app/crash_reporting.h"

#include <glibmm/exception.h>
#include <glibmm/exceptionhandler.h>

#include <exception>
#include <string>

#include "clientcore/core/apm/apm_service.h"
#include "clientcore/core/apm/crash_reports.h"
#include "clientcore/core/apm/reporting_client.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

sigc::connection installCallbackExceptionReporting() {
  // A normal return tells glibmm that the exception is handled; left unhandled, it would abort the
  // process.
  return Glib::add_exception_handler([] {
    constexpr const char* kMechanism = "glib.callback";
    try {
      // glibmm calls the handler inside its own catch block, so a bare throw recovers the
      // exception with its type.
      throw;
    } catch (const Glib::Exception& error) {
      // GLib's own errors are no std::exception: their text is read here.
      const std::string text = error.what();
      devError("An exception escaped a main-loop callback",
               {.payload = {{"type", "Glib::Exception"}}, .error = text});
      // With no client, the log entry above is the only record.
      if (ReportingClient* client = APMService::instance().client())
        client->captureException("Glib::Exception", text, kMechanism, false);
    } catch (...) {
      crash::reportEscapedException(std::current_exception(), kMechanism);
    }
  });
}

void installCrashReporting() {
  crash::installFatalHandlers(crash::defaultFolder());
  // Kept for the life of the process.
  (void)installCallbackExceptionReporting();
}

}  // namespace velmora
