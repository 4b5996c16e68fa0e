#pragma once

// ActivationQuote: what switching a receptionist on would cost, from GET
// /me/inbound-agents/<id>/activation-quote (answered with 200, or with 402 when the credits fall short). Both
// counts are required finite numbers: a quote without them is no confirmation of the price, and the reading
// fails with FormatError("Unconfirmed activation quote"). "code" is read only when it is a text.
//
//   ActivationQuote quote = co_await getReceptionistActivationQuote(api, agentId);
//   if (quote.lacksCredits()) openPlanSetup(); else confirm(quote.creditsToConfirm());

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace velmora::receptionist {

struct ActivationQuote {
  static constexpr const char* kUnconfirmed = "Unconfirmed activation quote";

  double minimumRequiredCredits = 0;
  double availableCredits = 0;
  // The service's verdict ("insufficient_credits", "funds_reserved"), empty when it gives none.
  std::string code;

  // The account cannot pay for the switch now: fewer credits than needed, or the service says so.
  bool lacksCredits() const;
  // The credits the user confirms, rounded up: the dialog never asks for less than the service needs (none
  // below 0, the largest count for a quote beyond it).
  std::int64_t creditsToConfirm() const;

  // The quote of an object body; FormatError(kUnconfirmed) without both counts.
  static ActivationQuote fromJson(const nlohmann::json& body);

  bool operator==(const ActivationQuote&) const = default;
};

}  // namespace velmora::receptionist
