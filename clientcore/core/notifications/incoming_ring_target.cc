/*
 * Turns an offer's JSON into a checked target, has the delivery gate confirm it, and writes the
 * result back as JSON. from() does the checks that need no request and yields a target only when
 * they all pass. approved() then asks the gate on the ring channel and builds a new target instead
 * of changing the old one. metadata() uses the same member names that from() reads, so a target
 * written out can be read in again.
 */
#include "clientcore/core/notifications/incoming_ring_target.h"

#include <utility>

namespace velmora {
namespace {

// The text member `name`; none when it is missing, null or not a text.
std::optional<std::string> textMember(const nlohmann::json& data, std::string_view name) {
  const auto found = data.find(name);
  if (found == data.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

IncomingRingTarget::IncomingRingTarget(std::string userId, std::string deviceId, std::string notificationKind,
                                       std::optional<std::string> presentationReceipt)
    : userId_(std::move(userId)),
      deviceId_(std::move(deviceId)),
      notificationKind_(std::move(notificationKind)),
      presentationReceipt_(std::move(presentationReceipt)) {}

std::optional<IncomingRingTarget> IncomingRingTarget::from(const nlohmann::json& data,
                                                           const std::optional<std::string>& streamOwner) {
  if (!data.is_object()) return std::nullopt;
  // The stream owner stands in only when "user_id" is absent. A member that is present but null or
  // a number gives none: with owner "u1", {} is for "u1", while {"user_id": 7} is refused.
  std::optional<std::string> userId = data.contains("user_id") ? textMember(data, "user_id") : streamOwner;
  if (!userId || userId->empty()) return std::nullopt;
  // The offer is for another account than the one the stream was opened for.
  if (streamOwner && *streamOwner != *userId) return std::nullopt;
  std::optional<std::string> deviceId = textMember(data, "device_id");
  if (!deviceId || deviceId->empty()) return std::nullopt;
  // The default follows the same rule: a missing kind counts as "call_incoming", but a null or
  // non-text one ends in the refusal below.
  std::optional<std::string> kind =
      data.contains("notification_kind") ? textMember(data, "notification_kind") : std::string(kIncomingKind);
  if (!kind || (*kind != kIncomingKind && *kind != kReminderKind)) return std::nullopt;
  return IncomingRingTarget(std::move(*userId), std::move(*deviceId), std::move(*kind),
                            textMember(data, "presentation_receipt"));
}

engine::Task<std::optional<IncomingRingTarget>> IncomingRingTarget::approved(
    NotificationDelivery& delivery) const {
  // Copied when the task starts: the caller's target may go while the gate is asked.
  IncomingRingTarget self = *this;
  std::optional<nlohmann::json> answer =
      co_await delivery.read(self.notificationKind_, self.userId_, self.deviceId_, std::nullopt, true);
  if (!answer) co_return std::nullopt;
  std::optional<std::string> receipt = textMember(*answer, "presentation_receipt");
  // A receipt in the gate's answer replaces the one from the offer; without one, the offer's
  // receipt is kept.
  co_return IncomingRingTarget(self.userId_, self.deviceId_, self.notificationKind_,
                               receipt ? std::move(receipt) : self.presentationReceipt_);
}

nlohmann::json IncomingRingTarget::metadata() const {
  nlohmann::json out = {
      {"user_id", userId_}, {"device_id", deviceId_}, {"notification_kind", notificationKind_}};
  if (presentationReceipt_) out["presentation_receipt"] = *presentationReceipt_;
  return out;
}

}  // namespace velmora
