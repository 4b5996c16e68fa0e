#pragma once

// The credit packs as the credits sheet lists them, decided without a widget: each pack's price text and
// credits per dollar, and the one pack marked "Best value".
//
//   std::optional<std::size_t> best = bestValuePack(packs);   // the index of the badge's row
//   CreditPackRow row = creditPackRow(packs[i], i == best, texts, "en");
//
// Pure functions of their arguments and the catalog.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/core/models/billing/billing_catalogue.h"
#include "clientcore/core/storage/transactional_record_storage.h"
#include "clientcore/l10n/generated/app_localizations.h"
#include "engine/state/provider.h"

namespace velmora::billing {

// The pack with the most credits per dollar among those priced above 0, the earlier one on a tie; nothing
// with fewer than two such packs.
std::optional<std::size_t> bestValuePack(const std::vector<CreditPack>& packs);

struct CreditPackRow {
  std::string credits;
  bool bestValue = false;
  // "125 credits per $1"; only for a pack priced above 0.
  std::optional<std::string> perDollar;
  std::string buttonLabel;
  // "billing.credit_pack.<id>.buy".
  std::string buttonId;
  bool operator==(const CreditPackRow&) const = default;
};
CreditPackRow creditPackRow(const CreditPack& pack, bool bestValue, const AppLocalizations& texts,
                            std::string_view localeName);

// The record store of the credit-pack checkout journal (kPackCheckoutStoreName in the app's data folder).
extern const engine::Provider<std::shared_ptr<TransactionalRecordStorage>> packCheckoutStorageProvider;

}  // namespace velmora::billing
