#pragma once

// A table of texts one generated catalog must answer: each case calls a message of the catalog made for a
// locale name and compares the text it gives.
//
//   expectTexts("tr", {{"messages 1", [](auto& l) { return l.commonMessageCount(1); }, "1 mesaj"}});

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::testing {

struct CatalogCase {
  const char* what;
  std::function<std::string(const AppLocalizations&)> call;
  std::string expected;
};

inline void expectTexts(const char* localeName, std::initializer_list<CatalogCase> cases) {
  const std::unique_ptr<AppLocalizations> catalog = createGeneratedCatalog(localeName);
  ASSERT_NE(catalog, nullptr) << "no catalog " << localeName;
  EXPECT_EQ(catalog->localeName(), localeName);
  for (const CatalogCase& c : cases) EXPECT_EQ(c.call(*catalog), c.expected) << localeName << ": " << c.what;
}

}  // namespace velmora::testing
