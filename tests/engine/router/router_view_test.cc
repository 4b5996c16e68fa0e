// The GTK host of the router, in a real window under Xvfb: frames kept across tab changes, pushed screens and
// the way back, the widgets of every branch of a shell with branches, dialogs of the root navigator, and the
// transitions it picks.
#include "engine/router/view/router_view.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/spawn.h"
#include "engine/router/shell_branches.h"
#include "engine/router/view/gtk_dialog.h"
#include "engine/router/view/gtk_frame.h"
#include "engine/router/view/gtk_screen.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"

namespace velmora::engine {
namespace {

using velmora::testing::drainMainLoop;
using velmora::testing::runMainLoopUntil;

// A screen that shows its location and tells when it is deleted.
class ProbeScreen : public Gtk::Box {
 public:
  // The location is copied into the screen, because the destructor still needs it and the state is
  // only a reference passed in for building.
  ProbeScreen(Router& router, const RouterState& state, std::shared_ptr<std::vector<std::string>> deleted)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        label_(state.location()),
        deleted_(std::move(deleted)),
        location_(state.location()) {
    back_.set_label("back");
    // The handler keeps a reference to the router, so the router must outlive the screen; the
    // fixture tears the view down first. The string becomes the result of a page that was pushed
    // for one.
    back_.signal_clicked().connect([&router] { router.pop(std::string("from the button")); });
    pack_start(label_);
    pack_start(back_);
    // GTK 3 widgets start out hidden, so without this the view would show an empty page.
    show_all();
  }
  // Leaves a trace of the destruction, which lets a test tell a destroyed screen from a hidden one
  // without touching a dangling pointer.
  ~ProbeScreen() override { deleted_->push_back(location_); }
  std::string text() const { return label_.get_text(); }
  Gtk::Button& back() { return back_; }

 private:
  Gtk::Label label_;
  Gtk::Button back_;
  // Shared with the fixture and with the factories, so the list exists for as long as any screen
  // may still write to it.
  std::shared_ptr<std::vector<std::string>> deleted_;
  std::string location_;
};

// A long list in a scrolled window, so that a test can check that its scroll position survives.
class ScrollingScreen : public Gtk::ScrolledWindow {
 public:
  ScrollingScreen(const RouterState& state, std::shared_ptr<std::vector<std::string>> deleted)
      : deleted_(std::move(deleted)), location_(state.location()) {
    // Far taller than the 480 pixel window, so there is a real range to scroll through.
    list_.set_size_request(-1, 4000);
    add(list_);
    show_all();
  }
  // Records its end in the same list as ProbeScreen, so deleted() covers both kinds of screen.
  ~ScrollingScreen() override { deleted_->push_back(location_); }

 private:
  Gtk::Box list_;
  std::shared_ptr<std::vector<std::string>> deleted_;
  std::string location_;
};

// A tab bar over the shell's pages, driven by and following the shell's branches as an app's bottom bar is:
// a click on the current tab resets that branch.
class TabFrame : public Gtk::Box {
 public:
  // Receives the shell's page area as child and places it below the bar. The branches object is
  // kept, because the click handlers use it long after the constructor has returned.
  TabFrame(Gtk::Widget& child, ShellBranches branches)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), branches_(branches) {
    for (std::size_t i = 0; i < branches_.count(); ++i) {
      auto* tab = Gtk::make_managed<Gtk::Button>("tab " + std::to_string(i));
      // The comparison is made at the time of the click. With branch 0 current, a click on tab 1
      // passes false and just switches, while a click on tab 0 passes true and sends that branch
      // to its initial location.
      tab->signal_clicked().connect(
          [this, i] { branches_.go(i, {.initialLocation = i == branches_.current()}); });
      bar_.pack_start(*tab);
      tabs_.push_back(tab);
    }
    // Sets the first text by hand, since the subscription below reports later changes.
    selected_.set_text(std::to_string(branches_.current()));
    pack_start(bar_, Gtk::PACK_SHRINK);
    pack_start(selected_, Gtk::PACK_SHRINK);
    pack_start(child, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }
  Gtk::Button& tab(std::size_t i) { return *tabs_.at(i); }
  std::string selected() const { return selected_.get_text(); }

 private:
  ShellBranches branches_;
  Gtk::Box bar_;
  std::vector<Gtk::Button*> tabs_;
  Gtk::Label selected_;
  // Declared last on purpose: it is initialised after branches_ and selected_, both of which it
  // uses, and destroyed before them.
  Subscription following_ =
      branches_.onChange([this](std::size_t i) { selected_.set_text(std::to_string(i)); });
};

class RouterViewTest : public ::testing::Test {
 protected:
  // Animations are off by default here, so that a page change does not leave a transition running
  // while a test looks at the widgets.
  RouterViewTest() { setAnimations(false); }
  // The order matters: the view and its screens refer to the router, so they go first and the
  // router last. Draining the loop then runs what they left queued, and the animation setting is
  // put back for whoever runs next.
  ~RouterViewTest() override {
    view_.reset();
    window_.reset();
    router_.reset();
    drainMainLoop();
    setAnimations(true);
  }

  // Changes the settings object shared by the whole process, not just this window, so every change
  // has to be undone.
  static void setAnimations(bool on) { Gtk::Settings::get_default()->property_gtk_enable_animations() = on; }

  // The factory captures a copy of the shared list and not the fixture, so its screens can record
  // their end without depending on the fixture object.
  std::shared_ptr<const ScreenFactory> probe() {
    auto deleted = deleted_;
    return gtkScreen([deleted](Router& router, const RouterState& state) {
      return Gtk::make_managed<ProbeScreen>(router, state, deleted);
    });
  }

  // Four tabs in one shell without branches, so go() between them replaces the page, plus pages
  // outside the shell. Of the routes given a transition, /dashboard fades, /still has none and
  // /adaptive depends on the window.
  void start(std::string initial) {
    RouterConfig config;
    config.initialLocation = std::move(initial);
    config.routes = {
        ShellRoute{
            .frame = gtkFrame([this](Router&, const RouterState&, Gtk::Widget& child) {
              // Counts how often the frame is built; a frame that is reused leaves it at 1.
              ++frameBuilds_;
              auto* frame = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
              frame->pack_start(*Gtk::make_managed<Gtk::Label>("tabs"), Gtk::PACK_SHRINK);
              frame->pack_start(child, Gtk::PACK_EXPAND_WIDGET);
              frame->show_all();
              return frame;
            }),
            .routes = {GoRoute{.path = "/build", .screen = probe()},
                       GoRoute{.path = "/dashboard", .screen = probe(), .transition = PageTransition::kFade},
                       GoRoute{.path = "/phone", .screen = probe()},
                       GoRoute{.path = "/profile", .screen = probe()}}},
        GoRoute{.path = "/job/:id", .screen = probe()},
        GoRoute{.path = "/still", .screen = probe(), .transition = PageTransition::kNone},
        GoRoute{.path = "/adaptive", .screen = probe(), .transition = PageTransition::kAdaptive},
        GoRoute{.path = "/moved", .screen = gtkScreen([](Router& router, const RouterState&) {
                                    router.go("/phone");  // a screen that sends the user on as it is built
                                    // The factory still has to return a widget, although the
                                    // router has already left /moved by now.
                                    return Gtk::make_managed<Gtk::Label>("moved");
                                  })},
    };
    show(std::move(config));
  }

  // The app's tab shell: a phone branch (with a long, scrolling page), a jobs branch and a full-screen call
  // page outside the shell.
  void startTabs(std::string initial) {
    // Copied to a local so that the scrolling screen's factory can capture the shared list by
    // value, as probe() does.
    auto deleted = deleted_;
    RouterConfig config;
    config.initialLocation = std::move(initial);
    config.routes = {
        ShellRoute{
            .frame = gtkFrame([this](Router&, const RouterState&, Gtk::Widget& child,
                                     ShellBranches branches) -> Gtk::Widget* {
              // Like the counter in start(): switching branches must not build a second frame.
              ++frameBuilds_;
              return Gtk::make_managed<TabFrame>(child, branches);
            }),
            .branches = {ShellBranch{.routes = {GoRoute{
                                         .path = "/phone",
                                         .screen = probe(),
                                         .routes = {GoRoute{
                                             .path = "history",
                                             .screen = gtkScreen([deleted](Router&, const RouterState& s) {
                                               return Gtk::make_managed<ScrollingScreen>(s, deleted);
                                             })}}}}},
                         ShellBranch{
                             .routes = {GoRoute{.path = "/jobs",
                                                .screen = probe(),
                                                .routes = {GoRoute{.path = ":id", .screen = probe()}}}}}}},
        GoRoute{.path = "/call/:id", .screen = probe()},
    };
    show(std::move(config));
  }

  // Shared by start() and startTabs(). The router comes first, since the view is built on it, and
  // the view is put into the window before the window is shown.
  void show(RouterConfig config) {
    router_ = std::make_unique<Router>(std::move(config));
    window_ = std::make_unique<Gtk::Window>();
    window_->set_default_size(640, 480);
    view_ = std::make_unique<RouterView>(*router_);
    window_->add(*view_);
    window_->show_all();
    // Waits until the window is mapped, because a widget inside an unmapped window is not mapped
    // either and the visibility checks would fail for the wrong reason.
    ASSERT_TRUE(runMainLoopUntil([&] { return window_->get_mapped(); }));
  }

  // Null when the screen on top is not a ProbeScreen, for example a ScrollingScreen or the error
  // screen.
  ProbeScreen* current() const { return dynamic_cast<ProbeScreen*>(view_->currentScreen()); }
  // Use it only while the top page lies inside a shell: a page such as /job/1 has no first shell
  // to return.
  const ShellRoute* tabShell() const { return router_->stack().back().shells.at(0); }
  // True once some screen with this location has been destroyed during the test. A later screen at
  // the same location does not reset it.
  bool deleted(const std::string& location) const {
    return std::find(deleted_->begin(), deleted_->end(), location) != deleted_->end();
  }

  std::shared_ptr<std::vector<std::string>> deleted_ = std::make_shared<std::vector<std::string>>();
  int frameBuilds_ = 0;
  std::unique_ptr<Router> router_;
  std::unique_ptr<Gtk::Window> window_;
  std::unique_ptr<RouterView> view_;
};

TEST_F(RouterViewTest, TheShellFrameSurvivesATabChange) {
  start("/build");
  // Kept for the end of the test, when no page on the stack leads to the shell any more but its
  // frame still has to be looked up.
  const ShellRoute* shell = tabShell();
  Gtk::Widget* frame = view_->frameFor(shell);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(current()->text(), "/build");
  EXPECT_TRUE(current()->is_ancestor(*frame));

  // Ends on /build, the tab it started from, so the return to an earlier tab is covered too.
  for (const char* tab : {"/dashboard", "/phone", "/profile", "/build"}) {
    SCOPED_TRACE(tab);
    router_->go(tab);
    drainMainLoop();
    EXPECT_EQ(view_->frameFor(tabShell()), frame);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->text(), tab);
    // The page has to be inside the kept frame; the same frame standing empty beside the page
    // would pass the pointer check alone.
    EXPECT_TRUE(current()->is_ancestor(*frame));
    EXPECT_TRUE(current()->get_mapped());
  }
  EXPECT_EQ(frameBuilds_, 1);
  EXPECT_TRUE(deleted("/dashboard")) << "a tab left by go() is no longer on the stack";

  router_->go("/job/1");
  // The old screen is destroyed from the main loop and not inside go(), so the test waits for it
  // before asking for the frame.
  ASSERT_TRUE(runMainLoopUntil([&] { return deleted("/build"); }));
  EXPECT_EQ(view_->frameFor(shell), nullptr) << "no page of the stack is inside the shell any more";
  EXPECT_EQ(current()->text(), "/job/1");
  EXPECT_TRUE(current()->is_ancestor(*view_));
}

// The pushed screen's own button pops it: the screen is deleted after its handler, and the screen below is
// the very widget that was left.
TEST_F(RouterViewTest, APushShowsTheNewScreenAndPopReturnsToTheSameWidget) {
  start("/dashboard");
  // Kept to compare pointers after the pop: an equal text would not show that the widget is the
  // same one.
  ProbeScreen* dashboard = current();
  ASSERT_NE(dashboard, nullptr);
  Gtk::Widget* frame = view_->frameFor(tabShell());
  // The result and the flag are shared with the coroutine. The separate flag is needed because an
  // empty optional looks the same before the answer and after an answer without a value.
  auto result = std::make_shared<std::optional<std::string>>();
  auto done = std::make_shared<bool>(false);
  spawn(
      [](Task<std::optional<std::string>> task, std::shared_ptr<std::optional<std::string>> out,
         std::shared_ptr<bool> finished) -> Task<void> {
        *out = co_await std::move(task);
        *finished = true;
      }(router_->pushForResult<std::string>("/job/42"), result, done),
      "push-for-result");
  // The push has already happened, since the page is pushed when the task is created and before
  // the coroutine resumes with a result.
  ProbeScreen* job = current();
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->text(), "/job/42");
  EXPECT_TRUE(job->get_mapped());
  EXPECT_FALSE(job->is_ancestor(*frame)) << "a page outside the shell covers the frame";
  // The top page has no shell, so the frame is looked up through the page at the bottom of the
  // stack.
  EXPECT_EQ(view_->frameFor(router_->stack().front().shells.at(0)), frame) << "kept for the page below";

  // clicked() runs the handler before it returns, so the pop and the change of screen are visible
  // on the next line, while the result and the deletion still wait for the loop.
  job->back().clicked();
  EXPECT_EQ(current(), dashboard);
  EXPECT_FALSE(deleted("/job/42")) << "never deleted inside its own click handler";
  ASSERT_TRUE(runMainLoopUntil([&] { return *done && deleted("/job/42"); }));
  EXPECT_EQ(*result, "from the button");
  EXPECT_TRUE(dashboard->get_mapped());
  EXPECT_FALSE(deleted("/dashboard"));
}

// Switching tabs hides a branch's pages without destroying them: switching back shows the very widgets that
// were left, scrolled where they were, inside the same frame, whose tab bar follows and drives the branches.
TEST_F(RouterViewTest, TheWidgetsOfABranchComeBackWhenItsTabIsShownAgain) {
  startTabs("/phone");
  const ShellRoute* shell = tabShell();
  auto* frame = dynamic_cast<TabFrame*>(view_->frameFor(shell));
  ASSERT_NE(frame, nullptr);
  // Goes into the current branch, above /phone.
  router_->push("/phone/history");
  auto* history = dynamic_cast<ScrollingScreen*>(view_->currentScreen());
  ASSERT_NE(history, nullptr);
  // An adjustment limits its value to its range, and the range is known only after the list has
  // been laid out. Setting 600 earlier would be cut down and lost.
  ASSERT_TRUE(runMainLoopUntil(
      [&] { return history->get_mapped() && history->get_vadjustment()->get_upper() > 1000; }));
  history->get_vadjustment()->set_value(600);

  // Tab 1 is not current, so this switches without resetting and shows the root page of that
  // branch.
  frame->tab(1).clicked();
  EXPECT_EQ(router_->location(), "/jobs");
  EXPECT_EQ(frame->selected(), "1");
  router_->push("/jobs/7");
  // Remembered as the top of branch 1, to be recognised after each way of returning to it.
  ProbeScreen* job = current();
  ASSERT_NE(job, nullptr);
  drainMainLoop();
  EXPECT_TRUE(job->get_mapped());
  ASSERT_FALSE(deleted("/phone/history")) << "kept while its branch is not on screen";
  ASSERT_FALSE(deleted("/phone"));
  // Being alive is not enough: a hidden branch must not stay mapped under the visible one.
  EXPECT_FALSE(history->get_mapped()) << "but hidden";

  // Branch 0 is not current at this moment, so the click brings back its top page instead of
  // resetting it to /phone.
  frame->tab(0).clicked();
  EXPECT_EQ(view_->currentScreen(), history) << "the same widget object";
  EXPECT_EQ(frame->selected(), "0");
  ASSERT_TRUE(runMainLoopUntil([&] { return history->get_mapped(); }));
  // Lets the layout after the switch finish first, since that is when a scroll position could be
  // reset.
  drainMainLoop();
  EXPECT_EQ(history->get_vadjustment()->get_value(), 600) << "scrolled where it was left";
  // Switches through the router without the tab bar, and the branch again shows the page it was
  // left on.
  router_->goBranch(1);
  EXPECT_EQ(current(), job);

  // A full-screen page covers the tabs from the root stack; back returns to the branch's own widget.
  router_->push("/call/1");
  ProbeScreen* call = current();
  ASSERT_NE(call, nullptr);
  // The call page belongs to no shell, so it lies over the frame, which is hidden but kept with
  // its branches.
  EXPECT_FALSE(call->is_ancestor(*frame));
  call->back().clicked();
  EXPECT_EQ(current(), job);
  EXPECT_EQ(view_->frameFor(shell), frame);
  EXPECT_EQ(frameBuilds_, 1);

  // The current tab clicked again resets its branch: the pages above its root go.
  frame->tab(0).clicked();
  // The click before this one only switched, because branch 1 was current. This one finds tab 0
  // current and resets the branch, which drops /phone/history.
  frame->tab(0).clicked();
  EXPECT_EQ(router_->location(), "/phone");
  ASSERT_TRUE(runMainLoopUntil([&] { return deleted("/phone/history"); }));
  EXPECT_FALSE(deleted("/jobs/7")) << "the other branch keeps its pages";
  EXPECT_EQ(frame->selected(), "0");
}

TEST_F(RouterViewTest, ADialogOfTheRootNavigatorIsAModalWindowOverTheMainWindow) {
  start("/dashboard");
  // done is kept apart from value because nullopt is itself a possible answer, the one a dismissed
  // dialog gives.
  struct Outcome {
    bool done = false;
    std::optional<int> value;
  };
  // Opens the dialog at once, before any turn of the main loop, so the callers can read its id
  // directly afterwards.
  auto ask = [this](std::shared_ptr<Outcome> outcome) {
    spawn(
        [](Task<std::optional<int>> task, std::shared_ptr<Outcome> out) -> Task<void> {
          // The value is stored before done is set, so whoever sees done can rely on the value.
          out->value = co_await std::move(task);
          out->done = true;
        }(router_->rootNavigator().showDialog<int>(gtkDialog("Question",
                                                                        [](DialogHandle handle) {
                                                                          auto* button =
                                                                              Gtk::make_managed<Gtk::Button>(
                                                                                  "seven");
                                                                          // The handle is copied into the handler, which runs
                                                                          // long after the builder has returned.
                                                                          button->signal_clicked().connect(
                                                                              [handle] { handle.close(7); });
                                                                          return button;
                                                                        })),
                                                                        outcome),
        "dialog");
  };

  auto answered = std::make_shared<Outcome>();
  ask(answered);
  // Read while the dialog is open, because afterwards the list no longer holds the entry and the
  // id is still needed to check that the window is gone.
  const std::uint64_t id = router_->rootNavigator().dialogs().at(0).id;
  Gtk::Window* dialog = view_->dialogWindow(id);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->get_modal());
  EXPECT_EQ(dialog->get_transient_for(), window_.get());
  EXPECT_EQ(dialog->get_title(), "Question");
  ASSERT_TRUE(runMainLoopUntil([&] { return dialog->get_mapped(); }));
  // The widget made by the builder is the direct child of the window, which is how the test
  // reaches the button.
  auto* button = dynamic_cast<Gtk::Button*>(dialog->get_child());
  ASSERT_NE(button, nullptr);
  button->clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return answered->done; }));
  EXPECT_EQ(answered->value, 7);
  EXPECT_EQ(view_->dialogWindow(id), nullptr);

  auto dismissed = std::make_shared<Outcome>();
  ask(dismissed);
  // A second dialog has its own entry and window, so the id is read again instead of reusing the
  // first.
  Gtk::Window* second = view_->dialogWindow(router_->rootNavigator().dialogs().at(0).id);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return second->get_mapped(); }));
  // GTK handles this request through the main loop, hence the wait. It answers nothing, so the
  // pusher hears nullopt and the page below stays.
  second->close();  // as the window manager's close button does
  ASSERT_TRUE(runMainLoopUntil([&] { return dismissed->done; }));
  EXPECT_EQ(dismissed->value, std::nullopt);
  EXPECT_EQ(router_->location(), "/dashboard");
}

// A dialog presented as a layer lives inside the main window above the pages: it takes the focus from the
// page, keeps Tab inside itself, closes on Escape (unless it asks not to; also once its focused control went)
// and gives the focus back.
TEST_F(RouterViewTest, ADialogPresentedAsALayerIsModalInsideTheWindow) {
  start("/dashboard");
  ASSERT_NE(current(), nullptr);
  // Gives the page's button the focus, so that there is something for the layer to take and to
  // give back at the end.
  current()->back().grab_focus();
  struct Outcome {
    bool done = false;
    std::optional<int> value;
  };
  auto ask = [this](bool closesOnEscape, std::shared_ptr<Outcome> outcome) {
    auto layer = gtkDialog("Layer",
                           [](DialogHandle handle) {
                             auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
                             // Two buttons give Tab somewhere to go, and each closes with its own
                             // number, so the answer shows which one was used.
                             for (int value : {1, 2}) {
                               auto* button =
                                   Gtk::make_managed<Gtk::Button>("answer " + std::to_string(value));
                               // Both captures are copies: value changes with each round of the
                               // loop and the handler runs much later.
                               button->signal_clicked().connect([handle, value] { handle.close(value); });
                               box->pack_start(*button);
                             }
                             box->show_all();
                             return box;
                           },
                           {.presentation = DialogPresentation::kLayer, .closesOnEscape = closesOnEscape});
    spawn(
        [](Task<std::optional<int>> task, std::shared_ptr<Outcome> out) -> Task<void> {
          out->value = co_await std::move(task);
          out->done = true;
        }(router_->rootNavigator().showDialog<int>(layer), outcome),
        "layer");
  };

  auto escaped = std::make_shared<Outcome>();
  ask(true, escaped);
  const std::uint64_t id = router_->rootNavigator().dialogs().at(0).id;
  // The same entry is shown in one form only: there is a layer for this id and no dialog window.
  Gtk::Widget* layer = view_->dialogLayer(id);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(view_->dialogWindow(id), nullptr);
  EXPECT_TRUE(layer->is_ancestor(*view_));
  // The focus has moved into the layer without a click or a key press, as soon as the dialog was
  // opened.
  ASSERT_NE(window_->get_focus(), nullptr);
  EXPECT_TRUE(window_->get_focus()->is_ancestor(*layer));
  // Five presses for two buttons make the focus pass the last one and come round again, which is
  // where it would slip out to the page.
  for (int i = 0; i < 5; ++i) {
    velmora::testing::pressKey(*window_, GDK_KEY_Tab);
    ASSERT_NE(window_->get_focus(), nullptr);
    EXPECT_TRUE(window_->get_focus()->is_ancestor(*layer))
        << "Tab left the layer after " << i + 1 << " presses";
  }
  // The focused control goes (a body rebuilt under it), so nothing has the focus: Escape still reaches the
  // layer.
  gtk_widget_destroy(GTK_WIDGET(window_->get_focus()->gobj()));
  drainMainLoop();
  // Confirms the situation the next key press is about: with no focused widget inside the layer,
  // Escape cannot reach it by way of the focus.
  ASSERT_EQ(window_->get_focus(), nullptr);
  velmora::testing::pressKey(*window_, GDK_KEY_Escape);
  ASSERT_TRUE(runMainLoopUntil([&] { return escaped->done; }));
  EXPECT_EQ(escaped->value, std::nullopt);
  EXPECT_EQ(view_->dialogLayer(id), nullptr);
  // The very button focused at the start has the focus again, although the control focused last no
  // longer exists.
  EXPECT_EQ(window_->get_focus(), &current()->back());

  auto answered = std::make_shared<Outcome>();
  ask(false, answered);
  const std::uint64_t kept = router_->rootNavigator().dialogs().at(0).id;
  // Closing would reach the pusher through the loop, so the loop is drained before the dialog is
  // taken to be still open.
  velmora::testing::pressKey(*window_, GDK_KEY_Escape);
  drainMainLoop();
  EXPECT_FALSE(answered->done);
  // The button is searched for within this layer, so the page's own button cannot be picked by
  // mistake.
  auto* second =
      dynamic_cast<Gtk::Button*>(velmora::testing::findButton(*view_->dialogLayer(kept), "answer 2"));
  ASSERT_NE(second, nullptr);
  second->clicked();
  ASSERT_TRUE(runMainLoopUntil([&] { return answered->done; }));
  EXPECT_EQ(answered->value, 2);
  EXPECT_EQ(router_->location(), "/dashboard");
}

// A dialog's builder that opens another dialog (a service reacting to what the dialog shows, say) changes the
// navigator's list while the view walks it: each dialog must still get exactly one window.
TEST_F(RouterViewTest, ADialogWhoseBuilderOpensAnotherGetsOneWindowEach) {
  start("/dashboard");
  // Awaits and drops a result. The lambda captures nothing and the task is a parameter, so it
  // lives in the coroutine frame and the lambda can be used for both dialogs.
  auto discard = [](Task<std::optional<int>> task) -> Task<void> { (void)co_await std::move(task); };
  auto inner = gtkDialog("Inner", [](DialogHandle) { return Gtk::make_managed<Gtk::Label>("inner"); });
  // Counts the runs of the outer builder. The change made from inside it must not make the view
  // build the same dialog a second time.
  int outerBuilds = 0;
  auto outer = gtkDialog("Outer", [&, inner](DialogHandle) {
    ++outerBuilds;
    // Runs while the view is still building the outer window, so the list of dialogs grows from
    // one to two in the middle of that work.
    spawn(discard(router_->rootNavigator().showDialog<int>(inner)), "inner dialog");
    return Gtk::make_managed<Gtk::Label>("outer");
  });
  spawn(discard(router_->rootNavigator().showDialog<int>(outer)), "outer dialog");

  // A copy, so the loop below does not depend on the navigator's own list staying as it is.
  const std::vector<DialogEntry> open = router_->rootNavigator().dialogs();
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(outerBuilds, 1);
  std::vector<std::string> titles;
  for (const DialogEntry& entry : open) {
    Gtk::Window* window = view_->dialogWindow(entry.id);
    ASSERT_NE(window, nullptr);
    titles.push_back(window->get_title());
  }
  // The outer dialog was listed before its builder ran, so it comes first although the inner one
  // was opened before the outer window was finished.
  EXPECT_EQ(titles, (std::vector<std::string>{"Outer", "Inner"}));
  // Ends both tasks while the local counter and the lambdas that the outer builder refers to still
  // exist.
  router_->rootNavigator().closeAll();
  drainMainLoop();
}

TEST_F(RouterViewTest, TransitionsFollowTheDirectionTheRouteAndReducedMotion) {
  start("/dashboard");
  // The fixture has turned animations off, which would make every transition here come out as
  // none.
  setAnimations(true);
  struct TransitionCase {
    const char* name;
    std::function<void(Router&)> navigate;
    Gtk::StackTransitionType expected;
    // The text direction of the view; when set, a push that would slide left slides right.
    bool rtl = false;
    bool animations = true;
  };
  // The cases run in order on one router and build on each other: the pop in the second case needs
  // the page pushed by the first, and the cases with go() start again from a single page.
  const std::vector<TransitionCase> cases = {
      {"push slides in from the right", [](Router& r) { r.push("/job/1"); },
       Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT},
      {"pop slides back", [](Router& r) { r.pop(); }, Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT},
      {"right-to-left text mirrors the slide", [](Router& r) { r.push("/job/2"); },
       Gtk::STACK_TRANSITION_TYPE_SLIDE_RIGHT, true},
      {"a fading route fades", [](Router& r) { r.go("/dashboard"); }, Gtk::STACK_TRANSITION_TYPE_CROSSFADE},
      {"going at once does not slide", [](Router& r) { r.goAtOnce("/job/4"); },
       Gtk::STACK_TRANSITION_TYPE_NONE},
      {"nor fade", [](Router& r) { r.goAtOnce("/dashboard"); }, Gtk::STACK_TRANSITION_TYPE_NONE},
      {"and the next navigation moves again", [](Router& r) { r.push("/job/5"); },
       Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT},
      {"a route without animation", [](Router& r) { r.push("/still"); }, Gtk::STACK_TRANSITION_TYPE_NONE},
      {"adaptive slides in a narrow window", [](Router& r) { r.push("/adaptive"); },
       Gtk::STACK_TRANSITION_TYPE_SLIDE_LEFT},
      {"reduced motion turns slides off", [](Router& r) { r.push("/job/3"); },
       Gtk::STACK_TRANSITION_TYPE_NONE, false, false},
      {"and fades", [](Router& r) { r.go("/dashboard"); }, Gtk::STACK_TRANSITION_TYPE_NONE, false, false},
  };
  for (const TransitionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction and the animation setting are put in place before the navigation, since the
    // transition is chosen while the view changes its page.
    view_->set_direction(c.rtl ? Gtk::TEXT_DIR_RTL : Gtk::TEXT_DIR_LTR);
    setAnimations(c.animations);
    c.navigate(*router_);
    ASSERT_NE(view_->lastChangedStack(), nullptr);
    EXPECT_EQ(view_->lastChangedStack()->get_transition_type(), c.expected);
    // Lets the transition end before the next case, so that each one starts from a view at rest.
    ASSERT_TRUE(runMainLoopUntil([&] { return !view_->lastChangedStack()->get_transition_running(); }));
  }
  // The text direction belongs to this view, but the animation setting is shared, so it is turned
  // off again as the fixture left it.
  view_->set_direction(Gtk::TEXT_DIR_LTR);
  setAnimations(false);
}

TEST_F(RouterViewTest, AScreenThatNavigatesWhileItIsBuiltLeavesTheViewOnTheNewPage) {
  start("/dashboard");
  // Building the screen for /moved calls go("/phone"), so the view is asked to change pages while
  // it is still busy with the first change. By the time push() returns, the router is already on
  // /phone.
  router_->push("/moved");
  EXPECT_EQ(router_->location(), "/phone");
  // Had the view finished its first change last, the label made for /moved would be on top here,
  // and current() would be null because that is no ProbeScreen.
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(current()->text(), "/phone");
  drainMainLoop();
  EXPECT_TRUE(current()->get_mapped());
}

TEST_F(RouterViewTest, AnUnknownLocationShowsTheErrorScreenWithAWayBack) {
  start("/dashboard");
  router_->push("/nowhere");
  // The error screen is a plain box with two children, the message and then the button; the test
  // relies on that order.
  auto* box = dynamic_cast<Gtk::Box*>(view_->currentScreen());
  ASSERT_NE(box, nullptr);
  std::vector<Gtk::Widget*> children = box->get_children();
  ASSERT_EQ(children.size(), 2u);
  auto* label = dynamic_cast<Gtk::Label*>(children[0]);
  ASSERT_NE(label, nullptr);
  const std::string text = label->get_text();
  EXPECT_NE(text.find("No route for the location \"/nowhere\""), std::string::npos) << text;
  auto* back = dynamic_cast<Gtk::Button*>(children[1]);
  ASSERT_NE(back, nullptr);
  // /nowhere was pushed, so there is a page below and the button simply returns to it.
  back->clicked();
  EXPECT_EQ(router_->location(), "/dashboard");

  // This time go() leaves the error entry alone on the stack, so the button cannot pop and leads
  // to the initial location instead, which start() set to /dashboard.
  router_->go("/nowhere");
  children = dynamic_cast<Gtk::Box*>(view_->currentScreen())->get_children();
  dynamic_cast<Gtk::Button*>(children.at(1))->clicked();
  EXPECT_EQ(router_->location(), "/dashboard") << "with nothing to pop, back leads to the start";
}

// A frame that keeps the child it was given and moves it when it leaves its parent, as a frame that
// rearranges itself for the window it is in does: the child must still exist then, whether the shell leaves
// the stack or the view goes while the shell is on screen.
class RearrangingFrame : public Gtk::Box {
 public:
  // Holds what happened and in which order. It is shared, so it can be read after the frame and
  // its child are gone.
  struct Record {
    std::vector<std::string> events;
    bool childGone = false;
  };

  RearrangingFrame(Gtk::Widget& child, std::shared_ptr<Record> record)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL), child_(child), record_(std::move(record)) {
    // The record, not the frame, hears of the child's end: the frame may be gone by then.
    g_signal_connect_data(
        child.gobj(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          // The handler owns a shared pointer of its own on the heap, which the closure's cleanup
          // function deletes, so the record stays valid even if the frame is destroyed first.
          auto& record = **static_cast<std::shared_ptr<Record>*>(data);
          record.childGone = true;
          record.events.push_back("slot destroyed");
        }),
        new std::shared_ptr<Record>(record_),
        +[](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Record>*>(data); },
        static_cast<GConnectFlags>(0));
    pack_start(child, Gtk::PACK_EXPAND_WIDGET);
    // This signal also fires when the frame is first put into a parent; the check for a parent
    // lets only the leaving through.
    signal_parent_changed().connect([this](Gtk::Widget*) {
      if (get_parent()) return;
      record_->events.push_back(record_->childGone ? "frame left after its slot" : "frame left");
      // Touches the child, which is the point of the test: the reference may be used only while
      // the child exists, so the record is asked first and the parent is checked after it.
      if (!record_->childGone && child_.get_parent() == this) child_.set_name("rearranged");
    });
    show_all();
  }

 private:
  // A reference without ownership, so it does not keep the child alive.
  Gtk::Widget& child_;
  std::shared_ptr<Record> record_;
};

TEST_F(RouterViewTest, AFrameGoesBeforeTheSlotItWasGiven) {
  for (const bool viewGoes : {false, true}) {
    SCOPED_TRACE(viewGoes ? "the view goes while the shell is on screen" : "the shell leaves the stack");
    // A new record for each round, held by the test as well as the frame, so the events can be
    // read after the view has been destroyed.
    auto record = std::make_shared<RearrangingFrame::Record>();
    const std::vector<std::string>& events = record->events;
    RouterConfig config;
    config.initialLocation = "/build";
    config.routes = {
        ShellRoute{.frame = gtkFrame([record](Router&, const RouterState&, Gtk::Widget& child) {
                     return Gtk::make_managed<RearrangingFrame>(child, record);
                   }),
                   .routes = {GoRoute{.path = "/build", .screen = probe()}}},
        GoRoute{.path = "/job/:id", .screen = probe()},
    };
    show(std::move(config));
    drainMainLoop();
    if (viewGoes) {
      // Destroys the view with the shell on screen, and the events are there as soon as this
      // returns. In the other case the shell leaves through the main loop, so that branch waits
      // for the first event.
      view_.reset();
    } else {
      router_->go("/job/7");
      ASSERT_TRUE(runMainLoopUntil([&] { return !events.empty(); }));
      drainMainLoop();
    }
    ASSERT_FALSE(events.empty());
    // The first event decides: had the slot gone before the frame, the list would start with "slot
    // destroyed".
    EXPECT_EQ(events.front(), "frame left");
    // The next round calls show() again on the same fixture, so everything is taken down here in
    // the order the destructor uses. Resetting a view that is already gone does nothing.
    view_.reset();
    window_.reset();
    router_.reset();
    drainMainLoop();
  }
}

}  // namespace
}  // namespace velmora::engine
