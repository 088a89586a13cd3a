// PHP mixed with HTML: what the analysis reads of such a file when the project asks for it,
// and that every line and column keeps its place.
#include "analysis/PHPInlineHtml.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/PHPCodeStructure.h"
#include "analysis/PHPCodeToCSFileConverter.h"

namespace vintrel {
namespace {

TEST(PHPInlineHtmlTest, InlineHtmlIsBlankedInPlace) {
  struct TCase {
    const char* Label;
    const char* Text;
    const char* Expected;
  };
  const TCase cases[] = {
      {"no inline HTML: unchanged", "<?php\nclass A {}\n", "<?php\nclass A {}\n"},
      {"a closing tag at the end stays", "<?php\nclass A {}\n?>\n", "<?php\nclass A {}\n?>\n"},
      {"HTML between two PHP parts", "<?php if ($a): ?><b>x</b><?php endif; ?>\n",
       "<?php if ($a): ;               endif; ?>\n"},
      {"line breaks of the HTML stay", "<?php f(); ?>\n<p>\n</p>\n<?= $x ?>\n",
       "<?php f(); ; \n   \n    \n    $x ?>\n"},
      {"HTML before the first tag", "<html>\n<?php g();\n", "      \n<?php g();\n"},
      {"a closing tag in a string stays", "<?php $s = '?>'; ?>x", "<?php $s = '?>'; ;  "},
      {"a one-line comment ends at a closing tag", "<?php // note ?>x<?php h();", "<?php // note ;        h();"},
      {"a block comment does not", "<?php /* ?> */ ?>x", "<?php /* ?> */ ;  "},
      {"a heredoc is passed over", "<?php $t = <<<EOT\n?>\nEOT;\n?>y", "<?php $t = <<<EOT\n?>\nEOT;\n;  "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string code = CodeWithoutInlineHtml(c.Text);
    EXPECT_EQ(code, c.Expected);
    EXPECT_EQ(code.size(), std::string(c.Text).size());
  }
}

// A template with a class and HTML after its closing tag: refused as it stands, analysed with
// its declarations at their places once the HTML is passed over.
TEST(PHPInlineHtmlTest, ATemplateIsAnalysedWithItsDeclarations) {
  const std::string text =
      "<?php\nclass View\n{\n    public function title(): string\n    {\n        return 'x';\n    }\n}\n"
      "?>\n<h1><?= (new View())->title() ?></h1>\n<?php if (true): ?>\n<p>yes</p>\n<?php endif; ?>\n";
  TPHPCodeToCSFileConverter analysis;
  TCSFile asItStands;
  analysis.ExecuteText(asItStands, "/view.php", text);
  EXPECT_EQ(asItStands.ErrorMsg, "close tag found before end of file");
  TCSFile mixed;
  mixed.Filename = "/view.php";
  mixed.Content = text;
  analysis.Execute(mixed, CodeWithoutInlineHtml(text));
  EXPECT_EQ(mixed.ErrorMsg, "");
  ASSERT_EQ(mixed.SpaceList.Count(), 1);
  ASSERT_EQ(mixed.SpaceList[0].ClassList.Count(), 1);
  const TCSClass& view = mixed.SpaceList[0].ClassList[0];
  EXPECT_EQ(view.Name, "View");
  EXPECT_EQ(view.LineNr, 2U);
  ASSERT_EQ(view.FunctionList.Count(), 1);
  EXPECT_EQ(view.FunctionList[0].LineNr, 4U);
}

}  // namespace
}  // namespace vintrel
