#include "engine/host/client_library.h"

#include <dlfcn.h>

namespace velmora::engine {

ClientEntryFunction loadClientEntry(const std::string& path, std::string& error) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = reason ? reason : "the library could not be opened";
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(handle, kClientEntrySymbol);
  const char* reason = dlerror();
  if (reason || !symbol) {
    error = reason ? reason : std::string(kClientEntrySymbol) + " is null in " + path;
    dlclose(handle);
    return nullptr;
  }
  return reinterpret_cast<ClientEntryFunction>(symbol);
}

}  // namespace velmora::engine
