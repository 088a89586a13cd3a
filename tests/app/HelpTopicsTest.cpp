// The README sections F1 shows: cut out by heading, without pictures, and every window's
// section present in the README as it is.
#include "app/HelpTopics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vintrel {
namespace {

TEST(HelpTopics, SectionsAreCutAtTheNextHeadingOfTheSameOrAHigherLevel) {
  const std::string markdown =
      "# Tool\nintro\n## Desktop\n### Data tab\nrows\n#### Sorting\nclick\n### Code viewer\nlines\n"
      "```\n## not a heading in a fence\n```\nafter\n## Layout\nfolders\n";
  struct TCase {
    int Level;
    const char* Heading;
    const char* Section;
  };
  const TCase cases[] = {
      {3, "Data tab", "### Data tab\nrows\n#### Sorting\nclick\n"},  // a deeper heading belongs to it
      {3, "Code viewer", "### Code viewer\nlines\n```\n## not a heading in a fence\n```\nafter\n"},
      {2, "Desktop",
       "## Desktop\n### Data tab\nrows\n#### Sorting\nclick\n### Code viewer\nlines\n```\n## not a heading in a "
       "fence\n```\nafter\n"},
      {2, "Layout", "## Layout\nfolders\n"},  // up to the end
      {2, "Data tab", ""},                    // the heading is of another level
      {3, "Data", ""},                        // headings match whole
      {2, "not a heading in a fence", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Heading);
    EXPECT_EQ(MarkdownSection(markdown, c.Level, c.Heading), c.Section);
  }
  // Windows line ends and trailing blanks of the heading line.
  EXPECT_EQ(MarkdownSection("### Summary  \r\ntext\r\n", 3, "Summary"), "### Summary  \r\ntext\r\n");
}

TEST(HelpTopics, PicturesGoWithTheBlankLinesTheyLeave) {
  EXPECT_EQ(WithoutPictures("Text.\n\n![Start card](docs/a.png)\n\n![Setup](docs/b.png)\n\nMore ![inline](x.png) "
                            "text.\n"),
            "Text.\n\nMore ![inline](x.png) text.\n");
}

TEST(HelpTopics, EveryWindowsSectionIsInTheReadme) {
  std::ifstream in(std::string(VINTREL_SOURCE_DIR) + "/README.md", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const std::string desktop = MarkdownSection(text.str(), 2, "Desktop application");
  ASSERT_FALSE(desktop.empty());
  for (std::string_view name : HelpSectionNames()) {
    SCOPED_TRACE(std::string(name));
    const std::string section = MarkdownSection(desktop, 3, HelpSectionOf(name));
    EXPECT_GT(section.size(), 200u);
  }
  EXPECT_EQ(HelpSectionOf("ButtonStart"), "");
}

}  // namespace
}  // namespace vintrel
