/*
 * Fetches and verifies the signed feed, judges whether its release is newer, and saves a chosen
 * package. check() collects the feed, authenticate() proves the signature before it reads the
 * payload, and isNewer() filters the result. save() then takes a package from that release,
 * downloads it, compares it with the signed size and digest, and only then asks for a place. The
 * settings are the only state and do not change after construction, so calls do not affect each
 * other.
 */
#include "clientcore/core/updates/linux_update_service.h"

#include <fcntl.h>
#include <glib.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "clientcore/core/config/env.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sha256.h"
#include "clientcore/core/utils/sodium_init.h"
#include "clientcore/core/utils/temporary_folder.h"
#include "engine/http/http_response.h"

namespace velmora {
namespace {

using nlohmann::json;

constexpr std::int64_t kMaxBuild = 2147483647;

// Accepts "0" and "10" but not "" or "01". Without leading zeros each number has one spelling,
// which compareDecimal relies on.
bool isDecimal(std::string_view part) {
  if (part.empty() || (part.size() > 1 && part[0] == '0')) return false;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// "major.minor.patch", three numbers without leading zeros.
std::optional<std::vector<std::string_view>> versionParts(std::string_view version) {
  // The parts are views into the caller's text, which must outlive them.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = version.find('.', start);
    parts.push_back(
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  for (auto part : parts) {
    if (!isDecimal(part)) return std::nullopt;
  }
  return parts;
}

// Compares two numbers written without leading zeros, of any length.
int compareDecimal(std::string_view a, std::string_view b) {
  // Without leading zeros the longer number is the larger, so "10" beats "9". At equal length,
  // text order is number order, and nothing can overflow because nothing is converted.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

bool isLowerHex(std::string_view text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Fractions and numbers written like 1.0 are refused, as the parser stores them as floating point.
// `high` must not be negative, because it is cast to unsigned.
bool isIntegerIn(const json& value, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) return false;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    // The upper bound is tested before the cast. 18446744073709551615 would turn into -1 as a
    // signed number, but it already fails against `high`.
    return n <= static_cast<std::uint64_t>(high) && static_cast<std::int64_t>(n) >= low;
  }
  const auto n = value.get<std::int64_t>();
  return n >= low && n <= high;
}

std::vector<std::uint8_t> decodeOrFail(std::string_view text) {
  auto bytes = utils::decodeCanonicalBase64(text);
  if (!bytes) throw LinuxUpdateError("Invalid update encoding");
  return *bytes;
}

bool isPinnedKey(const std::string& key) {
  const auto bytes = utils::decodeCanonicalBase64(key);
  return bytes && bytes->size() == crypto_sign_PUBLICKEYBYTES;
}

// The envelope is one level deep and the payload three, but the envelope may carry members of its own that
// are ignored: the feed is read under the depth bound of every answer of the service.
constexpr int kMaxFeedNesting = engine::http::kMaxJsonDepth;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The feed's JSON, read strictly: the library would skip a leading byte-order mark and keep the last of two
// members of one name, so that the signed bytes could be read in two ways. Both are refused as malformed,
// in the envelope and in the payload, as is anything nested deeper than the bound.
json parseJson(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) throw LinuxUpdateFeedError();
  struct Refused {};
  // One set of names for each object that is still open, the innermost last. The same name may
  // therefore stand in sibling objects, as "size" does in each package entry, but not twice in
  // one.
  std::vector<std::set<std::string, std::less<>>> names;
  const auto strict = [&names](int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // The outermost value has depth 0, so exactly kMaxFeedNesting levels are accepted and the
        // next one is refused.
        if (depth >= kMaxFeedNesting) throw Refused{};
        if (event == json::parse_event_t::object_start) names.emplace_back();
        break;
      case json::parse_event_t::key:
        if (names.empty() || !parsed.is_string() ||
            !names.back().insert(parsed.get_ref<const std::string&>()).second) {
          // Throwing ends the whole parse. Returning false would only drop this one member and let
          // the rest through.
          throw Refused{};
        }
        break;
      case json::parse_event_t::object_end:
        if (!names.empty()) names.pop_back();
        break;
      default:
        break;
    }
    return true;
  };
  json read;
  try {
    read = json::parse(bytes.begin(), bytes.end(), strict, /*allow_exceptions=*/false);
  } catch (const Refused&) {
    throw LinuxUpdateFeedError();
  }
  // With exceptions off, a syntax error comes back as a discarded value, which must be caught
  // before anyone reads it.
  if (read.is_discarded()) throw LinuxUpdateFeedError();
  return read;
}

// Runs one step that reads parsed feed JSON. The checks before each read keep the library from throwing, but
// should one of its errors (a type error, a missing member) still come up, it leaves as the malformed-feed
// error rather than as a library error that quotes feed content.
template <typename Read>
auto readingFeed(Read read) -> decltype(read()) {
  try {
    // Only library errors are translated; a LinuxUpdateError thrown inside the step passes through
    // with its own message.
    return read();
  } catch (const json::exception&) {
    throw LinuxUpdateFeedError();
  }
}

// The release of a verified payload; throws LinuxUpdateError naming the first rule the payload breaks.
LinuxUpdateRelease readRelease(const json& body, const std::string& ring) {
  // contains() has to come first, since indexing a const object with a missing name is undefined.
  const auto isText = [&](const char* member) { return body.contains(member) && body[member].is_string(); };
  // Exactly seven members, with each of the seven names required below, leaves no room for an
  // unknown one. The same counting is used for the three packages and the three members of each
  // entry. The ring must match too, so a correctly signed feed of another ring is refused.
  if (!body.is_object() || body.size() != 7 || !isText("product") || body["product"] != "Velmora" ||
      !body.contains("schema") || !isIntegerIn(body["schema"], 1, 1) || !isText("ring") ||
      body["ring"] != ring || !body.contains("build") || !isIntegerIn(body["build"], 1, kMaxBuild) ||
      !isText("version") || !versionParts(body["version"].get<std::string>()) || !isText("commit") ||
      !isLowerHex(body["commit"].get<std::string>(), 40) || !body.contains("packages") ||
      !body["packages"].is_object()) {
    throw LinuxUpdateError("Invalid Linux update identity");
  }
  const json& packages = body["packages"];
  if (packages.size() != 3) throw LinuxUpdateError("Incomplete Linux update packages");

  LinuxUpdateRelease release;
  release.version = body["version"].get<std::string>();
  release.build = body["build"].get<std::int64_t>();
  for (const auto& [kind, name] : LinuxUpdateService::packageNames()) {
    if (!packages.contains(kind)) throw LinuxUpdateError("Invalid Linux package identity");
    const json& entry = packages[kind];
    if (!entry.is_object() || entry.size() != 3 || !entry.contains("name") || entry["name"] != name ||
        !entry.contains("size") || !isIntegerIn(entry["size"], 1, LinuxUpdateService::kMaxPackageBytes) ||
        !entry.contains("sha256") || !entry["sha256"].is_string() ||
        !isLowerHex(entry["sha256"].get<std::string>(), 64)) {
      throw LinuxUpdateError("Invalid Linux package identity");
    }
    release.packages[kind] = {name, entry["size"].get<std::int64_t>(), entry["sha256"].get<std::string>()};
  }
  return release;
}

// Cancels a stream that is left before its end.
struct StreamGuard {
  // Not owned. The guard must be declared after the stream's owner, so that it is destroyed first
  // and cancels a stream that still exists.
  UpdateByteStream* stream;
  bool done = false;
  ~StreamGuard() {
    if (stream && !done) stream->cancel();
  }
};

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write() may take fewer bytes than offered, so the loop drops what was written and goes on
    // with the rest. A call interrupted by a signal is repeated.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot write the downloaded package");
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// An open file descriptor, closed when it goes.
struct FileHandle {
  int fd = -1;
  ~FileHandle() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    // Marks the handle as closed, so that the destructor does not close the same number again
    // after it may have been reused.
    fd = -1;
  }
};

int createPrivateFile(const std::string& path) {
  // O_EXCL makes the call fail if the name already exists, even as a symbolic link, so nothing is
  // overwritten. The mode, less the umask, is also that of the saved package, because the staged
  // copy is made here and then renamed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  return fd;
}

void copyDurably(const std::string& from, const std::string& to) {
  FileHandle in{::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (in.fd < 0) throw std::runtime_error("cannot read the downloaded package");
  FileHandle out{createPrivateFile(to)};
  std::vector<char> buffer(1 << 16);
  while (true) {
    const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("cannot read the downloaded package");
    }
    if (n == 0) break;
    writeAll(out.fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  // The data is flushed before save() renames the file, so the final name is not given to contents
  // still waiting to be written.
  if (::fsync(out.fd) != 0) throw std::runtime_error("cannot flush the saved package");
}

}  // namespace

LinuxUpdateSettings LinuxUpdateSettings::fromEnv() {
  return {.ring = Env::updateRing(),
          .firstPublicKey = Env::updateFirstPublicKey(),
          .secondPublicKey = Env::updateSecondPublicKey(),
          .signingContext = Env::updateSigningContext(),
          .downloadHost = Env::downloadHost(),
          .runningVersion = Env::appVersion(),
          .runningBuild = Env::appBuild(),
          .temporaryDirectory = {}};
}

LinuxUpdateService::LinuxUpdateService(LinuxUpdateSettings settings) : settings_(std::move(settings)) {
  // libsodium must be initialised before its functions are used, and every path to the signature
  // check goes through this constructor.
  utils::ensureSodium();
  if (settings_.temporaryDirectory.empty()) settings_.temporaryDirectory = g_get_tmp_dir();
}

const std::map<std::string, std::string>& LinuxUpdateService::packageNames() {
  // The names also serve as the list of what is allowed: readRelease, checkAddress and save accept
  // no other file name.
  static const std::map<std::string, std::string> names = {{"deb", "Velmora-linux-amd64.deb"},
                                                           {"rpm", "Velmora-linux-x86_64.rpm"},
                                                           {"tar", "Velmora-linux.tar.gz"}};
  return names;
}

bool LinuxUpdateService::enrolled() const {
  // Both pinned keys must be real keys: an empty or malformed key never counts as "nothing to check".
  return isPinnedKey(settings_.firstPublicKey) && isPinnedKey(settings_.secondPublicKey);
}

std::string LinuxUpdateService::feed() const {
  if (!enrolled()) throw LinuxUpdateError("Unenrolled Linux updater");
  return Env::linuxUpdateFeedUri(settings_.secondPublicKey, settings_.downloadHost, settings_.ring);
}

std::string LinuxUpdateService::packageUrl(const LinuxUpdatePackage& package) const {
  // Must stay in step with checkAddress, which accepts only this shape. Nothing is checked here;
  // save() tests the name and digest before it calls this.
  return "https://" + settings_.downloadHost + "/downloads/linux/packages/sha256/" + package.sha256 + "/" +
         package.name;
}

engine::Task<std::optional<LinuxUpdateRelease>> LinuxUpdateService::check(UpdateOpener open) const {
  if (!enrolled()) co_return std::nullopt;
  std::unique_ptr<UpdateByteStream> stream = co_await open(feed());
  StreamGuard guard{stream.get()};
  std::string buffer;
  while (std::optional<std::string> chunk = co_await stream->next()) {
    // Tested before the chunk is added, so the buffer never passes the limit: 30000 bytes held and
    // 3000 arriving make 33000, above 32768, and the check fails.
    if (buffer.size() + chunk->size() > kMaxFeedBytes) throw LinuxUpdateError("Oversized Linux update feed");
    buffer += *chunk;
  }
  guard.done = true;
  LinuxUpdateRelease release = authenticate(buffer);
  if (!isNewer(release)) co_return std::nullopt;
  co_return release;
}

LinuxUpdateRelease LinuxUpdateService::authenticate(std::string_view bytes) const {
  if (!enrolled() || bytes.size() > kMaxFeedBytes) throw LinuxUpdateError("Linux updater unavailable");

  const json envelope = parseJson(bytes);
  const auto [payloadText, signatureText] = readingFeed([&] {
    if (!envelope.is_object() || !envelope.contains("payload") || !envelope["payload"].is_string() ||
        !envelope.contains("signature") || !envelope["signature"].is_string()) {
      throw LinuxUpdateError("Invalid signed Linux update envelope");
    }
    return std::pair(envelope["payload"].get<std::string>(), envelope["signature"].get<std::string>());
  });
  const std::vector<std::uint8_t> payload = decodeOrFail(payloadText);
  const std::vector<std::uint8_t> signature = decodeOrFail(signatureText);
  // Signatures are verified with the second key; the first one counts only towards enrolment.
  const std::vector<std::uint8_t> key = decodeOrFail(settings_.secondPublicKey);

  // The key length is checked again here, right before it is used, whatever enrolled() said.
  if (signature.size() != crypto_sign_BYTES || key.size() != crypto_sign_PUBLICKEYBYTES) {
    throw LinuxUpdateError("Invalid Linux update signature");
  }
  // The signed message is the context, a line feed and the decoded payload bytes exactly as
  // received. Parsing the payload and writing it out again could change those bytes and break the
  // signature.
  std::string message = settings_.signingContext + "\n";
  message.append(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), key.data()) != 0) {
    throw LinuxUpdateError("Invalid Linux update signature");
  }

  // The payload is parsed only now, after its signature has held.
  const json body =
      parseJson(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
  return readingFeed([&] { return readRelease(body, settings_.ring); });
}

bool LinuxUpdateService::isNewer(const LinuxUpdateRelease& release) const {
  // The build number must rise in any case, and a running build of 0 or less never gets an offer.
  if (settings_.runningBuild <= 0 || release.build <= settings_.runningBuild) return false;
  const auto running = versionParts(settings_.runningVersion);
  const auto offered = versionParts(release.version);
  if (!running || !offered) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    // The first part that differs decides. From 1.9.0 to 1.10.0 the minor parts are "9" and "10",
    // so the offer is newer; 1.8.9 is refused even with a higher build.
    const int order = compareDecimal((*offered)[i], (*running)[i]);
    if (order != 0) return order > 0;
  }
  // Equal versions reach this point only with a higher build, which counts as newer.
  return true;
}

void LinuxUpdateService::checkAddress(std::string_view uri) const {
  const LinuxUpdateError refused("Invalid Linux update origin or path");
  if (!enrolled()) throw refused;
  const std::string text(uri);
  GUri* parsed = g_uri_parse(text.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED), nullptr);
  if (!parsed) throw refused;
  const std::string scheme = g_uri_get_scheme(parsed) ? g_uri_get_scheme(parsed) : "";
  const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  // The port is -1 only when the address names none, so even an explicit :443 is refused.
  const bool plainOrigin = scheme == "https" && host == settings_.downloadHost &&
                           g_uri_get_port(parsed) == -1 && !g_uri_get_userinfo(parsed) &&
                           !g_uri_get_query(parsed) && !g_uri_get_fragment(parsed);
  const std::string path = g_uri_get_path(parsed);
  // All that is needed from the parsed address has been copied or tested by now. The throw comes
  // after the unref, so a refusal does not leak it.
  g_uri_unref(parsed);
  if (!plainOrigin) throw refused;
  if (text == feed()) return;

  constexpr std::string_view kPackagePrefix = "/downloads/linux/packages/sha256/";
  if (path.rfind(kPackagePrefix, 0) != 0) throw refused;
  const std::string_view rest = std::string_view(path).substr(kPackagePrefix.size());
  // 64 digits, a slash and at least one character of name make 66. The length test comes first and
  // keeps rest[64] within the text.
  if (rest.size() < 66 || !isLowerHex(rest.substr(0, 64), 64) || rest[64] != '/') throw refused;
  const std::string_view name = rest.substr(65);
  for (const auto& [kind, known] : packageNames()) {
    // The whole text is compared with a rebuilt address, so a spelling that the parser evens out,
    // such as HTTPS in capitals, does not pass.
    if (name == known && text == "https://" + settings_.downloadHost + path) return;
  }
  throw refused;
}

engine::Task<bool> LinuxUpdateService::save(LinuxUpdatePackage package, ChooseSaveLocation chooseLocation,
                                            UpdateOpener open) const {
  bool known = false;
  // The name becomes part of a local path below, so only one of the fixed names is let through,
  // and none of them holds a slash.
  for (const auto& [kind, name] : packageNames()) known = known || package.name == name;
  if (!enrolled() || !known || package.size < 1 || package.size > kMaxPackageBytes ||
      !isLowerHex(package.sha256, 64)) {
    throw LinuxUpdateError("Invalid Linux package for this ring");
  }

  utils::TemporaryFolder download(settings_.temporaryDirectory, "velmora-update-");
  const std::string downloaded = download.path() + "/" + package.name;
  std::int64_t received = 0;
  std::string digest;
  {
    // This block closes the file before copyDurably opens it again by name.
    FileHandle file{createPrivateFile(downloaded)};
    utils::Sha256 hash;
    std::unique_ptr<UpdateByteStream> stream = co_await open(packageUrl(package));
    StreamGuard guard{stream.get()};
    while (std::optional<std::string> chunk = co_await stream->next()) {
      received += static_cast<std::int64_t>(chunk->size());
      // Stops before the surplus is written. For a signed size of 1000, chunks of 600 and 500 fail
      // at the second one, with 600 bytes on disk.
      if (received > package.size) throw LinuxUpdateError("Oversized Linux package");
      hash.update(*chunk);
      writeAll(file.fd, *chunk);
    }
    guard.done = true;
    digest = hash.finishHex();
    if (::fsync(file.fd) != 0) throw std::runtime_error("cannot flush the downloaded package");
  }
  // Catches what the loop cannot: a download that ended early, say 900 of 1000 bytes, or one of
  // the right length with other contents. The user is asked for a place only after this test.
  if (received != package.size || digest != package.sha256) {
    throw LinuxUpdateError("Linux package failed integrity verification");
  }

  const std::optional<std::string> chosen = co_await chooseLocation(package.name);
  if (!chosen) co_return false;
  // Makes a relative choice absolute against the current folder and resolves "." and "..", so that
  // the parent folder below is well defined. GLib allocates both results, which are copied and
  // freed.
  char* absolute = g_canonicalize_filename(chosen->c_str(), nullptr);
  const std::string target = absolute;
  g_free(absolute);
  char* parent = g_path_get_dirname(target.c_str());
  const std::string parentFolder = parent;
  g_free(parent);

  // The complete file reaches the chosen place in one rename, so the user never sees half a package there.
  utils::TemporaryFolder staging(parentFolder, ".velmora-update-");
  const std::string staged = staging.path() + "/package";
  // rename() cannot cross file systems, and the download folder may lie on another one than the
  // target. The package is therefore copied into a folder beside the target first.
  copyDurably(downloaded, staged);
  // An existing file at the target is replaced in the same step. If the rename fails, that file
  // stays as it was.
  if (::rename(staged.c_str(), target.c_str()) != 0) {
    throw std::runtime_error("cannot move the package to " + target);
  }
  co_return true;
}

}  // namespace velmora
