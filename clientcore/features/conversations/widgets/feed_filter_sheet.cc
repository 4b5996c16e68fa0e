/*
 * Builds the filter sheet's content: a chip for each type in kSheetTypes, then the section that
 * filters by actor. The marked choices come from the current type and actor passed in. A tap on a
 * chip only reports its type through onType; nothing here moves the mark, so applying the choice
 * is up to the caller.
 */
#include "clientcore/features/conversations/widgets/feed_filter_sheet.h"

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>

#include <array>
#include <string_view>
#include <utility>

#include "clientcore/core/models/capabilities/velmora_capability_visuals.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/features/conversations/state/feed_types.h"
#include "clientcore/features/conversations/widgets/actor_filter_section.h"
#include "clientcore/features/conversations/widgets/conversation_feed_row.h"

namespace velmora::conversations {
namespace {

// The chips appear in this order. The views point at string literals, so the chips' callbacks can
// keep them. The 7 must match the entries: more entries don't compile, and fewer leave empty views
// that would become chips.
constexpr std::array<std::string_view, 7> kSheetTypes = {
    "ai_talk",   "inbound_ai_answered", "inbound_calls", "outbound_calls",
    "job_calls", "voice_notes",         "voice_mail"};

}  // namespace

Gtk::Widget* feedFilterSheetContent(engine::ProviderContainer& container,
                                    std::shared_ptr<const AppLocalizations> texts,
                                    std::optional<std::string> currentType,
                                    std::optional<std::string> currentActor,
                                    std::function<void(std::string type)> onType,
                                    std::function<void(std::string actor)> onActor) {
  const AppLocalizations& t = *texts;
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  column->set_margin_start(16);
  column->set_margin_end(16);
  column->set_margin_bottom(16);
  auto* heading =
      feedLine(t.dashboardDashboardscreenByType(), theme::TextRole::titleSmall, theme::css::kTextPrimary);
  widgets::markHeading(*heading);
  column->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<Gtk::FlowBox>();
  // A FlowBox selects a clicked child by default, which would add a second highlight to the chips'
  // own selected state.
  chips->set_selection_mode(Gtk::SELECTION_NONE);
  chips->set_column_spacing(8);
  chips->set_row_spacing(8);
  for (std::string_view type : kSheetTypes) {
    // A type that maps to no kind gets the phone, the same fallback as in a feed row.
    const std::optional<ConversationKind> kind = conversationKindForType(type);
    // With no current type the comparison is false for each chip, so none is marked. Each chip
    // holds its own copy of onType, which is called without a test and so must hold a function.
    auto* chip = Gtk::make_managed<widgets::AppChip>(
        t, widgets::AppChipOptions{
               .label = typeLabel(t, std::string(type)),
               .icon = kind ? feedGlyphOf(conversationKindIcon(*kind)) : widgets::Glyph::phone,
               .selected = currentType == std::string(type),
               .onTap = [onType, type] { onType(std::string(type)); }});
    widgets::setAutomationId(*chip, "dashboard.filter.type." + std::string(type));
    chips->add(*chip);
  }
  column->pack_start(*chips, Gtk::PACK_SHRINK);
  // The texts are moved only now, after the chips have been made with `t`, which refers to the
  // object they own.
  auto* actors = Gtk::make_managed<ActorFilterSection>(container, std::move(texts), std::move(currentActor),
                                                       std::move(onActor));
  actors->set_margin_top(8);
  column->pack_start(*actors, Gtk::PACK_SHRINK);
  column->show_all();
  return column;
}

}  // namespace velmora::conversations
