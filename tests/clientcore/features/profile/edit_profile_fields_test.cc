// When the edit-profile sheet's Save may run, from what its fields hold.

#include "clientcore/features/profile/state/edit_profile_fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace velmora::profile {
namespace {

// Checks when Save is allowed by changing one valid, untouched set of fields a little for each
// row. Most rows copy that base and edit the copy, then compare three answers: whether the name
// changed, whether the e-mail changed, and whether saving may run. Keeping the three apart shows
// that a change alone is not enough, since a blank name, a missing password or a running save
// still holds Save back.
EditProfileFields unchanged() {
  return {.startName = "Ada",
          .startEmail = "ada@example.com",
          .name = "Ada",
          .email = "ada@example.com",
          .emailChangeAvailable = true};
}

struct FieldsCase {
  const char* name;
  EditProfileFields fields;
  bool nameChanged;
  bool emailChanged;
  bool canSave;
};
// GoogleTest picks this up through the type's namespace and prints the row's name when a case
// fails.
void PrintTo(const FieldsCase& c, std::ostream* out) { *out << c.name; }

// Takes a plain function pointer, so the lambdas in the table can't capture anything. Each call
// edits a fresh copy, so no row affects another.
EditProfileFields with(void (*change)(EditProfileFields&)) {
  EditProfileFields fields = unchanged();
  change(fields);
  return fields;
}

// Blanks are trimmed from the typed name but not from the starting one: "Ada" within wide spaces
// equals the start "Ada", while " Ada " typed over a start of " Ada " counts as changed. The
// length limit is inclusive, 100 passing and 101 failing.
const FieldsCase kFields[] = {
    {"nothing changed", unchanged(), false, false, false},
    // A name of white space only is blank, whichever spaces it is made of.
    {"blank of spaces", with([](EditProfileFields& f) { f.name = "   "; }), true, false, false},
    {"blank of no-break spaces", with([](EditProfileFields& f) { f.name = "\u00A0\u00A0"; }), true, false,
     false},
    {"blank of an ideographic space", with([](EditProfileFields& f) { f.name = "\u3000"; }), true, false,
     false},
    {"blank of figure spaces", with([](EditProfileFields& f) { f.name = "\u2007\u202F"; }), true, false,
     false},
    {"blank of mixed spaces", with([](EditProfileFields& f) { f.name = "\t\u00A0\u3000 "; }), true, false,
     false},
    {"the name inside the spaces counts", with([](EditProfileFields& f) { f.name = "\u3000Ada King\u00A0"; }),
     true, false, true},
    {"the same name within wider spaces is no change",
     with([](EditProfileFields& f) { f.name = "\u00A0Ada\u3000"; }), false, false, false},
    {"over 100 characters", with([](EditProfileFields& f) { f.name = std::string(101, 'a'); }), true, false,
     false},
    {"100 characters", with([](EditProfileFields& f) { f.name = std::string(100, 'a'); }), true, false, true},
    {"a new name", with([](EditProfileFields& f) { f.name = "Ada King"; }), true, false, true},
    {"a new name while a save runs", with([](EditProfileFields& f) {
       // A running save blocks only canSave; the name still reports as changed.
       f.name = "Ada King";
       f.busy = true;
     }),
     true, false, false},
    {"a starting name with blanks counts as changed",
     {.startName = " Ada ", .startEmail = "ada@example.com", .name = " Ada ", .email = "ada@example.com"},
     true,
     false,
     true},
    {"an e-mail change needs the password", with([](EditProfileFields& f) { f.email = "new@example.com"; }),
     false, true, false},
    {"an e-mail change with the password", with([](EditProfileFields& f) {
       f.email = "new@example.com";
       f.password = "pw";
     }),
     false, true, true},
    {"without e-mail changes only the name counts", with([](EditProfileFields& f) {
       // A new address and a password are both filled in, so only the switched-off flag can make
       // emailChanged false here.
       f.email = "new@example.com";
       f.password = "pw";
       f.emailChangeAvailable = false;
     }),
     false, false, false},
    {"an e-mail of blanks is no change", with([](EditProfileFields& f) { f.email = "  "; }), false, false,
     false},
};

class EditProfileRules : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(EditProfileRules, SaveNeedsAValidChange) {
  const FieldsCase& row = GetParam();
  EXPECT_EQ(row.fields.nameChanged(), row.nameChanged);
  EXPECT_EQ(row.fields.emailChanged(), row.emailChanged);
  EXPECT_EQ(row.fields.canSave(), row.canSave);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditProfileRules, ::testing::ValuesIn(kFields));

}  // namespace
}  // namespace velmora::profile
