// The file dialogs on GTK's own file chooser under Xvfb, answered the way a user would.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "plugins/file_selector/gtk_file_selector.h"
#include "tests/support/run_until_done.h"
#include "tests/support/test_environment.h"

namespace velmora::plugins {
namespace {

using engine::platform::FileDialogRequest;

// Returns a visible file chooser, the last one in the list if there are several, or null. Hidden
// dialogs are skipped, so the tests can use it to wait both for a dialog to open and for it to
// close.
GtkFileChooserDialog* openDialog() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* node = windows; node; node = node->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(node->data) && gtk_widget_get_visible(GTK_WIDGET(node->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(node->data);
    }
  }
  // Only the list belongs to the caller; the windows in it are borrowed.
  g_list_free(windows);
  return found;
}

// Presses the dialog's button for `response`, as the user does (the save dialog checks the name only then).
void press(GtkFileChooserDialog* dialog, GtkResponseType response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  // A failed assertion returns from this helper only. The test itself carries on and then fails at
  // its next wait.
  ASSERT_NE(button, nullptr);
  gtk_button_clicked(GTK_BUTTON(button));
}

// Checks every 10 ms with a guard of 10 seconds; callers assert the result so that a dialog that
// never answers fails the test.
bool waitFor(const std::function<bool()>& done) {
  return testing::waitFor(done, {.poll = std::chrono::milliseconds(10), .guard = std::chrono::seconds(10)});
}

// A cancelled dialog answers nullopt, which is also the initial path, so `done` is what tells an
// answer from no answer yet.
struct Outcome {
  bool done = false;
  std::optional<std::string> path;
};

// The task is moved into the coroutine, but the outcome is held by reference and must outlive it.
// `done` is set last, so whoever sees it true can read the path.
engine::Task<void> collect(engine::Task<std::optional<std::string>> dialog, Outcome& outcome) {
  outcome.path = co_await std::move(dialog);
  outcome.done = true;
}

// The selector is given view_, a box inside the window, and not the window itself, so it has to
// find the dialog's parent from a nested widget.
class GtkFileSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    view_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), view_);
    folder_ = testing::makeTempDir("files");
  }
  // Destroying the window destroys the box inside it too, so view_ needs no call of its own.
  void TearDown() override {
    gtk_widget_destroy(window_);
    testing::drainMainLoop();
  }
  GtkWidget* window_ = nullptr;
  GtkWidget* view_ = nullptr;
  std::string folder_;
};

TEST_F(GtkFileSelectorTest, openAnswersTheChosenFile) {
  const std::string file = folder_ + "/photo.png";
  g_file_set_contents(file.c_str(), "png", -1, nullptr);
  GtkFileSelector selector(view_);
  FileDialogRequest request;
  request.title = "Choose photo";
  request.filters = {{"Images", {"*.png", "*.jpg"}, {"image/png"}}};
  request.initialDirectory = folder_;
  Outcome outcome;
  engine::spawn(collect(selector.openFile(request), outcome), "open");
  ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
  GtkFileChooserDialog* dialog = openDialog();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Choose photo");
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
  // The returned list is the caller's to free, while the filters in it stay with the chooser.
  GSList* filters = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(dialog));
  ASSERT_EQ(g_slist_length(filters), 1u);
  EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)), "Images");
  g_slist_free(filters);
  gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), file.c_str());
  // The chooser loads its folder asynchronously, so the selection does not take effect at once.
  // Accepting before the file name reads back could answer without the file.
  ASSERT_TRUE(waitFor([&] {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    const bool selected = chosen && file == chosen;
    g_free(chosen);
    return selected;
  }));
  press(dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(waitFor([&] { return outcome.done; }));
  EXPECT_EQ(outcome.path, file);
}

TEST_F(GtkFileSelectorTest, saveSuggestsTheNameAndACancelAnswersNothing) {
  GtkFileSelector selector(view_);
  FileDialogRequest request;
  request.title = "Save update";
  request.suggestedName = "Velmora-linux-amd64.deb";
  request.initialDirectory = folder_;
  Outcome saved;
  engine::spawn(collect(selector.saveFile(request), saved), "save");
  ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
  GtkFileChooserDialog* dialog = openDialog();
  gchar* name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog));
  EXPECT_STREQ(name, "Velmora-linux-amd64.deb");
  g_free(name);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog)));
  // The dialog checks the name against its folder, so it must have loaded the folder first.
  ASSERT_TRUE(waitFor([&] {
    gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    const bool ready =
        chosen && folder_ + "/Velmora-linux-amd64.deb" == chosen && gtk_widget_get_mapped(GTK_WIDGET(dialog));
    g_free(chosen);
    return ready;
  }));
  press(dialog, GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(waitFor([&] { return saved.done; }));
  EXPECT_EQ(saved.path, folder_ + "/Velmora-linux-amd64.deb");

  // The same selector and request open a second dialog, so an earlier answer must not leak into
  // this one. Waiting for `done` also proves that a cancel finishes the task instead of leaving it
  // suspended.
  Outcome cancelled;
  engine::spawn(collect(selector.saveFile(request), cancelled), "save");
  ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
  press(openDialog(), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(waitFor([&] { return cancelled.done; }));
  EXPECT_EQ(cancelled.path, std::nullopt);
}

TEST_F(GtkFileSelectorTest, anOwnerThatGoesAwayClosesTheDialog) {
  GtkFileSelector selector(view_);
  Outcome outcome;
  {
    // The token dies at the end of this block, while the dialog is still open. The outcome is
    // declared outside, so it outlives the task that refers to it.
    engine::AliveToken owner;
    engine::spawn(collect(selector.openFile({}), outcome), owner, "open");
    ASSERT_TRUE(waitFor([] { return openDialog() != nullptr; }));
  }
  EXPECT_TRUE(waitFor([] { return openDialog() == nullptr; }));
  // The task was dropped, not answered: collect() never got past its co_await, so even a nullopt
  // result would be wrong here.
  EXPECT_FALSE(outcome.done);
}

}  // namespace
}  // namespace velmora::plugins
