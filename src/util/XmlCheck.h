#pragma once
// A well-formedness check of the small XML files a project keeps (project.xml,
// coderules.xml, structure.xml, ignore.xml): their readers look for elements by name and would
// take a damaged file for an empty one.
#include <string>
#include <string_view>

namespace vintrel {

/// Empty when `text` is one well-formed element (with blanks, a declaration, comments or a
/// doctype around it), else what is wrong and on which line: "line 3: </group> closes <rule>",
/// "line 9: the text ends inside <group>" (the line of its opening tag), "the file is empty", "line 1: no element".
std::string XmlWellFormedError(std::string_view text);

}  // namespace vintrel
