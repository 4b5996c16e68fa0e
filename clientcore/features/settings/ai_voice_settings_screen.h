#pragma once

// AIVoiceSettingsScreen: the assistant's own AI model and voice ("ai_live" catalogue), which receptionists
// and call jobs that keep their pickers' default inherit. The model field lists the catalogue's models; the
// voice list offers each voice of the chosen model (the fallback voices while the catalogue failed), badges
// the one recommended for the UI language and the model's default, and plays a voice's preview. A pick is
// saved at once as {"ai_model", "ai_voice"} on the profile through ProfileSettingsNotifier; a model change
// carries the voice over (or to the model's default voice) in the same save. The selection shown is the
// profile's; a refused save keeps it as it was and, for a refused model or voice, reloads every catalogue.

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>

#include <memory>
#include <optional>
#include <string>

#include "clientcore/core/i18n/locale.h"
#include "clientcore/core/models/agents/ai_model_options.h"
#include "clientcore/core/views/settings_page.h"
#include "clientcore/core/widgets/after_layout.h"
#include "clientcore/features/settings/state/profile_settings_state.h"
#include "clientcore/features/settings/state/voice_sample_files.h"
#include "engine/async/alive_token.h"
#include "engine/async/coalesced_idle.h"
#include "engine/async/subscription.h"
#include "engine/async/task.h"
#include "engine/platform/audio_player.h"
#include "engine/state/async_value.h"
#include "engine/state/provider_container.h"
#include "engine/state/ref.h"

namespace velmora::settings {

class AIVoiceSettingsScreen : public SettingsPage {
 public:
  static constexpr std::string_view kDefaultVoice = "Puck";
  static constexpr std::string_view kLogName = "AIVoice";

  AIVoiceSettingsScreen(std::shared_ptr<const AppLocalizations> texts, RouteContext context,
                        engine::ProviderContainer& container);
  ~AIVoiceSettingsScreen() override;

  // The profile's voice (kDefaultVoice when it names none) and model.
  std::string selectedVoice() const;
  std::string selectedModel() const;
  const std::optional<std::string>& playingVoice() const { return playingVoice_; }
  // A pick is on its way.
  bool saving() const;

 private:
  void render();
  void renderSoon();
  void renderLoading();
  void renderPage();
  Gtk::Widget* voiceRow(const AIVoiceOption& voice, bool anySample,
                        const std::optional<std::string>& recommended, const std::string& languageName,
                        const std::string& defaultVoice);
  void scrollToSelected();
  void modelPicked(Gtk::ComboBoxText* field);

  engine::Task<void> save(std::string model, std::string voice, std::string notice);
  engine::Task<void> preview(AIVoiceOption voice);

  std::shared_ptr<const AppLocalizations> texts_;
  engine::ProviderContainer& container_;
  engine::Ref ref_;
  settings::ProfileSettingsState state_;
  engine::AsyncValue<AIModelsResponse> catalogue_;
  i18n::Locale locale_;

  std::unique_ptr<engine::platform::AudioPlayer> player_;
  engine::Subscription playerState_;
  std::unique_ptr<settings::VoiceSampleFiles> samples_;
  std::optional<std::string> playingVoice_;

  bool scrolled_ = false;
  Gtk::Widget* selectedRow_ = nullptr;
  widgets::AfterLayout scrollOnceLaidOut_{*this};

  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  engine::CoalescedIdle queuedRender_{[this] { render(); }};
  sigc::connection firstFrame_;
  engine::AliveToken alive_;
};

}  // namespace velmora::settings
