// What a screen reader finds on the signed-in devices screen, read over the real AT-SPI bus from another
// process (tests/support/atspi_probe.cc) while the screen runs against the fake service: each device row is
// one node named by the device with its last sign-in as the description, the "This device" badge is text
// under its row, and the remove button of the other device is a named child of its row whose "click" action
// asks to remove that device. Then the pictures of the devices screen and of a settings list (the security
// hub) wide and compact, light and dark, in English and Arabic (build/screenshots/security/).
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "clientcore/core/utils/utc_instant.h"
#include "clientcore/core/views/device_list_tile.h"
#include "clientcore/core/widgets/locale_text_direction.h"
#include "tests/clientcore/features/security/security_screen_fixture.h"

namespace velmora::security {
namespace {

using nlohmann::json;
using testing::FakeReply;
using testing::RecordedRequest;

struct ProbeResult {
  bool exited = false;
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the probe with `arguments` and keeps this program's main loop turning meanwhile, since it is this
// loop that answers the probe's questions.
ProbeResult runProbe(const std::vector<std::string>& arguments) {
  const char* build = g_getenv("VELMORA_BUILD_DIR");
  std::string program = std::string(build ? build : ".") + "/tests/velmora-atspi-probe";
  std::vector<const char*> argv{program.c_str()};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  ProbeResult result;
  GError* error = nullptr;
  GSubprocess* probe = g_subprocess_newv(
      argv.data(),
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE), &error);
  if (!probe) {
    result.err = error ? error->message : "cannot start the probe";
    g_clear_error(&error);
    return result;
  }
  struct Pending {
    ProbeResult* result;
    bool done = false;
  } pending{&result};
  g_subprocess_communicate_utf8_async(
      probe, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* waiting = static_cast<Pending*>(data);
        char* out = nullptr;
        char* err = nullptr;
        GError* failure = nullptr;
        auto* process = G_SUBPROCESS(source);
        if (g_subprocess_communicate_utf8_finish(process, res, &out, &err, &failure)) {
          waiting->result->exited = true;
          waiting->result->status = g_subprocess_get_exit_status(process);
        } else {
          waiting->result->err = failure ? failure->message : "the probe failed";
          g_clear_error(&failure);
        }
        waiting->result->out = out ? out : "";
        waiting->result->err += err ? err : "";
        g_free(out);
        g_free(err);
        waiting->done = true;
      },
      &pending);
  testing::runMainLoopUntil([&] { return pending.done; }, std::chrono::seconds(60));
  if (!pending.done) g_subprocess_force_exit(probe);
  testing::runMainLoopUntil([&] { return pending.done; });
  g_object_unref(probe);
  return result;
}

const json* findNode(const json& node, const std::function<bool(const json&)>& match) {
  if (match(node)) return &node;
  for (const json& child : node.at("children")) {
    if (const json* found = findNode(child, match)) return found;
  }
  return nullptr;
}

const json* nodeWithId(const json& tree, const std::string& id) {
  return findNode(tree, [&](const json& node) { return node.at("id") == id; });
}

bool hasEntry(const json& list, const std::string& entry) {
  for (const json& one : list) {
    if (one == entry) return true;
  }
  return false;
}

class DevicesOverAtSpi : public testing::SecurityScreensTest {
 protected:
  void serveTwoDevices() {
    devices_ = json::array({{{"device_id", "D1"},
                             {"platform", "linux"},
                             {"device_name", "Work desktop"},
                             {"active", true},
                             {"is_current", true},
                             {"last_login", "2019-05-02T08:30:00Z"}},
                            {{"device_id", "D2"},
                             {"platform", "ios"},
                             {"device_name", "Ada’s phone"},
                             {"active", true},
                             {"last_login", "2020-11-20T17:05:00Z"}}});
    service.onGet("/api/v1/me/devices", [this](const RecordedRequest&, FakeReply& reply) {
      reply.json({{"devices", devices_}, {"device_limit", 3}, {"active_count", 2}});
    });
    service.onDelete("/api/v1/me/devices/:id",
                     [](const RecordedRequest&, FakeReply& reply) { reply.json(json::object()); });
  }

  std::optional<json> readTree() {
    const ProbeResult probe = runProbe({"tree", std::to_string(getpid())});
    EXPECT_TRUE(probe.exited && probe.status == 0) << probe.err;
    if (!probe.exited || probe.status != 0) return std::nullopt;
    return json::parse(probe.out);
  }

  json devices_;
};

TEST_F(DevicesOverAtSpi, RowsAreNamedNodesWithTheirBadgeAndRemoveButtonInside) {
  serveTwoDevices();
  open("/settings/devices");
  waitFor([&] { return byName("security.devices.row.D2") != nullptr; });
  const std::optional<json> tree = readTree();
  ASSERT_TRUE(tree);

  struct Row {
    const char* id;
    const char* name;
    const char* lastLogin;
  };
  for (const Row& row : {Row{"security.devices.row.D1", "Work desktop", "2019-05-02T08:30:00Z"},
                         Row{"security.devices.row.D2", "Ada’s phone", "2020-11-20T17:05:00Z"}}) {
    SCOPED_TRACE(row.id);
    const json* node = nodeWithId(*tree, row.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->at("role"), "list item");
    EXPECT_EQ(node->at("name"), row.name);
    const std::string description = node->at("description");
    EXPECT_EQ(description, widgets::lastLoginText(*texts, *utils::parseUtcInstant(row.lastLogin),
                                                  std::chrono::system_clock::now()));
    EXPECT_EQ(description.rfind("Last signed in ", 0), 0u) << description;
  }

  const json& current = *nodeWithId(*tree, "security.devices.row.D1");
  ASSERT_EQ(current.at("children").size(), 1u);
  const json& badge = current.at("children")[0];
  EXPECT_EQ(badge.at("role"), "label");
  EXPECT_EQ(badge.at("name"), "This device");
  EXPECT_EQ(badge.value("text", ""), "This device");
  EXPECT_TRUE(hasEntry(badge.at("states"), "showing"));

  const json& other = *nodeWithId(*tree, "security.devices.row.D2");
  ASSERT_EQ(other.at("children").size(), 1u);
  const json& remove = other.at("children")[0];
  EXPECT_EQ(remove.at("id"), "security.devices.remove.D2");
  EXPECT_EQ(remove.at("role"), "push button");
  EXPECT_EQ(remove.at("name"), "Remove device");
  EXPECT_TRUE(hasEntry(remove.at("states"), "focusable"));
  EXPECT_TRUE(hasEntry(remove.at("states"), "enabled"));
  EXPECT_TRUE(hasEntry(remove.at("actions"), "click"));
  // Nothing else of the rows' insides (icons, the title and subtitle labels) is a node of its own.
  EXPECT_EQ(findNode(*tree, [](const json& node) { return node.at("name") == "Work desktop"; }), &current);

  // A screen reader presses the button: the confirmation opens, and confirming removes that device.
  const ProbeResult pressed =
      runProbe({"act", std::to_string(getpid()), "security.devices.remove.D2", "click"});
  ASSERT_TRUE(pressed.exited && pressed.status == 0) << pressed.err;
  waitFor([&] { return showsText("Remove this device?"); });
  devices_.erase(1);
  click(*testing::findButton(screen(), "Remove device"));
  waitFor([&] { return noticed("Device removed"); });
  EXPECT_EQ(requestsTo("DELETE", "/api/v1/me/devices/D2").size(), 1u);
}

// The devices screen and the security hub's list at both sizes in both palettes, left to right and right to
// left: the rows look as they did before their nodes changed.
class RowPictures : public testing::SecurityScreensTest, public ::testing::WithParamInterface<const char*> {
 protected:
  RowPictures() : testing::SecurityScreensTest(setDirection(GetParam())) {}
  ~RowPictures() override { widgets::applyTextDirection(i18n::parseLocaleTag("en")); }

  static std::string setDirection(const char* locale) {
    widgets::applyTextDirection(i18n::parseLocaleTag(locale));
    return locale;
  }

  void pictures(const std::string& name) {
    for (const int width : {1024, 420}) {
      resize(width, 720);
      screenshots(name + "-" + GetParam() + (width < 600 ? "-compact" : "-wide"));
    }
  }
};

TEST_P(RowPictures, DevicesAndTheSecurityList) {
  json devices = json::array({{{"device_id", "D1"},
                               {"platform", "linux"},
                               {"device_name", "Work desktop"},
                               {"active", true},
                               {"is_current", true},
                               {"last_login", "2019-05-02T08:30:00Z"}},
                              {{"device_id", "D2"}, {"platform", "ios"}, {"active", true}},
                              {{"device_id", "D3"}, {"platform", "web"}, {"active", false}}});
  service.onGet("/api/v1/me/devices", [&](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"devices", devices}, {"device_limit", 3}, {"active_count", 2}});
  });
  service.onGet("/api/v1/auth/identities", [](const RecordedRequest&, FakeReply& reply) {
    reply.json({{"email_change_available", true}});
  });
  open("/settings/devices");
  waitFor([&] { return byName("security.devices.row.D3") != nullptr; });
  pictures("rows-devices");
  open("/settings/security");
  waitFor([&] { return byName("security.hub.devices") != nullptr; });
  pictures("rows-security-hub");
}

INSTANTIATE_TEST_SUITE_P(Directions, RowPictures, ::testing::Values("en", "ar"));

}  // namespace
}  // namespace velmora::security
