/*
 * Plays the publisher of an update feed with throwaway keys. signedFeed signs the context, a
 * newline and the raw payload, then wraps the base64 of payload and signature in one JSON object.
 * testSettings carries the public halves of two key pairs and the context that signedFeed uses by
 * default, so feed and settings agree unless a test passes another one. MemoryByteStream plays
 * back chunks and reports to a StreamLog that the test shares.
 */
#pragma once

// Test helper: a publisher of update feeds with its own Ed25519 key pairs, and an in-memory byte stream.

#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/core/updates/linux_update_service.h"
#include "clientcore/core/utils/canonical_base64.h"
#include "clientcore/core/utils/sha256.h"

namespace velmora::testing {

// Both buffers have their full size before the constructor body runs, since crypto_sign_keypair
// writes through bare pointers and checks no length. A newly built pair is random; a copy keeps
// the same keys.
struct KeyPair {
  std::vector<std::uint8_t> publicKey = std::vector<std::uint8_t>(crypto_sign_PUBLICKEYBYTES);
  std::vector<std::uint8_t> secretKey = std::vector<std::uint8_t>(crypto_sign_SECRETKEYBYTES);
  KeyPair() { crypto_sign_keypair(publicKey.data(), secretKey.data()); }
  std::string publicBase64() const { return utils::encodeBase64(publicKey); }
};

inline constexpr const char* kTestContext = "velmora-test-update-feed";
inline constexpr const char* kTestHost = "downloads.example.test";

inline std::string base64Of(std::string_view bytes) {
  return utils::encodeBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline std::string signPayload(const KeyPair& key, const std::string& payload, const std::string& context) {
  // The signature covers the raw payload, not its base64 text, and the context is part of the
  // message, so a signature made for one context does not verify under another.
  const std::string message = context + "\n" + payload;
  std::vector<std::uint8_t> signature(crypto_sign_BYTES);
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), key.secretKey.data());
  return utils::encodeBase64(signature);
}

// Takes both parts as given, so a test can join a payload to a signature made for different bytes.
inline std::string envelope(const std::string& payloadBase64, const std::string& signatureBase64) {
  return nlohmann::json{{"payload", payloadBase64}, {"signature", signatureBase64}}.dump();
}

inline std::string signedFeed(const KeyPair& key, const std::string& payload,
                              const std::string& context = kTestContext) {
  return envelope(base64Of(payload), signPayload(key, payload, context));
}

inline nlohmann::ordered_json packageEntry(const std::string& name, const std::string& content) {
  return {{"name", name}, {"size", content.size()}, {"sha256", utils::sha256Hex(content)}};
}

// A payload that passes every rule, for a package content of the caller's choice.
inline nlohmann::ordered_json validPayload(const std::string& version = "1.0.6", std::int64_t build = 200,
                                           const std::string& content = "package bytes") {
  // The three packages describe the same content and so share one size and hash; the default text
  // gives size 13.
  return {{"product", "Velmora"},
          {"schema", 1},
          {"ring", "prod"},
          {"build", build},
          {"version", version},
          {"commit", std::string(40, 'a')},
          {"packages",
           {{"deb", packageEntry("Velmora-linux-amd64.deb", content)},
            {"rpm", packageEntry("Velmora-linux-x86_64.rpm", content)},
            {"tar", packageEntry("Velmora-linux.tar.gz", content)}}}};
}

// Version 1.0.5 and build 173 lie below validPayload's defaults of 1.0.6 and 200, so a default
// payload is newer on both counts.
inline LinuxUpdateSettings testSettings(const KeyPair& first, const KeyPair& second) {
  return {.ring = "prod",
          .firstPublicKey = first.publicBase64(),
          .secondPublicKey = second.publicBase64(),
          .signingContext = kTestContext,
          .downloadHost = kTestHost,
          .runningVersion = "1.0.5",
          .runningBuild = 173,
          .temporaryDirectory = {}};
}

// What a test stream saw: how many chunks were read and whether the reader cancelled it.
struct StreamLog {
  int reads = 0;
  bool cancelled = false;
};

// Chunks from memory; optionally fails after the last one (a dropped connection).
class MemoryByteStream : public UpdateByteStream {
 public:
  MemoryByteStream(std::vector<std::string> chunks, std::shared_ptr<StreamLog> log, bool failAtEnd)
      : chunks_(std::move(chunks)), log_(std::move(log)), failAtEnd_(failAtEnd) {}
  engine::Task<std::optional<std::string>> next() override {
    // Checked first, so a cancelled stream ends quietly even with chunks left or failAtEnd set.
    if (log_->cancelled) co_return std::nullopt;
    // With two chunks and failAtEnd set, the first two calls deliver them, the third throws, and
    // reads stays at 2.
    if (index_ == chunks_.size()) {
      if (failAtEnd_) throw std::runtime_error("connection dropped");
      co_return std::nullopt;
    }
    ++log_->reads;
    co_return chunks_[index_++];
  }
  void cancel() override { log_->cancelled = true; }

 private:
  std::vector<std::string> chunks_;
  // Must not be null: next() and cancel() use it unchecked.
  std::shared_ptr<StreamLog> log_;
  std::size_t index_ = 0;
  bool failAtEnd_;
};

}  // namespace velmora::testing
