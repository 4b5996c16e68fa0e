// Rewrites the preferences in the folder given as its argument until it is killed: each round stores a large
// text and the round's number, so that a kill lands inside a write most of the time.
#include <string>

#include "engine/platform/json_preferences.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  velmora::engine::platform::JsonPreferences preferences(argv[1]);
  // Each run goes on from the round that the file holds, so a reader can tell an older file from a newer one.
  for (std::int64_t round = preferences.getInt("round").value_or(-1) + 1;; ++round) {
    std::string big(256 * 1024 + static_cast<std::size_t>(round % 997), static_cast<char>('a' + round % 26));
    preferences.setString("big", big);
    preferences.setInt("round", round);
  }
}
