/*
 * Pins down which launch arguments become links and when those links reach the app. A table feeds
 * single command lines to the static rule; the other tests build a source over a fake event
 * service, or over none. The fake's received lines are filled before the source is built and
 * supply the initial link, while its two broadcasts are emitted only after a listener is attached.
 */
#include "clientcore/app/deep_link_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using engine::platform::CommandLine;

// The single-instance service as the launcher's plugin feeds it: the command lines so far and later ones.
class FakeCommandLines final : public engine::platform::CommandLineEvents {
 public:
  std::vector<CommandLine> receivedCommandLines() const override { return received; }
  engine::Broadcast<CommandLine>& commandLines() override { return lines; }
  engine::Broadcast<std::vector<std::string>>& openedUris() override { return uris; }

  std::vector<CommandLine> received;
  engine::Broadcast<CommandLine> lines;
  engine::Broadcast<std::vector<std::string>> uris;
};

TEST(DeepLinkSource, TheFirstArgumentOfACommandLineIsItsLink) {
  // The explicit length of 16 keeps the NUL and the x behind it; read as a C string, that text
  // would end after 14 characters and look like a plain link. The last entry is 9014 characters
  // long and yields no link.
  const std::pair<CommandLine, std::optional<std::string>> cases[] = {
      {{}, std::nullopt},
      {{"velmora://app/dashboard"}, "velmora://app/dashboard"},
      {{"velmora://app/job/J-42", "--verbose"}, "velmora://app/job/J-42"},
      {{"--verbose", "velmora://app/job/J-42"}, std::nullopt},
      {{"not a uri"}, std::nullopt},
      {{"/home/user/file.txt"}, std::nullopt},
      {{""}, std::nullopt},
      {{"https://app.velmora.ai/#/job/J-42"}, "https://app.velmora.ai/#/job/J-42"},
      {{std::string("velmora://app/\0x", 16)}, std::nullopt},
      {{"velmora://app/" + std::string(9000, 'a')}, std::nullopt},
  };
  for (const auto& [line, link] : cases) {
    EXPECT_EQ(DeepLinkSource::linkOf(line), link) << (line.empty() ? "(empty)" : line.front().substr(0, 40));
  }
}

TEST(DeepLinkSource, TheFirstLinkEverReceivedIsTheInitialOneAndLaterOnesAreAnnounced) {
  FakeCommandLines events;
  // The empty line gives no link, so the second line supplies the initial one; the dashboard link
  // behind it must not show up in the announced list below.
  events.received = {{}, {"velmora://app/phone"}, {"velmora://app/dashboard"}};
  DeepLinkSource source(&events);
  EXPECT_EQ(source.initialLink(), "velmora://app/phone");

  std::vector<std::string> later;
  engine::Subscription listening =
      source.links().listen([&](const std::string& link) { later.push_back(link); });
  events.lines.emit(CommandLine{"velmora://app/actions"});
  events.lines.emit(CommandLine{"garbage"});
  events.uris.emit(std::vector<std::string>{"velmora://app/settings/billing", "::"});
  EXPECT_EQ(later, (std::vector<std::string>{"velmora://app/actions", "velmora://app/settings/billing"}));
}

TEST(DeepLinkSource, WithoutTheSingleInstanceServiceThereAreNoLinks) {
  DeepLinkSource source(nullptr);
  EXPECT_FALSE(source.initialLink().has_value());
}

}  // namespace
}  // namespace velmora
