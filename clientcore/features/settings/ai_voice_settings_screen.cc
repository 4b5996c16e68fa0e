/*
 * Shows the choice of model and voice from three followed sources: the profile, the model
 * catalogue and the locale. Changes in them or in the audio player ask for a rebuild through
 * queuedRender_, and render() then empties body_ and builds its content anew, so whatever must
 * survive lives in members and not in widgets. A picked model or voice goes through save() to the
 * profile notifier, and the page draws the result from state_. preview() runs beside this and
 * records its voice in playingVoice_, from which voiceRow() chooses the play or stop button.
 */
#include "clientcore/features/settings/ai_voice_settings_screen.h"

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <sigc++/adaptors/track_obj.h>

#include <algorithm>

#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/logging/dev_logger.h"
#include "clientcore/core/platform/platform_service_providers.h"
#include "clientcore/core/providers/ai_model_providers.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/views/ai_model_pickers.h"
#include "clientcore/core/views/api_error_notifications.h"
#include "clientcore/core/views/recovery_error_view.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/glyph.h"
#include "clientcore/core/widgets/notification_host.h"
#include "clientcore/core/widgets/settings_placeholders.h"
#include "clientcore/core/widgets/text_label.h"
#include "clientcore/features/settings/state/profile_settings_notifier.h"
#include "clientcore/features/settings/state/settings_rules.h"
#include "clientcore/features/settings/widgets/profile_prelude.h"
#include "engine/async/settle.h"
#include "engine/async/spawn.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

using engine::platform::AudioPlayerState;
using widgets::Glyph;

// The one key of the catalogue on this page: following it, refreshing it and the retry row must
// all name the same provider, or a refresh would not reach the data shown here.
const std::string kService(kAssistantAIService);

Gtk::Label* paragraph(const std::string& text, std::string_view colour, theme::TextRole role) {
  return widgets::makeTextLabel(text, {.role = role, .colour = colour, .wrap = widgets::LabelWrap::words});
}

std::string automationIdOf(const std::string& voice) {
  std::string id = "settings.ai-voice.voice.";
  for (char c : voice) {
    // Explicit ASCII ranges keep the id independent of the C locale. Other bytes become '_', so
    // "Voice 1.b" ends in "Voice_1_b", and a two-byte UTF-8 character gives two underscores.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    id += plain ? c : '_';
  }
  return id;
}

}  // namespace

// catalogue_ starts as loading and locale_ is read directly, so both hold a usable value before
// the sources are followed.
AIVoiceSettingsScreen::AIVoiceSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                             RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsRowAiVoice(), "settings.ai-voice"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container),
      catalogue_(engine::AsyncValue<AIModelsResponse>::loading()),
      locale_(container.read(i18n::effectiveLocaleProvider)) {
  body_.set_spacing(16);
  column().pack_start(body_, Gtk::PACK_SHRINK);

  // Both the factory and the player it creates may be missing. The page works without them;
  // preview() then reports the sample as not available.
  if (std::shared_ptr<engine::platform::AudioPlayerFactory> factory =
          container_.read(audioPlayerFactoryProvider)) {
    player_ = factory->createPlayer();
  }
  if (player_) {
    playerState_ = player_->stateChanges().listen([this](AudioPlayerState state) {
      // A sample that plays to its end gets its play button back here. When the user stops one,
      // preview() resets playingVoice_ itself.
      if (state == AudioPlayerState::completed) playingVoice_.reset();
      renderSoon();
    });
  }

  // Each call ties one source to the member that render() reads and to the queue that rebuilds the
  // page.
  follow(ref_, settings::profileSettingsProvider, state_, queuedRender_);
  follow(ref_, aiModelOptionsProvider(kService), catalogue_, queuedRender_);
  follow(ref_, i18n::effectiveLocaleProvider, locale_, queuedRender_);
  // Once shown, the page asks for the service's current catalogue (unless a load already runs).
  firstFrame_ = Glib::signal_idle().connect([this] {
    if (!catalogue_.isLoading()) container_.invalidate(aiModelOptionsProvider(kService));
    // Returning false removes the idle handler after its single run.
    return false;
  });
  render();
  show_all();
}

// The idle handler captures this and must not fire after the page is gone. The player subscription
// is dropped before stop(), so a state change caused by stopping cannot ask a page under
// destruction to render.
AIVoiceSettingsScreen::~AIVoiceSettingsScreen() {
  firstFrame_.disconnect();
  playerState_ = {};
  if (player_) player_->stop();
}

// Falls back to kDefaultVoice without a profile as well as with a profile that names no voice.
// selectedModel() has no such fallback and may return an empty string, which renderPage() passes
// on to resolve().
std::string AIVoiceSettingsScreen::selectedVoice() const {
  const BasicProfile* profile = state_.profile.valueOrNull();
  return profile && !profile->aiVoice.empty() ? profile->aiVoice : std::string(kDefaultVoice);
}

std::string AIVoiceSettingsScreen::selectedModel() const {
  const BasicProfile* profile = state_.profile.valueOrNull();
  return profile ? profile->aiModel : std::string();
}

// Looking at the voice is enough, because save() sends model and voice in one update, even when
// just one of them changed.
bool AIVoiceSettingsScreen::saving() const { return state_.sends(&ProfileUpdate::aiVoice); }

void AIVoiceSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the row or field that changed may be what asked for it.
  queuedRender_.request();
}

void AIVoiceSettingsScreen::render() {
  // This run already covers a rebuild that is still queued.
  queuedRender_.cancel();
  // The pointer leads into the widgets that clear() is about to remove. With null here, a scroll
  // still waiting for the layout finds no row instead of a destroyed one.
  selectedRow_ = nullptr;
  widgets::clear(body_);
  const AppLocalizations& t = *texts_;
  const BasicProfile* profile = state_.profile.valueOrNull();
  // An error replaces the page only when there is no profile to show; if a reload fails while an
  // earlier profile is held, the page stays.
  if (!profile && state_.profile.hasError()) {
    body_.pack_start(*settings::profileLoadFailure(t, ref_, state_.profile.error()), Gtk::PACK_SHRINK);
    body_.show_all();
    return;
  }
  if (!profile) {
    renderLoading();
    return;
  }
  // Placeholders are for the first load of the catalogue. A reload that still holds a value or an
  // error keeps the page standing.
  if (catalogue_.isLoading() && !catalogue_.hasValue() && !catalogue_.hasError()) {
    renderLoading();
    return;
  }
  renderPage();
}

// Follows the order of renderPage(), with introduction, model field, a small line and voice rows,
// so that the layout shifts little when the content arrives. The eight rows stand for a number of
// voices not yet known.
void AIVoiceSettingsScreen::renderLoading() {
  const AppLocalizations& t = *texts_;
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  page->pack_start(
      *Gtk::make_managed<widgets::PlaceholderParagraph>(
          t.settingsAivoicesettingsscreenChooseHowYourAiAssistantSoun(), theme::TextRole::bodyMedium),
      Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<Gtk::ComboBoxText>();
  field->set_sensitive(false);
  page->pack_start(*Gtk::make_managed<widgets::PlaceholderSlot>(*field, 12, true), Gtk::PACK_SHRINK);
  page->pack_start(*Gtk::make_managed<widgets::PlaceholderLine>(theme::TextRole::bodySmall, 0.4),
                   Gtk::PACK_SHRINK);
  std::vector<Gtk::Widget*> rows;
  for (int i = 0; i < 8; ++i) rows.push_back(Gtk::make_managed<widgets::PlaceholderListRow>(nullptr, false));
  page->pack_start(*Gtk::make_managed<widgets::PlaceholderGroup>(rows), Gtk::PACK_SHRINK);
  auto* placeholder = Gtk::make_managed<widgets::SettingsPlaceholder>(*page);
  widgets::setAutomationId(*placeholder, "settings.ai-voice.loading");
  body_.pack_start(*placeholder, Gtk::PACK_SHRINK);
  body_.show_all();
}

void AIVoiceSettingsScreen::renderPage() {
  const AppLocalizations& t = *texts_;
  // A failed catalogue counts as none, even if it still holds an earlier value. modelPicked()
  // applies the same test, so a pick is judged by the same rule as the field.
  const AIModelsResponse* models = catalogue_.hasError() ? nullptr : catalogue_.valueOrNull();
  const std::string selectedModel = this->selectedModel();
  const AIModelOption* option = models ? models->resolve(selectedModel) : nullptr;

  std::vector<AIVoiceOption> voices;
  // The resolved model decides the voices. Without one, the built-in list is used if
  // isGeminiOrDefaultModel() accepts the stored name; for other names the list stays empty and the
  // page shows the no-voices text.
  if (option) {
    voices = option->voices;
  } else if (isGeminiOrDefaultModel(selectedModel)) {
    const std::span<const AIVoiceOption> fallback = fallbackGeminiVoices();
    voices.assign(fallback.begin(), fallback.end());
  }
  // Also true without an option. The voices are then the fallback list or none, so a
  // recommendation can land only on a fallback voice.
  const bool gemini = !option || option->isGemini();
  std::string defaultVoice(kDefaultVoice);
  // Tried in order: the model's own default, then its first voice, then an empty name. The empty()
  // test keeps front() from being called on an empty list.
  if (option)
    defaultVoice = !option->defaultVoice.empty() ? option->defaultVoice
                   : option->voices.empty()      ? std::string()
                                                 : option->voices.front().name;
  const std::optional<std::string> recommended =
      gemini ? recommendedVoiceForLocale(locale_.tag()) : std::optional<std::string>();
  const std::string languageName = settings::nativeLanguageName(locale_.tag());

  body_.pack_start(*paragraph(t.settingsAivoicesettingsscreenChooseHowYourAiAssistantSoun(),
                              theme::css::kTextSecondary, theme::TextRole::bodyMedium),
                   Gtk::PACK_SHRINK);

  if (models && option) {
    auto* model = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
    auto* label =
        paragraph(t.aiVoiceSettingsScreenModelLabel(), theme::css::kTextPrimary, theme::TextRole::labelLarge);
    label->get_style_context()->add_class(std::string(theme::css::kFieldLabel));
    model->pack_start(*label, Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<Gtk::ComboBoxText>();
    fillPickerField(*field, aiModelOptionEntries(t, *models), option->model);
    field->set_sensitive(!saving());
    field->set_hexpand(true);
    widgets::setAccessibleName(*field, t.aiVoiceSettingsScreenModelLabel());
    widgets::setAutomationId(*field, "settings.ai-voice.model");
    // Connected after the field has been filled, because setting the active entry emits the same
    // signal and would look like a pick by the user.
    field->signal_changed().connect([this, field] { modelPicked(field); });
    model->pack_start(*field, Gtk::PACK_SHRINK);
    if (option->holdCreditsPerMinute > 0) {
      model->pack_start(*paragraph(t.aiVoiceSettingsScreenModelCreditsPerMinute(option->holdCreditsPerMinute),
                                   theme::css::kTextSecondary, theme::TextRole::bodySmall),
                        Gtk::PACK_SHRINK);
    }
    body_.pack_start(*model, Gtk::PACK_SHRINK);
  } else if (catalogue_.hasError()) {
    body_.pack_start(*Gtk::make_managed<AIModelOptionsRetry>(t, container_, kService), Gtk::PACK_SHRINK);
  }

  if (voices.empty()) {
    auto* none =
        paragraph(t.aiVoiceSettingsScreenNoVoices(), theme::css::kTextSecondary, theme::TextRole::bodyMedium);
    widgets::setAutomationId(*none, "settings.ai-voice.no-voices");
    body_.pack_start(*none, Gtk::PACK_SHRINK);
  } else {
    // Worked out before the rows are built: a single voice with a sample gives all rows a leading
    // slot, as a button or as empty room.
    const bool anySample =
        std::any_of(voices.begin(), voices.end(), [](const AIVoiceOption& voice) { return voice.sample; });
    std::vector<Gtk::Widget*> rows;
    for (const AIVoiceOption& voice : voices) {
      rows.push_back(voiceRow(voice, anySample, recommended, languageName, defaultVoice));
    }
    auto* card = Gtk::make_managed<widgets::AppGroupedCard>(rows, anySample ? 64 : 16);
    widgets::setAutomationId(*card, "settings.ai-voice.voices");
    body_.pack_start(*card, Gtk::PACK_SHRINK);
  }
  body_.show_all();
  // Scrolls once in the page's life, so that later rebuilds do not pull the user away from where
  // they are. If no row is selected yet, scrolled_ stays false and the next rebuild tries again.
  // The row is fetched through a function because a rebuild may replace it before the layout is
  // done.
  if (!scrolled_ && selectedRow_) {
    scrolled_ = true;
    scrollOnceLaidOut_.run([this] { return selectedRow_; },
                           [this](bool placed) {
                             if (placed) scrollToSelected();
                           });
  }
}

Gtk::Widget* AIVoiceSettingsScreen::voiceRow(const AIVoiceOption& voice, bool anySample,
                                             const std::optional<std::string>& recommended,
                                             const std::string& languageName,
                                             const std::string& defaultVoice) {
  const AppLocalizations& t = *texts_;
  std::optional<std::string> badge;
  // A row has room for one badge, and the recommendation wins when the same voice is also the
  // default.
  if (recommended && *recommended == voice.name) {
    badge = t.aiVoiceSettingsScreenRecommendedForLanguage(languageName);
  } else if (voice.name == defaultVoice) {
    badge = t.aiVoiceSettingsScreenDefaultBadge();
  }

  Gtk::Widget* leading = nullptr;
  if (voice.sample) {
    const bool playing = playingVoice_ == voice.name;
    auto* button = Gtk::make_managed<Gtk::Button>();
    Gtk::Image* icon = widgets::makeGlyph(playing ? Glyph::stop : Glyph::play, 20);
    if (playing) icon->get_style_context()->add_class(std::string(theme::css::kAccentText));
    button->set_image(*icon);
    button->get_style_context()->add_class(std::string(theme::css::kIconButton));
    const std::string tip = playing ? t.aiVoicePreviewStop() : t.aiVoicePreviewPlay(voice.displayName);
    button->set_tooltip_text(tip);
    widgets::setAccessibleName(*button, tip);
    widgets::setAutomationId(*button, automationIdOf(voice.name) + ".preview");
    button->set_valign(Gtk::ALIGN_CENTER);
    // The voice is captured by value, since the list it comes from is local to renderPage() and
    // gone by the time of a click.
    button->signal_clicked().connect(
        [this, voice] { engine::spawn(preview(voice), alive_, "voice preview"); });
    leading = button;
  } else if (anySample) {
    // The room of a preview button, so that every title starts at the same place.
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_image(*widgets::makeGlyph(Glyph::play, 20));
    button->get_style_context()->add_class(std::string(theme::css::kIconButton));
    auto* room = Gtk::make_managed<widgets::PlaceholderSlot>(*button, 0);
    room->set_valign(Gtk::ALIGN_CENTER);
    leading = room;
  }

  Gtk::Widget* trailing = nullptr;
  const bool selected = voice.name == selectedVoice();
  const std::string* savingVoice = state_.pending(&ProfileUpdate::aiVoice);
  // The spinner marks the voice being sent and takes precedence over the check mark when a row
  // qualifies for both.
  if (savingVoice && *savingVoice == voice.name) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->set_size_request(18, 18);
    spinner->start();
    trailing = spinner;
  } else if (selected) {
    Gtk::Image* check = widgets::makeGlyph(Glyph::check, 20);
    check->get_style_context()->add_class(std::string(theme::css::kAccentText));
    trailing = check;
  }

  const std::string name = voice.name;
  const std::string shown = voice.displayName;
  auto* row = Gtk::make_managed<widgets::AppListTile>(
      t, widgets::AppListTileOptions{.leading = leading,
                                     .title = voice.displayName,
                                     .subtitle = badge,
                                     .trailing = trailing,
                                     .onTap =
                                         [this, name, shown] {
                                           // Tested again at the tap, because .enabled reflects
                                           // the moment the row was built and a save may have
                                           // started since.
                                           if (saving() || name == selectedVoice()) return;
                                           engine::spawn(save(selectedModel(), name,
                                                              texts_->aiVoiceSettingsScreenVoiceSetTo(shown)),
                                                         alive_, "save AI voice");
                                         },
                                     .selected = selected,
                                     .enabled = !saving()});
  widgets::setAutomationId(row->target(), automationIdOf(voice.name));
  if (selected) selectedRow_ = row;
  return row;
}

void AIVoiceSettingsScreen::scrollToSelected() {
  if (!selectedRow_) return;
  Gtk::ScrolledWindow* scroll = nullptr;
  // Climbs from the row to the nearest scrolled window around it; without one there is nothing to
  // scroll.
  for (Gtk::Widget* at = selectedRow_->get_parent(); at && !scroll; at = at->get_parent()) {
    scroll = dynamic_cast<Gtk::ScrolledWindow*>(at);
  }
  if (!scroll || !scroll->get_child()) return;
  int x = 0;
  int y = 0;
  if (!selectedRow_->translate_coordinates(*scroll->get_child(), 0, 0, x, y)) return;
  Glib::RefPtr<Gtk::Adjustment> adjustment = scroll->get_vadjustment();
  const double page = adjustment->get_page_size();
  // Aims to have the row's top 30% down the visible page. With y = 1000 and a page of 600 the
  // target is 820; if the content is 1200 high, the end of the range is 600 and the target is cut
  // to that.
  const double target = std::clamp(y - page * 0.3, adjustment->get_lower(), adjustment->get_upper() - page);
  adjustment->set_value(std::max(adjustment->get_lower(), target));
}

void AIVoiceSettingsScreen::modelPicked(Gtk::ComboBoxText* field) {
  const AIModelsResponse* models = catalogue_.hasError() ? nullptr : catalogue_.valueOrNull();
  if (!models || saving()) return;
  const AIModelOption* picked = models->option(std::string(field->get_active_id()));
  // No pick, an id the catalogue does not know and the model already stored all end here without a
  // request.
  if (!picked || picked->model == selectedModel()) return;
  // The voice is sent along with the model, after reconcileVoice() of the new model has been given
  // the current one to decide on.
  engine::spawn(save(picked->model, picked->reconcileVoice(selectedVoice()),
                     texts_->aiVoiceSettingsScreenModelSetTo(picked->displayName)),
                alive_, "save AI model");
}

// The arguments are taken by value because the coroutine goes on after its caller has returned.
engine::Task<void> AIVoiceSettingsScreen::save(std::string model, std::string voice, std::string notice) {
  // Merely queued, so the rebuild runs from the main loop after this coroutine has given way to
  // the update.
  renderSoon();
  engine::Task<bool> saving =
      ref_.read(settings::profileSettingsProvider.notifier())
          .update(ProfileUpdate{.aiModel = std::move(model), .aiVoice = std::move(voice)});
  // settle() hands a failure back as an outcome instead of throwing, so it can be shown on the
  // page.
  const engine::JobOutcome<bool> sent = co_await engine::settle(std::move(saving));
  if (sent.failed()) {
    // The field is built again at the stored model.
    renderSoon();
    widgets::showApiErrorNotification(*this, *texts_, sent.error());
    co_return;
  }
  // A false result is not an error, but it brings no confirmation either.
  if (sent.value()) widgets::AppNotificationOverlay::show(*this, notice);
}

engine::Task<void> AIVoiceSettingsScreen::preview(AIVoiceOption voice) {
  // A tap on the voice that is playing acts as stop. While its sample is still being fetched the
  // player is not yet playing, so a tap then goes on below and starts the preview again.
  if (playingVoice_ == voice.name && player_ && player_->state() == AudioPlayerState::playing) {
    player_->stop();
    playingVoice_.reset();
    renderSoon();
    co_return;
  }
  // One player serves all voices, so an earlier sample is stopped before playingVoice_ names the
  // new one.
  if (player_) player_->stop();
  playingVoice_ = voice.name;
  renderSoon();
  // Created at the first preview and kept for later ones, so a page on which nothing is played
  // does not need it.
  if (!samples_)
    samples_ = std::make_unique<settings::VoiceSampleFiles>(container_.read(voiceSampleOriginProvider));
  devLog("Playing voice sample", kLogName,
         {.payload = {{"voice", voice.name}, {"url", samples_->urlOf(voice.name)}}});
  // The lambda captures nothing and takes parameters instead: those are kept in the coroutine's
  // frame, while captures would sit in a temporary lambda object that is gone after this
  // statement. The sample files and the player are borrowed from the page's members.
  engine::Task<void> playing = [](settings::VoiceSampleFiles& samples, engine::platform::AudioPlayer* player,
                                  std::string name) -> engine::Task<void> {
    // Thrown inside the coroutine so that settle() reports a missing player in the same way as a
    // failed fetch or playback.
    if (!player) throw engine::platform::AudioPlayerError("No audio player on this desktop");
    engine::Task<std::string> fetching = samples.fileFor(std::move(name));
    const std::string file = co_await std::move(fetching);
    engine::Task<void> started = player->play(file);
    co_await std::move(started);
  }(*samples_, player_.get(), voice.name);
  const engine::JobOutcome<void> outcome = co_await engine::settle(std::move(playing));
  // After a success playingVoice_ stays set, so the row keeps its stop button until the player
  // reports completion or another preview() changes it.
  if (!outcome.failed()) co_return;
  devLog("Failed to play voice sample", kLogName,
         {.level = LogLevel::warn, .error = engine::describeException(outcome.error())});
  // Another preview may have started while this one was waiting; its mark must survive the failure
  // of the older one.
  if (playingVoice_ == voice.name) playingVoice_.reset();
  renderSoon();
  widgets::AppNotificationOverlay::show(
      *this, texts_->aiVoiceSettingsScreenSampleNotAvailable(voice.displayName), true);
}

}  // namespace velmora::settings
