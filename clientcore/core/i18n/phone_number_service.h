#pragma once

// PhoneNumberService: the phone number rules that views share, on libphonenumber's metadata: whether a text
// reads as a phone number (phone punctuation around at least one digit), whether it is E.164-like, and the
// international form a number is shown in when no contact names it.
//
// Stateless functions; libphonenumber's metadata is loaded once, on first use, and shared read-only. The
// start-up loads it ahead with init(), off the main loop, so that the first screen that formats a number
// does not pay for it.

#include <functional>
#include <string>
#include <string_view>

#include "engine/async/task.h"

namespace velmora::PhoneNumberService {

// Loads the metadata on a background thread; ends once it is loaded. Safe to call more than once.
engine::Task<void> init();

// Replaces what init() runs on its background thread, for tests of a load that hangs; an empty function
// puts the metadata load back. The function is copied when init() starts and runs on that thread.
void setMetadataLoadForTesting(std::function<void()> load);

// True when the text is made only of digits, white space and the phone punctuation - + ( ) . , ; * # / and
// the dashes U+2010 to U+2015, with at least one digit.
bool isNumberLike(std::string_view text);

// True when the digits and plus signs of the text alone form "+" (optional), a digit from 1 to 9 and 6 to
// 14 more digits: what passes for a full international number.
bool isE164Like(std::string_view text);

// The number in its international form ("+1 415-555-0134") when libphonenumber can read it as an
// international number, else the text unchanged.
std::string formatForDisplay(std::string_view text);

}  // namespace velmora::PhoneNumberService
