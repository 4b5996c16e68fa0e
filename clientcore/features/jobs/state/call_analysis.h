#pragma once

// CallAnalysis: the AI analysis the service attaches to a recipient's result, read for the result card. The
// service sends one text: usually a JSON object, sometimes inside a Markdown code fence, sometimes prose.
// A JSON object becomes its labelled values in the service's key order, leaving out the keys the card
// already shows elsewhere and the values that hold nothing; prose (or JSON that does not decode, or nests
// deeper than the reader allows) stays the text it is. Parsing never fails on what the service sent.
//
// Each value keeps the structure the card lays out (CallAnalysisValue): a text, a number or a truth value,
// an object of named values or a list, each holding only what has content.
//
//   const CallAnalysis analysis = CallAnalysis::parse(result.aiAnalysis, {"outcome", "summary"});
//   if (analysis.rawText) ...  else for (const CallAnalysisField& field : analysis.fields) ...

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "clientcore/l10n/generated/app_localizations.h"

namespace velmora::jobs {

struct CallAnalysisValue {
  enum class Kind { text, integer, number, truth, object, list };

  Kind kind = Kind::text;
  // The member's name within an object; "" for a list's element and for an unnamed value.
  std::string key;
  std::string text;  // a text as sent, untrimmed
  std::int64_t integer = 0;
  double number = 0;
  bool truth = false;
  // An object's members (each with its key) or a list's elements, in the order sent, each holding something.
  std::vector<CallAnalysisValue> items;

  bool isContainer() const { return kind == Kind::object || kind == Kind::list; }
  // A list with containers among its elements (laid out as blocks rather than bullets).
  bool holdsContainers() const;
  // The value as one line: numbers in the decimal pattern of `localeTag`, truth values as the catalog's yes
  // and no, a container's values joined by ", ".
  std::string shownText(const AppLocalizations& texts, std::string_view localeTag) const;

  bool operator==(const CallAnalysisValue&) const = default;

  // Leniently: a value that holds nothing (null, blank text, containers of such) gives none; so does a
  // member or element of it, which is left out.
  static std::optional<CallAnalysisValue> fromJson(const nlohmann::ordered_json& value, std::string key = "");
  // Whether a value holds anything to show: a text that is not blank, a number, a boolean, or a list or
  // object with such a value somewhere inside.
  static bool hasContent(const nlohmann::ordered_json& value);
};

struct CallAnalysisField {
  std::string key;  // "" for the one unnamed value of an analysis that is not an object
  CallAnalysisValue value;
  bool operator==(const CallAnalysisField&) const = default;
};

struct CallAnalysis {
  // How deep an analysis may nest before it is shown as the text it is.
  static constexpr int kMaxDepth = 32;

  std::optional<std::string> rawText;  // the analysis as plain text
  std::vector<CallAnalysisField> fields;

  bool isEmpty() const { return !rawText && fields.empty(); }
  bool operator==(const CallAnalysis&) const = default;

  static CallAnalysis parse(const std::optional<std::string>& text, const std::set<std::string>& excluded);
  // The text inside a Markdown code fence ("```" or "```json" up to an optional closing "```"), trimmed;
  // any other (already trimmed) text unchanged.
  static std::string stripCodeFence(std::string_view trimmed);
};

}  // namespace velmora::jobs
