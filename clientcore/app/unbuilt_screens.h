#pragma once

// The screens the route table names that no feature builds yet. Each shows its placeholder page, titled with
// its key's name, like any screen without a registered builder; this list is what tells those apart from a
// screen whose feature forgot to register it (the route table's test holds the two in step). A feature that
// builds one of them registers it and takes it off the list.

#include <span>

#include "clientcore/core/navigation/screen_key.h"

namespace velmora {

std::span<const ScreenKey> unbuiltScreens();

}  // namespace velmora
