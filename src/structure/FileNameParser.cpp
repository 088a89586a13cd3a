#include "structure/FileNameParser.h"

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
