/*
 * Turns a conversation's final or live transcript into a list of keyed rows and keeps the widgets
 * in step with it. show() builds the new rows and passes them to showRows(), which compares them
 * with the old ones and tells PageRows what changed; PageRows calls back into buildRow() for the
 * rows it needs. Speaker side and label are worked out by free functions, and live turns are first
 * reshaped as transcript turns so that both kinds share one bubble. Row indices, turnRows_ and the
 * PageRows must always describe the same rows_, so they are replaced together. Without any rows a
 * placeholder takes the place of the PageRows.
 */
#include "clientcore/features/conversations/widgets/transcript_view.h"

#include <gtkmm/label.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/core/widgets/accessibility.h"
#include "clientcore/core/widgets/app_card.h"
#include "clientcore/core/widgets/clear_children.h"
#include "clientcore/core/widgets/long_text.h"
#include "clientcore/core/widgets/page_rows.h"
#include "clientcore/core/widgets/skeletons/skeleton_shapes.h"
#include "clientcore/core/widgets/tap_target.h"

namespace velmora::conversations {
namespace {

using theme::TextRole;

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of UTF-8 text can be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Keeps ASCII digits only, so that differently written numbers compare equal: "+44 (20)" and
// "44-20" both give "4420".
std::string digitsOf(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// A number inside text, kept left to right in right-to-left layouts.
std::string isolatedIfNumber(const std::string& text) {
  const bool numberLike = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == ' ' || c == '-' || c == '(' || c == ')' || c == '.';
  });
  // U+2066 and U+2069 open and close a left-to-right isolate, which keeps a leading "+" from
  // jumping to the other end of the number.
  return numberLike ? "\u2066" + text + "\u2069" : text;
}

// Accepts a role in either of two ways: 7 to 15 digits without a leading zero and with phone
// punctuation only, or the looser digit share tested at the end. The size test comes first, so
// digits[0] is read only when there are digits.
bool looksLikeNumber(const std::string& role) {
  const std::string digits = digitsOf(role);
  if (digits.size() >= 7 && digits.size() <= 15 && digits[0] != '0' &&
      std::all_of(role.begin(), role.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == ' ' || c == '-' || c == '(' ||
               c == ')';
      }))
    return true;
  // Longer than 7 characters and at least half digits. "0201234567" fails the first test on its
  // leading zero but passes here (20 >= 10); "agent 12" has 2 digits in 8 characters and fails (4
  // < 8).
  return !digits.empty() && role.size() > 7 && digits.size() * 2 >= role.size();
}

// Minutes are not carried into hours: 75400 ms gives "01:15" and 3725000 ms gives "62:05". The
// part below a second is dropped.
std::string offsetText(std::int64_t startMs) {
  const std::int64_t seconds = startMs / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace

// A raw speaker, when present, takes the place of the role in the name test: with raw speaker "2",
// a role of "user" does not count. The comparison with aiNumberDigits looks at the role in both
// cases.
bool isUserSide(const TranscriptTurn& turn, const std::string& aiNumberDigits) {
  const std::string role = lower(turn.role.value_or("unknown"));
  if (const std::optional<std::string>& raw = turn.rawSpeaker) {
    const std::string speaker = lower(*raw);
    if (speaker == "user" || speaker == "1" || speaker == "me") return true;
  } else if (role == "user" || role == "speaker 1" || role == "me") {
    return true;
  }
  // The empty check is needed because a role without digits would otherwise equal an empty number
  // and land on the user's side.
  return !aiNumberDigits.empty() && digitsOf(role) == aiNumberDigits;
}

// The first match wins: the user's side, then the AI names, then a blank or unknown role, then a
// number looked up through the resolver, and last the role as it was written. The caller passes
// userSide, which must come from isUserSide() for the same turn if label and alignment are to
// agree.
std::string speakerLabel(const AppLocalizations& t, const TranscriptTurn& turn, bool userSide,
                         const ContactNameResolver& resolver) {
  const std::string role = turn.role.value_or("unknown");
  const std::string lowered = lower(role);
  if (userSide) return t.callShareSpeakerYou();
  if (lowered == "assistant" || lowered == "model" || lowered == "robot" || lowered == "ivr")
    return t.callShareSpeakerAi();
  if (utils::trimmedCopy(role).empty() || lowered == "unknown") return t.transcriptSpeakerOtherParty();
  // The resolver may be empty, and calling an empty std::function throws; the number itself is
  // then shown.
  if (looksLikeNumber(role) && resolver) return isolatedIfNumber(resolver(role).displayName);
  return isolatedIfNumber(role);
}

// rawSpeaker is always set, even to an empty string, so isUserSide() judges a live turn by its
// speaker and not by the translated role made here. Speaker "1", for example, gets a numbered
// label as its role but still counts as the user.
TranscriptTurn liveTurnAsTurn(const AppLocalizations& t, const LiveTurn& turn) {
  const std::string speaker = lower(turn.speaker);
  std::string role = turn.speaker.empty() ? t.transcriptSpeakerOtherParty()
                     : (speaker == "user" || speaker == "assistant" || speaker == "model")
                         ? turn.speaker
                         : t.conversationDetailSpeakerLabel(turn.speaker);
  TranscriptTurn shaped{.role = std::move(role), .rawSpeaker = turn.speaker, .text = turn.text};
  // A start of 0 yields no offset, so such a turn shows no time.
  if (turn.startMs > 0) shaped.offset = offsetText(turn.startMs);
  return shaped;
}

// texts is kept as a reference, so it must outlive the view.
TranscriptView::TranscriptView(const AppLocalizations& texts, TranscriptViewOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), texts_(texts), options_(std::move(options)) {
  widgets::setAutomationId(*this, "conversation.transcript");
}

void TranscriptView::show(const ConversationDetail& record, const ConversationDetailState& state,
                          bool loading) {
  std::vector<Row> rows;
  const bool transcript = record.hasFinalTranscript();
  // The final transcript replaces the live buffer altogether; the two are never mixed.
  const bool live = !transcript && (state.hasLiveContent() || !state.liveActivities->empty());
  // Without an activityRow option no row is added for a tool use, which keeps rowCount() to rows
  // that can be drawn.
  const auto activityRow = [&](const TranscriptToolActivity& activity, std::string key) {
    if (options_.activityRow) rows.push_back(Row{.key = std::move(key), .activity = activity});
  };
  if (transcript) {
    rows.reserve(record.timeline.size());
    std::size_t activityNumber = 0;
    for (const TranscriptLine& line : record.timeline) {
      // A turn index beyond the turns is not followed; the line then counts only if it carries an
      // activity.
      if (line.turnIndex && *line.turnIndex < record.turns.size()) {
        rows.push_back(Row{.key = "turn:" + std::to_string(*line.turnIndex),
                           .turn = record.turns[*line.turnIndex],
                           .turnIndex = line.turnIndex});
      } else if (line.activity) {
        // The number counts activities alone, so turns placed between them do not change their
        // keys.
        activityRow(*line.activity, "activity:" + std::to_string(activityNumber++));
      }
    }
  } else if (live) {
    std::vector<TranscriptToolActivity> activities(state.liveActivities->begin(),
                                                   state.liveActivities->end());
    // A stable sort keeps tool uses that followed the same turn in the order they had in the
    // state.
    std::stable_sort(activities.begin(), activities.end(),
                     [](const auto& a, const auto& b) { return a.afterTurnOrder() < b.afterTurnOrder(); });
    rows.reserve(state.liveChunks.size() + activities.size() + 1);
    std::size_t next = 0;
    // Adds the waiting activities that belong before the given turn; next moves on, so each is
    // added once. For turns 1, 2 and 3 and an activity after turn 2, turn 2 does not release it (2
    // < 2 is false) but turn 3 does. An empty order releases the rest.
    const auto activitiesBefore = [&](std::optional<std::int64_t> order) {
      while (next < activities.size() && (!order || activities[next].afterTurnOrder() < *order)) {
        activityRow(activities[next], "live-activity:" + activities[next].id());
        ++next;
      }
    };
    for (const auto& [order, turn] : state.liveChunks) {
      activitiesBefore(order);
      rows.push_back(Row{.key = "live:" + std::to_string(order), .live = turn});
    }
    activitiesBefore(std::nullopt);
    // The partial turn has a fixed key, so as its words grow it stays one row that is redrawn in
    // place.
    if (!state.pendingPartial.empty())
      rows.push_back(Row{.key = "partial",
                         .live = LiveTurn{state.pendingPartial, state.pendingSpeaker, 0, {}},
                         .partial = true});
  }
  if (!transcript && !live) {
    showPlaceholder(loading);
    return;
  }
  showRows(std::move(rows));
}

void TranscriptView::showPlaceholder(bool loading) {
  // The skeleton or the "no transcript" text: nothing to keep.
  widgets::clear(*this);
  // The PageRows was a child of this box and went with the clearing. A null pointer makes
  // showRows() create a new one and tells the other methods that there are no rows.
  pageRows_ = nullptr;
  rows_.clear();
  turnRows_.clear();
  Gtk::Widget* placeholder = nullptr;
  if (loading) {
    auto* skeleton = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    for (const auto& [fraction, end] : {std::pair{0.7, false}, {0.5, true}, {0.6, false}}) {
      auto* bar = Gtk::make_managed<widgets::SkeletonLine>(std::nullopt, 48, 4);
      bar->set_halign(end ? Gtk::ALIGN_END : Gtk::ALIGN_START);
      // The bars have no width of their own, so each follows the skeleton's: at 400 pixels they
      // ask for 280, 200 and 240. The fraction is copied because the handler outlives the loop.
      bar->signal_size_allocate().connect([bar, skeleton, fraction = fraction](Gtk::Allocation&) {
        const int want = static_cast<int>(skeleton->get_allocated_width() * fraction);
        int width = 0;
        int height = 0;
        bar->get_size_request(width, height);
        // Asking only for a different width ends the cycle in which a size request causes a new
        // allocation, which would call this handler again.
        if (want > 0 && width != want) bar->set_size_request(want, 48);
      });
      skeleton->pack_start(*bar, Gtk::PACK_SHRINK);
    }
    placeholder = skeleton;
  } else {
    auto* none =
        Gtk::make_managed<Gtk::Label>(texts_.dashboardConversationdetailscreenNoTranscriptAvailable());
    none->set_xalign(0);
    none->set_line_wrap(true);
    theme::setCssClass(*none, theme::css::kTextSecondary);
    theme::applyTextRole(*none, TextRole::bodyMedium);
    placeholder = none;
  }
  pack_start(*placeholder, Gtk::PACK_SHRINK);
  show_all();
}

void TranscriptView::showRows(std::vector<Row> rows) {
  if (!pageRows_) {
    // The skeleton or the text shown before are not rows: they go.
    widgets::clear(*this);
    // With the old rows emptied, every new row counts as added, as suits a PageRows that has built
    // nothing.
    rows_.clear();
    pageRows_ = Gtk::make_managed<widgets::PageRows>([this](std::size_t index) { return buildRow(index); },
                                                     get_spacing());
    pack_start(*pageRows_, Gtk::PACK_SHRINK);
    pageRows_->show();
  }
  // Each new row continues the old row of its key, drawn again only when drawn from something else; a live
  // turn thus appends one row and a corrected turn draws only itself again.
  const widgets::RowChanges changes =
      widgets::rowChanges(rows_, rows, [](const Row& row) { return std::string_view(row.key); });
  // Must come after the comparison, which needs the old rows, and before apply(), because
  // buildRow() looks its index up in rows_.
  rows_ = std::move(rows);
  turnRows_.clear();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (const std::optional<std::size_t> turn = rows_[i].turnIndex) {
      // Gaps are filled with rows_.size(), an index no row has. If turns 0 and 2 are the only two
      // rows, turnRows_ becomes {0, 2, 1}, and rowOfTurn(1) finds nothing because 2 is not below
      // 2.
      if (*turn >= turnRows_.size()) turnRows_.resize(*turn + 1, rows_.size());
      turnRows_[*turn] = i;
    }
  }
  pageRows_->apply(changes);
  // A speaker's name may have been found since a row was drawn (a contact's name for a number).
  std::vector<std::size_t> relabelled;
  for (const auto& [index, widget] : pageRows_->builtRows()) {
    // The label buildRow() left on the widget; rows of tool uses have none and are skipped.
    const auto* drawn = static_cast<const char*>(widget->get_data("velmora-speaker"));
    if (!drawn || index >= rows_.size()) continue;
    const Row& row = rows_[index];
    if (!row.turn && !row.live) continue;
    const TranscriptTurn turn = row.turn ? *row.turn : liveTurnAsTurn(texts_, *row.live);
    if (speakerLabel(texts_, turn, isUserSide(turn, options_.aiNumberDigits), options_.resolver) != drawn)
      relabelled.push_back(index);
  }
  // Done after the loop, so that builtRows() is not changed while it is being walked.
  for (const std::size_t index : relabelled) pageRows_->rowChanged(index);
  // Qualified because this class's own show() hides the one without arguments.
  Gtk::Box::show();
}

// May return null: for an index past the rows, or for a tool use whose callback is missing or
// gives no widget.
Gtk::Widget* TranscriptView::buildRow(std::size_t index) {
  if (index >= rows_.size()) return nullptr;
  const Row& row = rows_[index];
  Gtk::Widget* widget = nullptr;
  if (row.activity) {
    widget = options_.activityRow ? options_.activityRow(*row.activity) : nullptr;
  } else {
    // A row without an activity holds either turn or live, so live can be read here unchecked.
    const TranscriptTurn turn = row.turn ? *row.turn : liveTurnAsTurn(texts_, *row.live);
    widget = bubble(turn, row.turnIndex, row.partial);
    const std::string label =
        speakerLabel(texts_, turn, isUserSide(turn, options_.aiNumberDigits), options_.resolver);
    // The widget owns this copy and frees it with g_free. showRows() compares it with the current
    // label to find bubbles whose speaker has since been given another name.
    g_object_set_data_full(G_OBJECT(widget->gobj()), "velmora-speaker", g_strdup(label.c_str()), g_free);
    if (row.live && !row.partial) {
      // Live rows are named by their turn order ("live:<order>").
      widgets::setAutomationId(*widget, "live-final-" + row.key.substr(5));
    }
  }
  if (widget) widget->show_all();
  return widget;
}

std::optional<std::size_t> TranscriptView::rowOfTurn(std::size_t turnIndex) const {
  if (turnIndex >= turnRows_.size() || turnRows_[turnIndex] >= rows_.size()) return std::nullopt;
  return turnRows_[turnIndex];
}

std::vector<Gtk::Widget*> TranscriptView::shownWidgets() const {
  // The const get_children() gives pointers to const widgets, hence the cast; the children
  // themselves are not changed.
  if (!pageRows_) return const_cast<TranscriptView*>(this)->get_children();
  std::vector<Gtk::Widget*> out;
  out.reserve(pageRows_->builtRows().size());
  for (const auto& [index, widget] : pageRows_->builtRows()) out.push_back(widget);
  return out;
}

// Builds the speaker label above a card with the words and, for a turn that is not partial, its
// offset. The index is given for final turns only, so live bubbles are neither highlighted nor
// tappable.
Gtk::Widget* TranscriptView::bubble(const TranscriptTurn& turn, std::optional<std::size_t> index,
                                    bool partial) {
  const bool user = isUserSide(turn, options_.aiNumberDigits);
  const std::string label = speakerLabel(texts_, turn, user, options_.resolver);
  const std::string text = utils::trimmedCopy(turn.text.value_or(""));
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  row->set_halign(user ? Gtk::ALIGN_END : Gtk::ALIGN_START);

  auto* speaker = Gtk::make_managed<Gtk::Label>(label);
  speaker->set_xalign(0);
  speaker->set_halign(user ? Gtk::ALIGN_END : Gtk::ALIGN_START);
  theme::setCssClass(*speaker, theme::css::kTextSecondary);
  theme::applyTextRole(*speaker, TextRole::labelMedium);
  row->pack_start(*speaker, Gtk::PACK_SHRINK);

  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  content->set_margin_start(14);
  content->set_margin_end(14);
  content->set_margin_top(10);
  content->set_margin_bottom(10);
  // The label starts with only the part shownTextStart() gives, while LongText receives the whole
  // text along with the label.
  auto* words = Gtk::make_managed<Gtk::Label>(widgets::shownTextStart(text).text);
  words->set_xalign(0);
  words->set_line_wrap(true);
  words->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  words->set_max_width_chars(60);
  words->set_selectable(false);
  theme::applyTextRole(*words, TextRole::bodyMedium);
  theme::setCssClass(*words, partial ? theme::css::kTextSecondary : theme::css::kTextPrimary);
  if (partial) theme::setCssClass(*words, "italic");
  content->pack_start(*Gtk::make_managed<widgets::LongText>(texts_, text, *words), Gtk::PACK_SHRINK);
  const std::optional<std::string> offset = partial ? std::nullopt : turn.offset;
  if (offset) {
    auto* at = Gtk::make_managed<Gtk::Label>(*offset);
    at->set_xalign(0);
    theme::setCssClass(*at, theme::css::kTextTertiary);
    theme::setCssClass(*at, theme::kTabularClass);
    theme::applyTextRole(*at, TextRole::labelSmall);
    content->pack_start(*at, Gtk::PACK_SHRINK);
  }

  const std::optional<std::int64_t> offsetMs = turn.offsetMs();
  const bool current = index && highlighted_ && *index == *highlighted_;
  // The highlight border goes before the user's zero-width one, so a user turn being heard is
  // outlined too; other cards keep the default.
  widgets::AppCardOptions look{
      .padding = widgets::Insets::symmetric(14, 10),
      .color = widgets::ThemeColor::role(user ? &theme::AppColors::tintWash : &theme::AppColors::surface),
      .border =
          current ? std::optional(widgets::CardBorder{widgets::ThemeColor::role(&theme::AppColors::tint), 2})
          : user  ? std::optional(widgets::CardBorder{.width = 0})
                  : std::nullopt,
      .accessibleName = label + ": " + widgets::shownTextStart(text).text};
  if (index && offsetMs && options_.onTurnActivated) {
    // Copies, because turn and index are gone by the time the card is tapped.
    const std::size_t at = *index;
    const std::int64_t ms = *offsetMs;
    look.onTap = [this, at, ms] { options_.onTurnActivated(at, ms); };
  }
  auto* card = Gtk::make_managed<widgets::AppCard>(*content, std::move(look));
  if (widgets::TapTarget* target = card->tapTarget())
    widgets::setAccessibleDescription(*target, texts_.conversationDetailPlayFromHere());
  row->pack_start(*card, Gtk::PACK_SHRINK);
  // At most 80 % of the width and never more than 560.
  words->set_max_width_chars(56);
  return row;
}

void TranscriptView::setHighlightedTurn(std::optional<std::size_t> index) {
  if (index == highlighted_) return;
  const std::optional<std::size_t> before = highlighted_;
  // Set before the rows are redrawn, since bubble() reads it, and kept even without a PageRows, so
  // that bubbles built later still show the highlight. Only the old and the new turn's rows are
  // redrawn.
  highlighted_ = index;
  if (!pageRows_) return;
  for (const std::optional<std::size_t> turn : {before, index}) {
    if (!turn) continue;
    if (const std::optional<std::size_t> row = rowOfTurn(*turn)) pageRows_->rowChanged(*row);
  }
}

Gtk::Widget* TranscriptView::turnRow(std::size_t index) const {
  const std::optional<std::size_t> row = rowOfTurn(index);
  return row && pageRows_ ? pageRows_->rowWidget(*row) : nullptr;
}

Gtk::Widget* TranscriptView::scrollToTurn(std::size_t index) {
  const std::optional<std::size_t> row = rowOfTurn(index);
  return row && pageRows_ ? pageRows_->scrollToRow(*row) : nullptr;
}

}  // namespace velmora::conversations
