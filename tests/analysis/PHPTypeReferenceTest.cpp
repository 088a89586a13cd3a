// The class-like names of written types, native and documented.
#include "analysis/PHPTypeReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel {
namespace {

// Each row pairs a written type with the class names ClassNamesOfType must return, in the order
// they appear. `?`, `null`, scalars, pseudo-types, literals, constant references and integer
// ranges add no name. Generic arguments, array shapes and callable signatures are searched. A
// generic base counts only when it is not a keyword: `Collection<int, Foo>` gives Collection and
// Foo, but `array<int, Foo>` gives only Foo.
TEST(PHPTypeReference, ClassNamesOfWrittenTypes) {
  struct TCase {
    const char* Type;
    std::vector<std::string> Names;
  };
  const TCase cases[] = {
      {"Foo", {"Foo"}},
      {"\\Lib\\Foo", {"\\Lib\\Foo"}},
      {"?Foo", {"Foo"}},
      {"Foo|Bar\\Baz|null", {"Foo", "Bar\\Baz"}},
      {"A&B", {"A", "B"}},
      {"(A&B)|null", {"A", "B"}},
      {"int|string|false", {}},
      {"static|self|parent|$this|mixed|iterable|callable|void|never", {}},
      {"Foo[]", {"Foo"}},
      {"array<int, Foo>", {"Foo"}},
      {"list<Foo>|iterable<Bar>", {"Foo", "Bar"}},
      {"Collection<int, Foo>", {"Collection", "Foo"}},
      {"list<Foo>", {"Foo"}},
      {"array{id: int, item: Foo, note?: Bar}", {"Foo", "Bar"}},
      {"int<0, max>", {}},
      {"Foo::BAR|Baz::*", {}},
      {"'literal'|\"text\"|42|-1.5", {}},
      {"callable(Foo $x): Bar", {"Foo", "Bar"}},
      {"", {}},
  };
  for (const TCase& c : cases) {
    // Failures are labelled with the type text, so the failing row of the table can be found.
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(ClassNamesOfType(c.Type), c.Names);
  }
}

// `?int` is scalar but not a keyword, and `?Foo` is not a plain class name. `array|Foo` is the
// only row that has an anonymous part. Malformed names such as a lone backslash, a trailing
// backslash or a leading digit match none of the four predicates.
TEST(PHPTypeReference, KindsOfWrittenTypes) {
  struct TCase {
    const char* Type;
    bool Keyword, ClassName, Scalar, Anonymous;
  };
  const TCase cases[] = {
      {"Foo", false, true, false, false},
      {"\\Lib\\Foo", false, true, false, false},
      {"INT", true, false, true, false},
      {"?int", false, false, true, false},
      {"int|string|null", false, false, true, false},
      {"null", true, false, false, false},
      {"?Foo", false, false, false, false},
      {"array|Foo", false, false, false, true},
      {"class-string", false, false, false, false},
      {"\\", false, false, false, false},
      {"Lib\\", false, false, false, false},
      {"9Lives", false, false, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(IsTypeKeyword(c.Type), c.Keyword);
    EXPECT_EQ(IsClassNameReference(c.Type), c.ClassName);
    EXPECT_EQ(IsScalarType(c.Type), c.Scalar);
    EXPECT_EQ(HasAnonymousTypePart(c.Type), c.Anonymous);
  }
}

// Words that only doc comments use as types are class names in code (`Scalar`, `Callback`).
TEST(PHPTypeReference, DocumentationOnlyKeywords) {
  for (const char* word : {"scalar", "Callback", "resource", "number", "integer", "class-string"}) {
    SCOPED_TRACE(word);
    // A true second argument is needed before doc-comment words count as keywords; without it they
    // are ordinary names.
    EXPECT_TRUE(IsTypeKeyword(word, true));
    EXPECT_FALSE(IsTypeKeyword(word));
  }
  EXPECT_TRUE(IsClassNameReference("Scalar"));
  // The match ignores case, so `Scalar` is a class name in code and stops being one once
  // doc-comment keywords are on.
  EXPECT_FALSE(IsClassNameReference("Scalar", true));
  EXPECT_EQ(ClassNamesOfType("Scalar|Callback|null"), (std::vector<std::string>{"Scalar", "Callback"}));
  // With doc-comment keywords on, those words drop out. The arguments of doc-only generics such as
  // `class-string<Foo>` and `non-empty-array<string, Bar>` still yield their class names.
  EXPECT_EQ(ClassNamesOfType("scalar|callback|Foo", true), (std::vector<std::string>{"Foo"}));
  EXPECT_EQ(ClassNamesOfType("class-string<Foo>|non-empty-array<string, Bar>", true),
            (std::vector<std::string>{"Foo", "Bar"}));
}

}  // namespace
}  // namespace vintrel
