// The page wrapper of the HTML views: style sheet from the font, escaping of values.
#include <gtest/gtest.h>

#include <string>

#include "browse/HtmlBuilder.h"

namespace vintrel {
namespace {

TEST(HtmlBuilderTest, PageWrapsContentWithStyleSheetOfTheFont) {
  struct TCase {
    int Height;
    const char* Family;
    const char* BodySize;
    const char* H1Size;
  };
  // A font sized in points is stored with a negative height; the heading size follows |H - 2|.
  const TCase cases[] = {
      {-12, "Arial", "font-size:12px;font-family:Arial;", "font-size:14px;"},
      {16, "DejaVu Sans", "font-size:16px;font-family:DejaVu Sans;", "font-size:14px;"},
      {1, "x", "font-size:1px;font-family:x;", "font-size:1px;"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Family);
    const std::string page = THtmlBuilder().Execute("<p>body</p>", THtmlFont{c.Height, c.Family});
    EXPECT_EQ(page.rfind("<html><head><style>* {background-color:#fff;", 0), 0u);
    EXPECT_NE(page.find(std::string("* {background-color:#fff;") + c.BodySize + "}"), std::string::npos);
    EXPECT_NE(page.find(std::string("h1 {margin: 0; padding:0; ") + c.H1Size + "}"), std::string::npos);
    EXPECT_NE(page.find("pre,fieldset {border:1px solid #c0c0c0;padding:10px;font-family:"
                        "monospace;}fieldset { margin-bottom:5px;padding-top:15px }</style>"),
              std::string::npos);
    const std::string tail = "</style></head><body><p>body</p></body></html>";
    ASSERT_GE(page.size(), tail.size());
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
  }
}

TEST(HtmlBuilderTest, EscapeAndFamilyKeepMarkupOut) {
  EXPECT_EQ(THtmlBuilder::Escape("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&#39;");
  EXPECT_EQ(THtmlBuilder::Escape(""), "");
  EXPECT_EQ(THtmlBuilder::Escape("/var/www/shop"), "/var/www/shop");
  // A family name cannot end the declaration or the style element.
  EXPECT_EQ(THtmlBuilder::CssFamily("Sans;}</style><script>"), "Sans/stylescript");
  EXPECT_EQ(THtmlBuilder::CssFamily("Noto \"Sans\"\n"), "Noto Sans");
}

}  // namespace
}  // namespace vintrel
