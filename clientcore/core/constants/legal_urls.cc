#include "clientcore/core/constants/legal_urls.h"

#include <array>

#include "clientcore/core/config/env.h"

namespace velmora {
namespace {

constexpr std::array<std::string_view, 14> kLegalLanguages = {
    "en", "de", "es", "fr", "it", "nl", "pl", "pt", "pt-BR", "tr", "ja", "ko", "zh-Hans", "ar"};

}  // namespace

std::string_view legalDocumentPath(LegalDocument document) {
  switch (document) {
    case LegalDocument::terms:
      return "terms";
    case LegalDocument::privacy:
      return "privacy";
    case LegalDocument::eula:
      return "eula";
    case LegalDocument::biometricPolicy:
      return "biometric-policy";
  }
  return "terms";
}

std::string LegalUrls::documentForTag(LegalDocument document, std::optional<std::string> supportedTag,
                                      std::string_view fragment, std::string_view webOrigin) {
  std::string language = "en";
  for (auto known : kLegalLanguages) {
    if (supportedTag && *supportedTag == known) language = std::string(known);
  }
  std::string link = webOrigin.empty() ? Env::webOrigin() : std::string(webOrigin);
  link.append("/").append(language).append("/legal/").append(legalDocumentPath(document));
  if (!fragment.empty()) link.append("#").append(fragment);
  return link;
}

}  // namespace velmora
