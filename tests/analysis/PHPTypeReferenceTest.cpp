// The class-like names of written types, native and documented.
#include "analysis/PHPTypeReference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vintrel {
namespace {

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
      {"class-string<Foo>", {"Foo"}},
      {"non-empty-array<string, Foo>", {"Foo"}},
      {"array{id: int, item: Foo, note?: Bar}", {"Foo", "Bar"}},
      {"int<0, max>", {}},
      {"Foo::BAR|Baz::*", {}},
      {"'literal'|\"text\"|42|-1.5", {}},
      {"callable(Foo $x): Bar", {"Foo", "Bar"}},
      {"", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(ClassNamesOfType(c.Type), c.Names);
  }
}

TEST(PHPTypeReference, KindsOfWrittenTypes) {
  struct TCase {
    const char* Type;
    bool Keyword, ClassName, Composite, Scalar, Anonymous;
  };
  const TCase cases[] = {
      {"Foo", false, true, false, false, false},
      {"\\Lib\\Foo", false, true, false, false, false},
      {"INT", true, false, false, true, false},
      {"?int", false, false, true, true, false},
      {"int|string|null", false, false, true, true, false},
      {"null", true, false, false, false, false},
      {"?Foo", false, false, true, false, false},
      {"array|Foo", false, false, true, false, true},
      {"class-string", true, false, false, false, false},
      {"\\", false, false, true, false, false},
      {"Lib\\", false, false, true, false, false},
      {"9Lives", false, false, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(IsTypeKeyword(c.Type), c.Keyword);
    EXPECT_EQ(IsClassNameReference(c.Type), c.ClassName);
    EXPECT_EQ(IsCompositeType(c.Type), c.Composite);
    EXPECT_EQ(IsScalarType(c.Type), c.Scalar);
    EXPECT_EQ(HasAnonymousTypePart(c.Type), c.Anonymous);
  }
}

}  // namespace
}  // namespace vintrel
