// Word splitting and the naming-style tests, the naming-convention test and the naming style
// the checks read from a stored code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/PHPCodeValidator.h"
#include "rules/PHPTypeName.h"

namespace vintrel {
namespace {

// A run of capitals splits into single letters when a capitalised word follows, so "XMLParser"
// gives X, M, L, Parser. Digits stay with the word before them ("Utf8"), and a leading digit is a
// word of its own ("2fa"). Underscores separate words and produce no empty words, even leading,
// doubled or trailing ones.
TEST(PHPTypeNameTest, SplitsIntoWords) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"XMLParser", {"X", "M", "L", "Parser"}},
      {"Utf8Reader", {"Utf8", "Reader"}},
      {"2fa", {"2", "fa"}},
      {"userName", {"user", "Name"}},
      {"user_name", {"user", "name"}},
      {"__user__name_", {"user", "name"}},
      {"USER_NAME", {"USER", "NAME"}},
      {"AppDomainOrders", {"App", "Domain", "Orders"}},
      {"", {}},
      {"_", {}},
  };
  for (const auto& [value, words] : cases) EXPECT_EQ(TPHPTypeName(value).Words(), words) << value;
}

// The styles overlap: "user" is both camelCase and snake_case, and "XML" both PascalCase and
// ALL_CAPS. Empty, hyphenated and non-ASCII names pass none of them.
TEST(PHPTypeNameTest, FormatTests) {
  struct TCase {
    const char* Name;
    bool Pascal, Camel, Snake, AllCaps;
  };
  const std::vector<TCase> cases = {
      {"user_name", false, false, true, false},  {"userName", false, true, false, false},
      {"USER_NAME", false, false, false, true},  {"user", false, true, true, false},
      {"User", true, false, false, false},       {"UserName2", true, false, false, false},
      {"App", true, false, false, false},        {"XMLParser", true, false, false, false},
      {"XML", true, false, false, true},         {"", false, false, false, false},
      {"user-name", false, false, false, false}, {"Ünter", false, false, false, false},
  };
  for (const TCase& c : cases) {
    const TPHPTypeName name(c.Name);
    EXPECT_EQ(name.IsValidPascalCase(), c.Pascal) << c.Name;
    EXPECT_EQ(name.IsValidCamelCase(), c.Camel) << c.Name;
    EXPECT_EQ(name.IsValidSnakeCase(), c.Snake) << c.Name;
    EXPECT_EQ(name.IsValidAllCaps(), c.AllCaps) << c.Name;
  }
}

// A name matches when its words equal the type's trailing words, possibly after a prefix.
// "lineRepository" and "myOrderLineRepository" pass, but "orderRepository", which skips Line, does
// not. The kind words Interface, Enum and Abstract are set aside unless they are the whole type.
TEST(PHPTypeNameTest, NameBasedOnType) {
  struct TCase {
    const char* Name;
    const char* Type;
    bool Based;
  };
  const std::vector<TCase> cases = {
      {"orderLineRepository", "OrderLineRepository", true},
      {"repository", "OrderLineRepository", true},
      {"lineRepository", "OrderLineRepository", true},
      {"myOrderLineRepository", "OrderLineRepository", true},
      {"repo", "OrderLineRepository", false},
      {"orderRepository", "OrderLineRepository", false},
      {"status", "Status", true},
      {"user", "User", true},
      {"customer", "User", false},
      {"", "User", false},
      {"io", "IOInterface", true},  // the kind words Interface, Enum and Abstract aside
      {"status", "StatusEnum", true},
      {"gateway", "AbstractGateway", true},
      {"interface", "Interface", true},
      {"abstract", "Abstract", true},
      {"handler", "LoggerInterface", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(TPHPCodeValidator::IsNameBasedOnType(c.Name, c.Type), c.Based) << c.Name;
}

}  // namespace
}  // namespace vintrel
