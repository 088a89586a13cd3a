/*
 * Pulls one heading's section out of README markdown, strips picture lines from it, and maps
 * window and control object names to README headings through a fixed table. Both text functions
 * walk the markdown with ForEachLine, and MarkdownSection asks HeadingLevel about a line only
 * while outside a ``` fence. HelpSectionOf and HelpSectionNames read the same table, so every name
 * the one lists the other finds.
 */
#include "app/HelpTopics.h"

#include <array>
#include <utility>

namespace vintrel {

namespace {

/// The level of a heading line ("### Data tab": 3, with "Data tab" in `text`); 0 for others.
int HeadingLevel(std::string_view line, std::string_view& text) {
  // A heading needs 1 to 6 leading '#'s followed by a space, so "###" alone or "###x" gives 0.
  std::size_t level = 0;
  while (level < line.size() && line[level] == '#') ++level;
  if (level == 0 || level > 6 || level >= line.size() || line[level] != ' ') return 0;
  text = line.substr(level + 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  return static_cast<int>(level);
}

bool IsFence(std::string_view line) { return line.substr(0, 3) == "```"; }

/// Calls `each(line)` for every line of `text` (without its '\n').
template <typename F>
void ForEachLine(std::string_view text, F each) {
  // The loop stops once the text is used up, so a final '\n' gives no empty last line, while
  // "a\n\nb" gives "a", "" and "b"; lines keep any '\r'.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string MarkdownSection(std::string_view markdown, int level, std::string_view heading) {
  std::string section;
  bool inside = false, done = false, fenced = false;
  ForEachLine(markdown, [&](std::string_view line) {
    if (done) return;
    std::string_view text;
    // Inside a fence the level stays 0, so a "### " line in a code block neither starts nor ends a
    // section.
    const int lineLevel = fenced ? 0 : HeadingLevel(line, text);
    if (IsFence(line)) fenced = !fenced;
    if (!inside) {
      inside = lineLevel == level && text == heading;
    } else if (lineLevel > 0 && lineLevel <= level) {
      done = true;
      return;
    }
    if (inside) section.append(line).append("\n");
  });
  while (section.size() >= 2 && section.ends_with("\n\n")) section.pop_back();
  return section;
}

std::string WithoutPictures(std::string_view markdown) {
  std::string result;
  bool lastBlank = false;
  ForEachLine(markdown, [&](std::string_view line) {
    const bool picture = line.starts_with("![") && line.ends_with(")") && line.find("](") != std::string_view::npos;
    if (picture) return;
    const bool blank = line.find_first_not_of(" \r") == std::string_view::npos;
    // Every run of blank lines shrinks to one, including runs that pictures did not leave.
    if (blank && lastBlank) return;
    lastBlank = blank;
    result.append(line).append("\n");
  });
  return result;
}

namespace {

// Several object names share one section; an entry added here needs the 30 in the array type
// raised with it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 30> kSections{{
    {"FormMain", "Start card, projects and setup"},
    {"CardManuel", "Start card, projects and setup"},
    {"FormSelectDir", "Start card, projects and setup"},
    {"FormEditSetup", "Start card, projects and setup"},
    {"FormEditProject", "Summary"},
    {"FormPHPCodeImportMain", "Import window"},
    {"FormProject", "Summary"},
    {"TabSummary", "Summary"},
    {"TabData", "Data tab"},
    {"FormProjectData", "Data tab"},
    {"FormDetails", "Data tab"},
    {"FormFilter", "Data tab"},
    {"FormCodeFileViewer", "Code viewer"},
    {"FormCodeTokenizer", "Code viewer"},
    {"FormValidate", "Validation"},
    {"TabValidationResult", "Validation results"},
    {"FormValidateResult", "Validation results"},
    {"TabCodeRules", "Code rules"},
    {"FormValidateConfig", "Code rules"},
    {"FormEditValidateConfig", "Code rules"},
    {"TabStructureConfig", "Node structure"},
    {"TabProjectStructure", "Node structure"},
    {"FormProjectStructure", "Node structure"},
    {"FormProjectStructureConfig", "Node structure"},
    {"FormProjectStructureExample", "Node structure"},
    {"FormFileParamEdit", "Node structure"},
    {"FormObjectViewer", "Object viewer"},
    {"FormDpcGraph", "Object viewer"},
    {"FormDpcViewer", "Object viewer"},
    {"FormWhereUsed", "Object viewer"},
}};

}  // namespace

const std::vector<std::string_view>& HelpSectionNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    for (const auto& [name, section] : kSections) all.push_back(name);
    return all;
  }();
  return names;
}

std::string_view HelpSectionOf(std::string_view objectName) {
  for (const auto& [name, section] : kSections)
    if (name == objectName) return section;
  return {};
}

}  // namespace vintrel
