#pragma once
// Reader of the program's own XML files by text search (no XML parser): finds elements by the
// text of their start and end tags, ignoring case. Knows no nesting of same-named elements, no
// comments, no CDATA, no character references and no single-quoted attributes.
#include <string>
#include <string_view>

#include "util/tavik_functions.h"

namespace vintrel {

/// The element texts ("blocks") named `tagname`: first those written with attributes
/// ("<t " ... "</t>"), then those without ("<t>" ... "</t>"), then start tags broken after the
/// name ("<t" CR LF ... "</t>"); only when none of these exists, one-tag elements ("<t" ... "/>").
TStringArray get_blocks_by_tagname(std::string_view xml, std::string_view tagname);

/// The first block of `get_blocks_by_tagname`, or empty text.
std::string get_first_block_by_tagname(std::string_view xml, std::string_view tagname);

/// The trimmed content of the first `tagname` element, or empty text.
std::string get_content(std::string_view xml, std::string_view tagname, bool useTrim);

/// As above; `defaultValue` when there is no such element. With `useTrim` false the content
/// and the default are returned untrimmed.
std::string get_content(std::string_view xml, std::string_view tagname, std::string_view defaultValue, bool useTrim);

/// The value of the first attribute named `attributeName` (ignoring case) in the block
/// `tagXml`, as written (no decoding); empty when there is none.
std::string get_attribute_value(std::string_view tagXml, std::string_view attributeName);

/// An attribute value for the program's own files: "&", a double quote, "<" and ">" as the
/// entities "&amp;", "&quot;", "&lt;", "&gt;"; other bytes as they are.
std::string xml_attribute_encode(std::string_view value);
/// The reverse of `xml_attribute_encode`; other "&" text stays as it is.
std::string xml_attribute_decode(std::string_view value);

}  // namespace vintrel
