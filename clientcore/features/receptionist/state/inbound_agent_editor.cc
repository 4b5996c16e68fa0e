#include "clientcore/features/receptionist/state/inbound_agent_editor.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "clientcore/core/api/api_client.h"
#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/i18n/text_direction.h"
#include "clientcore/core/utils/text_trim.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::receptionist {
namespace {

struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool anyNotPhone(const std::vector<std::string>& numbers) {
  return std::any_of(numbers.begin(), numbers.end(), [](const std::string& n) { return !looksLikePhone(n); });
}

bool callersInvalid(const std::vector<std::string>& callers) {
  if (callers.empty() || callers.size() > 64) return true;
  if (std::set<std::string>(callers.begin(), callers.end()).size() != callers.size()) return true;
  return std::any_of(callers.begin(), callers.end(),
                     [](const std::string& n) { return !isExactCallerNumber(n); });
}

std::optional<double> quoteNumber(const nlohmann::json& quote, const char* key) {
  const auto found = quote.find(key);
  if (found == quote.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

bool looksLikePhone(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (g_ascii_isspace(c) || c == '-' || c == '(' || c == ')' || c == '.') continue;
    digits.push_back(c);
  }
  std::string_view rest = digits;
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  return rest.size() >= 7 && rest.size() <= 15 && allDigits(rest);
}

bool isExactCallerNumber(std::string_view text) {
  if (text.size() < 8 || text.size() > 16 || text.front() != '+') return false;
  const std::string_view digits = text.substr(1);
  return digits.front() >= '1' && digits.front() <= '9' && allDigits(digits);
}

bool isValidWebhookUrl(std::string_view text) {
  const std::string trimmed = utils::trimmedCopy(text);
  if (trimmed.empty() || trimmed.size() > 2048 || trimmed.find('\0') != std::string::npos) return false;
  std::unique_ptr<GUri, UriFree> uri(g_uri_parse(trimmed.c_str(), G_URI_FLAGS_NONE, nullptr));
  if (!uri) return false;
  const char* host = g_uri_get_host(uri.get());
  return std::string_view(g_uri_get_scheme(uri.get())) == "https" && host && *host != '\0' &&
         g_uri_get_fragment(uri.get()) == nullptr;
}

std::vector<std::string> splitListField(std::string_view text, ListField kind) {
  std::string unified(text);
  if (kind == ListField::aiCallers) {
    // U+FF0C FULLWIDTH COMMA, U+060C ARABIC COMMA, U+3001 IDEOGRAPHIC COMMA.
    for (const std::string_view comma : {"\xEF\xBC\x8C", "\xD8\x8C", "\xE3\x80\x81"}) {
      for (std::size_t at = unified.find(comma); at != std::string::npos; at = unified.find(comma, at))
        unified.replace(at, comma.size(), ",");
    }
  }
  std::vector<std::string> parts;
  std::string current;
  const auto flush = [&] {
    std::string part = utils::trimmedCopy(current);
    if (kind != ListField::texts) {
      std::erase_if(
          part, [](char c) { return g_ascii_isspace(c) || c == '-' || c == '(' || c == ')' || c == '.'; });
    }
    if (!part.empty()) parts.push_back(std::move(part));
    current.clear();
  };
  for (const char c : unified) {
    if (c == ',' || c == '\n') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  return parts;
}

FieldErrors collectEditorErrors(const AppLocalizations& texts, const InboundAgent& agent, bool activating,
                                const OwnerTextNumbers& ownerTextNumbers, std::string_view storedWebhook) {
  FieldErrors errors;
  if ((agent.enabled || activating) && utils::trimWhiteSpace(agent.greeting).empty())
    errors.emplace_back(editor_fields::greeting, texts.inboundAgentValidationGreetingRequired());
  if (const auto& outcome = agent.outcomeWiring;
      outcome && outcome->notifyOwnerSMS && !outcome->notifyOwnerSMSPhone.empty() && ownerTextNumbers &&
      std::find(ownerTextNumbers->begin(), ownerTextNumbers->end(), outcome->notifyOwnerSMSPhone) ==
          ownerTextNumbers->end()) {
    errors.emplace_back(editor_fields::smsPhone, texts.inboundAgentOutcomeSmsPhoneNotVerified());
  }
  if (const auto& routing = agent.routing) {
    if (routing->mode == routing_modes::listedCallersAi && callersInvalid(routing->aiCallerPhones))
      errors.emplace_back(editor_fields::aiCallers, texts.inboundAgentListedCallerInvalid());
    if (anyNotPhone(routing->whitelistPhones))
      errors.emplace_back(editor_fields::whitelist, texts.inboundAgentValidationPhoneListInvalid());
    if (anyNotPhone(routing->blacklistPhones))
      errors.emplace_back(editor_fields::blacklist, texts.inboundAgentValidationPhoneListInvalid());
  }
  if (agent.escalationRules && anyNotPhone(agent.escalationRules->vipNumbers))
    errors.emplace_back(editor_fields::vip, texts.inboundAgentValidationPhoneListInvalid());
  if (const auto& outcome = agent.outcomeWiring;
      outcome && !utils::trimWhiteSpace(outcome->webhook).empty() && !isValidWebhookUrl(outcome->webhook) &&
      utils::trimmedCopy(outcome->webhook) != utils::trimmedCopy(storedWebhook)) {
    // The text names the scheme the address needs; isolated, "https://" keeps its order in Arabic.
    errors.emplace_back(editor_fields::webhook,
                        i18n::isolateAddresses(texts.inboundAgentValidationUrlHttpsRequired()));
  }
  if (agent.constraints &&
      (agent.constraints->maxDurationSeconds < 0 || agent.constraints->maxDurationSeconds > 7200))
    errors.emplace_back(editor_fields::maxDuration, texts.inboundAgentValidationMaxDurationRange());
  return errors;
}

std::string comparableJson(const InboundAgent& agent) {
  nlohmann::json body = agent.toUpdateJson();
  body.erase("enabled");
  if (auto outcome = body.find("outcome_wiring"); outcome != body.end() && outcome->is_object())
    outcome->erase("webhook_secret");
  return body.dump();
}

InboundAgentEditor::InboundAgentEditor(std::shared_ptr<ApiClient> api, Hooks hooks)
    : api_(std::move(api)), hooks_(std::move(hooks)) {}

bool InboundAgentEditor::load(const InboundAgent& agent) {
  if (agent_) return false;
  agent_ = agent;
  markPristine();
  return true;
}

void InboundAgentEditor::set(InboundAgent next) { agent_ = std::move(next); }

bool InboundAgentEditor::dirty() const {
  return agent_ && pristine_ && comparableJson(*agent_) != *pristine_;
}

void InboundAgentEditor::markPristine() {
  if (!agent_) return;
  pristine_ = comparableJson(*agent_);
  storedWebhook_ = agent_->outcomeWiring ? agent_->outcomeWiring->webhook : std::string();
}

std::optional<std::string> InboundAgentEditor::errorOf(std::string_view field) const {
  for (const auto& [id, message] : errors_) {
    if (id == field) return message;
  }
  return std::nullopt;
}

void InboundAgentEditor::clearError(std::string_view field) {
  std::erase_if(errors_, [&](const auto& entry) { return entry.first == field; });
}

void InboundAgentEditor::setError(std::string field, std::string message) {
  clearError(field);
  errors_.insert(errors_.begin(), {std::move(field), std::move(message)});
}

bool InboundAgentEditor::validate(const AppLocalizations& texts, bool activating,
                                  const OwnerTextNumbers& owner) {
  if (!agent_) return false;
  errors_ = collectEditorErrors(texts, *agent_, activating, owner, storedWebhook_);
  return errors_.empty();
}

engine::Task<EditorOutcome> InboundAgentEditor::save(const AppLocalizations& texts, OwnerTextNumbers owner) {
  if (!agent_ || busy_) co_return EditorOutcome::stopped;
  if (!validate(texts, false, owner)) co_return EditorOutcome::invalid;
  busy_ = true;
  error_ = nullptr;
  try {
    const std::string id = agent_->agentId;
    // The switch is the service's: what another device or the list turned off stays off.
    engine::Task<nlohmann::json> reading = api_->getInboundAgent(id);
    const nlohmann::json current = co_await std::move(reading);
    const bool serviceEnabled = InboundAgent::fromJson(engine::JsonReader(current)).enabled;
    InboundAgent sending = *agent_;
    sending.enabled = serviceEnabled;
    engine::Task<nlohmann::json> writing = api_->updateInboundAgent(id, sending.toUpdateJson());
    co_await std::move(writing);
    // What was sent is saved; an edit made while the request ran stays an unsaved edit.
    pristine_ = comparableJson(sending);
    storedWebhook_ = sending.outcomeWiring ? sending.outcomeWiring->webhook : std::string();
    agent_->enabled = serviceEnabled;
    busy_ = false;
    if (hooks_.changed) hooks_.changed();
    co_return EditorOutcome::done;
  } catch (...) {
    error_ = std::current_exception();
  }
  busy_ = false;
  co_return EditorOutcome::failed;
}

engine::Task<EditorOutcome> InboundAgentEditor::setEnabled(const AppLocalizations& texts, bool on) {
  if (!agent_ || busy_) co_return EditorOutcome::stopped;
  if (on && !validate(texts, true)) co_return EditorOutcome::invalid;
  busy_ = true;
  error_ = nullptr;
  const std::string id = agent_->agentId;
  bool wrote = false;
  EditorOutcome outcome = EditorOutcome::failed;
  try {
    if (on) {
      InboundAgent off = *agent_;
      off.enabled = false;
      engine::Task<nlohmann::json> saving = api_->updateInboundAgent(id, off.toUpdateJson());
      const nlohmann::json stored = co_await std::move(saving);
      wrote = true;
      agent_ = InboundAgent::fromJson(engine::JsonReader(stored));
      markPristine();
      engine::Task<nlohmann::json> quoting = api_->getReceptionistActivationQuote(id);
      const nlohmann::json quote = co_await std::move(quoting);
      const std::optional<double> minimum = quoteNumber(quote, "minimum_required_credits");
      const std::optional<double> available = quoteNumber(quote, "available_credits");
      if (!minimum || !available) throw FormatError("Unconfirmed activation quote");
      const std::string code =
          quote.value("code", nlohmann::json()).is_string() ? quote["code"].get<std::string>() : "";
      if (*available < *minimum || code == "insufficient_credits" || code == "funds_reserved") {
        if (hooks_.openPlanSetup) co_await hooks_.openPlanSetup();
        outcome = EditorOutcome::stopped;
      } else {
        // Rounded up: the dialog never asks for less than the service needs.
        const auto credits = static_cast<std::int64_t>(std::ceil(std::max(*minimum, 0.0)));
        const bool confirmed = hooks_.confirmActivation ? co_await hooks_.confirmActivation(credits) : false;
        outcome = confirmed ? EditorOutcome::done : EditorOutcome::stopped;
      }
    } else {
      outcome = EditorOutcome::done;
    }
    if (outcome == EditorOutcome::done) {
      engine::Task<void> switching = api_->setInboundAgentEnabled(id, on);
      co_await std::move(switching);
      wrote = true;
      // Only the switch changed: edits not yet saved stay unsaved (the switch is no part of the comparison).
      if (agent_) agent_->enabled = on;
    }
  } catch (...) {
    error_ = std::current_exception();
    outcome = EditorOutcome::failed;
  }
  busy_ = false;
  if (wrote && hooks_.changed) hooks_.changed();
  co_return outcome;
}

engine::Task<EditorOutcome> InboundAgentEditor::remove() {
  if (!agent_ || busy_) co_return EditorOutcome::stopped;
  error_ = nullptr;
  try {
    engine::Task<void> deleting = api_->deleteInboundAgent(agent_->agentId);
    co_await std::move(deleting);
  } catch (...) {
    error_ = std::current_exception();
    co_return EditorOutcome::failed;
  }
  if (hooks_.changed) hooks_.changed();
  co_return EditorOutcome::done;
}

}  // namespace velmora::receptionist
