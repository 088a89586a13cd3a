// Name templates: splitting into parameters and value references, matching actual names with
// captured values (PCRE2, not anchored, no empty match), hostile patterns, and the checks of a
// template before the editor stores it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/DataSetNodeDef.h"
#include "structure/FileNameMatcher.h"
#include "structure/FileNameParser.h"
#include "structure/NodeNameValidator.h"

namespace vintrel {
namespace {

// Params and Values keep template order, duplicates and empty names. ErrorCharNr is the 1-based
// position of the offending bracket, or 0 without an error. In "[a" it is 1, the unclosed '['. In
// "a]" it is 2, the stray ']'. In "[a[b]]" it is 3, the second '['. In "[a]{b" it is 4, the '{'.
TEST(FileNameParser, SplitsParametersAndValueReferences) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Params, Values;
    std::uint32_t ErrorCharNr;
    const char* Error;
  } cases[] = {
      {"[name]Controller.php", {"name"}, {}, 0, ""},
      {"[a]_[b]{c}", {"a", "b"}, {"c"}, 0, ""},
      {"[a][a][]", {"a", "a", ""}, {}, 0, ""},
      {"[a{b]c}", {"a{b"}, {"b]c"}, 0, ""},  // the two kinds are read independently
      {"[a", {}, {}, 1, "Vorige [ is nog niet gesloten"},
      {"a]", {}, {}, 2, "Er is geen [ actief"},
      {"[a[b]]", {}, {}, 3, "Vorige [ is nog niet gesloten"},
      {"[a]{b", {"a"}, {}, 4, "Vorige { is nog niet gesloten"},
      {"plain.php", {}, {}, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TFileNameParserResult r;
    TFileNameParser().Execute(c.Text, r);
    EXPECT_EQ(r.ErrorMsg, c.Error);
    EXPECT_EQ(r.ErrorCharNr, c.ErrorCharNr);
    // The report explains the two Dutch messages in English and leaves the message as it is.
    const std::string explained = ExplainTemplateError(r.ErrorMsg);
    EXPECT_EQ(explained.substr(0, r.ErrorMsg.size()), r.ErrorMsg);
    EXPECT_EQ(explained.size() > r.ErrorMsg.size(), *c.Error != '\0');
    // The lists are compared only for templates that parse.
    if (*c.Error == '\0') {
      EXPECT_EQ(r.Params, c.Params);
      EXPECT_EQ(r.Values, c.Values);
    }
  }
}

// "kind" uses a value list, so [kind] captures only "model" or "view". The other three parameters
// take any text. Captures come out in template order, for example a=foo and then b=bar for
// "foo_bar".
TEST(FileNameMatcher, MatchesAndCapturesInTemplateOrder) {
  TNodeParamList params;
  params.Add("name", false, {});
  params.Add("kind", true, {"model", "view"});
  params.Add("a", false, {});
  params.Add("b", false, {});
  struct TCase {
    const char* Name;
    const char* Template;
    bool Matches;
    std::vector<std::pair<std::string, std::string>> Captured;
  } cases[] = {
      {"UserController.php", "[name]Controller.php", true, {{"name", "User"}}},
      {"XUserController.phpx", "[name]Controller.php", true, {{"name", "XUser"}}},  // not anchored
      {"view.php", "[kind].php", true, {{"kind", "view"}}},
      {"controller.php", "[kind].php", false, {}},
      {"index.php", "index.php", true, {}},
      {"Index.php", "index.php", false, {}},  // letter case counts
      // A template without placeholders is a pattern as well: not anchored, "." any character.
      {"old_index.php.bak", "index.php", true, {}},
      {"index_php", "index.php", true, {}},
      {"BillingX", "Billing", true, {}},
      {"index.php", "^index\\.php$", true, {}},
      {"xindex.php", "^index\\.php$", false, {}},
      {"index_php", "^index\\.php$", false, {}},
      {"Cart.php", "^(Cart|Order)\\.php$", true, {}},
      {"foo_bar", "[a]_[b]", true, {{"a", "foo"}, {"b", "bar"}}},
      {"anything", "[*]", true, {{"*", "anything"}}},
      {"Ax.php", "[missing].php", false, {}},  // a parameter without a row never matches
      {"a.php", "[a", false, {}},              // nor does a template that does not parse
  };
  // One matcher is reused for every case. LastError stays empty even for a non-match or an
  // unparsable template, because those are not errors.
  TFileNameMatcher matcher;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + " ~ " + c.Template);
    TNodeValueList values;
    EXPECT_EQ(matcher.Execute(c.Name, c.Template, values, params), c.Matches);
    std::vector<std::pair<std::string, std::string>> captured;
    for (int i = 0; i < values.GetCount(); ++i) captured.emplace_back(values.Get(i).ParamName, values.Get(i).Value);
    // Captures are compared only on a match.
    if (c.Matches) {
      EXPECT_EQ(captured, c.Captured);
    }
    EXPECT_EQ(matcher.LastError(), "");
  }
}

// PatternError is static. It returns a description for an invalid pattern and an empty string for
// a valid one.
TEST(FileNameMatcher, HostilePatternsMatchNothingAndSayWhy) {
  TNodeParamList params;
  TFileNameMatcher matcher;
  TNodeValueList values;
  // Not a valid pattern once the placeholders are replaced.
  EXPECT_FALSE(matcher.Execute("a(b", "[*](", values, params));
  EXPECT_NE(matcher.LastError().find("missing closing parenthesis"), std::string::npos) << matcher.LastError();
  EXPECT_NE(TFileNameMatcher::PatternError("(\\w+)("), "");
  EXPECT_EQ(TFileNameMatcher::PatternError("(\\w+)Controller\\.php"), "");
  // Catastrophic backtracking stops at the match limit instead of hanging.
  const std::string name(40, 'a');
  // Forty 'a's followed by '!' against the nested quantifier (a+)+$ force exponential
  // backtracking. The match limit makes Execute give up with false and a non-empty LastError.
  EXPECT_FALSE(matcher.Execute(name + "!", "[*](a+)+$", values, params));
  EXPECT_NE(matcher.LastError(), "");
  // An empty match does not count.
  EXPECT_FALSE(matcher.Execute("x", "[*]{0}", values, params));
  // A template without placeholders that is no valid pattern matches nothing, not even itself.
  EXPECT_FALSE(matcher.Execute("a(b", "a(b", values, params));
  // "a(b" is compiled as a pattern even without placeholders, so the unbalanced parenthesis is
  // reported and the name does not match.
  EXPECT_NE(matcher.LastError().find("missing closing parenthesis"), std::string::npos) << matcher.LastError();
}

// Names put into a template for a value reference ({dir}, {module}) are literal text.
TEST(FileNameMatcher, QuotedTextMatchesItselfOnly) {
  // QuoteLiteral escapes the text so that metacharacters match only themselves. "a\\E(" contains
  // the PCRE2 quote end \E. "^$|" must not match an empty name, as the unquoted pattern would.
  struct TCase {
    const char* Text;
    const char* Name;
    bool Matches;
  } cases[] = {
      {"c++", "c++", true},
      {"c++", "cc", false},
      {"a.b", "a.b", true},
      {"a.b", "aXb", false},
      {"x[y]{z}", "x[y]{z}", true},
      {"Stra\xc3\x9f"
       "e",
       "Stra\xc3\x9f"
       "e",
       true},
      {"a\\E(", "a\\E(", true},
      {"^$|", "^$|", true},
      {"^$|", "", false},
  };
  // An empty parameter list is enough because quoted text has no placeholders.
  TNodeParamList params;
  TFileNameMatcher matcher;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " ~ " + c.Name);
    TNodeValueList values;
    EXPECT_EQ(matcher.Execute(c.Name, TFileNameMatcher::QuoteLiteral(c.Text), values, params), c.Matches);
    EXPECT_EQ(matcher.LastError(), "");
  }
}

// The root row is built by hand with Append, fields and Post, then RefreshTree so that AddNodeDef
// and GotoRecordById can use it. "module" gets the values "shop" and "admin", separated by CRLF.
// "name" and "part" take any text.
class NodeNameValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDefs.Append();
    FDefs.FieldByName("id").SetAsInteger(1);
    FDefs.FieldByName("parent_id").SetAsInteger(0);
    FDefs.FieldByName("node_type").SetAsString("dir");
    FDefs.FieldByName("name").SetAsString("root");
    FDefs.Post();
    FDefs.RefreshTree();
    AddParam("module", true, "shop\r\nadmin");
    AddParam("name", false, "");
    AddParam("part", false, "");
  }
  void AddParam(const std::string& name, bool useValues, const std::string& values) {
    FParams.Append();
    FParams.FieldByName("name").SetAsString(name);
    FParams.FieldByName("use_values").SetAsBoolean(useValues);
    FParams.FieldByName("values").SetAsString(values);
    FParams.Post();
  }
  // Adds an empty-named definition under the root and validates the candidate name for that row.
  // Succces must be true exactly when Msg is empty. Every call adds another row under the root.
  std::string Check(const std::string& type, const std::string& name, bool required = false) {
    const std::int64_t id = FDefs.AddNodeDef(type, 1, "");
    EXPECT_TRUE(FDefs.GotoRecordById(id));
    TNodeNameValidatorResult r;
    TNodeNameValidator(FDefs, FParams).Execute(name, required, r);
    EXPECT_EQ(r.Succces, r.Msg.empty());
    return r.Msg;
  }
  TDataSetNodeDef FDefs;
  TDataSetNodeParam FParams;
};

// A blank name of spaces counts as having no value. "class" rejects '.' and ' ', while "dir"
// accepts "a.b-c". "[module]_[name].php" passes because module uses a value list, which leaves
// name as the only wildcard. "src" clashes with the sibling added above.
TEST_F(NodeNameValidatorTest, MessagesInTheirOrder) {
  FDefs.AddNodeDef("dir", 1, "src");
  struct TCase {
    const char* Type;
    const char* Name;
    bool Required;
    const char* Msg;
  } cases[] = {
      {"dir", "  ", false, "Name has no value."},
      {"class", "1User", false, "Name can't start with a number."},
      {"class", "a.b", false, "Name contains not allowed char \".\"."},
      {"dir", "a.b-c", false, ""},
      {"class", "User Model", false, "Name contains not allowed char \" \"."},
      {"file", "[a", false, "Vorige [ is nog niet gesloten"},
      {"file", "[nope].php", false, "Param \"[nope]\" is not defined, click \"Add param\""},
      {"file", "[name].php", true, "Node can't be required; used param[name] is a wildcard "},
      {"file", "[*].php", true, "Node can't be required; used param[*] is a wildcard "},
      {"file", "[name]_[part].php", false,
       "The is already a param \"name\" that is a wildcard, there can only be one per filename."},
      {"file", "[module]_[name].php", false, ""},
      {"file", "{nope}Test.php", false, "Value \"{nope}\" is not defined, click \"Add param\""},
      {"file", "{dir}{file}{type}.php", false, ""},
      {"dir", "src", false, "Node with same name already exists"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Check(c.Type, c.Name, c.Required), c.Msg);
  }
}

}  // namespace
}  // namespace vintrel
