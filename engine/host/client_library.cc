#include "engine/host/client_library.h"

#include <dlfcn.h>

namespace velmora::engine {

namespace {

// The symbol's address, or nullptr with the loader's reason in `reason`.
void* findSymbol(void* handle, const char* name, std::string& reason) {
  dlerror();
  void* symbol = dlsym(handle, name);
  const char* loaderReason = dlerror();
  if (loaderReason) {
    reason = loaderReason;
    return nullptr;
  }
  if (!symbol) reason = std::string(name) + " is null";
  return symbol;
}

// Why the library cannot be started with this host, or empty when it can.
std::string versionMismatch(void* handle) {
  std::string reason;
  void* symbol = findSymbol(handle, kClientAbiVersionSymbol, reason);
  // A build from before the version existed, or a library that is no application of this program.
  if (!symbol) {
    return "it does not say which version of the engine's interface it was built for (" + reason +
           "), so it comes from another build than this program";
  }
  int version = reinterpret_cast<ClientAbiVersionFunction>(symbol)();
  if (version == kClientAbiVersion) return {};
  return "it was built for version " + std::to_string(version) +
         " of the engine's interface, and this program for version " + std::to_string(kClientAbiVersion) +
         "; a program and its application library must come from the same build";
}

}  // namespace

ClientEntryFunction loadClientEntry(const std::string& path, std::string& error) {
  const std::string intro = "Cannot load the application library " + path + ": ";
  dlerror();
  // Lazily: the library and those that come with it (ICU, protobuf, librsvg, ...) bind their calls as they
  // make them, as the program's own do, which takes a good part of the load off the start. Its data
  // references are bound here whatever the mode, a library linked to bind everything at load (-z now) fails
  // here on any missing symbol, and one from another build is refused by the version check below.
  void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) {
    const char* reason = dlerror();
    error = intro + (reason ? reason : "the library could not be opened");
    return nullptr;
  }
  std::string reason;
  void* entry = findSymbol(handle, kClientEntrySymbol, reason);
  if (entry) reason = versionMismatch(handle);
  if (!entry || !reason.empty()) {
    error = intro + reason;
    dlclose(handle);
    return nullptr;
  }
  return reinterpret_cast<ClientEntryFunction>(entry);
}

}  // namespace velmora::engine
