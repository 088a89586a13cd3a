/*
 * Reads the square-bracket parameters and the brace value references out of a name template, in
 * two passes per bracket kind. The first pass checks that brackets alternate open, close, open,
 * close, and stops at the first fault with its 1-based position. The second pass runs only on a
 * text with no fault and collects the texts between the brackets. ExplainTemplateError adds
 * English to the two Dutch messages, and TFileNameParser runs the brace pass only when the bracket
 * pass found no fault.
 */
#include "structure/FileNameParser.h"

#include <utility>

namespace vintrel {

void TParamParser::Execute(std::string_view text, char open, TParamParserResult& result, char close) {
  result = TParamParserResult{};
  int opened = 0;
  int closed = 0;
  bool isOpen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto position = static_cast<std::uint32_t>(i + 1);
    if (c == open) {
      // Set at every opening bracket, so an unclosed last bracket found after the loop still
      // points at it: for "a[b" the error is at 2.
      result.ErrorCharNr = position;
      if (isOpen) {
        result.ErrorMsg = std::string("Vorige ") + open + " is nog niet gesloten";
        return;
      }
      isOpen = true;
      ++opened;
    } else if (c == close) {
      if (!isOpen) {
        result.ErrorCharNr = position;
        result.ErrorMsg = std::string("Er is geen ") + open + " actief";
        return;
      }
      isOpen = false;
      ++closed;
    }
  }
  if (closed < opened) {
    result.ErrorMsg = std::string("Vorige ") + open + " is nog niet gesloten";
    return;
  }
  // Reset because the first pass leaves the position of the last opening bracket here even when
  // nothing was wrong.
  result.ErrorCharNr = 0;
  std::string collected;
  bool collecting = false;
  for (char c : text) {
    if (c == open) {
      collecting = true;
      collected.clear();
    } else if (c == close && collecting) {
      result.Params.push_back(collected);
      collecting = false;
    } else if (collecting) {
      collected += c;
    }
  }
}

std::string ExplainTemplateError(const std::string& message) {
  // The two messages of the parser are Dutch; the brackets are "[" and "{". A message may go on
  // after them (another problem of the same definition).
  std::string explained = message;
  for (const char open : {'[', '{'}) {
    const std::string bracket(1, open);
    for (const auto& [dutch, english] :
         {std::pair{"Vorige " + bracket + " is nog niet gesloten", " (the " + bracket + " before is not closed yet)"},
          std::pair{"Er is geen " + bracket + " actief", " (no " + bracket + " is open here to close)"}}) {
      // Only the first occurrence of each message gets the explanation.
      const std::size_t at = explained.find(dutch);
      if (at != std::string::npos) explained.insert(at + dutch.size(), english);
    }
  }
  return explained;
}

void TFileNameParser::Execute(std::string_view text, TFileNameParserResult& result) {
  result = TFileNameParserResult{};
  TParamParser parser;
  // The parts between `open` and `close` into `parts`; false with the error in the result.
  auto parse = [&](char open, char close, auto& parts) {
    TParamParserResult parsed;
    parser.Execute(text, open, parsed, close);
    if (!parsed.ErrorMsg.empty()) {
      result.ErrorCharNr = parsed.ErrorCharNr;
      result.ErrorMsg = parsed.ErrorMsg;
      return false;
    }
    parts = std::move(parsed.Params);
    return true;
  };
  if (parse('[', ']', result.Params)) parse('{', '}', result.Values);
}

}  // namespace vintrel
