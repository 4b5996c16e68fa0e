/*
 * Keeps the application's language state and passes each change on to listeners, preferences, the
 * default formatting locale and the optional channel. After construction, changes go through
 * assign, which resolves the device's languages afresh, stores the state and then emits it.
 * applySideEffects must follow assign, because it reads the effective locale from the stored
 * state. A forced locale makes user choices and device changes leave the state as it is.
 */
#include "clientcore/core/i18n/locale_controller.h"

#include "clientcore/core/i18n/default_formatting_locale.h"
#include "clientcore/core/i18n/device_locales.h"
#include "clientcore/core/i18n/screenshot_locale.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "engine/platform/preferences.h"

namespace velmora::i18n {

namespace {

// Text of nothing but whitespace gives an empty string, which load() treats like a missing
// override.
std::string trim(const std::string& text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

LocaleSources LocaleSources::forProcess() {
  LocaleSources sources;
  sources.forcedLocale = screenshotLocaleOverride();
  // The environment is read again at each call, while the forced locale is read once. The i18n::
  // qualifier is needed because the member of the same name would hide the function here.
  sources.deviceLocales = [] { return i18n::deviceLocales(processEnvironment()); };
  return sources;
}

LocaleController::LocaleController(engine::platform::Preferences* preferences, LocaleSources sources)
    : preferences_(preferences), sources_(std::move(sources)) {
  // The state is filled in directly, without an emit or side effects; load() announces it.
  state_.forced = sources_.forcedLocale;
  state_.locale = sources_.forcedLocale;
  state_.explicitlySet = sources_.forcedLocale.has_value();
  resolveDevice(state_);
}

void LocaleController::resolveDevice(AppLocaleState& state) const {
  // One read of the list feeds both results, so they describe the same moment even if the
  // languages change.
  const std::vector<Locale> list = sources_.deviceLocales ? sources_.deviceLocales() : std::vector<Locale>{};
  state.deviceLocale = resolveSupportedLocale(list);
  state.deviceScreenLocale = resolveLocaleList(list, toolkitLocales());
}

engine::Subscription LocaleController::listen(std::function<void(const AppLocaleState&)> listener) {
  return changes_.listen(std::move(listener));
}

void LocaleController::load() {
  if (state_.forced) {
    // Unchanged apart from the device fields, but assigned so that listeners hear of it.
    assign(state_);
    applySideEffects();
    return;
  }
  if (!preferences_) return;
  if (std::optional<std::string> override = preferences_->getString(kScreenshotLocaleOverrideKey)) {
    const std::string tag = trim(*override);
    if (!tag.empty()) {
      // The override is applied for this run without being written to the stored choice.
      assign(state_.copyWith(nearestSupportedLocale(parseLocaleTag(tag))).withExplicit(true));
      applySideEffects();
      return;
    }
  }
  AppLocaleState next = state_;
  next.locale.reset();
  if (std::optional<std::string> stored = preferences_->getString(kAppLocaleKey);
      stored && !stored->empty()) {
    next.locale = nearestSupportedLocale(parseLocaleTag(*stored));
  }
  next.explicitlySet = preferences_->getBool(kAppLocaleExplicitKey).value_or(false);
  assign(std::move(next));
  applySideEffects();
}

void LocaleController::setUserLocale(const std::optional<Locale>& choice) {
  if (state_.forced) return;
  AppLocaleState next =
      state_.copyWith(choice ? std::optional<Locale>(nearestSupportedLocale(*choice)) : std::nullopt);
  next.explicitlySet = choice.has_value();
  assign(next);
  if (preferences_) {
    if (state_.locale) {
      // Stores the supported locale that was settled on, not the raw choice, so this must come
      // after assign.
      preferences_->setString(kAppLocaleKey, state_.locale->tag());
    } else {
      preferences_->remove(kAppLocaleKey);
    }
    preferences_->setBool(kAppLocaleExplicitKey, choice.has_value());
  }
  applySideEffects(!choice.has_value());
}

void LocaleController::mirrorDeviceLocale(const Locale& deviceFirst) {
  if (state_.forced) {
    applySideEffects();
    return;
  }
  if (!state_.locale) {
    assign(state_);
    applySideEffects();
    return;
  }
  std::optional<Locale> match = matchSupportedLocale(deviceFirst);
  // Resolves into a copy, so state_ stays untouched and nothing is emitted if the mirrored locale
  // turns out the same.
  AppLocaleState current = state_;
  resolveDevice(current);
  // Falls back to the whole device list when its first language has no supported match.
  const Locale mirrored = match ? *match : current.deviceLocale;
  if (!(mirrored == *state_.locale)) {
    assign(state_.copyWith(mirrored));
    if (preferences_) preferences_->setString(kAppLocaleKey, mirrored.tag());
  }
  applySideEffects();
}

// Takes the state by value, which lets callers pass state_ itself while it is being replaced.
void LocaleController::assign(AppLocaleState next) {
  resolveDevice(next);
  state_ = std::move(next);
  changes_.emit(state_);
}

void LocaleController::applySideEffects(bool clearAppLanguage) {
  const std::string tag = effectiveLocale().tag();
  setDefaultFormattingLocale(tag);
  if (sources_.channel) {
    const bool followSystem = state_.followsDevice();
    // The clear request goes out only while following the device: setUserLocale with no choice
    // asks for it, whereas mirrorDeviceLocale leaves it false.
    sources_.channel({tag, followSystem, followSystem && clearAppLanguage});
  }
}

}  // namespace velmora::i18n
