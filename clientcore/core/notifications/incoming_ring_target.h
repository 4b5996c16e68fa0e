#pragma once

// IncomingRingTarget: whom an incoming-call offer of the event stream is meant to ring: the user, the device,
// the kind of ring ("call_incoming", or "call_reminder" for a reminder the service calls about) and the
// service's presentation receipt, which the ring carries on to the call engine. The event stream client
// builds one from each offer and lets the delivery gate approve it before anything rings; the call engine
// asks again before it rings.
//
//   std::optional<IncomingRingTarget> target = IncomingRingTarget::from(offer, streamOwner);
//   if (!target) return;                                    // another account's ring, or malformed
//   std::optional<IncomingRingTarget> ring = co_await target->approved(NotificationDelivery::shared());
//   if (ring) offer.update(ring->metadata());
//
// Immutable. from() never throws: a member of the wrong type gives none, like a missing one.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "clientcore/core/notifications/notification_delivery.h"
#include "engine/async/task.h"

namespace velmora {

class IncomingRingTarget {
 public:
  static constexpr std::string_view kIncomingKind = "call_incoming";
  static constexpr std::string_view kReminderKind = "call_reminder";

  IncomingRingTarget(std::string userId, std::string deviceId, std::string notificationKind,
                     std::optional<std::string> presentationReceipt);

  // The target of the offer `data` on the stream opened for `streamOwner`, or none: the user ("user_id",
  // else the stream owner) must be a non-empty text and the stream owner's, "device_id" a non-empty text,
  // and "notification_kind" (absent: "call_incoming") one of the two kinds.
  static std::optional<IncomingRingTarget> from(const nlohmann::json& data,
                                                const std::optional<std::string>& streamOwner);

  // Asks `delivery` on the ring channel for this user, device and kind; the approved target carries the
  // gate's presentation receipt when the answer has one, else its own. None when the gate refuses.
  engine::Task<std::optional<IncomingRingTarget>> approved(NotificationDelivery& delivery) const;

  // "user_id", "device_id", "notification_kind", and "presentation_receipt" only when there is one.
  nlohmann::json metadata() const;

  const std::string& userId() const { return userId_; }
  const std::string& deviceId() const { return deviceId_; }
  const std::string& notificationKind() const { return notificationKind_; }
  const std::optional<std::string>& presentationReceipt() const { return presentationReceipt_; }

  bool operator==(const IncomingRingTarget&) const = default;

 private:
  std::string userId_;
  std::string deviceId_;
  std::string notificationKind_;
  std::optional<std::string> presentationReceipt_;
};

}  // namespace velmora
