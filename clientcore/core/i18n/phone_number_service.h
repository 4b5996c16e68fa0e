#pragma once

// PhoneNumberService: the phone number rules that views share, on libphonenumber's metadata: whether a text
// reads as a phone number (phone punctuation around at least one digit), whether it is E.164-like, and the
// international form a number is shown in when no contact names it.
//
// Stateless functions; libphonenumber's metadata is loaded once and shared read-only. The start-up loads it
// ahead with init(), off the main loop, so that the first screen that formats a number does not pay for it.
// From the moment init() is first asked until a load has completed (also one the start-up stopped waiting
// for), display formatting never waits for the library: formatForDisplay shows every number as typed and
// formatAsTyped takes its own plain layout. A program that never starts the load ahead (a test, a benchmark)
// loads it on first use.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/async/task.h"

namespace velmora::PhoneNumberService {

// Loads the metadata on a background thread; ends once it is loaded, and from then on display formatting
// uses the library. A failed load reaches the caller and leaves the library unused until a later call
// loads it. Safe to call more than once; after a success further calls do nothing.
engine::Task<void> init();

// Replaces what init() runs on its background thread, for tests of a load that hangs; an empty function
// puts the metadata load back. The function is copied when init() starts and runs on that thread; a
// replacement is run by the next init() even after an earlier one loaded the library.
void setMetadataLoadForTesting(std::function<void()> load);

// True when the text is made only of digits, white space and the phone punctuation - + ( ) . , ; * # / and
// the dashes U+2010 to U+2015, with at least one digit.
bool isNumberLike(std::string_view text);

// True when the digits and plus signs of the text alone form "+" (optional), a digit from 1 to 9 and 6 to
// 14 more digits: what passes for a full international number.
bool isE164Like(std::string_view text);

// The number part of a dial string in its international form ("+1 415-555-0134") when libphonenumber can
// read it as an international number, or as a whole national number of defaultRegion() ("4155550134" in
// the US shows "+1 415-555-0134"), else as it is, followed by the touch-tone tail exactly as typed
// ("+442079460958,,42#" shows "+44 20 7946 0958,,42#"). Fewer than 3 digits come back as typed; an answer
// of the library that drops a digit gives way to the layout formatAsTyped falls back on, in defaultRegion().
std::string formatForDisplay(std::string_view text);

// The dial string laid out as the keypad shows it while it is typed, partial numbers included: the number
// part through libphonenumber's as-you-type formatter for `region` (an international number finds its own
// country from its calling code), the touch-tone tail unchanged. Fewer than 3 digits come back as typed. An
// answer that drops a digit is not used: then North American numbers ("US", "CA") get "(AAA) NNN-XXXX"
// as far as they go, "+1 (AAA) NNN-XXXX" with their country code, and others "+" and the digits, or the
// digits alone.
std::string formatAsTyped(std::string_view text, std::string_view region);

// formatForDisplay, as one left-to-right isolate (ltrIsolate), for a number inside right-to-left text.
std::string formatForDisplayLtr(std::string_view text);

// A text that may be a name or a number (a contact saved without a name, a caller shown by number): a
// number-like text as formatForDisplayLtr shows it, anything else unchanged.
std::string nameOrNumberForDisplay(std::string_view text);

// Free text (a usage row's description, "Call from +1 415 555 0101") with each whole valid phone number in
// it, read in defaultRegion(), shown as formatForDisplayLtr shows it; everything else as it came. Text that
// is not UTF-8 or longer than 4,000 bytes comes back unchanged, as does all text while the library is
// still loading.
std::string formatNumbersInText(std::string_view text);

// The text wrapped in LEFT-TO-RIGHT ISOLATE (U+2066) and POP DIRECTIONAL ISOLATE (U+2069). An empty text
// stays empty, and a text that already is one clean isolate (opened first, closed last, no direction control
// between) comes back as it is. Any other direction control inside is left out, so that text from outside
// can neither close the isolate early nor reverse what follows it.
std::string ltrIsolate(std::string_view text);

// The two-letter region that national numbers are read in: `override` when it is two ASCII letters (the
// country of the user's profile), else the locale's region when it has two letters, else the region of the
// locale's language ("en" US, "fr" FR, "ja" JP, "ar" SA, ...), else "US". Without a locale the desktop's
// messages locale (LC_ALL, LC_MESSAGES, LANG) is used. Upper case, never empty.
std::string defaultRegion(std::optional<std::string_view> locale = std::nullopt,
                          std::optional<std::string_view> override = std::nullopt);

// A dial string split at its first "," or ";": the number part and the touch-tone tail from that separator
// on ("" when there is none). Later separators stay inside the tail.
std::pair<std::string, std::string> splitDtmfExtension(std::string_view text);

// The ASCII digits of the number part, in order: what prices a call.
std::string extractDigitsForRate(std::string_view text);

// The E.164 form of a dial string's number part, read in `region` (the tail never reaches it), or nothing
// when it has none. libphonenumber reads it first; a text it cannot read falls back to "+" and the digits of
// a number part that starts with "+", or, unless `strict`, of one with 10 digits or more. A result of more
// than 15 digits, or a number part longer than 250 bytes, is never an E.164 number and gives nothing.
std::optional<std::string> e164Of(std::string_view text, std::string_view region, bool strict = false);
// e164Of, as the task that the forms which store numbers await.
engine::Task<std::optional<std::string>> toE164(std::string text, std::string region, bool strict = false);

// The identity text handed to the call service for a destination or a caller id: "" for nothing; a text
// holding an ASCII letter unchanged (a special destination such as "ai"); otherwise its ASCII digits and
// "+" signs, with "+" put in front of 10 digits or more that lack it. A text longer than 250 bytes is no
// identity and gives "", which the caller reports.
std::string webRTCDialIdentity(std::optional<std::string_view> text);

}  // namespace velmora::PhoneNumberService
