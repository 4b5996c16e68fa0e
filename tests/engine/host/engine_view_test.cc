// The engine view for real under Xvfb: it loads a test application library (host_test_client.cc) and the
// tests look at what the application put into the view.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/host/client_context.h"
#include "engine/host/engine_host.h"
#include "tests/engine/host/host_probe.h"
#include "tests/support/engine_warning_log.h"
#include "tests/support/run_until_done.h"

namespace {

using velmora::testing::drainMainLoop;
using velmora::testing::runMainLoopUntil;

constexpr const char* kStartFailureText = "The application could not be started.";

std::string versionText(int version) {
  return "version " + std::to_string(version) + " of the engine's interface";
}

class NamedProbe : public velmora::engine::testing::HostProbe {
 public:
  explicit NamedProbe(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

 private:
  std::string name_;
};

// A hidden window with an engine view in it, set up as the launcher does; counts "first-frame" and the draws
// of the view's child.
class ViewHarness {
 public:
  // `titlebar`: the window gets a hidden client-side title bar, as the launcher's has.
  ViewHarness(const std::string& library, std::vector<std::string> arguments, bool showWindowFirst,
              bool titlebar = false) {
    EngineProject* project = engine_project_new();
    std::vector<char*> vector;
    for (auto& argument : arguments) vector.push_back(argument.data());
    vector.push_back(nullptr);
    engine_project_set_entrypoint_arguments(project, vector.data());
    engine_project_set_client_library_path(project, library.c_str());
    view_ = engine_view_new(project);
    g_object_unref(project);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 320, 240);
    if (titlebar) gtk_window_set_titlebar(GTK_WINDOW(window_), gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(view_));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(view_, "first-frame", G_CALLBACK(+[](EngineView*, gpointer self) {
                       auto* harness = static_cast<ViewHarness*>(self);
                       ++harness->firstFrames_;
                       harness->childDrawsAtFirstFrame_ = harness->childDraws_;
                     }),
                     this);
    // GTK emits "draw" only to widgets that have a handler for it, so each child gets one as it arrives.
    parentSetHook_ = g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0,
                                                &ViewHarness::onParentSet, this, nullptr);
    if (showWindowFirst) gtk_widget_show(window_);
    gtk_widget_realize(GTK_WIDGET(view_));
  }

  ~ViewHarness() {
    g_signal_remove_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), parentSetHook_);
    gtk_widget_destroy(window_);
    drainMainLoop();
  }

  EngineView* view() const { return view_; }
  GtkWidget* window() const { return window_; }
  int firstFrames() const { return firstFrames_; }
  int childDraws() const { return childDraws_; }
  int childDrawsAtFirstFrame() const { return childDrawsAtFirstFrame_; }

  std::vector<GtkWidget*> children() const {
    std::vector<GtkWidget*> result;
    GList* list = gtk_container_get_children(GTK_CONTAINER(view_));
    for (GList* item = list; item; item = item->next) result.push_back(GTK_WIDGET(item->data));
    g_list_free(list);
    return result;
  }

  // The text of the view's one child when it is a label.
  std::string rootText() const {
    auto all = children();
    if (all.size() != 1 || !GTK_IS_LABEL(all.front())) return "<" + std::to_string(all.size()) + " children>";
    return gtk_label_get_text(GTK_LABEL(all.front()));
  }

  bool waitForFirstFrame() {
    return runMainLoopUntil([&] { return firstFrames_ > 0; });
  }

 private:
  static gboolean onParentSet(GSignalInvocationHint*, guint, const GValue* parameters, gpointer self) {
    auto* harness = static_cast<ViewHarness*>(self);
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&parameters[0]));
    if (gtk_widget_get_parent(widget) == GTK_WIDGET(harness->view_)) {
      g_signal_connect(widget, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer self) -> gboolean {
                         ++static_cast<ViewHarness*>(self)->childDraws_;
                         return FALSE;
                       }),
                       harness);
    }
    return TRUE;
  }

  EngineView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  gulong parentSetHook_ = 0;
  int firstFrames_ = 0;
  int childDraws_ = 0;
  int childDrawsAtFirstFrame_ = -1;
};

TEST(EngineView, StartsTheApplicationOnceThePluginsAreRegistered) {
  ViewHarness harness(HOST_TEST_CLIENT, {"label", "two words", "ünï"}, false);
  // The launcher registers its plugins right after realizing the view, in the same activation.
  EXPECT_TRUE(harness.children().empty());
  EnginePluginRegistrar* registrar =
      engine_plugin_registry_get_registrar_for_plugin(ENGINE_PLUGIN_REGISTRY(harness.view()), "ProbePlugin");
  velmora::engine::servicesOf(registrar).provide<velmora::engine::testing::HostProbe>(
      std::make_shared<NamedProbe>("from the plugin"));
  g_object_unref(registrar);

  ASSERT_TRUE(harness.waitForFirstFrame());
  EXPECT_EQ(harness.rootText(), "arguments=label|two words|ünï;probe=from the plugin;window=yes");
  // Showing the window is the launcher's business, not the view's.
  EXPECT_FALSE(gtk_widget_get_visible(harness.window()));
  drainMainLoop();
  EXPECT_EQ(harness.firstFrames(), 1);
}

TEST(EngineView, InAShownWindowTheFirstFrameFollowsTheRootsFirstDraw) {
  ViewHarness harness(HOST_TEST_CLIENT, {"label"}, true);
  ASSERT_TRUE(harness.waitForFirstFrame());
  EXPECT_GE(harness.childDrawsAtFirstFrame(), 1);
}

TEST(EngineView, EmitsTheFirstFrameOnlyOnceWhateverFollows) {
  ViewHarness harness(HOST_TEST_CLIENT, {"replace"}, false);
  ASSERT_TRUE(harness.waitForFirstFrame());
  EXPECT_EQ(harness.rootText(), "arguments=replace;probe=none;window=yes");
  gtk_widget_show(harness.window());
  ASSERT_TRUE(runMainLoopUntil([&] { return harness.childDraws() > 0; }));
  gtk_widget_queue_draw(harness.window());
  drainMainLoop();
  EXPECT_EQ(harness.firstFrames(), 1);
}

// Where the keyboard focus is in the harness's window: the focused widget's name, "view" for the engine view
// itself, "none" without one.
std::string focusIn(const ViewHarness& harness) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(harness.window()));
  if (!focus) return "none";
  if (focus == GTK_WIDGET(harness.view())) return "view";
  return gtk_widget_get_name(focus);
}

TEST(EngineView, HoldsTheFocusOnlyUntilTheApplicationsRootIsInsideAndShowsTheTitleBarOnFailure) {
  struct Case {
    const char* name;
    std::string library;
    const char* mode;
    bool viewFocusable;
    // Whether the window's own title bar was shown: only when nothing of the application's can be.
    bool titlebarShown;
    // Where the focus is once the root is in, then after Tab, Tab and Shift+Tab.
    std::vector<std::string> focusPath;
  };
  for (const Case& c : {
           Case{"Controls", HOST_TEST_CLIENT, "fields", false, false, {"first", "second", "first", "second"}},
           // A root with nothing to focus: the window holds no focus rather than the invisible view.
           Case{"NoControl", HOST_TEST_CLIENT, "label", false, false, {"none", "none", "none", "none"}},
           // The start-failure text is no control: the view keeps the focus the window has nowhere else.
           Case{"StartFailure",
                HOST_TEST_LIBRARY_DIR "/libnothing-here.so",
                "label",
                true,
                true,
                {"view", "view", "view", "view"}},
       }) {
    SCOPED_TRACE(c.name);
    velmora::testing::EngineWarningLog log;
    ViewHarness harness(c.library, {c.mode}, true, true);
    // As the launcher does: the focus rests on the view until the application is there.
    gtk_widget_grab_focus(GTK_WIDGET(harness.view()));
    EXPECT_EQ(focusIn(harness), "view");
    ASSERT_TRUE(harness.waitForFirstFrame());
    ASSERT_TRUE(runMainLoopUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(harness.view())); }));
    EXPECT_EQ(static_cast<bool>(gtk_widget_get_can_focus(GTK_WIDGET(harness.view()))), c.viewFocusable);
    EXPECT_EQ(
        static_cast<bool>(gtk_widget_get_visible(gtk_window_get_titlebar(GTK_WINDOW(harness.window())))),
        c.titlebarShown);
    std::vector<std::string> path{focusIn(harness)};
    for (GtkDirectionType direction : {GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_FORWARD, GTK_DIR_TAB_BACKWARD}) {
      g_signal_emit_by_name(harness.window(), "move-focus", direction);
      path.push_back(focusIn(harness));
    }
    EXPECT_EQ(path, c.focusPath);
  }
}

struct StartFailure {
  const char* name;
  std::string library;
  const char* mode;
  std::vector<std::string> warningParts;
};

// Names the case in test listings.
void PrintTo(const StartFailure& c, std::ostream* out) { *out << c.name; }

class EngineViewStartFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(EngineViewStartFailure, IsLoggedAndShownAsAPlainText) {
  const StartFailure& failure = GetParam();
  velmora::testing::EngineWarningLog log;
  ViewHarness harness(failure.library, {failure.mode}, false);
  ASSERT_TRUE(harness.waitForFirstFrame());
  EXPECT_EQ(harness.rootText(), kStartFailureText);
  ASSERT_EQ(log.lines().size(), 1u);
  for (const auto& part : failure.warningParts)
    EXPECT_NE(log.lines()[0].find(part), std::string::npos) << part;
  drainMainLoop();
  EXPECT_EQ(harness.firstFrames(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineViewStartFailure,
    ::testing::Values(
        StartFailure{
            "MissingLibrary",
            HOST_TEST_LIBRARY_DIR "/libnothing-here.so",
            "label",
            {"Cannot load the application library", "libnothing-here.so", "cannot open shared object"}},
        StartFailure{
            "NoEntryPoint", HOST_TEST_NO_ENTRY, "label", {"velmora_client_main", "undefined symbol"}},
        // Loaded lazily, but linked to bind its own references at load: the missing one fails the load.
        StartFailure{"AReferenceThatNothingResolves",
                     HOST_TEST_CLIENT_UNRESOLVED,
                     "label",
                     {"Cannot load the application library", "undefined symbol",
                      "host_test_function_of_another_build"}},
        // Its entry point would put a label that describes the context instead of the failure text.
        StartFailure{"BuiltForANewerInterface",
                     HOST_TEST_CLIENT_NEWER,
                     "label",
                     {"Cannot load the application library", HOST_TEST_CLIENT_NEWER,
                      "built for " + versionText(velmora::engine::kClientAbiVersion + 1),
                      "this program for version " + std::to_string(velmora::engine::kClientAbiVersion)}},
        StartFailure{"BuiltForAnOlderInterface",
                     HOST_TEST_CLIENT_OLDER,
                     "label",
                     {"built for " + versionText(velmora::engine::kClientAbiVersion - 1),
                      "this program for version " + std::to_string(velmora::engine::kClientAbiVersion)}},
        StartFailure{"SaysNoInterfaceVersion",
                     HOST_TEST_CLIENT_UNVERSIONED,
                     "label",
                     {"Cannot load the application library", HOST_TEST_CLIENT_UNVERSIONED,
                      "does not say which version", "velmora_client_abi_version"}},
        StartFailure{"EntryThrows", HOST_TEST_CLIENT, "throw", {"refuses to start"}},
        StartFailure{"EntryThrowsAfterItsRoot", HOST_TEST_CLIENT, "throw-late", {"failed after its root"}}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.name); });

// The colour of a point of the view, painted as the window paints it.
GdkRGBA colourAt(GtkWidget* widget, int x, int y) {
  int width = gtk_widget_get_allocated_width(widget);
  int height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  guint32 pixel = reinterpret_cast<const guint32*>(row)[x];
  GdkRGBA colour{((pixel >> 16) & 0xff) / 255.0, ((pixel >> 8) & 0xff) / 255.0, (pixel & 0xff) / 255.0,
                 ((pixel >> 24) & 0xff) / 255.0};
  cairo_surface_destroy(surface);
  return colour;
}

TEST(EngineView, PaintsItsBackgroundColourBehindTheApplication) {
  struct Case {
    const char* colour;  // nullptr: the default
    const char* expected;
  };
  for (const Case& c : {Case{nullptr, "#000000"}, Case{"#336699", "#336699"}}) {
    ViewHarness harness(HOST_TEST_CLIENT, {"label"}, true);
    if (c.colour) {
      GdkRGBA colour;
      ASSERT_TRUE(gdk_rgba_parse(&colour, c.colour));
      engine_view_set_background_color(harness.view(), &colour);
    }
    ASSERT_TRUE(harness.waitForFirstFrame());
    GdkRGBA expected;
    ASSERT_TRUE(gdk_rgba_parse(&expected, c.expected));
    GdkRGBA seen = colourAt(GTK_WIDGET(harness.view()), 2, 2);
    EXPECT_NEAR(seen.red, expected.red, 0.01) << c.expected;
    EXPECT_NEAR(seen.green, expected.green, 0.01) << c.expected;
    EXPECT_NEAR(seen.blue, expected.blue, 0.01) << c.expected;
    EXPECT_NEAR(seen.alpha, 1.0, 0.01) << c.expected;
  }
}

}  // namespace
