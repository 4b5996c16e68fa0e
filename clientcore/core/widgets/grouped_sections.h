#pragma once

// Grouped cards under section headers, built row by row (PageRows, LazyRows): the entries of the sections
// in order, a header before each section's rows, each row with its place in its section's card
// (GroupedCardRow draws the card around it). The entries compare as rowChanges (row_changes.h) needs: a
// row whose item or place changes is built anew, the others stay.
//
//   std::vector<widgets::GroupedSection<JobTemplate>> sections{{"user", mine}, {"system", builtIn}};
//   auto next = widgets::sectionEntries(sections, [](const JobTemplate& t) { return t.templateId; });
//   const widgets::RowChanges changes = widgets::rowChanges(entries_, next, widgets::entryKey<JobTemplate>);
//   entries_ = std::move(next);
//   rows_->apply(changes);

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/widgets/grouped_card_row.h"

namespace velmora::widgets {

template <typename Item>
struct GroupedSection {
  // Names the section among the others (its header's key).
  std::string id;
  std::vector<Item> items;
};

template <typename Item>
struct SectionEntry {
  std::string key;
  // The section's id; the first section of the list (which may stand closer to what is above it).
  std::string section;
  bool first = false;
  // A header entry has no item.
  std::optional<Item> item;
  GroupedPlace place = GroupedPlace::only;
  bool header() const { return !item.has_value(); }
  bool operator==(const SectionEntry&) const = default;
};

// The sections' entries; a section without items has no header either.
template <typename Item, typename KeyOf>
std::vector<SectionEntry<Item>> sectionEntries(const std::vector<GroupedSection<Item>>& sections,
                                               KeyOf keyOf) {
  std::vector<SectionEntry<Item>> entries;
  bool first = true;
  for (const GroupedSection<Item>& section : sections) {
    if (section.items.empty()) continue;
    entries.push_back({.key = "section:" + section.id, .section = section.id, .first = first});
    for (std::size_t i = 0; i < section.items.size(); ++i) {
      entries.push_back({.key = "item:" + std::string(keyOf(section.items[i])),
                         .section = section.id,
                         .first = first,
                         .item = section.items[i],
                         .place = groupedPlace(i, section.items.size())});
    }
    first = false;
  }
  return entries;
}

template <typename Item>
std::string_view entryKey(const SectionEntry<Item>& entry) {
  return entry.key;
}

}  // namespace velmora::widgets
