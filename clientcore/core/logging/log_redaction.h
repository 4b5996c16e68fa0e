#pragma once

// Redaction of secrets in log lines and records. Tokens, passwords, one-time and backup codes, TOTP secrets,
// PKCE verifiers, API keys, cookies, authorization values, signatures and SDP/ICE credentials must never
// reach a log line, local or remote, so the logger runs every payload through redactLogPayload and every
// message, error text and stack trace through redactLogText before anything leaves it.
//
// Keys. A key is compared case-insensitively and without its separators ("access_token", "accessToken" and
// "Access-Token" are the same key). It is secret when it contains a strong part anywhere ("token",
// "password", "pwd", "secret", "session", "signature", "jwt", "bearer", "cookie", "verifier", "credential",
// "apikey", "privatekey", "authorization", "ufrag", ...), when one of its words is a short secret word
// ("otp", "totp", "pin", "pass", "sdp" but not "sdpMid"), or when it is one of a few whole keys ("auth",
// "oauth", "dsn"). A key that holds anything but printable ASCII (a Greek omicron in "tοken", a zero-width
// space, a control character) cannot be read reliably and is treated as secret, so no look-alike letter slips
// a key past.
//
// Codes. "code" names one-time codes as often as service error codes, so keys whose last word is "code" or
// "codes" follow their own rule:
//   - with a one-time qualifier ("otp_code", "smsCode", "verification_code", "backupCodes", "oauth_code",
//     "pin_code", ...) the value is always redacted;
//   - with a qualifier that names something public ("statusCode", "countryCode", "errorCode", "zipCode") the
//     key is not secret at all;
//   - otherwise ("code", "codes", "resultCode") the value decides: it stays readable only when it reads as a
//     service error code (isReadableLogCode): an integer of at most three digits, such as an HTTP status, or
//     an identifier in one letter case whose words are joined by "_" or "." and carry at most three digits
//     after their letters ("PHONE_NUMBER_INVALID", "invalid_grant", "E42"). Anything else, notably any run of
//     four or more digits ({"code":"123456"}) or a mixed-case token, is redacted.
//   In a URL query and in a [name, value] pair the name "code" always redacts its value.
//
// Pairs. A list of exactly two elements whose first element is a text naming a secret (a header or query
// parameter as std::vector<std::pair<...>> turns into [["Authorization", "Bearer ..."], ["code", "..."]])
// has its second element redacted, and so has the "value" member of an object whose "name" member names one.
//
// Texts. Every text value at any depth, and every message, error text and stack trace, is searched for
// secrets written into it: "name=value" and "name: value" where the name is secret by the rules above, a
// name with non-ASCII letters included (header lines to their end, "token=..." in a message), the query
// parameters of URLs (besides the secret names above also "key", "sig" and always "code"; "state" stays),
// percent-encoded forms of these, user:password@ in URLs, the credential after "Bearer " and a
// credential-looking one after "Basic ", and "name": value members of JSON that is held as text. A text that
// is a whole JSON document of at most 16 KiB, nested no deeper than the levels left at its place, is parsed,
// redacted as a payload and written back compactly, but only when redaction changed something; other texts
// are searched for the patterns alone.
//
// Depth. Nesting deeper than kMaxLogPayloadDepth levels (counting lists and maps from the payload's root, and
// JSON held as text on top of the level it sits at) is replaced by kTooDeepValue, so that hostile input
// nested thousands of levels deep costs neither stack nor memory.

#include <string>
#include <string_view>

#include "clientcore/core/logging/dev_log_record.h"

namespace velmora {

inline constexpr std::string_view kRedactedValue = "[REDACTED]";
inline constexpr std::string_view kTooDeepValue = "[TOO DEEP]";
inline constexpr int kMaxLogPayloadDepth = 32;

// What a key says about its value: nothing (plain), that it is a secret, or that it is a code whose value
// decides (see "Codes").
enum class LogKeyKind { plain, secret, code };
LogKeyKind classifyLogKey(std::string_view key);
// Whether the value of `key` may hold a secret: true for secret keys and for code keys.
bool isSecretLogKey(std::string_view key);
// Whether `value`, found under a code key, reads as a service error code or status (see "Codes").
bool isReadableLogCode(const LogPayload& value);
// A copy of `payload` with every secret replaced by kRedactedValue and deep nesting by kTooDeepValue.
LogPayload redactLogPayload(const LogPayload& payload);
// `text` with the secrets written into it replaced (see "Texts").
std::string redactLogText(std::string_view text);

}  // namespace velmora
