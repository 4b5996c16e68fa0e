// The assistant chat in a real window on the app's route table against the fake service: the restored
// chat with older turns, a message sent and a failed reply retried by keyboard alone, the empty state with
// its prompts, the notice while the AI is unavailable, and pictures light and dark, compact and wide, right
// to left and in Japanese (build/screenshots/conversations/).

#include "clientcore/features/conversations/ai_chat_screen.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clientcore/app/app_router.h"
#include "clientcore/app/app_screens.h"
#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/i18n/app_localizations_provider.h"
#include "clientcore/core/providers/billing_providers.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "clientcore/features/conversations/conversations_screens.h"
#include "tests/clientcore/core/auth/auth_test_container.h"
#include "tests/support/fake_service/held_reply.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/screen_driver.h"
#include "tests/support/signed_in_screens.h"
#include "tests/support/themed_window.h"

namespace velmora::testing {
namespace {

using nlohmann::json;

// Drives the chat through the window's widgets, with a fixture whose handlers on the fake service
// read its member flags at each request, so a test sets a flag before the step that sends the
// request it is meant for. Input goes in through routes, keys, clicks or the composer's
// controller; the outcome is read from widget names and texts, from the chat provider's state and
// from the requests kept in sent. Replies arrive through the main loop, so the tests wait for a
// condition before they check a result.
json turn(const std::string& message, const std::string& reply) {
  return {{"message", message}, {"reply", reply}};
}

class AiChatScreens : public ::testing::Test, public SignedInScreens {
 protected:
  explicit AiChatScreens(const std::string& locale = "en")
      : SignedInScreens({.locale = locale, .screens = conversations::registerConversationsScreens}) {
    service.onGet("/api/v1/me/chats", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"chats", chats}});
    });
    service.onGet("/api/v1/me/chats/:id", [this](const RecordedRequest& request, FakeReply& reply) {
      // A cursor in the query marks a request for older turns. It returns before the count below,
      // so restores counts fetches of the newest page alone.
      for (const auto& [name, value] : request.query) {
        if (name != "cursor") continue;
        if (holdOlder) return void(heldOlder = reply.stream("application/json"));
        return void(reply.json(olderPage));
      }
      ++restores;
      reply.json(
          {{"turns",
            {turn("What meetings do I have today?",
                  "You have **two meetings** today:\n\n1. *Design review* at 10:00\n2. *Lunch with Sam* "
                  "at 12:30"),
             turn("Summarize my unread email",
                  "- **Dr. Ortiz** asks you to confirm Tuesday.\n- Your booking at "
                  "[Lucca](https://example.com) is confirmed.")}},
           {"next_cursor", "older"}});
    });
    service.onPost("/api/v1/me/chat", [this](const RecordedRequest& request, FakeReply& reply) {
      // Kept before any refusal, so sent also counts requests that are turned down: a refusal and
      // its retry make two.
      sent.push_back(request);
      // The answer that is still on its way when the user leaves the chat.
      if (slowReply) heldReply.hold(reply);
      // The flag clears itself before the refusal goes out, so one request is refused and the next
      // gets the normal reply. failNext works the same way.
      if (tooLongNext) {
        tooLongNext = false;
        return void(reply.json({{"code", "MESSAGE_TOO_LONG"}, {"max_characters", 10}}, 400));
      }
      if (failNext) {
        failNext = false;
        return void(reply.json({{"code", "insufficient_credits"}}, 402));
      }
      // Echoes the message, so a test can foretell the row: "Call the dentist" comes back as
      // "Added **Call the dentist** for tomorrow."
      reply.json({{"message", "Added **" + request.json().value("message", "") + "** for tomorrow."},
                  {"chat_id", "chat-1"}});
    });
    service.onGet("/api/v1/me/billing/wallet", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"available_credits", 5}, {"service_availability", {{"ai_text", aiText}}}});
    });
    // Comes after the handlers, so that a request made while the window is being shown finds its
    // handler.
    show();
  }
  // Runs in this destructor's body because the handlers point into this object: the members they
  // read are still alive here and are destroyed right after it.
  ~AiChatScreens() override { takeDown(); }

  // Looks the screen up anew at each call, since a route change takes it out of the window. Null
  // means the chat is not shown, which the tests use as the sign that the user has left it.
  conversations::chat::AiChatScreen* screen() {
    const auto found = findAllOf<conversations::chat::AiChatScreen>(frame_.window());
    return found.empty() ? nullptr : found.front();
  }
  // Reads the state from the container and not from the screen, so it also works while no chat
  // screen exists.
  conversations::chat::AiChatState chatState() {
    return wired.container.read(conversations::chat::aiChatProvider);
  }
  // Sends one key for each byte, so the text must be ASCII; a character of several bytes would
  // arrive as several wrong keys.
  void typeText(const std::string& text) {
    for (const char c : text) key(gdk_unicode_to_keyval(static_cast<guint32>(c)));
  }
  // Takes four pictures, for "chat" chat-wide-light, chat-wide-dark, chat-compact-light and
  // chat-compact-dark. It leaves the window light and 1024 wide whatever it was before, and later
  // steps of the tests build on that.
  void pictures(const std::string& name) {
    for (const bool compact : {false, true}) {
      frame_.resize(compact ? 420 : 1024, 720);
      for (const theme::ThemeMode mode : {theme::ThemeMode::light, theme::ThemeMode::dark}) {
        frame_.setPalette(mode);
        frame_.screenshot("conversations", name + (compact ? "-compact" : "-wide") +
                                               (mode == theme::ThemeMode::light ? "-light" : "-dark"));
      }
    }
    frame_.setPalette(theme::ThemeMode::light);
    frame_.resize(1024, 720);
  }

  // Read when the chat list is requested, so a test for a new account empties it before it opens
  // the route.
  json chats = json::array({{{"chat_id", "chat-1"}}});
  std::vector<RecordedRequest> sent;
  bool failNext = false;
  bool slowReply = false;  // the reply waits in heldReply for the test
  testing::HeldReply heldReply;
  bool tooLongNext = false;
  bool aiText = true;
  int restores = 0;
  // Carries no next_cursor, which makes it the last page: once it is in, the button for earlier
  // turns goes.
  const json olderPage = {{"turns", {turn("Hello", "Hi! How can I help?")}}};
  // Keeps the answer of the older turns open until the test writes it.
  bool holdOlder = false;
  // Null until the request for older turns has reached the service, which is how a test knows that
  // there is a stream to write to.
  std::shared_ptr<FakeStream> heldOlder;
};

TEST_F(AiChatScreens, TheRestoredChatPagesBackAndSendsAndRetriesByKeyboardAlone) {
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  EXPECT_TRUE(showsText(texts->profileBundleAiChatIncluded()));
  EXPECT_TRUE(showsText("What meetings do I have today?"));
  ASSERT_NE(byName("aiChat.showEarlier"), nullptr);
  pictures("chat");

  activate();
  ASSERT_NE(screen(), nullptr);
  screen()->composer().editable().grab_focus();
  settle();
  EXPECT_EQ(focusName(), "aiChat.composer") << "a wide window starts in the composer";
  failNext = true;
  typeText("Buy milk");
  key(GDK_KEY_Return);
  waitFor([&] { return byName("aiChat.retry") != nullptr; });
  EXPECT_TRUE(showsText(texts->prepaidInsufficientCredits()));
  EXPECT_NE(byName("aiChat.addCredits"), nullptr);
  EXPECT_TRUE(showsText(texts->aiChatRetryRepeatsNothing()));
  EXPECT_EQ(screen()->composer().text(), "") << "the composer empties on send";
  frame_.screenshot("conversations", "chat-error-wide-light");

  // Tab from the composer back to Retry; Enter presses it.
  const auto onRetry = [&] { return focusName() == "aiChat.retry"; };
  // The count is bounded so that a focus chain that never reaches Retry fails at the assertion
  // below instead of looping for ever.
  for (int i = 0; i < 12 && !onRetry(); ++i) key(GDK_KEY_Tab, GDK_SHIFT_MASK);
  ASSERT_TRUE(onRetry());
  key(GDK_KEY_Return);
  // Both conditions are needed: the request count rises before its reply has been taken in, and
  // isReplying alone does not show that the retry was sent.
  waitFor([&] { return sent.size() == 2 && !chatState().isReplying; });
  EXPECT_EQ(byName("aiChat.retry"), nullptr);
  EXPECT_FALSE(chatState().messages.back().isError);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].json().value("message", ""), "Buy milk");
  EXPECT_NE(sent[0].headers.get("Idempotency-Key"), sent[1].headers.get("Idempotency-Key"))
      << "a refusal before the work started is retried as a new request";

  // Older turns go above the rows.
  dynamic_cast<Gtk::Button*>(byName("aiChat.showEarlier"))->clicked();
  waitFor([&] { return showsText("Hi! How can I help?"); });
  EXPECT_EQ(byName("aiChat.showEarlier"), nullptr);
}

// The title starts at the column's edge where the composer does; beside the page's own Back (a compact window
// without the title bar) it comes after the Back.
TEST_F(AiChatScreens, TheTitleKeepsToTheColumnOfTheComposer) {
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  // Translates to window coordinates, because the widgets compared sit in different parents and
  // their own positions do not share an origin.
  const auto startOf = [this](Gtk::Widget& widget) {
    int x = 0, y = 0;
    widget.translate_coordinates(frame_.window(), 0, 0, x, y);
    return x;
  };
  for (const int width : {1024, 420}) {
    SCOPED_TRACE(width);
    frame_.resize(width, 720);
    settle();
    Gtk::Widget* title = findByText(*screen(), texts->profileBundleAiChatIncluded());
    Gtk::Widget* back = byName("aiChat.back");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(back, nullptr);
    // Chosen by whether Back is visible and not by the width. The button stays in the widget tree
    // when hidden, so it is found in both cases.
    if (back->get_visible()) {
      EXPECT_GE(startOf(*title), startOf(*back) + back->get_allocated_width());
    } else {
      EXPECT_EQ(startOf(*title), startOf(screen()->composer()));
    }
  }
  frame_.resize(1024, 720);
}

// A reply brings the list down to it, though the user had scrolled up to older messages.
TEST_F(AiChatScreens, AReplyScrollsTheListToTheNewestMessage) {
  // The window is made small so that two restored turns overflow it. The assertion on the
  // adjustment below guards this: without overflow there is no position above zero to scroll to.
  resize(420, 480);
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  // Climbs from the list to the nearest scrolled window around it, the list itself included.
  const auto scroller = [&]() -> Gtk::ScrolledWindow* {
    Gtk::Widget* list = byName("aiChat.list");
    for (Gtk::Widget* at = list; at; at = at->get_parent()) {
      if (auto* found = dynamic_cast<Gtk::ScrolledWindow*>(at)) return found;
    }
    return nullptr;
  };
  ASSERT_NE(scroller(), nullptr);
  Glib::RefPtr<Gtk::Adjustment> adjustment = scroller()->get_vadjustment();
  ASSERT_GT(adjustment->get_upper(), adjustment->get_page_size()) << "the chat does not fill the window";
  adjustment->set_value(0);
  settle();
  screen()->composer().controller().setText("Call the dentist");
  screen()->sendComposer();
  waitFor([&] { return sent.size() == 1 && !chatState().isReplying; });
  // The bottom is upper minus page size, so 500 for an upper of 900 and a page of 400. It is
  // waited for, since upper grows as the new rows are laid out and the scroll follows later.
  waitFor([&] {
    Glib::RefPtr<Gtk::Adjustment> now = scroller()->get_vadjustment();
    return now->get_value() > 0 && now->get_value() == now->get_upper() - now->get_page_size();
  });
}

// A reply still on its way when the user leaves the chat lands in it: the next visit shows it at once.
TEST_F(AiChatScreens, AReplyThatLandsAfterTheChatWasLeftIsThereOnTheNextVisit) {
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  slowReply = true;
  screen()->composer().controller().setText("Call the dentist");
  screen()->sendComposer();
  // Checked without waiting: sending marks the chat as replying before sendComposer returns.
  ASSERT_TRUE(chatState().isReplying);
  router->go("/dashboard");
  waitFor([&] { return screen() == nullptr; });
  ASSERT_TRUE(chatState().isReplying) << "the reply is still on its way";

  // Back while the reply is on its way: the chat shows as it stands, and the reply lands in it.
  router->go("/chat");
  waitFor([&] { return screen() != nullptr; });
  EXPECT_EQ(byName("aiChat.restoring"), nullptr) << "the chat held is shown at once";
  EXPECT_TRUE(showsText("Call the dentist"));
  // The request may still be on its way to the service, and there is nothing to answer until it
  // has arrived.
  waitFor([&] { return heldReply.arrived(); });
  heldReply.answer();
  waitFor([&] { return !chatState().isReplying; });
  ASSERT_FALSE(chatState().messages.empty());
  EXPECT_EQ(chatState().messages.back().text, "Added **Call the dentist** for tomorrow.");
  EXPECT_EQ(sent.size(), 1u);
}

// Older turns still on their way when the user leaves the chat land in it: back while they load, the chat
// shows as it stands and takes them in; back after they landed, the newest chat is restored anew.
TEST_F(AiChatScreens, OlderTurnsThatLandAfterTheChatWasLeftAreInIt) {
  for (const bool backWhileLoading : {true, false}) {
    SCOPED_TRACE(backWhileLoading ? "back while loading" : "back after landing");
    router->go("/chat");
    waitFor([&] { return byName("aiChat.showEarlier") != nullptr; });
    const int restored = restores;
    holdOlder = true;
    // Cleared for the second round, where the stream left from the first would otherwise end the
    // wait below at once.
    heldOlder = nullptr;
    dynamic_cast<Gtk::Button*>(byName("aiChat.showEarlier"))->clicked();
    waitFor([&] { return heldOlder != nullptr; });
    router->go("/dashboard");
    waitFor([&] { return screen() == nullptr; });
    ASSERT_TRUE(chatState().isLoadingOlder) << "the page is still on its way";

    if (backWhileLoading) {
      router->go("/chat");
      waitFor([&] { return screen() != nullptr; });
      EXPECT_EQ(byName("aiChat.restoring"), nullptr) << "the chat held is shown at once";
      EXPECT_TRUE(showsText("What meetings do I have today?"));
    }
    heldOlder->push(olderPage.dump());
    heldOlder->end();
    waitFor([&] { return !chatState().isLoadingOlder; });
    ASSERT_FALSE(chatState().messages.empty());
    EXPECT_EQ(chatState().messages.front().text, "Hello") << "the page landed though its screen went";
    if (!backWhileLoading) {
      router->go("/chat");
      waitFor([&] { return screen() != nullptr && !chatState().isRestoring; });
      // The page that landed was the last and took this button away, so its return shows that the
      // newest page was fetched again with its cursor.
      waitFor([&] { return byName("aiChat.showEarlier") != nullptr; });
    } else {
      waitFor([&] { return showsText("Hi! How can I help?"); });
      EXPECT_EQ(byName("aiChat.showEarlier"), nullptr) << "the last page";
    }
    // With a count of 2 at the start of a round, coming back while loading leaves 2 and coming
    // back after landing makes 3.
    EXPECT_EQ(restores, restored + (backWhileLoading ? 0 : 1));
    // The restore replaces the rows held, so the older turn is gone after it and has to be paged
    // in again.
    EXPECT_EQ(showsText("Hi! How can I help?"), backWhileLoading);
    holdOlder = false;
    router->go("/dashboard");
    waitFor([&] { return screen() == nullptr; });
  }
}

// A message the service refuses as too long goes back into the empty composer, with the limit beside it.
TEST_F(AiChatScreens, AMessageRefusedAsTooLongReturnsToTheComposer) {
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  tooLongNext = true;
  screen()->composer().controller().setText("Plan the whole week");
  screen()->sendComposer();
  // Checked before the wait, because the refusal puts the text back.
  EXPECT_EQ(screen()->composer().text(), "") << "the composer empties on send";
  waitFor([&] { return !chatState().isReplying; });
  EXPECT_EQ(screen()->composer().text(), "Plan the whole week");
  // The 10 is the max_characters of the service's refusal; the message sent has 19.
  EXPECT_TRUE(showsText(texts->aiTextTooLong(10)));
  EXPECT_EQ(byName("aiChat.retry"), nullptr);
  for (const conversations::chat::ChatMessage& row : chatState().messages)
    EXPECT_NE(row.text, "Plan the whole week") << "the bubble goes";
}

TEST_F(AiChatScreens, ANewAccountSeesThePromptsAndTheNoticeWhileTheAiIsUnavailable) {
  chats = json::array();
  frame_.resize(420, 720);
  router->go("/chat");
  waitFor([&] { return byName("aiChat.empty") != nullptr; });
  EXPECT_TRUE(showsText(texts->chatAichatscreenHowCanIHelpYouToday()));
  auto* prompt = dynamic_cast<Gtk::Button*>(byName("aiChat.prompt.2"));
  ASSERT_NE(prompt, nullptr);
  prompt->clicked();
  settle();
  EXPECT_EQ(screen()->composer().text(), texts->aiChatPromptWhatMeetingsToday())
      << "a prompt fills, not sends";
  EXPECT_TRUE(byName("aiChat.send")->is_sensitive());
  EXPECT_TRUE(sent.empty());
  pictures("chat-empty");

  // Changed before the provider is invalidated, so that the wallet fetched anew already carries
  // the new value.
  aiText = false;
  wired.container.invalidate(walletServiceAvailabilityProvider);
  waitFor([&] {
    return byName("aiChat.unavailable") != nullptr && showsText(texts->prepaidServiceUnavailable());
  });
  // The composer is hidden and not removed, so it is still found by name.
  EXPECT_FALSE(byName("aiChat.composer")->is_visible());
  EXPECT_FALSE(byName("aiChat.prompt.0")->is_sensitive()) << "the prompts stay, disabled";
  frame_.screenshot("conversations", "chat-unavailable-wide-light");
}

class AiChatScreensRtl : public AiChatScreens {
 public:
  // The locale goes through the base constructor because that is where the window is shown;
  // setting it here in the body would come too late.
  AiChatScreensRtl() : AiChatScreens("ar") {}
};

TEST_F(AiChatScreensRtl, ArabicLaysOutRightToLeft) {
  router->go("/chat");
  waitFor([&] { return byName("aiChat.row.reply") != nullptr; });
  expectRightToLeft("aiChat.row.reply");
  frame_.screenshot("conversations", "chat-ar");
}

class AiChatScreensJa : public AiChatScreens {
 public:
  AiChatScreensJa() : AiChatScreens("ja") {}
};

// Uses the empty state, where the prompts and the composer are on show together, to check that the
// longer texts stay within the width.
TEST_F(AiChatScreensJa, JapaneseFitsTheComposerAndTheRows) {
  chats = json::array();
  router->go("/chat");
  waitFor([&] { return byName("aiChat.empty") != nullptr; });
  expectFitsTheWidth();
  frame_.screenshot("conversations", "chat-empty-ja");
}

}  // namespace
}  // namespace velmora::testing
