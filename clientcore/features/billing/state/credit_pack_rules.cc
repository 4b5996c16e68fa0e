/*
 * Picks the pack that earns the badge and turns each pack into the texts of its row. A price that
 * is not above 0 counts as having no rate, so such a pack still gets a row but neither a
 * per-dollar text nor a chance at the badge. The badge needs the whole list, so its choice is made
 * first and handed to each row.
 */
#include "clientcore/features/billing/state/credit_pack_rules.h"

#include <cmath>

#include "clientcore/core/api/billing_formats.h"
#include "clientcore/core/storage/sqlite_record_storage.h"
#include "clientcore/core/views/state/billing_ids.h"
#include "clientcore/features/billing/state/pack_checkout_journal.h"
#include "clientcore/features/billing/state/plan_tab_rules.h"

namespace velmora::billing {

const engine::Provider<std::shared_ptr<TransactionalRecordStorage>> packCheckoutStorageProvider{
    "packCheckoutStorageProvider", [](engine::Ref&) -> std::shared_ptr<TransactionalRecordStorage> {
      return std::make_shared<SQLiteRecordStorage>(std::string(kPackCheckoutStoreName) + ".db",
                                                   SQLiteRecordStorage::Options{});
    }};

std::optional<std::size_t> bestValuePack(const std::vector<CreditPack>& packs) {
  std::optional<std::size_t> best;
  std::size_t candidates = 0;
  double bestRate = 0;
  for (std::size_t i = 0; i < packs.size(); ++i) {
    const CreditPack& pack = packs[i];
    // The negated form also skips a NaN price, which a test for price <= 0 would let through to
    // the division.
    if (!(pack.price > 0)) continue;
    ++candidates;
    const double rate = static_cast<double>(pack.creditAmount) / pack.price;
    // 500 credits for 5 and 1000 for 10 both give 100; the strict comparison keeps the first.
    if (!best || rate > bestRate) {
      best = i;
      bestRate = rate;
    }
  }
  if (candidates < 2) return std::nullopt;
  return best;
}

CreditPackRow creditPackRow(const CreditPack& pack, bool bestValue, const AppLocalizations& texts,
                            std::string_view localeName) {
  CreditPackRow row;
  row.credits = formatCreditAmount(texts, pack.creditAmount, localeName);
  row.bestValue = bestValue;
  if (pack.price > 0) {
    // Rounds to the nearest whole credit: 1000 credits at 7.99 give about 125.16, shown as 125.
    const auto perDollar =
        static_cast<std::int64_t>(std::llround(static_cast<double>(pack.creditAmount) / pack.price));
    row.perDollar = texts.profileScreenCreditsPerDollar(formatGroupedCount(perDollar, localeName),
                                                        formatUsd(1, localeName, true));
  }
  row.buttonLabel = formatUsd(pack.price, localeName);
  row.buttonId = billing_ids::creditPack(pack.packId);
  return row;
}

}  // namespace velmora::billing
