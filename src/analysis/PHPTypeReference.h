#pragma once
// Type references as PHP code writes them: which words are type keywords rather than class
// names, and the class-like names a declared or documented type is made of.
//
// A declared type may be a union (`A|B`), an intersection (`A&B`), a disjunctive normal form
// (`(A&B)|null`) or nullable (`?A`); a documented type may also be an array or generic form
// (`A[]`, `array<int, A>`, `Collection<int, A>`, `class-string<A>`, `array{key: A}`). Only the
// class-like names in it are dependencies.
#include <string>
#include <string_view>
#include <vector>

namespace vintrel {

/// True for the words that stand for a type in PHP code and can never name a class there:
/// the native types (`int`, `string`, `null`, `mixed`, `iterable`, `callable`, `static`, `self`,
/// `parent`, ...), the reserved words `list` and `class`, and `$this`. Compared without regard to
/// letter case. `documented` adds the forms only doc comments know: `integer`, `boolean`,
/// `double`, `resource`, `scalar`, `numeric`, `number`, `empty`, `callback`, `noreturn` and
/// every word with a "-" such as `class-string` or `non-empty-array` (in code these are class
/// names like any other: `Scalar`, `Number`).
bool IsTypeKeyword(std::string_view word, bool documented = false);

/// True when `text` is one name as a class reference writes it: words joined by "\" with or
/// without a leading "\" (`Foo`, `Lib\Foo`, `\Lib\Foo`), and no type keyword.
bool IsClassNameReference(std::string_view text, bool documented = false);

/// The class-like names of a declared type, or with `documented` of a doc-comment type, as
/// written (unresolved), in the order they stand: union, intersection, nullable and
/// parenthesised parts, array and generic forms (the generic's own name as well as its
/// arguments), array shapes (their values, not their keys). Type keywords, literals, variables,
/// class constants (`Foo::BAR`) and the bounds of an integer range are left out. A plain name
/// gives itself.
std::vector<std::string> ClassNamesOfType(std::string_view text, bool documented = false);

/// True when every part of a written type is one of the scalar types ("string", "bool",
/// "boolean", "int", "integer", "float", "array"), `null`, `false` or `true`, with at least one
/// scalar among them (`?int`, `int|string`, `string|null`).
bool IsScalarType(std::string_view text);

/// True when any part of a written type is one of the anonymous types "array", "object",
/// "mixed", "iterable" (`?array`, `array|Foo`).
bool HasAnonymousTypePart(std::string_view text);

}  // namespace vintrel
