#pragma once

// The AI model and voice catalogue of one service (AIModelsResponse of GET "/me/ai-models"):
//
//   aiModelOptionsProvider(service)   one member per service name ("ai_live", "receptionist", "job_call"),
//                                     shared by every screen that watches the same service and dropped when
//                                     nobody does; a failed request or an answer that does not read is its
//                                     error state
//   voiceSampleOriginProvider         the origin the voice previews are fetched from (the content host;
//                                     tests point it at the fake service)
//
// A save or test call that carried a model or voice and failed calls invalidateAIModelOptionsOnRefusal
// before it shows the error: a refused selection reloads every service's catalogue, so the pickers offer
// what the service offers now.
//
//   const engine::AsyncValue<AIModelsResponse>& models = ref.watch(aiModelOptionsProvider("receptionist"));

#include <exception>
#include <string>

#include "clientcore/core/models/agents/ai_model_options.h"
#include "engine/async/task.h"
#include "engine/state/provider.h"
#include "engine/state/provider_container.h"
#include "engine/state/provider_family.h"

namespace velmora {

inline constexpr std::string_view kAssistantAIService = "ai_live";
inline constexpr std::string_view kReceptionistAIService = "receptionist";
inline constexpr std::string_view kJobCallAIService = "job_call";

namespace detail {
engine::Task<AIModelsResponse> loadAIModelOptions(engine::Ref& ref, const std::string& service);
std::string defaultVoiceSampleOrigin(engine::Ref& ref);
}  // namespace detail

inline const engine::FutureProviderFamily<AIModelsResponse, std::string> aiModelOptionsProvider{
    "aiModelOptionsProvider", detail::loadAIModelOptions, engine::autoDispose};

inline const engine::Provider<std::string> voiceSampleOriginProvider{"voiceSampleOriginProvider",
                                                                     detail::defaultVoiceSampleOrigin};

// Reloads every member when `error` is the service refusing an AI model or voice; nothing otherwise.
// Answers whether it did.
bool invalidateAIModelOptionsOnRefusal(engine::ProviderContainer& container, const std::exception_ptr& error);

}  // namespace velmora
