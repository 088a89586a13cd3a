#pragma once
// What F1 shows besides a control's own text: the README's section of the window the control is
// in. The README is markdown; its sections about the windows are "### " headings under
// "## Desktop application".
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

/// The section of `markdown` under the heading `heading` (the text after the #'s) of `level`
/// (the number of #'s): from that heading line up to the next heading of the same or a higher
/// level (fewer #'s), or the end. Lines inside ``` fences are never headings. "" when there is
/// no such heading.
std::string MarkdownSection(std::string_view markdown, int level, std::string_view heading);

/// `markdown` without its picture lines ("![caption](file)" alone on a line) and the blank
/// lines they leave behind: the help window shows text only.
std::string WithoutPictures(std::string_view markdown);

/// The object names HelpSectionOf knows.
const std::vector<std::string_view>& HelpSectionNames();
/// The README heading (level 3) that tells of a window or a part of one, by its object name
/// ("FormProjectData": "Data tab"); "" for names that have none.
std::string_view HelpSectionOf(std::string_view objectName);

}  // namespace vintrel
