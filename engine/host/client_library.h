#pragma once

// Loading of the application library, the check of the interface version it was built for, and lookup of its
// entry point.

#include <string>

#include "engine/host/client_context.h"

namespace velmora::engine {

// Opens the library at `path` (every symbol bound now, none of them visible to later libraries) and returns
// its entry point once the library has said that it was built for this host's kClientAbiVersion. Returns
// nullptr and sets `error` to one sentence that names the library and says why when the library cannot be
// opened, lacks the entry point, does not say its version or says another one; nothing of such a library is
// called but its version function. A library once accepted is never closed: the toolkit types and signal
// handlers it registers live as long as the process. Opening it again returns the same library.
ClientEntryFunction loadClientEntry(const std::string& path, std::string& error);

}  // namespace velmora::engine
