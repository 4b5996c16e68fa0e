#pragma once

// The AI models and voices the service offers per service ("ai_live" for the assistant, "receptionist",
// "job_call"), as GET "/me/ai-models?service=..." answers them, and the rules that turn a stored selection
// (a model id and a voice name, each empty for "use the default") into the effective model and voice.
//
//   AIModelsResponse models = AIModelsResponse::fromJson(body);        // JsonDecodeError on a bad answer
//   const AIModelOption* used = models.resolve(agent.aiModel);          // null only for an empty catalogue
//   voice = models.reconcileVoice(newModel, voice);                     // keep the voice across a change
//
// Nothing here is written back: selections travel as plain "ai_model" and "ai_voice" texts in the callers'
// own request bodies.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

struct AIVoiceOption {
  std::string name;
  std::string displayName;  // the name when the service gives none
  bool sample = false;      // a recorded preview exists

  static AIVoiceOption fromJson(const nlohmann::json& json);
  bool operator==(const AIVoiceOption&) const = default;
};

struct AIModelOption {
  std::string model;
  std::string provider;
  std::string displayName;  // the model id when the service gives none
  bool isDefault = false;
  std::vector<AIVoiceOption> voices;
  std::string defaultVoice;
  std::int64_t holdCreditsPerMinute = 0;

  static AIModelOption fromJson(const nlohmann::json& json);
  bool operator==(const AIModelOption&) const = default;

  const AIVoiceOption* voice(std::string_view name) const;
  bool hasVoice(std::string_view name) const;
  bool isGemini() const { return provider == "gemini"; }
  // The voice to keep on this model: empty stays empty, an offered voice stays, else the model's default
  // voice, else its first voice, else empty.
  std::string reconcileVoice(std::string_view voice) const;
};

struct AIModelsResponse {
  std::string selected;  // the service's own selection for this service
  std::vector<AIModelOption> options;

  // Fails with engine::JsonDecodeError when the body is no object, "options" or "voices" is no list, or a
  // text member holds another type. Non-object elements and entries without an id are left out.
  static AIModelsResponse fromJson(const nlohmann::json& json);
  bool operator==(const AIModelsResponse&) const = default;

  const AIModelOption* option(std::string_view model) const;
  // The first option marked default, else the first option.
  const AIModelOption* defaultOption() const;
  // The effective option of a stored model: the stored one, else (empty) the inherited one, else (empty)
  // the service's selection; an id the catalogue lacks gives the default option. Null only when empty.
  const AIModelOption* resolve(std::string_view model, std::string_view inherited = {}) const;
  std::string reconcileVoice(std::string_view model, std::string_view voice,
                             std::string_view inherited = {}) const;
  // (model display name, voice display name) of a stored selection; nothing for an empty catalogue.
  std::optional<std::pair<std::string, std::string>> displayNames(std::string_view model,
                                                                  std::string_view voice) const;
};

// The voices that stand in for a Gemini model's (or the default model's) when the catalogue has none.
std::span<const AIVoiceOption> fallbackGeminiVoices();

// True for an empty id and for ids that begin with "gemini".
bool isGeminiOrDefaultModel(std::string_view model);

// The voices offered for a selection: the resolved option's when the catalogue (`response`, null while it
// is not loaded) has one; else the fallback voices for an empty or "gemini" model (or inherited model);
// else none.
std::vector<AIVoiceOption> voicesFor(const AIModelsResponse* response, std::string_view model,
                                     std::string_view inherited = {});

// The voice recommended for a UI language ("pt-BR" -> "Laomedeia"), or nothing.
std::optional<std::string> recommendedVoiceForLocale(std::string_view tag);

// The preview address of a voice: `origin` (no trailing "/"), "/voice-samples/", the name as one
// percent-encoded path segment, ".mp3".
std::string voiceSampleUrl(std::string_view origin, std::string_view name);
// The path of that address below the origin.
std::string voiceSamplePath(std::string_view name);

}  // namespace velmora
