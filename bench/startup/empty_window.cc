// The baseline of the start-up benchmark: a gtkmm window of the program's default size that prints one line
// once its first frame has been drawn, then stays until it is killed.

#include <gtkmm/application.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cstdio>

int main(int argc, char** argv) {
  auto app = Gtk::Application::create(argc, argv, "", Gio::APPLICATION_NON_UNIQUE);
  Gtk::Window window;
  window.set_default_size(1280, 720);
  Gtk::Label label("Velmora");
  window.add(label);
  bool told = false;
  window.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        if (!told) {
          told = true;
          std::fprintf(stderr, "first frame drawn\n");
          std::fflush(stderr);
        }
        return false;
      },
      true);
  window.show_all();
  return app->run(window);
}
