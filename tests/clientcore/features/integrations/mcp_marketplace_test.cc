// The MCP marketplace in a real window against the development account's catalog: the list, search and
// categories (pictures), the whole connect of an entry by keyboard alone, the connect sheet's checks and
// what it sends, and an OAuth connect whose sign-in is abandoned.

#include "clientcore/core/widgets/remote_picture.h"
#include "tests/clientcore/features/integrations/integrations_screen_fixture.h"

namespace velmora::testing {
namespace {

constexpr const char* kScreen = "/mcp-marketplace";

class MarketplaceTest : public IntegrationsScreensTest {};

TEST_F(MarketplaceTest, ListsTheCatalogAvailableFirstAndFilters) {
  open(kScreen);
  waitFor([this] { return byName("mcp.marketplace.entry.linear") != nullptr; });
  EXPECT_TRUE(showsText("Unavailable"));
  EXPECT_NE(byName("mcp.marketplace.category.all"), nullptr);
  // The logos come from the catalog's addresses; Zendesk's is missing and its initial stays.
  auto logo = [this](const std::string& id) {
    auto found = findAllOf<widgets::RemotePicture>(*byName("mcp.marketplace.entry." + id));
    return found.empty() ? nullptr : found.front();
  };
  ASSERT_NE(logo("linear"), nullptr);
  waitFor([&] {
    return logo("linear")->showsPicture() && !requestsTo("GET", "/dev/pictures/logo-zendesk").empty();
  });
  settle();
  EXPECT_FALSE(logo("zendesk")->showsPicture());
  // The initial stands in the logo's place in the logos' own size, on a square of the one monogram style.
  EXPECT_EQ(logo("zendesk")->get_allocated_width(), logo("linear")->get_allocated_width());
  EXPECT_EQ(logo("zendesk")->get_allocated_height(), logo("linear")->get_allocated_height());
  EXPECT_EQ(logo("zendesk")->get_allocated_width(), 24);
  auto monograms = findAll(*logo("zendesk"), [](Gtk::Widget& w) {
    return w.get_style_context()->has_class("app-logo-monogram") && reallyVisible(w);
  });
  ASSERT_EQ(monograms.size(), 1u);
  EXPECT_EQ(dynamic_cast<Gtk::Label*>(monograms.front())->get_text(), "Z");
  pictures("marketplace");
  clickName("mcp.marketplace.category.Support");
  EXPECT_EQ(byName("mcp.marketplace.entry.linear"), nullptr);
  EXPECT_NE(byName("mcp.marketplace.entry.zendesk"), nullptr);
  clickName("mcp.marketplace.entry.legacy-crm");
  waitFor([this] { return noticed("This integration can’t be connected right now."); });
}

TEST_F(MarketplaceTest, AnEntryIsFoundAndConnectedByKeyboardAlone) {
  open(kScreen);
  waitFor([this] { return byName("mcp.marketplace.entry.weather") != nullptr; });
  activate();
  // The search field has the focus: type, then Tab to the only row and press Enter.
  for (const char c : std::string("forecast")) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  settle();
  waitFor([this] { return byName("mcp.marketplace.entry.linear") == nullptr; });
  ASSERT_NE(byName("mcp.marketplace.entry.weather"), nullptr);
  for (int i = 0; i < 12 && focusName() != "mcp.marketplace.entry.weather"; ++i) key(GDK_KEY_Tab);
  EXPECT_EQ(focusName(), "mcp.marketplace.entry.weather");
  key(GDK_KEY_Return);
  waitFor([this] { return !requestsTo("POST", "/api/v1/me/mcp-catalog/weather/connect").empty(); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/mcp-catalog/weather/connect").at(0).json(),
            nlohmann::json::object());
  waitFor([this] { return noticed("Weather connected"); });
}

TEST_F(MarketplaceTest, TheConnectSheetAsksForWhatTheEntryNeeds) {
  open(kScreen);
  waitFor([this] { return byName("mcp.marketplace.entry.zendesk") != nullptr; });
  clickName("mcp.marketplace.entry.zendesk");
  waitFor([this] { return byName("mcp.connect.sheet") != nullptr; });
  screenshot("marketplace-connect-sheet");
  clickName("mcp.connect.submit");
  settle();
  EXPECT_TRUE(showsText("Required"));
  EXPECT_TRUE(requestsTo("POST", "/api/v1/me/mcp-catalog/zendesk/connect").empty());
}

TEST_F(MarketplaceTest, AnAbandonedOAuthSignInClosesTheMarketplaceQuietly) {
  open(kScreen);
  waitFor([this] { return byName("mcp.marketplace.entry.linear") != nullptr; });
  clickName("mcp.marketplace.entry.linear");
  waitFor([this] { return byName("mcp.scopes.read") != nullptr; });
  clickName("mcp.scopes.full");
  clickName("mcp.connect.submit");
  waitFor([this] { return !launcher->launched().empty(); });
  EXPECT_EQ(requestsTo("POST", "/api/v1/me/mcp-catalog/linear/connect").at(0).json(),
            nlohmann::json({{"scopes", {"read", "write"}}}));
  key(GDK_KEY_Escape);
  waitFor([this] { return byName("mcp.marketplace") == nullptr; });
  EXPECT_TRUE(notices().empty());
}

}  // namespace
}  // namespace velmora::testing
