/*
 * Turns the billing service's JSON objects into typed plan-change records and writes them back as
 * JSON. Small readers fetch one member by key and give an empty optional when it can't be read as
 * the wanted type, so most fromJson functions are plain lists of keys; the put helpers mirror them
 * and leave unset optionals out. Nested records are read through maybe and records, which call the
 * nested type's own fromJson. Data comes in through the of functions or fromJson, and the platform
 * functions then derive new records from what was read. No state is shared between calls.
 */
#include "clientcore/features/billing/records/plan_change_records.h"

#include "clientcore/core/errors/contract_errors.h"
#include "clientcore/core/models/billing/billing_json.h"

namespace velmora::billing {
namespace {

using billing_json::member;
using nlohmann::json;

std::optional<std::string> text(const json& object, std::string_view key) {
  return billing_json::string(member(object, key));
}
std::optional<std::int64_t> integer(const json& object, std::string_view key) {
  return billing_json::integer(member(object, key));
}
std::optional<bool> boolean(const json& object, std::string_view key) {
  return billing_json::boolean(member(object, key));
}
std::optional<utils::UtcInstant> date(const json& object, std::string_view key) {
  return billing_json::parseBillingDateTime(member(object, key));
}
// Matches the member against the WireTexts table of E, so "period_end" read as ChangeTiming gives
// periodEnd. A text that is not in the table gives an empty optional, which lets new service
// values pass through reading without an error.
template <WireEnum E>
std::optional<E> enumeration(const json& object, std::string_view key) {
  return fromWire<E>(member(object, key));
}
// The member as a record when it is an object.
template <typename Record>
std::optional<Record> maybe(const json& object, std::string_view key) {
  // Absent and empty stay apart: "money": 5 gives no record, while "money": {} gives a record
  // whose members hold their defaults.
  const json* value = billing_json::map(member(object, key));
  if (!value) return std::nullopt;
  return Record::fromJson(*value);
}
// Unlike maybe, this does not keep absence: a missing list and an empty one both give an empty
// vector.
template <typename Record>
std::vector<Record> records(const json& object, std::string_view key) {
  std::vector<Record> out;
  for (const json& element : billing_json::mapList(member(object, key)))
    out.push_back(Record::fromJson(element));
  return out;
}
// ChangeStep and ChangeOption hold their target by value, so a missing one becomes a default
// PlanTarget. Their toJson then writes a "target" member even though the service sent none.
PlanTarget targetOf(const json& object) {
  return planTargetMaybe(member(object, "target")).value_or(PlanTarget{});
}

template <WireEnum E>
void putEnum(json& out, std::string_view key, const std::optional<E>& value) {
  // An unset value adds no key at all, not a null, so reading the output again gives an unset
  // value.
  if (value) out[std::string(key)] = std::string(wire(*value));
}
template <typename Record>
void putRecord(json& out, std::string_view key, const std::optional<Record>& value) {
  // A set record is written even if its own members are unset, so its presence survives writing
  // and reading back.
  if (value) out[std::string(key)] = value->toJson();
}
template <typename Record>
json listJson(const std::vector<Record>& list) {
  // A default-constructed json is null; starting from an array makes an empty list come out as [].
  json out = json::array();
  for (const Record& element : list) out.push_back(element.toJson());
  return out;
}

constexpr std::string_view kEstimatePrefix = "estimated_";
// This key also starts with kEstimatePrefix but holds a date, so it needs a name of its own to be
// kept out of the integer estimates.
constexpr std::string_view kEstimatedNextGrantAt = "estimated_next_grant_at";

}  // namespace

MoneyLine MoneyLine::fromJson(const json& object) {
  return {.kind = text(object, "kind"), .amountMinor = integer(object, "amount_minor")};
}
json MoneyLine::toJson() const {
  // Starts from an empty object because a default json is null. With nothing set the result is
  // then {}, which still reads back as a record; the other toJson functions that begin this way
  // rely on the same thing.
  json out = json::object();
  billing_json::put(out, "kind", kind);
  billing_json::put(out, "amount_minor", amountMinor);
  return out;
}

ChangeMoney ChangeMoney::fromJson(const json& object) {
  // Designated initialisers must follow the order in which the struct declares its members, so a
  // member moved in the header has to move here too.
  return {.provider = enumeration<BillingProvider>(object, "provider"),
          .exact = boolean(object, "exact").value_or(false),
          .amountDueMinor = integer(object, "amount_due_minor"),
          .currency = text(object, "currency"),
          .prorationDate = date(object, "proration_date"),
          .lines = records<MoneyLine>(object, "lines"),
          .chargeMinorEstimate = integer(object, "charge_minor_estimate"),
          .refundMinorEstimate = integer(object, "refund_minor_estimate"),
          .noteKey = text(object, "note_key")};
}
json ChangeMoney::toJson() const {
  json out = json::object();
  putEnum(out, "provider", provider);
  out["exact"] = exact;
  billing_json::put(out, "amount_due_minor", amountDueMinor);
  billing_json::put(out, "currency", currency);
  billing_json::putDate(out, "proration_date", prorationDate);
  // Leaving the key out loses nothing, since a missing list reads back as an empty one.
  if (!lines.empty()) out["lines"] = listJson(lines);
  billing_json::put(out, "charge_minor_estimate", chargeMinorEstimate);
  billing_json::put(out, "refund_minor_estimate", refundMinorEstimate);
  billing_json::put(out, "note_key", noteKey);
  return out;
}

// Credits have two sorts of members: fixed keys, read one by one below, and an open set of
// "estimated_" keys gathered by scanning the object. A new estimate from the service therefore
// needs no change here.
ChangeCredits ChangeCredits::fromJson(const json& object) {
  ChangeCredits credits;
  // The estimates in the order the parsed object holds its keys.
  if (object.is_object()) {
    // nlohmann::json holds its keys sorted by default, so the estimates come out in alphabetical
    // order. The order counts, because the defaulted operator== compares the vector element by
    // element.
    for (const auto& [key, value] : object.items()) {
      // With "available_now", "estimated_carry" and "estimated_next_grant_at" in the object, only
      // "estimated_carry" gets past this line: the first lacks the prefix and the last is read as
      // a date further down.
      if (!key.starts_with(kEstimatePrefix) || key == kEstimatedNextGrantAt) continue;
      // An estimate that doesn't read as an integer is dropped, not stored as 0.
      if (const std::optional<std::int64_t> amount = billing_json::integer(value)) {
        // Cuts the ten characters of the prefix, so "estimated_carry": 40 is stored as ("carry",
        // 40). A key that is just the prefix gives an empty name, which is still a valid substr
        // call.
        credits.estimates.emplace_back(key.substr(kEstimatePrefix.size()), *amount);
      }
    }
  }
  credits.availableNow = integer(object, "available_now");
  credits.availableAfter = integer(object, "available_after");
  credits.topUp = integer(object, "top_up");
  credits.carry = integer(object, "carry");
  credits.deducted = integer(object, "deducted");
  credits.expiresNow = integer(object, "expires_now");
  credits.spill = integer(object, "spill");
  credits.nextGrant = integer(object, "next_grant");
  credits.nextGrantAt = date(object, "next_grant_at");
  credits.estimatedNextGrantAt = date(object, kEstimatedNextGrantAt);
  credits.asOf = date(object, "as_of");
  return credits;
}
json ChangeCredits::toJson() const {
  json out = json::object();
  billing_json::put(out, "available_now", availableNow);
  billing_json::put(out, "available_after", availableAfter);
  billing_json::put(out, "top_up", topUp);
  billing_json::put(out, "carry", carry);
  billing_json::put(out, "deducted", deducted);
  billing_json::put(out, "expires_now", expiresNow);
  billing_json::put(out, "spill", spill);
  billing_json::put(out, "next_grant", nextGrant);
  billing_json::putDate(out, "next_grant_at", nextGrantAt);
  // Puts back the prefix that fromJson cut off, so ("carry", 40) becomes "estimated_carry": 40
  // again. Names in estimates must be stored without the prefix, or it would be written twice.
  for (const auto& [name, value] : estimates) out[std::string(kEstimatePrefix) + name] = value;
  billing_json::putDate(out, kEstimatedNextGrantAt, estimatedNextGrantAt);
  billing_json::putDate(out, "as_of", asOf);
  return out;
}

ChangeEntitlement ChangeEntitlement::fromJson(const json& object) {
  return {.effective = text(object, "effective"),
          .phoneLimit = integer(object, "phone_limit"),
          .didLineLimit = integer(object, "did_line_limit")};
}
json ChangeEntitlement::toJson() const {
  json out = json::object();
  billing_json::put(out, "effective", effective);
  billing_json::put(out, "phone_limit", phoneLimit);
  billing_json::put(out, "did_line_limit", didLineLimit);
  return out;
}

ChangeStep ChangeStep::fromJson(const json& object) {
  return {.timing = enumeration<ChangeTiming>(object, "timing"),
          .target = targetOf(object),
          .effectiveAt = date(object, "effective_at")};
}
json ChangeStep::toJson() const {
  json out = json::object();
  putEnum(out, "timing", timing);
  out["target"] = target.toJson();
  billing_json::putDate(out, "effective_at", effectiveAt);
  return out;
}

// Returns an optional where the other readers return a record, because three of the members are
// not optional in the struct and have no sensible default.
std::optional<AffectedRentalNumber> AffectedRentalNumber::parse(const json& object) {
  std::optional<std::string> purchase = text(object, "purchase_id");
  std::optional<std::string> phone = text(object, "phone_e164");
  const std::optional<utils::UtcInstant> coverageEnds = date(object, "coverage_ends_at");
  // Has to come before the dereferences below. A missing "restore_by" doesn't count here, as that
  // member may stay unset.
  if (!purchase || !phone || !coverageEnds) return std::nullopt;
  return AffectedRentalNumber{.purchaseId = std::move(*purchase),
                              .phoneE164 = std::move(*phone),
                              .coverageEndsAt = *coverageEnds,
                              .restoreBy = date(object, "restore_by")};
}
json AffectedRentalNumber::toJson() const {
  // nlohmann::json makes an object from a braced list when each element is a pair that starts with
  // a string; otherwise it would make an array.
  json out = {{"purchase_id", purchaseId}, {"phone_e164", phoneE164}};
  billing_json::putDate(out, "coverage_ends_at", coverageEndsAt);
  billing_json::putDate(out, "restore_by", restoreBy);
  return out;
}

// Looks up the raw texts anew on each call. Texts without a PreviewWarning are left out of the
// result but stay in warnings, so toJson still writes them; repeated warnings stay repeated.
std::vector<PreviewWarning> ChangePreviewRecord::knownWarnings() const {
  std::vector<PreviewWarning> known;
  for (const std::string& warning : warnings) {
    // fromWire takes a JSON value, so the plain string is wrapped first.
    if (const std::optional<PreviewWarning> member = fromWire<PreviewWarning>(json(warning)))
      known.push_back(*member);
  }
  return known;
}

// Goes through the preview's JSON, so it shares the parsing and the quote check of fromJson and
// can throw the same FormatError.
ChangePreviewRecord ChangePreviewRecord::of(const ChangePreview& preview) { return fromJson(preview.json()); }

ChangePreviewRecord ChangePreviewRecord::fromJson(const json& object) {
  std::optional<std::string> quote = text(object, "quote_id");
  // Checked before the rest is read, because a preview can't be represented without its quote:
  // quoteId is a plain string. Other unreadable members just stay unset or empty.
  if (!quote) throw FormatError("Missing plan change quote");
  ChangePreviewRecord preview{.quoteId = std::move(*quote),
                              .expiresAt = date(object, "expires_at"),
                              .action = enumeration<ChangeAction>(object, "action"),
                              .shape = enumeration<ChangeShape>(object, "shape"),
                              .timing = enumeration<ChangeTiming>(object, "timing"),
                              .effectiveAt = date(object, "effective_at"),
                              .money = maybe<ChangeMoney>(object, "money"),
                              .credits = maybe<ChangeCredits>(object, "credits"),
                              .entitlement = maybe<ChangeEntitlement>(object, "entitlement"),
                              .steps = records<ChangeStep>(object, "steps"),
                              .warnings = billing_json::stringList(member(object, "warnings")),
                              .affectedNumbers = {}};
  // Doesn't use records, since parse may refuse an element. One bad entry costs only itself: of
  // three numbers where the second has no "coverage_ends_at", the first and third are kept in
  // their order.
  for (const json& element : billing_json::mapList(member(object, "affected_numbers"))) {
    if (std::optional<AffectedRentalNumber> number = AffectedRentalNumber::parse(element)) {
      preview.affectedNumbers.push_back(std::move(*number));
    }
  }
  return preview;
}

json ChangePreviewRecord::toJson() const {
  json out = {{"quote_id", quoteId}};
  billing_json::putDate(out, "expires_at", expiresAt);
  putEnum(out, "action", action);
  putEnum(out, "shape", shape);
  putEnum(out, "timing", timing);
  billing_json::putDate(out, "effective_at", effectiveAt);
  putRecord(out, "money", money);
  putRecord(out, "credits", credits);
  putRecord(out, "entitlement", entitlement);
  // Steps and warnings are written even when empty, as []; the affected numbers below are left out
  // in that case.
  out["steps"] = listJson(steps);
  out["warnings"] = warnings;
  if (!affectedNumbers.empty()) out["affected_numbers"] = listJson(affectedNumbers);
  return out;
}

// The two flags stay optional, so a service that says nothing can be told from one that says
// false. ChangeMoney::exact, by contrast, folds both into false.
ChangeCurrent ChangeCurrent::fromJson(const json& object) {
  return {.provider = enumeration<BillingProvider>(object, "provider"),
          .planId = text(object, "plan_id"),
          .cadence = enumeration<BillingCadence>(object, "cadence"),
          .status = text(object, "status"),
          .periodEnd = date(object, "period_end"),
          .autoRenewing = boolean(object, "auto_renewing"),
          .manageableHere = boolean(object, "manageable_here")};
}
json ChangeCurrent::toJson() const {
  json out = json::object();
  putEnum(out, "provider", provider);
  billing_json::put(out, "plan_id", planId);
  putEnum(out, "cadence", cadence);
  billing_json::put(out, "status", status);
  billing_json::putDate(out, "period_end", periodEnd);
  billing_json::put(out, "auto_renewing", autoRenewing);
  billing_json::put(out, "manageable_here", manageableHere);
  return out;
}

ChangeAlternative ChangeAlternative::fromJson(const json& object) {
  return {.timing = enumeration<ChangeTiming>(object, "timing"), .effectiveAt = date(object, "effective_at")};
}
json ChangeAlternative::toJson() const {
  json out = json::object();
  putEnum(out, "timing", timing);
  billing_json::putDate(out, "effective_at", effectiveAt);
  return out;
}

NumberSelectionRequirement NumberSelectionRequirement::fromJson(const json& object) {
  // Whether a selection is needed at all is told by the optional in ChangeOption, not by these
  // numbers: an empty object gives a requirement with 0 and 0, a missing one gives no requirement.
  return {.keep = integer(object, "keep").value_or(0), .owned = integer(object, "owned").value_or(0)};
}
json NumberSelectionRequirement::toJson() const { return {{"keep", keep}, {"owned", owned}}; }

ChangeAction ChangeOption::effectiveAction() const {
  // With upgradeNow as the action, available unset or true gives upgradeNow and available false
  // gives unavailable. An action text this client doesn't know was read as unset, so it also ends
  // as unavailable. The test of action must stand before its dereference.
  if (available.value_or(true) && action && *action != ChangeAction::unavailable) return *action;
  return ChangeAction::unavailable;
}

ChangeOption ChangeOption::fromJson(const json& object) {
  return {.target = targetOf(object),
          .action = enumeration<ChangeAction>(object, "action"),
          .timing = enumeration<ChangeTiming>(object, "timing"),
          .shape = enumeration<ChangeShape>(object, "shape"),
          .route = text(object, "route"),
          .purchasableHere = boolean(object, "purchasable_here"),
          .effectiveAt = date(object, "effective_at"),
          .requiresNumberSelection = maybe<NumberSelectionRequirement>(object, "requires_number_selection"),
          .available = boolean(object, "available"),
          .reason = text(object, "reason"),
          .alternative = maybe<ChangeAlternative>(object, "alternative")};
}
json ChangeOption::toJson() const {
  json out = {{"target", target.toJson()}};
  putEnum(out, "action", action);
  putEnum(out, "timing", timing);
  putEnum(out, "shape", shape);
  billing_json::put(out, "route", route);
  billing_json::put(out, "purchasable_here", purchasableHere);
  billing_json::putDate(out, "effective_at", effectiveAt);
  putRecord(out, "requires_number_selection", requiresNumberSelection);
  billing_json::put(out, "available", available);
  billing_json::put(out, "reason", reason);
  putRecord(out, "alternative", alternative);
  return out;
}

ChangeOptionsRecord ChangeOptionsRecord::of(const ChangeOptions& options) {
  ChangeOptionsRecord record{
      .group = options.group, .optionsVersion = options.optionsVersion, .current = {}, .options = {}};
  // A current plan that isn't an object stays unset, and forPlatform then treats the plan as not
  // billed by Stripe.
  if (options.current && options.current->is_object())
    record.current = ChangeCurrent::fromJson(*options.current);
  for (const json& option : options.options) {
    if (option.is_object()) record.options.push_back(ChangeOption::fromJson(option));
  }
  return record;
}

// Filters into a new record and leaves this one unchanged. Say the current plan is on Stripe and
// Stripe routes are not allowed: a Stripe upgradeNow is dropped, an unavailable Stripe option is
// kept without its route, an Apple storePurchase is kept as it is, and an unavailable Apple option
// is dropped.
ChangeOptionsRecord ChangeOptionsRecord::forPlatform(PlanChangePlatform platform) const {
  if (allowsStripeRoutes(platform)) return *this;
  // False also when there is no current plan or its provider was not recognised, since an empty
  // optional never equals a value.
  const bool currentStripe = current && current->provider == BillingProvider::stripe;
  ChangeOptionsRecord kept{
      .group = group, .optionsVersion = optionsVersion, .current = current, .options = {}};
  for (const ChangeOption& option : options) {
    const ChangeAction effective = option.effectiveAction();
    if (option.target.provider == BillingProvider::stripe) {
      // A Stripe target survives only as information for someone already on Stripe, and only if it
      // can't be acted on.
      if (!currentStripe || effective != ChangeAction::unavailable) continue;
      // Works on a copy because the route and the alternative are cleared. The target and the
      // reason remain, so the option can still be shown and explained.
      ChangeOption shown = option;
      shown.route.reset();
      shown.alternative.reset();
      kept.options.push_back(std::move(shown));
    } else if (currentStripe) {
      // For a Stripe plan, a target elsewhere is kept only when the store itself carries out the
      // step. This also drops unavailable options and targets without a provider.
      if (effective == ChangeAction::storePurchase || effective == ChangeAction::storeManage) {
        kept.options.push_back(option);
      }
    } else if (effective == ChangeAction::unavailable || option.route != "api") {
      // Reached when the current plan is not known to be on Stripe. An option that can be acted on
      // falls away only if its route is "api"; an unset route compares unequal to that text and so
      // is kept.
      kept.options.push_back(option);
    }
  }
  return kept;
}

json ChangeOptionsRecord::toJson() const {
  json out = {{"group", group}};
  billing_json::put(out, "options_version", optionsVersion);
  putRecord(out, "current", current);
  out["options"] = listJson(options);
  return out;
}

// An unreadable "satisfied" counts as false, so in doubt the precondition still blocks in
// allSatisfied.
ChangePrecondition ChangePrecondition::fromJson(const json& object) {
  return {.kind = enumeration<PreconditionKind>(object, "kind"),
          .provider = enumeration<BillingProvider>(object, "provider"),
          .satisfied = boolean(object, "satisfied").value_or(false),
          .manage = ManageRoute::maybe(member(object, "manage"))};
}
json ChangePrecondition::toJson() const {
  json out = json::object();
  putEnum(out, "kind", kind);
  putEnum(out, "provider", provider);
  out["satisfied"] = satisfied;
  putRecord(out, "manage", manage);
  return out;
}

std::vector<ChangePrecondition> preconditionsOf(const ChangePreconditionRequired& result,
                                                PlanChangePlatform platform) {
  std::vector<ChangePrecondition> out;
  for (const json& element : result.preconditions) {
    if (!element.is_object()) continue;
    ChangePrecondition precondition = ChangePrecondition::fromJson(element);
    // Narrowed here, once, so callers get a manage route already fitted to the platform. A
    // precondition without a route stays in the list.
    if (precondition.manage) precondition.manage = precondition.manage->forPlatform(platform);
    out.push_back(std::move(precondition));
  }
  return out;
}

// Looks at the flag alone, not at the kind, so an unsatisfied precondition of a kind unknown to
// this client still gives false.
bool allSatisfied(const std::vector<ChangePrecondition>& preconditions) {
  for (const ChangePrecondition& precondition : preconditions) {
    if (!precondition.satisfied) return false;
  }
  return true;
}

ChangeRoute storePurchaseRouteOf(const ChangeStorePurchaseRequired& result) {
  // No platform is applied here, unlike the manage routes, which go through forPlatform.
  return ChangeRoute::maybe(result.route).value_or(ChangeRoute{});
}

ManageRoute storeManageRouteOf(const ChangeStoreManage& result, PlanChangePlatform platform) {
  // The default route goes through forPlatform as well, so both cases take the same path.
  return ManageRoute::maybe(result.manage).value_or(ManageRoute{}).forPlatform(platform);
}

}  // namespace velmora::billing
