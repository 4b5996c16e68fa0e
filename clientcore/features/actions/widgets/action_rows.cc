/*
 * Builds the GTK rows for action items, call tasks, recurring series and run headers, and carries
 * them from one build of the list to the next. A build is bracketed: beginBuild() clears the used
 * marks and frees kept widgets from their old parents, the lookups in between either hand back an
 * entry whose recorded look is equal or make a new widget and record it, and endBuild() drops the
 * entries left unmarked. The three maps hold raw widget pointers, each backed by one reference of
 * their own, which lets a widget outlive its removal from a list. Rows inside a section are built
 * later, on request, from the data stored in that section.
 */
#include "clientcore/features/actions/widgets/action_rows.h"

#include <algorithm>

#include "clientcore/core/contacts/contacts_cache_service.h"
#include "clientcore/core/models/actions/outcome_format.h"
#include "clientcore/core/views/domain_view_parts.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/features/actions/state/expansion_state_notifier.h"
#include "clientcore/features/actions/state/selected_action.h"
#include "clientcore/features/actions/widgets/action_item_tile.h"
#include "clientcore/features/actions/widgets/actions_list_parts.h"
#include "clientcore/features/actions/widgets/job_tile.h"
#include "clientcore/features/actions/widgets/outcome_contact_meta.h"

namespace velmora::actions {

bool ActionsListLook::isSelected(const std::string& id) const {
  return std::find(selected.begin(), selected.end(), id) != selected.end();
}

// The container, ref, anchor, navigator and hooks are held by reference and must outlive this
// object. The tiles' callbacks also reach the hooks and the container directly, so those two must
// live as long as any tile does, even one left in a list after this object is gone.
ActionRows::ActionRows(std::shared_ptr<const AppLocalizations> texts, engine::ProviderContainer& container,
                       engine::Ref& ref, ActivityListAnchor& anchor, engine::RootNavigator& navigator,
                       const ActionsListHooks& hooks)
    : texts_(std::move(texts)),
      container_(container),
      ref_(ref),
      anchor_(anchor),
      navigator_(navigator),
      hooks_(hooks) {}

ActionRows::~ActionRows() { dropKeptTiles(); }

void ActionRows::beginBuild(bool dragging, Gtk::Container* stays) {
  stays_ = nullptr;
  if (dragging) {
    // The dragged row must stay in the list that is held until the drag ends: nothing moves during a drag.
    dropKeptTiles();
    return;
  }
  stays_ = stays;
  // Reads stays_, so it must run after the assignment above; otherwise the headers of the staying
  // column would be taken out as well.
  unparentKeptTiles();
  for (auto& [key, section] : sections_) {
    // A section counts as needed only once section() marks it again in this build; endBuild()
    // drops the rest.
    section->used = false;
    // A section taken out and put back is unmapped and mapped again, and a screen reader told of both.
    if (Gtk::Container* parent = section->rows->get_parent(); parent && parent != stays_)
      parent->remove(*section->rows);
  }
}

void ActionRows::endBuild() {
  stays_ = nullptr;
  dropUnusedTiles();
  dropSections(true);
}

// With `unusedOnly` false, sections used by the current build go too.
void ActionRows::dropSections(bool unusedOnly) {
  for (auto it = sections_.begin(); it != sections_.end();) {
    if (unusedOnly && it->second->used) {
      ++it;
      continue;
    }
    GtkWidget* rows = GTK_WIDGET(it->second->rows->gobj());
    // A section still in a list goes with that list; one waiting unparented goes now.
    if (!gtk_widget_get_parent(rows)) gtk_widget_destroy(rows);
    // Our reference is given up last, since it is what keeps `rows` valid through the destroy call
    // above. Erasing the entry then frees the Section, and a PageRows that lives on in a list gets
    // null from its builder instead of a row.
    g_object_unref(rows);
    it = sections_.erase(it);
  }
}

ActionRows::TileLook ActionRows::lookOf(const ActionsListLook& look, const ActionResponse& item,
                                        bool showCategory, bool showContact,
                                        const std::optional<ActionResponse>& shown) const {
  const std::string& id = item.id;
  // The defaulted comparison of this struct decides whether a kept tile may be used again, so
  // whatever changes how a tile looks or behaves has to be recorded here. The count works on all
  // tiles at once: when the selection grows from 2 to 3 items, every look differs from its kept
  // one, including those of rows that were not touched.
  return TileLook{.item = item,
                  .selectMode = look.selectMode,
                  .selected = look.isSelected(id),
                  .dragging = look.dragging,
                  .selectedCount = look.selected.size(),
                  .showCategory = showCategory,
                  .showContact = showContact,
                  .showCompleted = look.isCompleting(id),
                  .isActive = shown && shown->id == id && look.wide,
                  .contactsGeneration = look.contactsGeneration};
}

Gtk::Widget* ActionRows::tile(const ActionsListLook& look, const ActionResponse& item, bool showCategory,
                              bool showContact) {
  TileLook tileLook = lookOf(look, item, showCategory, showContact, ref_.read(selectedActionProvider));
  const std::string id = item.id;
  if (Gtk::Widget* kept = keptTile(id, tileLook)) return kept;
  Gtk::Widget* built = newTile(tileLook);
  return &keepTile(id, std::move(tileLook), *built);
}

Gtk::Widget* ActionRows::newTile(const TileLook& look) {
  // In selection mode a call task gets the ordinary item tile, which has the selection state and
  // callbacks that its card is not given.
  const ActionResponse& item = look.item;
  // A call task has its own card; it asks before it deletes.
  Gtk::Widget* built = item.isJob() && !look.selectMode ? jobTile(item) : itemTile(item, look);
  return &anchor_.wrap(*built, "item-" + item.id);
}

Gtk::Widget* ActionRows::jobTile(const ActionResponse& item) {
  // The callbacks capture what this local reference refers to, not the local itself or `this`, so
  // they stay valid after the function returns.
  const ActionsListHooks& hooks = hooks_;
  engine::ProviderContainer& container = container_;
  return Gtk::make_managed<JobTile>(
      texts_, item,
      JobTileOptions{
          .onTap = [&hooks, item] { hooks.open(item); },
          .onDelete = [&hooks, item] { hooks.remove(item, false); },
          .navigator = &navigator_,
          .contactName =
              [&container](std::string_view number) {
                return container.read(contactsCacheProvider.notifier()).lookupByPhone(std::string(number));
              }});
}

Gtk::Widget* ActionRows::itemTile(const ActionResponse& item, const TileLook& look) {
  const ActionsListHooks& hooks = hooks_;
  engine::ProviderContainer& container = container_;
  // The callbacks hold copies of the id and the item as they were when the tile was built. They do
  // not go stale on a kept tile, because a changed item makes a different look and so a new tile.
  const std::string id = item.id;
  ActionItemTileOptions options{
      .isSelectMode = look.selectMode,
      .isSelected = look.selected,
      .isDragging = look.dragging,
      .selectedCount = static_cast<int>(look.selectedCount),
      .showCategory = look.showCategory,
      .showContact = look.showContact,
      .contactName =
          [&container](std::string_view number) {
            return container.read(contactsCacheProvider.notifier()).lookupByPhone(std::string(number));
          },
      .contactMeta = [&container](const std::string& actor) -> Gtk::Widget* {
        return Gtk::make_managed<OutcomeContactMeta>(container, actor);
      },
      .showCompleted = look.showCompleted,
      .onTap = [&hooks, item] { hooks.open(item); },
      .onSelectToggle = [&hooks, id] { hooks.toggleSelected(id); },
      .onStatusToggle = [&hooks, item] { hooks.toggleStatus(item); },
      .onDelete = [&hooks, item] { hooks.confirmAndDelete(item); },
      .onMoveToCategory = [&hooks, id] { hooks.moveToCategory(id); },
      .onDragStarted = [&hooks](const Glib::RefPtr<Gdk::DragContext>& drag) { hooks.dragStarted(drag); },
      .onDragEnded = [&hooks] { hooks.dragEnded(); },
  };
  options.isActive = look.isActive;
  return Gtk::make_managed<ActionItemTile>(texts_, item, std::move(options));
}

Gtk::Widget* ActionRows::keptTile(const std::string& id, const TileLook& look) {
  const auto found = keptTiles_.find(id);
  // A widget can have only one parent, so a tile that is already placed in this build, or still
  // sits in a container, is refused along with one whose look changed. Null tells tile() to build
  // a new one.
  if (found == keptTiles_.end() || found->second.used || gtk_widget_get_parent(found->second.widget) ||
      !(found->second.look == look))
    return nullptr;
  found->second.used = true;
  Gtk::Widget* tile = Glib::wrap(found->second.widget);
  // Wrapped when it was built; the key may have been taken by a tile gone since.
  anchor_.rewrap(*tile, "item-" + id);
  return tile;
}

Gtk::Widget& ActionRows::keepTile(const std::string& id, TileLook look, Gtk::Widget& tile) {
  // An id not seen before gets an empty entry here, with no widget and not used, so it passes both
  // checks below and is simply filled in.
  KeptTile& kept = keptTiles_[id];
  // An item shown twice in one build keeps its first tile; the second lives with its list only.
  if (kept.used) return tile;
  if (kept.widget) {
    if (!gtk_widget_get_parent(kept.widget)) gtk_widget_destroy(kept.widget);
    g_object_unref(kept.widget);
  }
  // The added reference keeps the tile alive when it is later removed from its list; it is given
  // back in letGo() or when another tile replaces this one.
  kept = KeptTile{std::move(look), GTK_WIDGET(g_object_ref(tile.gobj())), true};
  return tile;
}

namespace {

// Takes `widget` out of its list, if it is in one.
void unparent(GtkWidget* widget) {
  // Removal drops the container's reference, so the caller must hold one of its own if the widget
  // is to survive.
  if (GtkWidget* parent = gtk_widget_get_parent(widget)) gtk_container_remove(GTK_CONTAINER(parent), widget);
}

// Lets go of a kept widget: one still in a list goes with that list, one waiting unparented goes now.
void letGo(GtkWidget* widget) {
  if (!gtk_widget_get_parent(widget)) gtk_widget_destroy(widget);
  g_object_unref(widget);
}

}  // namespace

void ActionRows::unparentKeptTiles() {
  for (auto& [id, kept] : keptTiles_) {
    kept.used = false;
    unparent(kept.widget);
  }
  for (auto& [key, kept] : keptHeaders_) {
    kept.used = false;
    // Only a direct child of the staying column is left in place. Without such a column, every
    // header is taken out.
    if (!stays_ || gtk_widget_get_parent(kept.widget) != GTK_WIDGET(stays_->gobj())) unparent(kept.widget);
  }
}

Gtk::Widget* ActionRows::callHeader(const std::string& key, const ActionResponse& first) {
  // The time is compared as formatted text, so a header is rebuilt when its wording would change,
  // and kept when two different times read the same. A missing actor counts as empty.
  const std::string reads =
      first.callSid + '\n' + first.actor.value_or("") + '\n' +
      formatOutcomeWhen(widgets::formatScopeOf(*texts_),
                        std::chrono::time_point_cast<std::chrono::system_clock::duration>(first.createdAt));
  KeptHeader& kept = keptHeaders_[key];
  GtkWidget* parent = kept.widget ? gtk_widget_get_parent(kept.widget) : nullptr;
  // A header may be used again from two positions: waiting without a parent, or still standing in
  // the column that stays. In the second case the caller gets back a widget that already has a
  // parent and must not pack it again.
  if (kept.widget && !kept.used && kept.reads == reads &&
      (!parent || (stays_ && parent == GTK_WIDGET(stays_->gobj())))) {
    kept.used = true;
    return Glib::wrap(kept.widget);
  }
  Gtk::Widget* header = makeCallHeader(*texts_, first, hooks_.openConversation);
  // A key shown twice in one build: the second header lives with its list only.
  if (kept.used) return header;
  if (kept.widget) letGo(kept.widget);
  kept = KeptHeader{reads, GTK_WIDGET(g_object_ref(header->gobj())), true};
  return header;
}

void ActionRows::dropUnusedTiles() {
  // The widget is released in the same step that erases its entry, so no entry is left pointing at
  // a widget whose reference is gone.
  std::erase_if(keptTiles_, [](auto& entry) {
    if (entry.second.used) return false;
    letGo(entry.second.widget);
    return true;
  });
  std::erase_if(keptHeaders_, [](auto& entry) {
    if (entry.second.used) return false;
    letGo(entry.second.widget);
    return true;
  });
}

void ActionRows::dropKeptTiles() {
  dropSections(false);
  for (auto& [id, kept] : keptTiles_) letGo(kept.widget);
  keptTiles_.clear();
  for (auto& [key, kept] : keptHeaders_) letGo(kept.widget);
  keptHeaders_.clear();
}

Gtk::Widget* ActionRows::seriesTile(const RecurringEventGroup& group, bool showContact) {
  // The tile shows the state as it is now, and a toggle changes only the provider. The row follows
  // at the next build, where CardRow::seriesExpanded no longer equals the recorded value.
  const bool expanded = ref_.read(expansionStateProvider).isSeriesExpanded(group.seriesId);
  const ActionsListHooks& hooks = hooks_;
  engine::ProviderContainer& container = container_;
  return makeSeriesTile(
      *texts_, group, expanded, showContact,
      SeriesTileHooks{.open = [&hooks](const ActionResponse& item) { hooks.open(item); },
                      .toggle =
                          [&container, seriesId = group.seriesId] {
                            container.read(expansionStateProvider.notifier()).toggleRecurringSeries(seriesId);
                          },
                      .remove = [&hooks](const ActionResponse& item,
                                         bool fromHeader) { hooks.remove(item, fromHeader); }});
}

std::vector<ActionRows::CardRow> ActionRows::cardRows(const ActionsListLook& look,
                                                      const std::vector<TimelineEntry>& entries,
                                                      bool showCategory,
                                                      const std::optional<std::string>& headerActor,
                                                      bool showContact) const {
  // With a header for actor A, an item of A leaves its contact out, while an item of B or one
  // without an actor shows it. Without a header actor, or with a personal one, every row shows it,
  // unless `showContact` is false, which overrides all of this.
  const auto contactShown = [&](const std::optional<std::string>& actor) {
    if (!showContact) return false;
    if (!headerActor || isPersonalActor(headerActor)) return true;
    return actor != headerActor;
  };
  const ExpansionState expansion = ref_.read(expansionStateProvider);
  const std::optional<ActionResponse> shown = ref_.read(selectedActionProvider);
  std::vector<CardRow> rows;
  rows.reserve(entries.size());
  // Where the card of the rows not yet placed begins.
  std::size_t cardStart = 0;
  // Places are known only when a card is complete, so they are filled in afterwards. For item,
  // call task, item, item, the call task closes rows 0 and 1 as places 0 and 1 of 2; the last call
  // closes rows 2 and 3 the same way, and row 2 gets the gap because its card starts at 2, not 0.
  const auto endCard = [&] {
    for (std::size_t i = cardStart; i < rows.size(); ++i) {
      rows[i].place = widgets::groupedPlace(i - cardStart, rows.size() - cardStart);
      rows[i].gapAbove = i == cardStart && cardStart > 0;
    }
    cardStart = rows.size();
  };
  for (const TimelineEntry& entry : entries) {
    if (const auto* group = std::get_if<RecurringEventGroup>(&entry)) {
      // A series row leaves the item in its look empty, so code that reads a CardRow must test
      // `series` before it uses `look.item`.
      rows.push_back(CardRow{.look = TileLook{.showContact = contactShown(group->firstInstance.actor)},
                             .series = *group,
                             .seriesExpanded = expansion.isSeriesExpanded(group->seriesId)});
    } else {
      const ActionResponse& item = std::get<ActionResponse>(entry);
      rows.push_back(CardRow{.look = lookOf(look, item, showCategory, contactShown(item.actor), shown)});
      // A call task ends its card.
      if (item.isJob()) endCard();
    }
  }
  // Closes the rows after the last call task; if the list ended with one, or is empty, there is
  // nothing left to place.
  endCard();
  return rows;
}

Gtk::Widget* ActionRows::cardRow(const Section& section, std::size_t index) {
  if (index >= section.shown.size()) return nullptr;
  const CardRow& row = section.shown[index];
  // Uses newTile() rather than tile(), so the tiles of a section never enter keptTiles_; they are
  // kept or dropped with the section's own rows.
  Gtk::Widget* tile = row.series ? seriesTile(*row.series, row.look.showContact) : newTile(row.look);
  auto* card = Gtk::make_managed<widgets::GroupedCardRow>(*tile, row.place, 60);
  if (row.gapAbove) card->set_margin_top(section.gap);
  return card;
}

// The prefixes keep an item and a series with the same id apart: id 7 gives "item-7" or
// "series-7".
std::string ActionRows::rowKey(const CardRow& row) {
  return row.series ? "series-" + row.series->seriesId : "item-" + row.look.item.id;
}

std::string ActionRows::sectionKey(const std::string& key, const std::vector<CardRow>& rows) {
  if (!key.starts_with("run:") || rows.empty()) return key;
  // A run is named by its first row. Rows that came at its head leave it the section that began at one of
  // its later rows, taken over under the new name.
  const std::string named = key + rowKey(rows.front());
  if (sections_.contains(named)) return named;
  // Say "run:c1:item-b" is kept and item a now arrives ahead of b. The new name "run:c1:item-a" is
  // unknown, a finds nothing, b finds the old section, and it moves to the new name with its rows.
  // A section already used in this build belongs to another run and is passed over. If nothing
  // matches, section() starts a new one under the returned name.
  for (const CardRow& row : rows) {
    const auto found = sections_.find(key + rowKey(row));
    if (found == sections_.end() || found->second->used) continue;
    std::shared_ptr<Section> section = std::move(found->second);
    sections_.erase(found);
    sections_.emplace(named, std::move(section));
    break;
  }
  return named;
}

void ActionRows::groupedCards(Gtk::Box& into, const std::string& key, const ActionsListLook& look,
                              const std::vector<TimelineEntry>& entries, bool showCategory,
                              std::optional<std::string> headerActor, bool showContact) {
  // The box's own spacing becomes the gap, so cards within the section stand as far apart as the
  // box's children. Packing needs a widget without a parent, so a section still standing in the
  // column that stays has to be placed through section() instead.
  into.pack_start(
      *section(key, look, entries, showCategory, std::move(headerActor), into.get_spacing(), showContact),
      Gtk::PACK_SHRINK);
}

Gtk::Widget* ActionRows::section(const std::string& key, const ActionsListLook& look,
                                 const std::vector<TimelineEntry>& entries, bool showCategory,
                                 std::optional<std::string> headerActor, int gap, bool showContact) {
  std::vector<CardRow> next = cardRows(look, entries, showCategory, headerActor, showContact);
  // The rows are worked out first because a run's name depends on them. An unknown name yields a
  // null entry, filled below.
  std::shared_ptr<Section>& kept = sections_[sectionKey(key, next)];
  if (kept && kept->used) {
    // A key shown twice in one build: the second section lives with its list only.
    auto section = std::make_shared<Section>(Section{.shown = std::move(next), .gap = gap});
    // No map entry owns this section, so the builder holds it strongly and it lives exactly as
    // long as its rows need it.
    auto* rows = Gtk::make_managed<widgets::PageRows>(
        [this, section](std::size_t index) { return cardRow(*section, index); });
    rows->setCount(section->shown.size());
    return rows;
  }
  if (!kept) {
    kept = std::make_shared<Section>();
    // Held weakly so that dropping the section ends its building: a list still on screen then gets
    // null, and `this` is not touched.
    const std::weak_ptr<Section> section = kept;
    kept->rows = Gtk::make_managed<widgets::PageRows>([this, section](std::size_t index) -> Gtk::Widget* {
      const std::shared_ptr<Section> shown = section.lock();
      return shown ? cardRow(*shown, index) : nullptr;
    });
    g_object_ref(kept->rows->gobj());
  }
  // The order matters: the changes are taken against the old rows before these are replaced, and
  // apply() comes last because the builder reads `shown` and `gap` by the new indexes. A new
  // section is compared with an empty list.
  const widgets::RowChanges changes = widgets::rowChanges(kept->shown, next, rowKey);
  kept->shown = std::move(next);
  kept->gap = gap;
  kept->used = true;
  kept->rows->apply(changes);
  return kept->rows;
}

}  // namespace velmora::actions
