#pragma once

// jobQuoteLoaderProvider: the loader with which the jobs screens' cost estimates (the wizard's review, a
// recipient of the job detail) ask the service for a call's quote, on the session's REST client.
//
//   .loadQuote = container.read(jobQuoteLoaderProvider),

#include <memory>
#include <utility>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/auth/api_client_provider.h"
#include "clientcore/core/views/state/call_quote_preview_controller.h"
#include "engine/state/provider.h"

namespace velmora::jobs {

inline const engine::Provider<CallQuoteLoader> jobQuoteLoaderProvider{
    "jobQuoteLoaderProvider", [](engine::Ref& ref) -> CallQuoteLoader {
      std::shared_ptr<ApiClient> api = ref.watch(apiClientProvider);
      return [api](CallQuoteTarget target, engine::CancelToken cancel) {
        return api->getCallQuote(std::move(target), std::move(cancel));
      };
    }};

}  // namespace velmora::jobs
