/*
 * Shows the language choices as rows built from two watched values, the locale in state_ and the
 * flag in busy_. A tap only passes the choice to the language-choice notifier through select;
 * nothing on the page is changed there. The page follows when the watched values change and queue
 * a rebuild, and render then replaces the whole content of list_. Check mark, subtitle and enabled
 * state are fixed when a row is built, so a change to either value needs a new render.
 */
#include "clientcore/features/settings/language_settings_screen.h"

#include <glibmm/main.h>

#include "clientcore/core/i18n/locale_provider.h"
#include "clientcore/core/i18n/supported_locales.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/app_list_tile.h"
#include "clientcore/core/widgets/app_section_header.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/features/settings/state/language_choice.h"
#include "clientcore/features/settings/state/settings_rules.h"
#include "engine/state/view/watch_widget.h"

namespace velmora::settings {

namespace {

// Makes a new glyph on each call, because a GTK widget can have only one parent. It is hidden from
// assistive technology as decoration; the row's own selected option carries the choice.
Gtk::Widget* selectedMark() {
  Gtk::Image* glyph = widgets::makeGlyph(widgets::Glyph::check, 20);
  glyph->get_style_context()->add_class(std::string(theme::css::kAccentText));
  widgets::hideFromAssistiveTechnology(*glyph);
  return glyph;
}

}  // namespace

LanguageSettingsScreen::LanguageSettingsScreen(std::shared_ptr<const AppLocalizations> texts,
                                               RouteContext context, engine::ProviderContainer& container)
    : SettingsPage(*texts, context, texts->settingsLanguageTitle(), "settings.language"),
      texts_(std::move(texts)),
      container_(container),
      ref_(container) {
  // Read through texts_, since the parameter was moved from in the initializer list.
  auto* hint = Gtk::make_managed<widgets::AppSectionFooter>(texts_->settingsLanguageDeviceScopeHint(),
                                                            widgets::Insets{16, 8, 16, 12});
  column().pack_start(*hint, Gtk::PACK_SHRINK);
  column().pack_start(list_, Gtk::PACK_SHRINK);
  follow(ref_, i18n::localeProvider, state_, queuedRender_);
  engine::watchWidget(ref_, settings::languageChoiceProvider, GTK_WIDGET(gobj()), [this](const bool& busy) {
    busy_ = busy;
    renderSoon();
  });
  render();
  show_all();
}

void LanguageSettingsScreen::renderSoon() {
  // Rebuilt from the main loop: the row that was tapped may be what changed the state.
  queuedRender_.request();
}

void LanguageSettingsScreen::render() {
  // This pass shows the current state, so a rebuild still waiting in the queue would only repeat
  // it.
  queuedRender_.cancel();
  const AppLocalizations& t = *texts_;
  std::vector<Gtk::Widget*> rows;
  const bool followsSystem = !state_.locale;
  widgets::AppListTileOptions system{.title = t.settingsLanguageSystemDefault(),
                                     .trailing = followsSystem ? selectedMark() : nullptr,
                                     .onTap = [this] { select(std::nullopt); },
                                     .selected = followsSystem,
                                     .enabled = !busy_};
  // Only the selected system row names the language that the system setting leads to; otherwise it
  // has no subtitle.
  if (followsSystem) system.subtitle = settings::nativeLanguageName(settings::systemLanguage(state_).tag());
  auto* systemRow = Gtk::make_managed<widgets::AppListTile>(t, std::move(system));
  widgets::setAutomationId(systemRow->target(), "settings.language.system");
  rows.push_back(systemRow);

  // Without an own locale, chosen is empty and equals no tag, so only the system row is marked.
  // With the tag "de" stored, the row whose tag is "de" gets the mark and the system row loses it.
  const std::optional<std::string> chosen =
      state_.locale ? std::optional(state_.locale->tag()) : std::nullopt;
  for (const i18n::Locale& locale : i18n::supportedLocales()) {
    const std::string tag = locale.tag();
    const bool selected = chosen == tag;
    auto* row = Gtk::make_managed<widgets::AppListTile>(
        t, widgets::AppListTileOptions{.title = settings::nativeLanguageName(tag),
                                       .subtitle = settings::englishLanguageName(tag),
                                       .trailing = selected ? selectedMark() : nullptr,
                                       .onTap = [this, locale] { select(locale); },
                                       .selected = selected,
                                       .enabled = !busy_});
    widgets::setAutomationId(row->target(), "settings.language." + tag);
    rows.push_back(row);
  }
  widgets::clear(list_);
  list_.pack_start(*Gtk::make_managed<widgets::AppGroupedCard>(rows, widgets::kDividerIndentPlain),
                   Gtk::PACK_SHRINK);
  list_.show_all();
}

// An empty locale means following the system.
void LanguageSettingsScreen::select(std::optional<i18n::Locale> locale) {
  container_.read(settings::languageChoiceProvider.notifier()).choose(std::move(locale));
}

}  // namespace velmora::settings
