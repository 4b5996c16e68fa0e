// The five password rules as a table of passwords, hostile ones included (non-ASCII letters and symbols,
// spaces, the apostrophe, characters past the basic plane for the length).
#include "clientcore/core/auth/password_validation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace velmora {
namespace {

TEST(PasswordValidation, EachRuleAsATable) {
  struct Case {
    std::string password;
    PasswordValidation expected;  // length, upper, lower, digit, symbol
  };
  const std::vector<Case> cases = {
      {"", {false, false, false, false, false}},
      {"Abcdef1#", {true, true, true, true, true}},
      {"abcdef1#", {true, false, true, true, true}},
      {"Abcdef1x", {true, true, true, true, false}},
      {"Ab1#x", {false, true, true, true, true}},
      {"Abcdefg1", {true, true, true, true, false}},
      {"Abcdef1'", {true, true, true, true, false}},
      {"Abcdef1 ", {true, true, true, true, false}},
      {"Abcdef1\xE2\x82\xAC", {true, true, true, true, false}},  // the euro sign is no rule symbol
      {"\xC3\x89"
       "bcdef1#",
       {true, false, true, true, true}},  // an accented capital is no upper case
      {"abcd\xC3\xA9"
       "f1#",
       {true, false, true, true, true}},
      {"Abc1#\xC3\xA9\xC3\xA9\xC3\xA9", {true, true, true, true, true}},         // 8 code points, 11 bytes
      {"Abc1#\xC3\xA9\xC3\xA9", {false, true, true, true, true}},                // 7 code points, 9 bytes
      {"Ab1#\xF0\x9F\x98\x80\xF0\x9F\x98\x80", {true, true, true, true, true}},  // two emoji: 4 UTF-16 units
      {"Ab1#\xF0\x9F\x98\x80", {false, true, true, true, true}},                 // one emoji: 6 units
      {"AAAAAAAA", {true, true, false, false, false}},
      {"12345678", {true, false, false, true, false}},
      {"!\"#$%&()*+,-./:;<=>?@[\\]^_`{|}~", {true, false, false, false, true}},
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9",
       {true, false, false, false, false}},              // eight characters, none of them ASCII
      {"        ", {true, false, false, false, false}},  // spaces are no symbols
      {"''''''''", {true, false, false, false, false}},  // nor is the apostrophe
      {"~", {false, false, false, false, true}},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       {true, false, false, false, false}},  // four emoji: eight UTF-16 units
  };
  for (const Case& one : cases) {
    EXPECT_EQ(PasswordValidation::validate(one.password), one.expected) << one.password;
  }
  EXPECT_TRUE(PasswordValidation::validate("Abcdef1#").acceptable());
  EXPECT_FALSE(PasswordValidation::validate("Abcdef1x").acceptable());
}

TEST(PasswordValidation, EveryPrintableAsciiPunctuationButTheApostropheIsASymbol) {
  int symbols = 0;
  for (char c = 0x20; c < 0x7F; ++c) {
    const bool symbol = PasswordValidation::validate(std::string(1, c)).symbol;
    if (symbol) ++symbols;
    if (c == '\'' || c == ' ' || std::isalnum(static_cast<unsigned char>(c))) {
      EXPECT_FALSE(symbol) << c;
    }
  }
  EXPECT_EQ(symbols, 31);
}

}  // namespace
}  // namespace velmora
