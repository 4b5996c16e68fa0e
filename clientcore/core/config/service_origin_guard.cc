#include "clientcore/core/config/service_origin_guard.h"

#include <glib.h>

#include <utility>

#include "clientcore/core/config/env.h"
#include "clientcore/core/logging/dev_logger.h"

namespace velmora {

namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether `path` names a place of its own instead of one under the base URL: a scheme ("https:", "HTTP:",
// "file:", any other), a network-path reference ("//host"), or a backslash that browsers and some parsers
// read as a slash ("\\host", "/\host").
bool isAbsoluteReference(std::string_view path) {
  if (path.starts_with("//") || path.starts_with("\\") || path.starts_with("/\\")) return true;
  const std::size_t end = path.find_first_of(":/?#");
  if (end == std::string_view::npos || end == 0 || path[end] != ':') return false;
  if (!isAsciiAlpha(path[0])) return false;
  for (char c : path.substr(0, end)) {
    if (!isAsciiAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> originOf(const std::string& url) {
  GUri* uri = g_uri_parse(
      url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr);
  if (!uri) return std::nullopt;
  Origin origin;
  const char* scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  if (scheme && host && *host && !g_uri_get_userinfo(uri)) {
    gchar* lowerScheme = g_ascii_strdown(scheme, -1);
    gchar* lowerHost = g_ascii_strdown(host, -1);
    origin.scheme = lowerScheme;
    origin.host = lowerHost;
    g_free(lowerScheme);
    g_free(lowerHost);
    origin.port = g_uri_get_port(uri);
    if (origin.port == -1) origin.port = origin.scheme == "https" ? 443 : origin.scheme == "http" ? 80 : -1;
  }
  g_uri_unref(uri);
  if (origin.host.empty()) return std::nullopt;
  return origin;
}

// `serviceBase` is the base URL whose origin `service` is. A request on that very base URL with a path that
// is not an absolute reference stays on its origin (the URL puts a "/" between the base and any path that
// does not begin with one, so a path never reaches into the base's authority): that common case is answered
// without building and parsing the whole URL, which every request of the service's clients would pay.
std::optional<std::string> refusalFor(const engine::http::HttpRequest& request,
                                      const std::optional<Origin>& service, std::string_view serviceBase) {
  if (isAbsoluteReference(request.path)) return "An absolute URL was given as a path";
  if (service && request.baseUrl == serviceBase) return std::nullopt;
  const std::optional<Origin> target = originOf(request.url());
  if (!service || !target || *service != *target) return "The URL is not on the service's origin";
  return std::nullopt;
}

class ServiceOriginGuard final : public engine::http::HttpInterceptor {
 public:
  // The service's origin is read once: it is the same for every request.
  ServiceOriginGuard(const std::string& baseUrl, std::optional<std::string> refusal, std::string component)
      : HttpInterceptor(requestHook),
        baseUrl_(baseUrl),
        service_(originOf(baseUrl)),
        refusal_(std::move(refusal)),
        component_(std::move(component)) {}

  engine::Task<engine::http::RequestStep> onRequest(engine::http::HttpRequest request) override {
    if (refusal_) co_return refuse(std::move(request), "The service address was refused: " + *refusal_);
    if (std::optional<std::string> refusal = refusalFor(request, service_, baseUrl_)) {
      // The path itself stays out of the line: it came from elsewhere and may carry anything.
      devError("A request outside the service was refused; nothing was sent",
               {.name = component_, .payload = {{"method", request.method}, {"reason", *refusal}}});
      co_return refuse(std::move(request), "The request was refused: " + *refusal);
    }
    co_return engine::http::RequestStep::next(std::move(request));
  }

 private:
  static engine::http::RequestStep refuse(engine::http::HttpRequest request, std::string message) {
    return engine::http::RequestStep::reject(engine::http::HttpError(engine::http::HttpErrorKind::unknown,
                                                                     std::move(message), std::move(request)));
  }

  std::string baseUrl_;
  std::optional<Origin> service_;
  std::optional<std::string> refusal_;
  std::string component_;
};

}  // namespace

std::optional<std::string> serviceRequestRefusal(const engine::http::HttpRequest& request,
                                                 std::string_view baseUrl) {
  return refusalFor(request, originOf(std::string(baseUrl)), baseUrl);
}

std::shared_ptr<engine::http::HttpInterceptor> makeServiceOriginGuard(const std::string& baseUrl,
                                                                      std::string_view component) {
  std::optional<std::string> refusal = Env::serviceUrlRefusal(baseUrl);
  if (refusal) {
    devError("The service address was refused; no request will be sent",
             {.name = std::string(component), .payload = {{"base_url", baseUrl}, {"reason", *refusal}}});
  }
  return std::make_shared<ServiceOriginGuard>(baseUrl, std::move(refusal), std::string(component));
}

}  // namespace velmora
