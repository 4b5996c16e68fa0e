#include "clientcore/core/navigation/app_navigation.h"

namespace velmora {

int primaryTabForPath(std::string_view path) {
  path = path.substr(0, path.find_first_of("?#"));
  if (path == "/build" || path.starts_with("/build/")) return static_cast<int>(PrimaryTab::build);
  if (path == "/phone") return static_cast<int>(PrimaryTab::phone);
  if (path == "/profile") return static_cast<int>(PrimaryTab::you);
  return static_cast<int>(PrimaryTab::activity);
}

}  // namespace velmora
