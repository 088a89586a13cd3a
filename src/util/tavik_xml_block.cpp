/*
 * Reads elements of the program's XML by text search built on isolate_1x1_combinations.
 * get_blocks_by_tagname cuts out the element texts, and get_content takes the text between the
 * first block's first ">" and its last "<". get_attribute_value pairs double quotes in order and
 * names each value by the letters before its "=". The encode and decode helpers cover four
 * entities.
 */
#include "util/tavik_xml_block.h"

#include <utility>

#include "util/tavik_isolate.h"
#include "util/tavik_string_array.h"

namespace vintrel {

namespace {

// Content of a block: the text after its first ">" and before its last "<".
std::string BlockContent(std::string_view block, std::string_view defaultValue, bool useTrim) {
  const size_t gt = block.find('>');
  if (gt == std::string_view::npos) return std::string(defaultValue);
  size_t lt = block.rfind('<');
  // With no "<" at all, the content stops just before the block's last character.
  if (lt == std::string_view::npos) lt = block.size() - 1;  // the last character's position
  std::string content;
  // "<a x=\"1\">text</a>" gives "text". "<a/>", whose last "<" stands before its ">", gives empty
  // text.
  if (lt > gt + 1) content = std::string(block.substr(gt + 1, lt - gt - 1));
  return useTrim ? tavik_trim(content) : content;
}

// Name of the attribute whose value opens with the quote at `quotePos`: skip back to the
// nearest "=", then take the letters and "_" that stand directly before it.
std::string GetParamName(std::string_view block, size_t quotePos) {
  size_t i = quotePos;
  while (i > 0 && block[i - 1] != '=') --i;
  if (i == 0) return {};
  const size_t eq = i - 1;
  size_t b = eq;
  while (b > 0) {
    const char c = block[b - 1];
    // In `<r name="x">` the letters before "=" give "name". A blank just before "=" stops the walk
    // at once and gives an empty name.
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) break;
    --b;
  }
  return tavik_lower(block.substr(b, eq - b));
}

}  // namespace

TStringArray get_blocks_by_tagname(std::string_view xml, std::string_view tagname) {
  const std::string t(tagname);
  const std::string endTag = "</" + t + ">";
  std::string rest(xml);
  // The blank in "<t " keeps a tag such as "<tx" from matching the name "t".
  TStringArray result = isolate_1x1_combinations(rest, "<" + t + " ", endTag);
  // Each pass cuts `rest` up to its last block, so a later pass searches only the text after the
  // blocks already taken.
  string_array_add_array(result, isolate_1x1_combinations(rest, "<" + t + ">", endTag));
  string_array_add_array(result, isolate_1x1_combinations(rest, "<" + t + "\r\n", endTag));
  // The one-tag pass also runs only on what the earlier passes left in `rest`.
  if (result.empty()) result = isolate_1x1_combinations(rest, "<" + t, "/>");
  return result;
}

std::string get_first_block_by_tagname(std::string_view xml, std::string_view tagname) {
  TStringArray blocks = get_blocks_by_tagname(xml, tagname);
  return blocks.empty() ? std::string() : std::move(blocks.front());
}

std::string get_content(std::string_view xml, std::string_view tagname, bool useTrim) {
  return get_content(xml, tagname, "", useTrim);
}

std::string get_content(std::string_view xml, std::string_view tagname, std::string_view defaultValue, bool useTrim) {
  const std::string block = get_first_block_by_tagname(xml, tagname);
  if (block.empty()) return useTrim ? tavik_trim(defaultValue) : std::string(defaultValue);
  return BlockContent(block, defaultValue, useTrim);
}

std::string get_attribute_value(std::string_view tagXml, std::string_view attributeName) {
  const std::string wanted = tavik_lower(attributeName);
  if (wanted.empty()) return {};
  bool inValue = false;
  size_t openPos = 0;
  std::string value;
  for (size_t i = 0; i < tagXml.size(); ++i) {
    const char c = tagXml[i];
    // Only double quotes delimit values; every other byte between a pair of quotes is collected
    // into the value.
    if (c != '"') {
      if (inValue) value += c;
      continue;
    }
    if (!inValue) {
      inValue = true;
      openPos = i;
      value.clear();
      continue;
    }
    inValue = false;
    // The name is looked up only when the closing quote is reached, starting from the opening
    // quote's position.
    if (GetParamName(tagXml, openPos) == wanted) return value;
  }
  return {};
}

std::string xml_attribute_encode(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string xml_attribute_decode(std::string_view value) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    bool replaced = false;
    if (value[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (value.substr(i, entity.size()) == entity) {
          out += c;
          // The step is one short of the entity's length, because the loop's ++i moves past the
          // entity's last character.
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += value[i];
  }
  return out;
}

}  // namespace vintrel
