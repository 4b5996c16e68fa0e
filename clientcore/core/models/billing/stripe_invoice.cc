/*
 * Decodes one Stripe invoice strictly through the JSON reader, then tidies the texts: the currency
 * is lower-cased and empty links become absent. Missing members fall back to defaults, while
 * mistyped ones fail the reading.
 */
#include "clientcore/core/models/billing/stripe_invoice.h"

#include <cctype>

#include "clientcore/core/models/billing/truncated_integer.h"

namespace velmora {

namespace {

// Turns an empty link into an absent one, so that callers only have to test whether a link is
// there.
std::optional<std::string> nonEmpty(std::optional<std::string> text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string lowerCased(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

StripeInvoice StripeInvoice::fromJson(const engine::JsonReader& in) {
  if (!in.isObject()) in.fail("expected an object");
  (void)in.optional<std::string>("id");
  // An answer of {} gives empty texts, "usd", an amount of 0, the epoch and no links. `created` is
  // taken as whole seconds since the epoch.
  return StripeInvoice{
      .number = in.optionalOr<std::string>("number", ""),
      .currency = lowerCased(in.optionalOr<std::string>("currency", "usd")),
      .status = in.optionalOr<std::string>("status", ""),
      .amountPaid = truncatedInteger(in, "amount_paid", 0),
      .created = std::chrono::sys_seconds(std::chrono::seconds(truncatedInteger(in, "created", 0))),
      .hostedInvoiceUrl = nonEmpty(in.optional<std::string>("hosted_invoice_url")),
      .invoicePdf = nonEmpty(in.optional<std::string>("invoice_pdf")),
  };
}

}  // namespace velmora
