#ifndef VELMORA_LAUNCHER_MY_APPLICATION_H_
#define VELMORA_LAUNCHER_MY_APPLICATION_H_

// MyApplication: the program's GTK application. It makes the process the single instance of Velmora for the
// logged-in user, opens the one main window with the engine view in it, hands the command-line arguments
// after the program name to the engine as entry arguments and registers the native plugins. A later launch
// only presents the existing window; its command line goes on to the running instance. When the application
// library cannot be started (see engine_project_check_client_library), the first launch logs a warning with
// the reason and ends with status 1 without opening a window, as it does when registration fails.
//
// The window is decorated client-side on every desktop, so that it never wears two title bars: the header
// bar the launcher gives it (hidden at first) stands in for the desktop's title bar wherever the application
// draws none of its own (the application shows it through the window manager plugin in compact windows) and
// when the application cannot start.
//
// The application object owns its copy of the entry arguments; the window belongs to the application's window
// list, and the engine view in it keeps the engine project alive.

#include <gtk/gtk.h>

G_BEGIN_DECLS

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// A new application under the program's application identifier, which also becomes the program name.
MyApplication* my_application_new(void);

G_END_DECLS

#endif  // VELMORA_LAUNCHER_MY_APPLICATION_H_
