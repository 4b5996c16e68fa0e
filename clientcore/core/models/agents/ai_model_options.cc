/*
 * Reads the model catalogue from JSON and works out which model and voice a stored selection leads
 * to. Reading runs top down: the response reader builds the options, each option reader builds its
 * voices, and entries whose id is empty are dropped on the way. Questions about a selection go
 * through resolve, which falls back to the default option, and the voice rules then run on the
 * option it returns. The option and voice pointers point into the response's own vectors, so they
 * hold only while that response lives unchanged. Constant tables serve callers that have no
 * catalogue or only a language tag.
 */
#include "clientcore/core/models/agents/ai_model_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/http/uri_encoding.h"
#include "engine/json/json_reader.h"

namespace velmora {

namespace {

// A member without a value reads as empty text, so the callers test empty() instead of carrying an
// optional.
std::string textOr(const engine::JsonReader& in, std::string_view key) {
  return in.optional<std::string>(key).value_or("");
}

// The elements of a list member that may be absent or null; any other type fails the reading.
std::vector<engine::JsonReader> listOf(const engine::JsonReader& in, std::string_view key) {
  const std::optional<engine::JsonReader> list = in.optionalMember(key);
  if (!list) return {};
  if (!list->isArray()) list->fail("expected a list");
  return list->elements();
}

// A whole number, a finite number truncated toward zero, or a text holding an integer; 0 otherwise.
std::int64_t creditRate(const nlohmann::json* value) {
  // A null pointer stands for an absent member.
  if (!value) return 0;
  if (value->is_number_integer()) {
    // The library counts unsigned numbers as integers too, so they are split off here. A value
    // above 2^63 - 1 gives 0, because the cast would turn it into a negative rate.
    if (value->is_number_unsigned()) {
      const auto n = value->get<std::uint64_t>();
      return n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? static_cast<std::int64_t>(n)
                 : 0;
    }
    return value->get<std::int64_t>();
  }
  if (value->is_number_float()) {
    // Truncation drops the fraction on both sides of zero: 2.9 gives 2 and -2.9 gives -2.
    const double n = std::trunc(value->get<double>());
    // Casting a double outside the target range is undefined, so the bounds sit just inside the
    // 64-bit limits of about 9.22e18. Infinity and NaN are caught by isfinite.
    if (!std::isfinite(n) || n < -9.2e18 || n > 9.2e18) return 0;
    return static_cast<std::int64_t>(n);
  }
  if (value->is_string()) {
    const std::string& text = value->get_ref<const std::string&>();
    std::int64_t n = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, n);
    // The whole text must be consumed: "12" gives 12, while "12.5", " 12", "+12", an empty text
    // and a number too large for 64 bits all give 0.
    return error == std::errc() && at == end ? n : 0;
  }
  return 0;
}

// The order here is the order fallbackGeminiVoices returns. The array size must follow the number
// of names: a size too small does not compile, and one too large adds empty names at the end.
const std::array<std::string_view, 30> kFallbackNames = {
    "Achernar", "Achird",     "Algenib",     "Algieba",      "Alnilam",   "Aoede",
    "Autonoe",  "Callirrhoe", "Charon",      "Despina",      "Enceladus", "Erinome",
    "Fenrir",   "Gacrux",     "Iapetus",     "Kore",         "Laomedeia", "Leda",
    "Orus",     "Puck",       "Pulcherrima", "Rasalgethi",   "Sadachbia", "Sadaltager",
    "Schedar",  "Sulafat",    "Umbriel",     "Vindemiatrix", "Zephyr",    "Zubenelgenubi"};

struct Recommendation {
  std::string_view language;
  std::string_view voice;
};
// The keys must be lower case without a region, since recommendedVoiceForLocale lowers and cuts
// the tag before it compares. Each voice here also stands in kFallbackNames.
constexpr std::array<Recommendation, 9> kRecommended{{{"en", "Puck"},
                                                      {"es", "Aoede"},
                                                      {"fr", "Callirrhoe"},
                                                      {"de", "Charon"},
                                                      {"pt", "Laomedeia"},
                                                      {"tr", "Sulafat"},
                                                      {"ja", "Kore"},
                                                      {"zh", "Despina"},
                                                      {"ar", "Achernar"}}};

}  // namespace

AIVoiceOption AIVoiceOption::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  AIVoiceOption voice;
  voice.name = textOr(in, "name");
  voice.displayName = textOr(in, "display_name");
  if (voice.displayName.empty()) voice.displayName = voice.name;
  // Read from the raw JSON, so a value of another type counts as no preview instead of failing the
  // whole catalogue as a wrong text member does.
  const nlohmann::json* sample = json.contains("sample") ? &json.at("sample") : nullptr;
  voice.sample = sample && sample->is_boolean() && sample->get<bool>();
  return voice;
}

AIModelOption AIModelOption::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  AIModelOption option;
  option.model = textOr(in, "model");
  option.provider = textOr(in, "provider");
  option.displayName = textOr(in, "display_name");
  if (option.displayName.empty()) option.displayName = option.model;
  (void)in.optional<std::string>("usage_mode");
  // As with a voice's sample flag, only a real true counts; the text "true" or the number 1 reads
  // as false.
  const auto flag = json.find("default");
  option.isDefault = flag != json.end() && flag->is_boolean() && flag->get<bool>();
  for (const engine::JsonReader& element : listOf(in, "voices")) {
    // Skipped here because the voice reader fails on anything but an object, which would lose the
    // whole answer for one element.
    if (!element.isObject()) continue;
    AIVoiceOption voice = AIVoiceOption::fromJson(element.raw());
    if (!voice.name.empty()) option.voices.push_back(std::move(voice));
  }
  // Not compared with the voices just read, so reconcileVoice can return a name that the list does
  // not hold.
  option.defaultVoice = textOr(in, "default_voice");
  const auto rate = json.find("hold_credits_per_minute");
  option.holdCreditsPerMinute = creditRate(rate == json.end() ? nullptr : &*rate);
  return option;
}

// The match is exact, including case, and the first of several equal names wins.
const AIVoiceOption* AIModelOption::voice(std::string_view name) const {
  const auto found =
      std::find_if(voices.begin(), voices.end(), [name](const AIVoiceOption& v) { return v.name == name; });
  return found == voices.end() ? nullptr : &*found;
}

// An empty name means "use the default", so it does not count as offered even if an option built
// by hand holds a voice without a name.
bool AIModelOption::hasVoice(std::string_view name) const { return !name.empty() && voice(name) != nullptr; }

// With voices Kore and Puck and default Puck, "Kore" stays and "Leda" becomes "Puck"; without a
// default voice "Leda" becomes "Kore", the first in the list.
std::string AIModelOption::reconcileVoice(std::string_view current) const {
  if (current.empty()) return {};
  if (hasVoice(current)) return std::string(current);
  if (!defaultVoice.empty()) return defaultVoice;
  return voices.empty() ? std::string() : voices.front().name;
}

AIModelsResponse AIModelsResponse::fromJson(const nlohmann::json& json) {
  const engine::JsonReader in(json);
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("service");
  AIModelsResponse response;
  response.selected = textOr(in, "selected");
  for (const engine::JsonReader& element : listOf(in, "options")) {
    if (!element.isObject()) continue;
    AIModelOption option = AIModelOption::fromJson(element.raw());
    // An option without a model id could not be found by option(), yet could still become the
    // default, so it is left out.
    if (!option.model.empty()) response.options.push_back(std::move(option));
  }
  return response;
}

const AIModelOption* AIModelsResponse::option(std::string_view model) const {
  if (model.empty()) return nullptr;
  const auto found = std::find_if(options.begin(), options.end(),
                                  [model](const AIModelOption& o) { return o.model == model; });
  return found == options.end() ? nullptr : &*found;
}

const AIModelOption* AIModelsResponse::defaultOption() const {
  const auto found =
      std::find_if(options.begin(), options.end(), [](const AIModelOption& o) { return o.isDefault; });
  if (found != options.end()) return &*found;
  return options.empty() ? nullptr : &options.front();
}

// Only one candidate is looked up. With an empty model, inherited "m2" and selected "m1", the
// search is for "m2"; if the catalogue lacks it, the default option is used and "m1" is not tried.
const AIModelOption* AIModelsResponse::resolve(std::string_view model, std::string_view inherited) const {
  const std::string_view wanted = !model.empty() ? model : !inherited.empty() ? inherited : selected;
  const AIModelOption* found = option(wanted);
  return found ? found : defaultOption();
}

std::string AIModelsResponse::reconcileVoice(std::string_view model, std::string_view voice,
                                             std::string_view inherited) const {
  const AIModelOption* resolved = resolve(model, inherited);
  // Without any option there is nothing to check the voice against, so it is returned unchanged.
  return resolved ? resolved->reconcileVoice(voice) : std::string(voice);
}

std::optional<std::pair<std::string, std::string>> AIModelsResponse::displayNames(
    std::string_view model, std::string_view voice) const {
  const AIModelOption* resolved = resolve(model);
  if (!resolved) return std::nullopt;
  // An empty voice shows the model's default voice. A name the option does not offer is shown as
  // it stands, so an old selection still has a label.
  const std::string name = voice.empty() ? resolved->defaultVoice : std::string(voice);
  const AIVoiceOption* offered = resolved->voice(name);
  return std::make_pair(resolved->displayName, offered ? offered->displayName : name);
}

std::span<const AIVoiceOption> fallbackGeminiVoices() {
  // Built once on the first call and kept for the rest of the program, which is what lets the
  // returned span outlive the call.
  static const std::vector<AIVoiceOption> voices = [] {
    std::vector<AIVoiceOption> out;
    for (std::string_view name : kFallbackNames) {
      out.push_back({.name = std::string(name), .displayName = std::string(name), .sample = true});
    }
    return out;
  }();
  return voices;
}

bool isGeminiOrDefaultModel(std::string_view model) { return model.empty() || model.starts_with("gemini"); }

std::vector<AIVoiceOption> voicesFor(const AIModelsResponse* response, std::string_view model,
                                     std::string_view inherited) {
  if (response) {
    // A catalogue with at least one option decides alone: if the resolved option has no voices,
    // the result is empty and the fallback list is not used.
    if (const AIModelOption* resolved = response->resolve(model, inherited)) return resolved->voices;
  }
  // The model goes before the inherited one, as in resolve; if both are empty, the fallback voices
  // apply.
  if (isGeminiOrDefaultModel(model.empty() ? inherited : model)) {
    const std::span<const AIVoiceOption> fallback = fallbackGeminiVoices();
    return {fallback.begin(), fallback.end()};
  }
  return {};
}

std::optional<std::string> recommendedVoiceForLocale(std::string_view tag) {
  if (tag.empty()) return std::nullopt;
  // Without a separator find_first_of gives npos and substr keeps the whole tag. "PT_br" is cut to
  // "PT" and then lowered to "pt"; "-US" leaves an empty language, which matches no row.
  std::string language(tag.substr(0, tag.find_first_of("-_")));
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 can be as plain char.
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const Recommendation& row : kRecommended) {
    if (row.language == language) return std::string(row.voice);
  }
  return std::nullopt;
}

// Only the name is encoded, so the slashes of the prefix stay separators. voiceSampleUrl puts the
// origin in front unchanged, so a trailing "/" there would be doubled.
std::string voiceSamplePath(std::string_view name) {
  return "/voice-samples/" + engine::http::encodePathSegment(name) + ".mp3";
}

std::string voiceSampleUrl(std::string_view origin, std::string_view name) {
  return std::string(origin) + voiceSamplePath(name);
}

}  // namespace velmora
