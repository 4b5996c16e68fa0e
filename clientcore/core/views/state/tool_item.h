#pragma once

// ToolItem: one item that a tool use of the AI touched or found (a calendar event, an action item, a
// contact, a conversation, a call task, a call task template), loaded from the service to be listed and
// opened. loadToolItem reads one by its entity kind and id; an item the service no longer has (404) is none,
// every other failure passes on. loadToolItems reads several at once and keeps their order.
//
// Only the few members the list shows are read here; the item's object goes along as the service sent it,
// for the screen or sheet that opens it to read in full.
//
//   std::optional<ToolItem> item = co_await loadToolItem(api, "event", id);
//   std::vector<std::optional<ToolItem>> items = co_await loadToolItems(api, "contact", ids);

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/models/actions/action_response.h"
#include "clientcore/core/models/contacts/contact_models.h"
#include "engine/async/task.h"

namespace velmora {

struct ToolItem {
  // "event", "action", "contact", "conversation", "job" or "job_template", and the item's id.
  std::string entity;
  std::string id;
  // The item's name; may be empty.
  std::string title;
  // When the item happens or was created.
  std::optional<std::chrono::system_clock::time_point> date;
  // The date is a whole day (events only).
  bool allDay = false;
  // Shown when there is no date (a contact's first number or address).
  std::optional<std::string> subtitle;
  // The item's object as the service sent it.
  nlohmann::json record;
  // The contact, read with its own reader (contacts only).
  std::optional<ServerContact> contact;
};

// An event or action item handed on as a ToolItem (the sheet that opens it reads its object in full).
// Throws JsonTypeError when its title is no text or its time no whole number.
ToolItem eventOrActionItem(std::string entity, std::string id, nlohmann::json record);

// The action item an "action" item holds; throws when its object does not read as one.
ActionResponse actionOfToolItem(const ToolItem& item);

// The event or action item as a ToolItem of its type ("event" or "action").
ToolItem toolItemOfAction(const ActionResponse& item);

// An id that may become part of an in-app location: 1 to 128 ASCII letters, digits and "_", ":", "~", "-",
// ".", not starting with a dot. Ids of other shapes are never opened.
bool isToolItemId(std::string_view id);

// Seconds since 1970 above 0, as an instant; nothing for anything else.
std::optional<std::chrono::system_clock::time_point> toolItemUnixTime(const nlohmann::json& value);

// The item, or none when the service answers 404 or the entity kind is not one the app opens. An id of
// another shape fails with FormatError("Invalid tool item id") before anything is sent.
engine::Task<std::optional<ToolItem>> loadToolItem(std::shared_ptr<ApiClient> api, std::string entity,
                                                   std::string id);

// All of them at once, one entry per id in the ids' order; when any fails, the first failure passes on after
// every load has ended.
engine::Task<std::vector<std::optional<ToolItem>>> loadToolItems(std::shared_ptr<ApiClient> api,
                                                                 std::string entity,
                                                                 std::vector<std::string> ids);

}  // namespace velmora
