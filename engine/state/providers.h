#pragma once

// Everything of the provider container in one include, for the files that declare or use providers.

#include "engine/state/async_value.h"
#include "engine/state/future_provider.h"
#include "engine/state/notifier.h"
#include "engine/state/notifier_provider.h"
#include "engine/state/override.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/provider_errors.h"
#include "engine/state/provider_family.h"
#include "engine/state/ref.h"
#include "engine/state/reset_set.h"
#include "engine/state/state_provider.h"
#include "engine/state/stream_provider.h"
