/*
 * Drives one gate through a run of sets and clears while a listener counts notifications. The
 * count is cumulative, so each expectation depends on the steps before it.
 */
#include "clientcore/core/auth/post_auth_gate.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(PostAuthGate, holdsADestinationAndNotifiesOnlyOnChange) {
  PostAuthGate gate;
  int notified = 0;
  auto subscription = gate.changes().listen([&] { ++notified; });

  EXPECT_EQ(gate.pending(), std::nullopt);
  gate.clear();
  EXPECT_EQ(notified, 0) << "clearing an empty gate is no change";

  gate.set(PostAuthDestination::deviceManagement);
  gate.set(PostAuthDestination::deviceManagement);
  EXPECT_EQ(gate.pending(), PostAuthDestination::deviceManagement);
  EXPECT_EQ(notified, 1);

  gate.set(PostAuthDestination::legalConsent);
  EXPECT_EQ(notified, 2);

  // Setting home empties the gate, which counts as a change here because legalConsent was held;
  // repeated on an empty gate it notifies nobody.
  gate.set(PostAuthDestination::home);
  EXPECT_EQ(gate.pending(), std::nullopt) << "home is never held";
  EXPECT_EQ(notified, 3);
  gate.set(PostAuthDestination::home);
  gate.clear();
  EXPECT_EQ(notified, 3);
}

}  // namespace
}  // namespace velmora
