#pragma once

// The pattern half of text redaction: finds secrets written into free text (a message, an error text, a URL,
// a header line, JSON that does not parse) in one pass over it, without recursion or regular expressions,
// and replaces each by kRedactedValue. redactLogText calls it for every text that is not a whole JSON
// document; the rules are described in log_redaction.h ("Texts").

#include <string>
#include <string_view>

namespace velmora {

std::string redactLogTextPatterns(std::string_view text);

}  // namespace velmora
