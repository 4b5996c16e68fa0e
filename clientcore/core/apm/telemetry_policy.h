#pragma once

// What telemetry may leave the device, and in which form.
//
//   - Developer logs are captured only for a signed-in user (shouldCaptureCustomLog).
//   - An error event of a signed-in user is stamped with its capture identity
//     (telemetry_capture_snapshot.h) and redacted (redactSentryEvent) before it goes anywhere, the external
//     ingest included.
//   - An error event while nobody is signed in passes only when it is a crash (isAnonymousCrashEvent), and
//     then only as the anonymised copy of sanitizeAnonymousSentryEvent, to the external ingest alone.
//   - A URL in telemetry keeps only its scheme, host, port and path (redactTelemetryUrl).
//
// Free text (redactTelemetryText) loses, in this order: the query, fragment and user information of every
// http(s) URL, contact links (mailto:, sms:, tel:, ...), e-mail addresses, JWT-shaped tokens, the credential
// after "Bearer", "password=...", "token: ...", "secret=...", "authorization: ..." and verification codes;
// then the log redaction (log_redaction.h) runs over the result, so everything the developer log hides
// (access_token=, client_secret=, codes in query strings, cookies, ...) is hidden here as well.
//
// The markers that stand in for what was removed:
//   [REDACTED_URL] [REDACTED_EMAIL] [REDACTED_TOKEN] Bearer [REDACTED] [REDACTED_CREDENTIAL]
// and, in a navigation breadcrumb whose end cannot be read, "app_root" (from) and "unnamed_route" (to).
//
// All of it is synchronous and pure; the patterns are compiled once and match bytes, so no input (invalid
// UTF-8, megabytes without a blank) makes them recurse. Should a pattern still give up on an input, the
// whole text is replaced by kRedactedValue rather than passed on.

#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/apm/telemetry_capture_snapshot.h"

namespace velmora {

inline constexpr std::string_view kRedactedUrlMarker = "[REDACTED_URL]";
inline constexpr std::string_view kRedactedEmailMarker = "[REDACTED_EMAIL]";
inline constexpr std::string_view kRedactedTokenMarker = "[REDACTED_TOKEN]";
inline constexpr std::string_view kRedactedBearerMarker = "Bearer [REDACTED]";
inline constexpr std::string_view kRedactedCredentialMarker = "[REDACTED_CREDENTIAL]";
inline constexpr std::string_view kNavigationFromPlaceholder = "app_root";
inline constexpr std::string_view kNavigationToPlaceholder = "unnamed_route";

// True for a present, non-empty user id.
bool shouldCaptureCustomLog(const std::optional<std::string>& userId);

// The URI reference `value` cut down to "scheme://host[:port]path" (user information, query and fragment
// never written); without a scheme, "//authority" and the path, or the path alone. None for an empty text
// and for a text that is not a URI reference.
std::optional<std::string> redactTelemetryUrl(std::string_view value);
// The same for a JSON value: none unless it is a non-empty text.
std::optional<std::string> redactTelemetryUrl(const SentryEventJson& value);

// `text` with URLs reduced and secrets, contact links and e-mail addresses replaced by markers.
std::string redactTelemetryText(std::string_view text);

// Whether an event is a crash: its exception list ("exception" as {"values": [...]} or as a list) is not
// empty, or it was captured from a thrown object (`carriesThrownObject`, which the reporting client knows
// and the JSON does not).
bool isAnonymousCrashEvent(const SentryEventJson& event, bool carriesThrownObject = false);

// The anonymised copy of an event captured while nobody was signed in: event id, timestamp, platform,
// release, dist, environment, modules, level, sdk, debug_meta, threads and type as they are; the transaction
// name as a reduced URL; only the "app", "device", "os", "runtime" and "trace" contexts; only the navigation
// breadcrumbs, rebuilt without message and with reduced "from" and "to"; the exceptions with redacted
// values. Everything else (user, tags, extra, request, message, logger, server name, culprit, fingerprint)
// is dropped.
SentryEventJson sanitizeAnonymousSentryEvent(const SentryEventJson& event);

// A signed-in event made safe to leave the process: every text at any depth goes through
// redactTelemetryText (the two capture tags excepted, so the identity stays readable), and the members that
// hold free-form data ("extra", "request", "contexts" and each breadcrumb's "data") go through the log
// redaction's key rules as well, so a secret under a key such as "password" or "Authorization" is hidden
// whatever its value looks like. Structure and every other member stay as they are.
SentryEventJson redactSentryEvent(const SentryEventJson& event);

}  // namespace velmora
