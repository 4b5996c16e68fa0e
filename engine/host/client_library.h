#pragma once

// Loading of the application library and lookup of its entry point.

#include <string>

#include "engine/host/client_context.h"

namespace velmora::engine {

// Opens the library at `path` (every symbol bound now, none of them visible to later libraries) and returns
// its entry point. Returns nullptr and sets `error` to the loader's reason when the library cannot be opened
// or lacks the entry point. A library once opened is never closed: the toolkit types and signal handlers it
// registers live as long as the process.
ClientEntryFunction loadClientEntry(const std::string& path, std::string& error);

}  // namespace velmora::engine
