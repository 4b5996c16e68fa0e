/*
 * Serves a feed of conversations held in memory, with its pages, filters, search, deletion,
 * recording and canned answers. One shared state object is captured by the handlers that need it;
 * the function returned to the caller holds it weakly and files further conversations into the
 * same feed. One voicemail starts outside the feed: its event carries just the id and the caller,
 * and fetching the conversation by that id is what puts it at the head of the feed. The feed's
 * order is the order of the vector, as nothing sorts by date.
 */
#include "tests/support/dev_service/dev_conversations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

namespace velmora::testing::dev_conversations {
namespace {

using nlohmann::json;
using R = const RecordedRequest&;

// The event, the held-back record and the check in the fetch handler must agree on this id, or the
// voicemail would not be found or listed.
constexpr const char* kVoicemailId = "cv-demo-voicemail-2";

json turn(const char* role, const char* text, const char* offset) {
  return {{"Role", role}, {"Text", text}, {"Offset", offset}};
}

// A 16-bit mono WAV file of `seconds` of two soft alternating tones.
std::string demoRecording(double seconds) {
  // Samples per second. Twenty seconds make 160000 samples and, at two bytes each, 320000 bytes of
  // data.
  constexpr std::uint32_t kRate = 8000;
  const auto count = static_cast<std::uint32_t>(seconds * kRate);
  // Writes the lowest byte first, as WAV wants it whatever the machine's own order: 8000 is 0x1F40
  // and goes out in four bytes as 40 1F 00 00.
  const auto put = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  std::string data;
  data.reserve(count * 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    // The integer division gives the current second, so even seconds sound at 392 Hz and odd ones
    // at 523 Hz. Both make a whole number of cycles in a second, so the wave passes through zero
    // at each change and does not click.
    const double tone = (i / kRate) % 2 == 0 ? 392.0 : 523.0;
    // The peak of 3000 is under a tenth of the 16-bit range, which keeps the tones soft and far
    // from overflow.
    const auto sample = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * tone * i / kRate));
    // The cast keeps the bits of a negative sample: -3000 becomes 0xF448 and is written as 48 F4.
    put(data, static_cast<std::uint16_t>(sample), 2);
  }
  std::string wav = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus the samples. For 20 seconds that is 320036.
  put(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
  wav += "WAVEfmt ";
  // The format chunk is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
  // sample frame and bits per sample. The bytes per second are the rate times the 2 bytes of a
  // mono frame, so a change of channels or width must be carried through these values and the
  // sample loop.
  put(wav, 16, 4);
  put(wav, 1, 2);
  put(wav, 1, 2);
  put(wav, kRate, 4);
  put(wav, kRate * 2, 4);
  put(wav, 2, 2);
  put(wav, 16, 2);
  wav += "data";
  put(wav, static_cast<std::uint32_t>(data.size()), 4);
  return wav + data;
}

// The seven records are written newest first, which is the order the feed shows them in; put a new
// one at its place by date. With pages of five they fill one page and start a second. Each has a
// different type, so filtering by any one of these types finds a single record.
std::vector<json> seed(const std::string& baseUrl) {
  std::vector<json> all;
  all.push_back(
      {{"ConversationId", "cv-demo-receptionist"},
       {"CallSid", "CA-demo-receptionist"},
       {"Title", "Haircut booked for Friday"},
       {"conversation_type", "inbound_ai_answered"},
       {"Actor", "+13125550123"},
       {"CreatedAt", "2026-12-27T16:05:00Z"},
       {"DurationSeconds", 96},
       {"TranscriptSummary",
        "Maya Patel called to book a haircut. The receptionist booked **Friday at 2:30 PM** with Jordan and "
        "sent a confirmation text."},
       {"outcome", "appointment_booked"},
       {"collected_data",
        {{"caller_name", "Maya Patel"},
         {"callback_phone", "+13125550123"},
         {"service_name", "Haircut"},
         {"appointment_time", "2027-01-01T14:30:00-08:00"},
         {"party_size", 1}}},
       {"RecordingURL", baseUrl + "/me/conversations/cv-demo-receptionist/recording"},
       {"Transcript",
        {turn("assistant", "Thanks for calling Lumen Hair Studio, how can I help?", "0:00"),
         turn("+13125550123", "Hi, I'd like to book a haircut for Friday afternoon.", "0:04"),
         turn("assistant", "Jordan is free at 2:30 PM on Friday. Shall I book that for you?", "0:10"),
         turn("+13125550123", "Yes please, that works.", "0:16"),
         turn("assistant", "You're booked. I'll text you a confirmation now.", "0:19")}},
       {"ToolActivity",
        {{{"id", "ta-demo-1"},
          {"kind", "calendar_create_event"},
          {"outcome", "ok"},
          {"started_at", "2026-12-27T16:05:12Z"},
          {"finished_at", "2026-12-27T16:05:13Z"}}}}});
  all.push_back(
      {{"ConversationId", "cv-demo-assistant"},
       {"Title", "Plan for Saturday"},
       {"conversation_type", "ai_talk"},
       {"Actor", "personal"},
       {"CreatedAt", "2026-12-27T09:30:00Z"},
       {"TranscriptSummary", "You asked for a plan for Saturday: farmers market at 9, lunch at Lucca."},
       {"Transcript",
        {turn("user", "What should I do on Saturday morning?", "0:00"),
         turn("assistant", "The farmers market on Ferry Plaza opens at 8. Then lunch at Lucca?", "0:05"),
         turn("user", "Great, book Lucca for noon.", "0:12")}},
       {"ToolActivity",
        {{{"id", "ta-demo-2"},
          {"kind", "web_search"},
          {"outcome", "ok"},
          {"query", "farmers market saturday hours"},
          {"started_at", "2026-12-27T09:30:06Z"},
          {"finished_at", "2026-12-27T09:30:08Z"},
          {"sources",
           {{{"title", "Ferry Plaza Farmers Market"},
             {"url", "https://www.ferrybuildingmarketplace.com/"}}}}}}}});
  all.push_back({{"ConversationId", "cv-demo-outbound"},
                 {"Title", "Call with Harbor Street Bakery"},
                 {"conversation_type", "outbound_calls"},
                 {"Direction", "outbound"},
                 {"Actor", "+13125550186"},
                 {"CreatedAt", "2026-12-26T18:10:00Z"},
                 {"TranscriptSummary", "You ordered a birthday cake for pick-up on the 30th."},
                 {"Transcript",
                  {turn("me", "Hi, I'd like to order a birthday cake.", "0:01"),
                   turn("+13125550186", "Sure, for which day?", "0:05")}}});
  // Still being processed, so it has no summary or transcript; the search answers null for its
  // summary.
  all.push_back({{"ConversationId", "cv-demo-job"},
                 {"Title", "Table confirmed at Lucca"},
                 {"conversation_type", "job_calls"},
                 {"Actor", "+14155550199"},
                 {"CreatedAt", "2026-12-26T12:00:00Z"},
                 {"processing_status", "processing"}});
  // The state in which processing stopped for good reason to show: it has a stop reason and
  // neither summary nor transcript.
  all.push_back({{"ConversationId", "cv-demo-inbound"},
                 {"Title", "Missed delivery"},
                 {"conversation_type", "inbound_calls"},
                 {"Direction", "inbound"},
                 {"Actor", "+14155550111"},
                 {"CreatedAt", "2026-12-25T15:45:00Z"},
                 {"processing_status", "incomplete"},
                 {"processing_stop_reason", "transcription_failed"}});
  all.push_back({{"ConversationId", "cv-demo-recording"},
                 {"Title", "Team stand-up notes"},
                 {"conversation_type", "voice_notes"},
                 {"Actor", "personal"},
                 {"CreatedAt", "2026-12-24T10:00:00Z"},
                 {"TranscriptSummary", "Release moves to Tuesday; Sam owns the changelog."},
                 {"Transcript", {turn("SPEAKER 1", "Let's move the release to Tuesday.", "0:02")}}});
  all.push_back({{"ConversationId", "cv-demo-voicemail"},
                 {"Title", "Voicemail from the dentist"},
                 {"conversation_type", "voice_mail"},
                 {"Actor", "+13125550147"},
                 {"CreatedAt", "2026-12-23T08:20:00Z"},
                 {"TranscriptSummary", "Dr. Ortiz's office asks you to confirm Tuesday's appointment."}});
  return all;
}

struct State {
  std::vector<json> listed;
  // Kept apart from the feed until it is fetched by id, so that the feed does not show it before
  // then.
  json voicemail;
  std::string recording;
  int answers = 0;

  // Looks in the feed first, then at the held-back voicemail. The pointer can lead into the
  // vector, so it must not be used after the feed has been changed; null means an unknown id.
  json* find(const std::string& id) {
    for (json& one : listed)
      if (one.value("ConversationId", "") == id) return &one;
    if (voicemail.value("ConversationId", "") == id) return &voicemail;
    return nullptr;
  }
};

// The first value under the name; a parameter that is missing and one that is empty look the same
// to the callers.
std::string query(R request, const std::string& name) {
  for (const auto& [key, value] : request.query)
    if (key == name) return value;
  return {};
}

}  // namespace

dev_seed::LiveEvent voicemailReceived() {
  return {"voicemail_received",
          {{"conversation_id", kVoicemailId},
           {"caller_name", "Dr. Ortiz's office"},
           {"caller_number", "+13125550147"}}};
}

FileConversation registerConversationEndpoints(
    FakeService& service, const std::string& api, const std::string& baseUrl,
    std::function<bool(const RecordedRequest&, FakeReply&)> authorize) {
  auto s = std::make_shared<State>();
  s->listed = seed(baseUrl);
  // Made once at registration; the recording handler serves these same bytes for whichever id is
  // asked.
  s->recording = demoRecording(20);
  s->voicemail = {{"ConversationId", kVoicemailId},
                  {"Title", "New voicemail from Dr. Ortiz's office"},
                  {"conversation_type", "voice_mail"},
                  {"Actor", "+13125550147"},
                  {"CreatedAt", "2026-12-27T17:00:00Z"},
                  {"TranscriptSummary", "The office moved your appointment to Wednesday at 10 AM."}};

  service.onGet(api + "/me/conversations", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const std::string type = query(request, "type");
    const std::string actor = query(request, "actor");
    std::vector<json> matching;
    for (const json& one : s->listed) {
      // Each filter applies when given, and both must match when both are given.
      if (!type.empty() && one.value("conversation_type", "") != type) continue;
      if (!actor.empty() && one.value("Actor", "") != actor) continue;
      matching.push_back(one);
    }
    const std::size_t limit = 5;
    const std::string cursor = query(request, "cursor");
    // The cursor is a position in the filtered list, not in the whole feed, so it makes sense only
    // with the filters of the page it came from.
    const std::size_t from = cursor.empty() ? 0 : std::stoul(cursor);
    json page = json::array();
    for (std::size_t i = from; i < std::min(matching.size(), from + limit); ++i) page.push_back(matching[i]);
    // With the seven seeded records and no filter, the first page gives 5 < 7 and the cursor "5";
    // from there 10 < 7 is false, so the second page holds two records and a null cursor.
    const bool more = from + limit < matching.size();
    reply.json({{"items", page}, {"nextCursor", more ? json(std::to_string(from + limit)) : json()}});
  });
  service.onGet(api + "/me/conversations/:id", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const std::string id = request.params.at("id");
    if (json* one = s->find(id)) {
      // The first fetch of the voicemail files it at the head of the feed; the check keeps a
      // second fetch from listing it twice. In that case the pointer leads to the separate record,
      // not into the vector, so it stays valid across the insert and can be sent below.
      if (id == kVoicemailId && std::none_of(s->listed.begin(), s->listed.end(), [](const json& c) {
            return c.value("ConversationId", "") == kVoicemailId;
          }))
        s->listed.insert(s->listed.begin(), *one);
      return void(reply.json(*one));
    }
    reply.json({{"code", "CONVERSATION_NOT_FOUND"}}, 404);
  });
  service.onDelete(api + "/me/conversations/:id", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    const std::string id = request.params.at("id");
    std::erase_if(s->listed, [&](const json& one) { return one.value("ConversationId", "") == id; });
    reply.status(204);
  });
  service.onGet(api + "/me/conversations/search", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    std::string q = query(request, "q");
    // Both sides are lowered, so case does not matter. The unsigned char keeps std::tolower within
    // the values it accepts for bytes above 127.
    std::transform(q.begin(), q.end(), q.begin(), [](unsigned char c) { return std::tolower(c); });
    json hits = json::array();
    for (const json& one : s->listed) {
      std::string haystack = one.value("Title", "") + " " + one.value("TranscriptSummary", "");
      std::transform(haystack.begin(), haystack.end(), haystack.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      // An empty search finds nothing rather than everything, although an empty string would be
      // found in any text.
      if (q.empty() || haystack.find(q) == std::string::npos) continue;
      // Hits use snake_case keys, unlike the stored records, so a field added to one form has to
      // be renamed for the other.
      hits.push_back({{"conversation_id", one.value("ConversationId", "")},
                      {"title", one.value("Title", "")},
                      {"summary", one.contains("TranscriptSummary") ? one["TranscriptSummary"] : json()},
                      {"type", one.value("conversation_type", "")},
                      {"actor", one.value("Actor", "")},
                      {"created_at", one.value("CreatedAt", "")}});
    }
    reply.json({{"items", hits}, {"total_hits", hits.size()}});
  });
  service.onGet(api + "/me/conversations/:id/live-transcript", [authorize](R request, FakeReply& reply) {
    if (authorize(request, reply))
      reply.json({{"active", false}, {"chunks", json::array()}, {"latest_seq", 0}});
  });
  service.onGet(api + "/me/conversations/:id/recording", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    reply.body(s->recording, "audio/wav");
  });
  service.onPost(api + "/me/conversations/:id/ask", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    // An unknown id is no error here: the answer then speaks of "this conversation".
    const json* one = s->find(request.params.at("id"));
    const std::string title = one ? one->value("Title", "this conversation") : "this conversation";
    ++s->answers;
    reply.json({{"answer", "**" + title +
                               "**\n\n- The caller's request was handled on the call.\n- Nothing is "
                               "left open; no follow-up is needed."}});
  });
  service.onGet(api + "/me/actors", [s, authorize](R request, FakeReply& reply) {
    if (!authorize(request, reply)) return;
    json actors = json::array();
    for (const json& one : s->listed) {
      const std::string actor = one.value("Actor", "");
      // The assistant's talks and voice notes have no other party and are left out. Of the seven
      // seeded records two are such, so five actors remain, in the order of the feed.
      if (actor.empty() || actor == "personal") continue;
      if (std::find(actors.begin(), actors.end(), actor) == actors.end()) actors.push_back(actor);
    }
    reply.json(actors);
  });
  // Holds the state weakly: the handlers own it, so a call that files its conversation after they
  // are gone does nothing.
  return [weak = std::weak_ptr<State>(s)](const json& record) {
    const std::shared_ptr<State> held = weak.lock();
    if (!held) return;
    const std::string id = record.value("ConversationId", "");
    // A record with a known id replaces the old one and keeps its place, so a call can be filed
    // early and filled in later without showing twice.
    const auto same = std::find_if(held->listed.begin(), held->listed.end(),
                                   [&](const json& one) { return one.value("ConversationId", "") == id; });
    if (same != held->listed.end()) {
      *same = record;
    } else {
      held->listed.insert(held->listed.begin(), record);
    }
  };
}

}  // namespace velmora::testing::dev_conversations
