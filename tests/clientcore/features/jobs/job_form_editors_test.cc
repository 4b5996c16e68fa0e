// The editors of the call-task forms as real widgets in a window: the list editor's rows keep their state
// when rows are added, removed and moved (from the keyboard too), the variable field's suggestions and
// insert chips, the rules of the plan rows, the limits editor and the icon picker.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "clientcore/core/i18n/app_localizations_lookup.h"
#include "clientcore/core/theme/app_stylesheet.h"
#include "clientcore/core/theme/app_theme.h"
#include "clientcore/core/widgets/app_chip.h"
#include "clientcore/core/widgets/app_text_field.h"
#include "clientcore/features/jobs/widgets/editors/constraints_editor.h"
#include "clientcore/features/jobs/widgets/editors/dynamic_info_editor.h"
#include "clientcore/features/jobs/widgets/editors/job_form_labels.h"
#include "clientcore/features/jobs/widgets/editors/job_record_editors.h"
#include "clientcore/features/jobs/widgets/editors/variable_text_field.h"
#include "tests/support/gtk_input.h"
#include "tests/support/run_until_done.h"
#include "tests/support/themed_window.h"

namespace velmora::jobs {
namespace {
using testing::drainMainLoop;
using testing::findAllOf;
using testing::findByName;
using testing::runMainLoopUntil;
using testing::sendFocusIn;
using testing::ThemedWindow;

// Each test builds its widgets as managed ones, hands one root to `show()` and then works on them
// through real focus and key events. `show()` returns once the window is mapped, focused and laid
// out, which keys, visibility and sizes depend on. After a change that alters the layout or the
// focus, call `settle()` before reading the result.
class JobFormEditorsTest : public ::testing::Test {
 protected:
  JobFormEditorsTest() : texts(i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"))) {}
  ~JobFormEditorsTest() override {
    // The locals of the test body, which the editors' callbacks refer to, are gone by now. An
    // editor must therefore not report anything while it is taken down.
    if (shown_) frame_.window().remove();
    drainMainLoop();
  }

  // Call it once per test: the window holds a single child, so tests with several fields put them
  // in a box first.
  void show(Gtk::Widget& widget) {
    frame_.window().add(widget);
    frame_.window().set_default_size(600, 900);
    frame_.window().show_all();
    runMainLoopUntil([&] { return frame_.window().get_mapped(); });
    shown_ = true;
    // The window takes the keyboard focus as a focused desktop window would.
    sendFocusIn(frame_.window());
    frame_.settle();
  }
  void key(guint keyval, GdkModifierType state = GdkModifierType(0)) { frame_.key(keyval, state); }
  void settle() { frame_.settle(); }
  // The text fields that show, in the order they are found. Hidden ones are skipped, so an index
  // counts what the user sees: a data field row has three entries as a choice and two otherwise.
  static std::vector<widgets::AppTextField*> fieldsOf(Gtk::Widget& root) {
    std::vector<widgets::AppTextField*> out;
    for (widgets::AppTextField* one : findAllOf<widgets::AppTextField>(root)) {
      if (one->get_visible()) out.push_back(one);
    }
    return out;
  }

  std::shared_ptr<const AppLocalizations> texts;
  ThemedWindow frame_;

 private:
  bool shown_ = false;
};

std::vector<std::string> questionTexts(const std::vector<JobQuestion>& items) {
  std::vector<std::string> out;
  for (const JobQuestion& one : items) out.push_back(one.question);
  return out;
}

TEST_F(JobFormEditorsTest, ListRowsKeepTheirStateWhenAddedRemovedAndMovedFromTheKeyboard) {
  std::vector<JobQuestion> reported;
  auto* editor = Gtk::make_managed<QuestionsEditor>(
      texts, RecordEditorOptions<JobQuestion>{
                 .items = {{.question = "A"}, {.question = "B"}, {.question = "C"}},
                 .onChanged = [&](const std::vector<JobQuestion>& items) { reported = items; }});
  show(*editor);
  // Keys are given out in order of creation and stay with their row, so the order of the keys
  // shows which row went where, whatever its text.
  EXPECT_EQ(editor->rowKeys(), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(editor->moveUpButton(0).get_visible()) << "the first row cannot move up";
  EXPECT_FALSE(editor->moveDownButton(2).get_visible()) << "the last row cannot move down";

  // Text being typed in the last row, then Alt+Up from inside it: the row and its text move, the focus stays.
  widgets::AppTextField* last = fieldsOf(editor->rowContent(2))[0];
  // The trailing space separates the two texts of a row: the reported record is trimmed, while the
  // field keeps what was typed.
  last->entry()->set_text("C typed ");
  last->entry()->grab_focus();
  key(GDK_KEY_Up, GDK_MOD1_MASK);
  EXPECT_EQ(questionTexts(reported), (std::vector<std::string>{"A", "C typed", "B"}));
  // The row with key 2 has passed the one with key 1. Rows built anew from the records would show
  // other keys or lose the trailing space.
  EXPECT_EQ(editor->rowKeys(), (std::vector<int>{0, 2, 1}));
  EXPECT_EQ(fieldsOf(editor->rowContent(1))[0]->text(), "C typed ") << "as typed, spaces too";
  // The same widget as before the move still has the focus, so typing can go on and the next
  // Alt+Down reaches the same row.
  EXPECT_TRUE(last->entry()->has_focus());
  key(GDK_KEY_Down, GDK_MOD1_MASK);
  EXPECT_EQ(questionTexts(reported), (std::vector<std::string>{"A", "B", "C typed"}));

  // A row dragged from the top below the last (target 3) ends last.
  editor->reorder(0, 3);
  // The target counts gaps in the list as it was before the move: with three rows, 3 is the gap
  // after the last one, so A ends at index 2. The keys are now 1, 2, 0.
  EXPECT_EQ(questionTexts(reported), (std::vector<std::string>{"B", "C typed", "A"}));

  // The middle row removed by the keyboard: the others keep their state.
  editor->removeButton(1).grab_focus();
  key(GDK_KEY_space);
  EXPECT_EQ(questionTexts(reported), (std::vector<std::string>{"B", "A"}));
  // The row with key 2 is gone and the other two keep their keys in their new order.
  EXPECT_EQ(editor->rowKeys(), (std::vector<int>{1, 0}));
  // A row added after it gets a key never used before, and empty fields.
  editor->addButton().grab_focus();
  key(GDK_KEY_Return);
  ASSERT_EQ(reported.size(), 3u);
  EXPECT_EQ(reported[2], JobQuestion{});
  // Two rows were left, but the new key is 3: neither the count nor the freed key 2 is used, so a
  // new row cannot take over a removed row's state.
  EXPECT_EQ(editor->rowKeys().back(), 3);
  EXPECT_EQ(fieldsOf(editor->rowContent(2))[0]->text(), "");

  // The caller shortens the list: the first row keeps its own state.
  editor->setItems({reported[0]});
  // The remaining record is matched to the first row by position, so that row, with key 1, stays
  // instead of being built again.
  EXPECT_EQ(editor->rowKeys(), (std::vector<int>{1}));
}

TEST_F(JobFormEditorsTest, PlanRowsReportTrimmedRecordsAndKeepWhatTheyDoNotShow) {
  // Questions: blank optional texts are left out.
  EXPECT_EQ(questionFromTexts("  Ask?  ", "  why  ", " ", ""),
            (JobQuestion{.question = "Ask?", .purpose = "why"}));
  // Data fields: choices only for a choice, split at commas; ask-directly and hints pass through.
  JobDataField field{.key = "colour",
                     .type = "enum",
                     .askDirectly = true,
                     .extractionHints = ExtractionHints{.synonyms = std::vector<std::string>{"shade"}}};
  // The split gives "red", "green", an empty piece, "blue" and another empty piece; the pieces are
  // trimmed and the empty ones dropped. No type is passed, so the field remains an "enum" and may
  // keep choices.
  JobDataField edited = dataFieldFromTexts(field, " colour ", "", "red, green,, blue ,");
  EXPECT_EQ(edited.enumValues, (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_TRUE(edited.askDirectly);
  EXPECT_EQ(edited.extractionHints, field.extractionHints);
  // A new type that is no choice drops the choices, even though a text for them is still handed
  // in.
  EXPECT_FALSE(dataFieldFromTexts(edited, "colour", "", "red", "number").enumValues);
  // A type the menu does not offer stays until one is chosen.
  EXPECT_EQ(dataFieldFromTexts(JobDataField{.key = "k", .type = "date"}, "k2", "", "").type, "date");

  std::vector<JobDataField> reported;
  auto* editor = Gtk::make_managed<DataFieldsEditor>(
      texts, RecordEditorOptions<JobDataField>{
                 .items = {JobDataField{.key = "when", .type = "date"}},
                 .onChanged = [&](const std::vector<JobDataField>& items) { reported = items; }});
  show(*editor);
  auto* type = findAllOf<Gtk::ComboBoxText>(editor->rowContent(0)).front();
  EXPECT_EQ(type->get_active_id(), "text") << "an unknown type shows as text";
  // Editing the key reports the whole record. The type must come from the record and not from the
  // menu, or this edit would turn "date" into the "text" the menu shows.
  fieldsOf(editor->rowContent(0))[0]->entry()->set_text("when2");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].type, "date");
  // Setting the active entry sends the same change signal as a user's pick, and from here on the
  // menu's value replaces the unknown type.
  type->set_active_id("enum");
  settle();
  ASSERT_EQ(fieldsOf(editor->rowContent(0)).size(), 3u) << "the choices field shows for a choice";
  fieldsOf(editor->rowContent(0))[2]->entry()->set_text("a, b");
  EXPECT_EQ(reported[0].enumValues, (std::vector<std::string>{"a", "b"}));
  type->set_active_id("number");
  settle();
  EXPECT_EQ(fieldsOf(editor->rowContent(0)).size(), 2u);
  // Leaving the choice type takes the values out of the record as well as hiding their field.
  EXPECT_FALSE(reported[0].enumValues);
}

TEST_F(JobFormEditorsTest, VariableFieldSuggestsKeysAndInsertsThem) {
  // Shared with the test, so the text can be read as the form's owner reads it, apart from the
  // entry that shows it.
  auto controller = std::make_shared<widgets::TextController>();
  std::vector<std::string> edits;
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* field = Gtk::make_managed<VariableTextField>(
      texts, VariableTextFieldOptions{.field = {.label = "Objective", .controller = controller},
                                      .variableKeys = {"first_name", "name", "company_name"},
                                      .onChanged = [&](const std::string& text) { edits.push_back(text); }});
  auto* plain =
      Gtk::make_managed<VariableTextField>(texts, VariableTextFieldOptions{.field = {.label = "Plain"}});
  box->pack_start(*field, Gtk::PACK_SHRINK);
  box->pack_start(*plain, Gtk::PACK_SHRINK);
  show(*box);

  field->entry().grab_focus();
  settle();
  EXPECT_TRUE(field->chipsShown()) << "the insert chips show while the field has the focus";
  field->entry().set_text("Hi {{NA");
  // -1 puts the caret at the end. Setting the text leaves it at the start, where no "{{" stands
  // before it and nothing would be suggested.
  field->entry().set_position(-1);
  settle();
  ASSERT_TRUE(field->popupShown());
  // Letter case is ignored. "name" begins with the typed letters and comes first; the two keys
  // that merely contain them follow in the order they were configured.
  EXPECT_EQ(field->suggestions(), (std::vector<std::string>{"name", "first_name", "company_name"}));
  key(GDK_KEY_Up);
  EXPECT_EQ(field->highlighted(), 2) << "up from the first wraps to the last";
  key(GDK_KEY_Down);
  EXPECT_EQ(field->highlighted(), 0);
  key(GDK_KEY_Escape);
  EXPECT_FALSE(field->popupShown());
  field->entry().set_text("Hi {{NAM");
  field->entry().set_position(-1);
  settle();
  EXPECT_TRUE(field->popupShown()) << "one more key character opens it again";
  // A held arrow key moves the highlight once; its repeats are the text input's.
  const auto send = [&](GdkEventType type) {
    GdkEvent* event = gdk_event_new(type);
    // The event owns a reference to its window and gives it up when freed, so one is added here;
    // without it the window would lose a reference it still needs.
    event->key.window = GDK_WINDOW(g_object_ref(frame_.window().get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.keyval = GDK_KEY_Down;
    gtk_widget_event(GTK_WIDGET(field->entry().gobj()), event);
    gdk_event_free(event);
  };
  send(GDK_KEY_PRESS);
  // A second press with no release between is how a held key arrives.
  send(GDK_KEY_PRESS);
  send(GDK_KEY_RELEASE);
  // The highlight went from 0 to 1 on the first press, and the repeat left it there; had both
  // counted, it would be at 2.
  EXPECT_EQ(field->highlighted(), 1);
  key(GDK_KEY_Tab);
  // The unfinished "{{NAM" is replaced as a whole, opening braces included, and the closing braces
  // are added. Row 1 of the suggestions was "first_name".
  EXPECT_EQ(controller->text(), "Hi {{first_name}}");
  EXPECT_EQ(edits.back(), "Hi {{first_name}}");
  EXPECT_TRUE(field->entry().has_focus()) << "Tab took the suggestion, the focus stays";
  EXPECT_FALSE(field->popupShown());
  ASSERT_EQ(field->marks().marks().size(), 1u);

  // A chip replaces the selected range.
  field->entry().select_region(0, 2);
  // The chip is found by a widget name that ends in its key; a null result means that name or the
  // chip's type has changed.
  auto* chip = dynamic_cast<widgets::AppChip*>(findByName(*field, "variable_field.chip.company_name"));
  ASSERT_NE(chip, nullptr);
  chip->tapTarget()->tap();
  settle();
  // The selected "Hi" is gone and the space after it stays. The tap on the chip must therefore not
  // clear the entry's selection before the key is inserted.
  EXPECT_EQ(controller->text(), "{{company_name}} {{first_name}}");
  EXPECT_TRUE(field->entry().has_focus());

  // Without keys: no chips, no suggestions.
  plain->entry().grab_focus();
  // An opening "{{" is what brings up suggestions in the other field, so their absence here comes
  // from the missing keys.
  plain->entry().set_text("{{");
  plain->entry().set_position(-1);
  settle();
  EXPECT_FALSE(plain->popupShown());
  EXPECT_FALSE(plain->chipsShown());
  EXPECT_FALSE(field->chipsShown()) << "the other field's chips went with its focus";
}

TEST_F(JobFormEditorsTest, TheChipRowStaysInPlaceWhenTheFocusMovesDown) {
  // Both fields have keys, so each has a chip row to show and only its place can differ.
  const auto make = [&](const std::string& label) {
    return Gtk::make_managed<VariableTextField>(
        texts, VariableTextFieldOptions{.field = {.label = label}, .variableKeys = {"name", "city"}});
  };
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  VariableTextField* upper = make("Upper");
  VariableTextField* lower = make("Lower");
  column->pack_start(*upper, Gtk::PACK_SHRINK);
  column->pack_start(*lower, Gtk::PACK_SHRINK);
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->add(*column);
  show(*scroll);
  upper->entry().grab_focus();
  settle();
  EXPECT_TRUE(upper->chipsShown());
  EXPECT_FALSE(upper->chipsAbove());
  // Downwards: the lower field's row takes the place of the upper one's.
  lower->entry().grab_focus();
  settle();
  EXPECT_FALSE(upper->chipsShown());
  // The upper field's row was right below it. That row goes and the lower field's appears above
  // the lower entry, in the same gap, so the entry being clicked does not jump away under the
  // pointer.
  EXPECT_TRUE(lower->chipsAbove());
  // Upwards: below the field, as from anywhere else.
  upper->entry().grab_focus();
  settle();
  EXPECT_TRUE(upper->chipsShown());
  EXPECT_FALSE(upper->chipsAbove());
  EXPECT_FALSE(lower->chipsShown());
}

TEST_F(JobFormEditorsTest, LimitsEditorListsAndDuration) {
  std::vector<JobConstraints> reported;
  auto* editor = Gtk::make_managed<ConstraintsEditor>(
      texts,
      JobConstraints{.maxDurationSeconds = 10800,
                     .verificationRequired = VerificationConfig{.verifySpeakingTo = "owner"}},
      [&](const JobConstraints& value) { reported.push_back(value); });
  show(*editor);
  // The slider ends at 7200 seconds, while the value it was given is 10800. Only the display is
  // capped; the record keeps its own number until the user sets another.
  EXPECT_EQ(editor->slider().get_value(), 7200) << "beyond the end shows at the end";
  EXPECT_EQ(editor->durationLabel().get_text(), maxCallDurationLabel(*texts, 7200));

  ConstraintChipList& share = editor->doNotShare();
  share.field().entry()->set_text("   ");
  share.addTyped();
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(share.field().text(), "   ") << "only spaces: nothing added, nothing cleared";
  share.field().entry()->set_text(" Prices ");
  share.addTyped();
  share.field().entry()->set_text("Prices");
  share.addTyped();
  // Two reports for three attempts: the blank one reported nothing, and the repeated "Prices" was
  // accepted as a second entry.
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported.back().doNotShare, (std::vector<std::string>{"Prices", "Prices"}));
  EXPECT_EQ(reported.back().maxDurationSeconds, 10800) << "kept until the slider moves";
  EXPECT_EQ(reported.back().verificationRequired, (VerificationConfig{.verifySpeakingTo = "owner"}));

  // Typed but not added, so the removal below can show that a change of the entries also empties
  // the field.
  share.field().entry()->set_text("typing");
  share.removeAt(0);
  EXPECT_EQ(reported.back().doNotShare, (std::vector<std::string>{"Prices"}));
  EXPECT_EQ(share.field().text(), "") << "the entries changed: the typed text goes";
  share.removeAt(0);
  // An emptied list is reported as no list at all instead of an empty one.
  EXPECT_FALSE(reported.back().doNotShare) << "the last entry gone, the list goes";

  editor->setDuration(5400);
  EXPECT_EQ(reported.back().maxDurationSeconds, 5400);
  EXPECT_EQ(editor->durationLabel().get_text(), maxCallDurationLabel(*texts, 5400));
  editor->setDuration(0);
  // Zero stands for no limit and is reported as an absent duration.
  EXPECT_FALSE(reported.back().maxDurationSeconds);
  EXPECT_EQ(editor->durationLabel().get_text(), texts->jobsConstraintsNoLimit());
  // The verification setting has come through the list edits and the duration edits unchanged;
  // each report starts from the whole record, not just from the part that was edited.
  EXPECT_EQ(reported.back().verificationRequired, (VerificationConfig{.verifySpeakingTo = "owner"}));
}

// How light the text a widget draws is, from 0 to 1: of the pixels inside `area` (the widget's own
// coordinates), the one farthest from the most common pixel there (the background) in luminance; -1 when
// nothing but the background is drawn.
double inkLuminance(Gtk::Widget& widget, const Gdk::Rectangle& area) {
  // The widget must have its size by now, since the picture is made exactly as large as its
  // allocation.
  const int width = widget.get_allocated_width();
  const int height = widget.get_allocated_height();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  // Draws the widget with its own origin at 0,0, so `area` needs no shift from window coordinates.
  gtk_widget_draw(GTK_WIDGET(widget.gobj()), cr);
  cairo_destroy(cr);
  // Cairo may still hold drawing back; the pixels may be read directly only after a flush.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::map<std::uint32_t, int> counts;
  // The text's box can reach beyond the widget, as with a long text in a narrow entry, so it is
  // cut to the picture to keep the reads inside the buffer.
  const int x0 = std::max(0, area.get_x());
  const int y0 = std::max(0, area.get_y());
  const int x1 = std::min(width, area.get_x() + area.get_width());
  const int y1 = std::min(height, area.get_y() + area.get_height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      ++counts[*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF];
  // `data` points into the surface, so it is released only after the pixels have been counted.
  cairo_surface_destroy(surface);
  // The weights add up to 1, so white gives 1 and black 0; a middle grey of 128 in each channel
  // gives 128 / 255, about 0.5. The unused top byte was masked off before counting.
  const auto luminance = [](std::uint32_t pixel) {
    return (0.2126 * ((pixel >> 16) & 0xFF) + 0.7152 * ((pixel >> 8) & 0xFF) + 0.0722 * (pixel & 0xFF)) / 255;
  };
  // Happens when the area lies wholly outside the widget or is empty; there is then no most common
  // pixel to look up.
  if (counts.empty()) return -1;
  // Text covers fewer pixels than the ground it stands on, so the most frequent colour is taken as
  // the background.
  const auto background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first;
  // Glyph edges are blended with the background, so an average would depend on the letters'
  // shapes. The farthest pixel is the one nearest to the full text colour. With a single colour no
  // distance exceeds 0 and -1 remains.
  double ink = -1;
  double farthest = 0;
  for (const auto& [pixel, count] : counts) {
    const double distance = std::abs(luminance(pixel) - luminance(background));
    if (distance > farthest) {
      farthest = distance;
      ink = luminance(pixel);
    }
  }
  return ink;
}

// Where an entry draws its text (or its hint), in its own coordinates.
Gdk::Rectangle textArea(Gtk::Entry& entry) {
  int x = 0;
  int y = 0;
  entry.get_layout_offsets(x, y);
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  entry.get_layout()->get_pixel_extents(ink, logical);
  // The layout's box is relative to the layout, so the offset inside the entry is added. This
  // keeps the entry's border and padding out of the measurement, where they could pass for ink.
  return Gdk::Rectangle(x + logical.get_x(), y + logical.get_y(), logical.get_width(), logical.get_height());
}

// An empty field's example text is drawn in the kit's hint colour (.app-input-hint), dimmer than typed text:
// the variable field (marked variables or none), the kit's text field and a bare entry with a placeholder,
// in the dark palette and the light one.
TEST(FieldHints, AnEmptyFieldShowsItsHintInTheHintColour) {
  const std::shared_ptr<const AppLocalizations> texts =
      i18n::lookupAppLocalizations(i18n::parseLocaleTag("en"));
  const std::string example = "Book a table for two";
  for (const theme::ThemeMode mode : {theme::ThemeMode::dark, theme::ThemeMode::light}) {
    SCOPED_TRACE(mode == theme::ThemeMode::dark ? "dark" : "light");
    ThemedWindow frame(mode);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    // The kit's hint, as a text view's overlaid hint shows it.
    auto* reference = Gtk::make_managed<Gtk::Label>(example);
    theme::setCssClass(*reference, theme::css::kInputHint);
    // Keeps the label as wide as its text instead of stretching it over the window.
    reference->set_halign(Gtk::ALIGN_START);
    auto* variable = Gtk::make_managed<VariableTextField>(
        texts, VariableTextFieldOptions{.field = {.label = "Objective", .hint = example, .minLines = 1},
                                        .variableKeys = {"name"}});
    auto* plain = Gtk::make_managed<widgets::AppTextField>(
        texts, widgets::AppTextFieldOptions{.label = "Title", .hint = example});
    auto* bare = Gtk::make_managed<Gtk::Entry>();
    theme::setCssClass(*bare, theme::css::kField);
    bare->set_placeholder_text(example);
    // The list names its type because the four widgets have different classes and share just the
    // base pointer.
    for (Gtk::Widget* one : std::initializer_list<Gtk::Widget*>{reference, variable, plain, bare})
      box->pack_start(*one, Gtk::PACK_SHRINK);
    frame.window().add(*box);
    frame.window().set_default_size(600, 400);
    frame.window().show_all();
    runMainLoopUntil([&] { return frame.window().get_mapped(); });
    // No caret in the picture: nothing has the focus.
    frame.window().unset_focus();
    frame.settle();
    ASSERT_NE(plain->entry(), nullptr);
    const double hint = inkLuminance(*reference, Gdk::Rectangle(0, 0, reference->get_allocated_width(),
                                                                reference->get_allocated_height()));
    // -1 would mean the reference drew nothing, and the comparisons below would then have no
    // colour to compare with.
    ASSERT_GE(hint, 0);
    for (const auto& [name, entry] : std::vector<std::pair<std::string, Gtk::Entry*>>{
             {"variable field", &variable->entry()}, {"text field", plain->entry()}, {"bare entry", bare}}) {
      SCOPED_TRACE(name);
      // The tolerance is smaller than the 0.1 asked of typed text below, so no reading can pass as
      // both. With a hint of 0.45, up to 0.51 is the hint's colour, and typed text must lie above
      // 0.55 or below 0.35.
      EXPECT_NEAR(inkLuminance(*entry, textArea(*entry)), hint, 0.06)
          << "the hint is drawn in another colour";
    }
    // What the measure tells apart: typed text is drawn in the text's colour, not the hint's.
    variable->entry().set_text(example);
    // A blinking caret inside the text area would be measured as ink.
    frame.window().unset_focus();
    frame.settle();
    EXPECT_GT(std::abs(inkLuminance(variable->entry(), textArea(variable->entry())) - hint), 0.1);
    // Emptied again so that the screenshot shows the hint in all the fields.
    variable->entry().set_text("");
    frame.settle();
    frame.screenshot("jobs",
                     std::string("field-hints-") + (mode == theme::ThemeMode::dark ? "dark" : "light"));
    // The box goes while its window still exists; each palette starts with a new window and new
    // widgets.
    frame.window().remove();
  }
}

TEST(VariableKeyFromName, NamesAsTyped) {
  const std::set<std::string> taken = {"city", "phone"};
  struct Case {
    std::string typed;
    std::optional<std::string> key;
  };
  // The ends are trimmed and a run of spaces and hyphens becomes one underscore, so "first  -
  // name" gives "first_name". Other signs and letters such as "ü" refuse the name instead of being
  // dropped. Taken keys are compared with letter case, so "City" passes beside "city".
  const std::vector<Case> cases = {
      {"first name", "first_name"}, {"order-id", "order_id"}, {"first  -  name", "first_name"},
      {"  spaced  ", "spaced"},     {"name!", std::nullopt},  {"über", std::nullopt},
      {"city", std::nullopt},       {"phone", std::nullopt},  {"City", "City"},
      {"   ", std::nullopt},
  };
  for (const Case& one : cases) EXPECT_EQ(variableKeyFromName(one.typed, taken), one.key) << one.typed;
}

TEST_F(JobFormEditorsTest, VariablesSayWhetherTheMissionUsesThemAndAreAddedAndRemoved) {
  std::vector<std::string> keys;
  std::map<std::string, std::string> values;
  auto* editor = Gtk::make_managed<DynamicInfoEditor>(
      texts, DynamicInfoEditorOptions{
                 .keys = {"company", "city"},
                 .values = {{"company", "Acme"}},
                 .onChanged =
                     [&](const std::vector<std::string>& k, const std::map<std::string, std::string>& v) {
                       // Keys and values arrive in one call and are stored together, so the checks
                       // below never compare keys from one edit with values from another.
                       keys = k;
                       values = v;
                     },
                 .usageText = "Call {{company}} about {{company}}",
                 .manageKeys = true,
                 .recipientFieldKeys = {"phone"},
                 .labelFor = [](const std::string& key) { return key; },
                 .declaration = [](const std::string& key) -> std::optional<JobTemplateVariable> {
                   if (key != "company") return std::nullopt;
                   return JobTemplateVariable{.key = "company", .description = "The business"};
                 }});
  show(*editor);
  const auto supporting = [&](const std::string& key) {
    return std::string(editor->field(key)->field().supportingView().get_text());
  };
  // "company" is used in the text and also has a declaration; the declared description is shown in
  // place of the usage note.
  EXPECT_EQ(supporting("company"), "The business");
  EXPECT_EQ(supporting("city"), texts->jobsVariableUsageNotUsed());
  editor->field("city")->entry()->set_text("   ");
  EXPECT_EQ(values, (std::map<std::string, std::string>{{"company", "Acme"}}))
      << "blank values are not reported";
  EXPECT_EQ(supporting("city"), texts->jobsVariableUsageNotUsed());
  editor->field("city")->entry()->set_text("Berlin");
  // "city" now has a value, but the usage text mentions only "company", so the note changes from
  // not used to a value that goes unused.
  EXPECT_EQ(supporting("city"), texts->jobsVariableUsageUnusedValue());
  EXPECT_EQ(values.at("city"), "Berlin");

  // A refused name stays in the field with its error; the next edit clears the error.
  editor->addField()->entry()->set_text("name!");
  // A refused commit returns false and reports nothing, so the keys keep their last reported
  // state.
  EXPECT_FALSE(editor->commitTyped());
  EXPECT_EQ(editor->addField()->text(), "name!");
  EXPECT_EQ(std::string(editor->addField()->field().supportingView().get_text()),
            texts->jobsVariableNameFormat());
  editor->addField()->entry()->set_text("phone");
  EXPECT_FALSE(editor->commitTyped()) << "a recipient field's key is taken";
  editor->addField()->entry()->set_text("order - id");
  EXPECT_TRUE(editor->commitTyped());
  // The typed "order - id" was turned into "order_id" by the same rule as in the table above, and
  // new keys go to the end of the list.
  EXPECT_EQ(keys, (std::vector<std::string>{"company", "city", "order_id"}));
  EXPECT_EQ(editor->addField()->text(), "");

  editor->removeKey("city");
  EXPECT_EQ(keys, (std::vector<std::string>{"company", "order_id"}));
  EXPECT_FALSE(values.count("city")) << "removed from the keys and the values at once";

  // The caller's new keys keep the typed text of a kept key.
  editor->field("company")->entry()->set_text("Acme Dental");
  // "company" is in both the old and the new keys, so its field stays and the typed text wins over
  // "Other". "week" is new and takes its value from the map.
  editor->setKeys({"company", "week"}, {{"company", "Other"}, {"week", "12"}});
  EXPECT_EQ(editor->field("company")->text(), "Acme Dental");
  EXPECT_EQ(editor->field("week")->text(), "12");
}

TEST_F(JobFormEditorsTest, IconPickerShowsTheConfiguredIconOnly) {
  std::vector<std::string> pressed;
  // The configured icon is not among those offered, so no button may look selected at first;
  // showing some default would claim a choice that was not made.
  auto* picker = Gtk::make_managed<TemplateIconPicker>(
      *texts, std::string("x-circle"), [&](const std::string& name) { pressed.push_back(name); });
  show(*picker);
  EXPECT_EQ(templatePickerIcons().size(), 30u);
  for (std::string_view name : templatePickerIcons()) {
    EXPECT_FALSE(picker->button(name)->get_active()) << name;
  }
  // A toggle button flips itself when clicked, so the picker has to put it back: the press is only
  // reported, and `setIcon` alone changes what is selected.
  picker->button("check")->clicked();
  EXPECT_EQ(pressed, (std::vector<std::string>{"check"}));
  EXPECT_FALSE(picker->button("check")->get_active()) << "the owner decides what is selected";
  picker->setIcon("check");
  // Here the click would switch the selected button off. It must stay on, and the press is still
  // reported, so the owner can decide what pressing the selected icon again means.
  picker->button("check")->clicked();
  EXPECT_EQ(pressed, (std::vector<std::string>{"check", "check"})) << "the selected one reports again";
  EXPECT_TRUE(picker->button("check")->get_active());
}

}  // namespace
}  // namespace velmora::jobs
