// Parser, file level and declarations: namespaces, imports, define constants, classes,
// interfaces, traits, enums, properties, constants, modifiers, doc comments and function
// headers. Each case compares the whole model of a small file as a compact dump.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"

namespace {

using vintrel::TCSClassReference;
using vintrel::TCSFunction;
using vintrel::TCSUseSource;
using vintrel::test::DumpSpace;
using vintrel::test::ExpectModels;
using vintrel::test::ParsePhp;
using vintrel::test::TModelCase;
using vintrel::test::TParseResult;

// Checks what the parser builds from small PHP sources at file and declaration level. The table
// test hands each pair of source and expected dump to ExpectModels. In a dump, nesting follows
// indentation, and each @line:char is the 1-based place of a token. The other tests read single
// lists of the parsed space instead of a whole dump: imports with their kinds, the owner of each
// function, and the class references of one method. One more test parses an enum case that lacks
// its terminator, to show what survives a failed parse.
TEST(PHPCodeParserDeclarations, ModelOfSmallFiles) {
  // In the first case, extends resolves through the imports. U is the alias of Lib\Util, Base and
  // Thing match the last segment of their import, and the name Missing, matched by none, takes the
  // namespace App\Models; without a namespace the prefix is -global-. The tokens value counts the
  // declaration's tokens, so class A extends Base {} gives 6: class, A, extends, Base, { and }. A
  // body that is never closed gets no counts. The define case keeps only values that start as a
  // string, so LIMIT is dropped and JOIN keeps just 'a'.
  const TModelCase cases[] = {
      {"namespace, imports and the resolution of extends",
       R"php(<?php
namespace App\Models;
use Lib\Util as U;
use Lib\Base;
use \Other\Thing;
class A extends Base {}
class B extends U {}
class C extends Thing {}
class D extends Missing {})php",
       R"php(space ns=App\Models
  use Lib\Util name=Util alias=U @3:5
  use Lib\Base name=Base @4:5
  use \Other\Thing name=Thing @5:5
  class A @6:1 tokens=6 lines=1 extends=Lib\Base
  class B @7:1 tokens=6 lines=1 extends=Lib\Util
  class C @8:1 tokens=6 lines=1 extends=Other\Thing
  class D @9:1 tokens=6 lines=1 extends=App\Models\Missing
)php"},
      {"no namespace keeps -global-; qualified names after extends and implements are whole",
       R"php(<?php
class A extends \Lib\Base implements \Lib\I, J { }
class B extends Base {})php",
       R"php(space
  class A @2:1 tokens=16 lines=1 extends=Lib\Base
    implements \Lib\I
    implements J
  class B @3:1 tokens=6 lines=1 extends=-global-\Base
)php"},
      {"strict types, comments at file level, doc comment of a function, close tag",
       R"php(<?php declare(strict_types=1);
// line comment
# hash
/* block */
/** doc */
function f() {}
?>)php",
       R"php(space strict close@7:1
  comment // line comment @2:1
  comment # hash @3:1
  comment /* block */ @4:1
  function f @6:1 tokens=6 lines=2 doc=/** doc */
    scope
)php"},
      {"short open tag", R"php(<? function f() {})php",
       R"php(space shorttag
  function f @1:4 tokens=6 lines=1
    scope
)php"},
      {"readonly class: the modifiers before it all count", R"php(<?php final readonly class R {})php",
       R"php(space
  class R @1:22 tokens=6 lines=1 final readonly
)php"},
      {"abstract class with doc comment counts lines from the doc comment",
       R"php(<?php
/** doc */
abstract class A {
})php",
       R"php(space
  class A @3:10 tokens=5 lines=3 abstract doc=/** doc */
)php"},
      {"Foo::class is no declaration", R"php(<?php echo Foo::class;)php",
       R"php(space
)php"},
      {"define records only string values",
       R"php(<?php define('LIMIT', 10); define('MODE', 'x'); define('JOIN', 'a' . 'b');)php",
       R"php(space
  const MODE value=x @1:43
  const JOIN value=a @1:64
)php"},
      {"file constants: const lists at the top level, not imported constants",
       R"php(<?php namespace A; use const B\C; const V = '1.0', W = [1, 2]; function f() { return C; })php",
       R"php(space ns=A
  use B\C name=C @1:30
  const V value=1.0 @1:45
  const W value=[1,2] @1:56
  function f @1:64 tokens=9 lines=1
    return value @1:79 last@1:87
    scope surface=3 tokens=3
)php"},
      {"class constants: typed, several values, values kept whole",
       R"php(<?php class A { private const X = 5; const Y = 'a' . 'b'; PROTECTED const Z = 1; const string T = 'z'; })php",
       R"php(space
  class A @1:7 tokens=29 lines=1
    const X value=5 access=private hasaccess @1:35
    const Y value='a'.'b' access=public @1:48
    const Z value=1 access=protected hasaccess @1:79
    const T value=z access=public @1:99
)php"},
      {"class members: trait use, properties, methods with modifiers",
       R"php(<?php
class A {
  use T1;
  use \Lib\T2;
  const string Z = 'z';
  public ?int $x = [1, 2];
  private static $s = 'a';
  var $v;
  protected readonly \Foo\Bar $b;
  /** @var int */
  private int $d;
  // note
  final public static function f() {}
  /** abs */
  abstract protected function g(): static;
})php",
       R"php(space
  class A @2:1 tokens=69 lines=15
    const Z value=z access=public @5:20
    property $x @6:15 access=public type=?int default=[1,2]
    property $s @7:18 access=private default='a' static
    property $v @8:7 access=public var
    property $b @9:31 access=protected type=\Foo\Bar readonly
    property $d @11:15 access=private type=int doc=/** @var int */
    usetrait T1 @3:7
    usetrait \Lib\T2 @4:7
    comment // note @12:3
    function f @13:23 tokens=9 lines=1 hasaccess static final
      scope
    function g @15:22 tokens=8 lines=2 access=protected hasaccess abstract result=static doc=/** abs */
      scope
)php"},
      {"interface with extends list, constant, comment and method",
       R"php(<?php
interface I extends \A\B, C {
  const X = 1;
  // c
  function run();
})php",
       R"php(space
  interface I @2:1 tokens=21 lines=5 extends=\A\B extends=C
    const X value=1 access=public @3:13
    comment // c @4:3
    function run @5:3 tokens=5 lines=1
      scope
)php"},
      {"interface method with nullable result type has no body",
       R"php(<?php interface I { public function run(): ?int; })php",
       R"php(space
  interface I @1:7 tokens=13 lines=1
    function run @1:28 tokens=8 lines=1 hasaccess result=?int
      scope
)php"},
      {"trait resolves its trait imports",
       R"php(<?php
namespace N;
trait T {
  use U;
  public $p = "q";
  // c
  function m() {}
})php",
       R"php(space ns=N
  trait T @3:1 tokens=18 lines=6
    property $p @5:10 access=public default="q"
    usetrait U @4:7
    comment // c @6:3
    function m @7:3 tokens=6 lines=1
      scope
)php"},
      {"backed enum with cases, interfaces, trait and method",
       R"php(<?php
enum E: int implements I, J {
  use T;
  case A = 1;
  case B;
  // c
  public function label(): string { return 'x'; }
})php",
       R"php(space
  enum E @2:1 tokens=33 lines=7 backed type=int
    case A value=1 @4:3
    case B @5:3
    usetrait T @3:7
    implements I
    implements J
    comment // c @6:3
    function label @7:10 tokens=12 lines=1 hasaccess result=string
      return value @7:37 last@7:47
      scope surface=3 tokens=3
      string sqstr x @7:44
)php"},
      {"string-backed enum", R"php(<?php enum Suit: string { case Hearts = 'H'; })php",
       R"php(space
  enum Suit @1:7 tokens=11 lines=1 backed type=string
    case Hearts value=H @1:27
)php"},
      {"a type body without closing brace runs to the end with counts 0", R"php(<?php class A { public $x;)php",
       R"php(space
  class A @1:7
    property $x @1:24 access=public
)php"},
      {"token and line counts leave out comments; the body's count keeps doc comments",
       R"php(<?php
/** class doc */
class A {
  /** method doc */
  public function f() {
    // line comment
    /** inner doc */
    $a = 1;
  }
  // between
})php",
       R"php(space
  class A @3:1 tokens=15 lines=10 doc=/** class doc */
    comment // between @10:3
    function f @5:10 tokens=11 lines=6 hasaccess doc=/** method doc */
      scope surface=6 tokens=5
      var $a @8:5 last@8:11
      comment // line comment @6:5
)php"},
      {"anonymous class at file level does not swallow what follows",
       R"php(<?php
$x = new class { public $a; };
return new class($y) extends Migration implements I { public function up() {} };
function g() {})php",
       R"php(space
  function g @4:1 tokens=6 lines=1
    scope
  class @2:10 tokens=6 lines=1
    property $a @2:25 access=public
  class @3:12 tokens=17 lines=1 extends=-global-\Migration
    implements I
    function up @3:62 tokens=7 lines=1 hasaccess
      scope
)php"},
      {"modifiers before nullable, qualified and union types",
       R"php(<?php class A { private ?int $n = null; protected static \Foo\Bar $q; private int|string $u; })php",
       R"php(space
  class A @1:7 tokens=25 lines=1
    property $n @1:30 access=private type=?int default=null
    property $q @1:67 access=protected type=\Foo\Bar static
    property $u @1:90 access=private type=int|string
)php"},
      {"a property list: the next property shares the type", R"php(<?php class A { public int $a, $b; })php",
       R"php(space
  class A @1:7 tokens=10 lines=1
    property $a @1:28 access=public type=int
    property $b @1:32 access=public type=int
)php"},
      {"closure at file level, parameter types and defaults",
       R"php(<?php
$f = function ($a) use ($b) { return $a; };
function g(int|string $u, ?Foo $n, \A\B $q, array $r = array('x', 2), ...$rest): \A\B {})php",
       R"php(space
  function @2:6 tokens=13 lines=1 anon
    arg $a @2:16
    return var name=$a @2:31 last@2:40
    scope surface=3 tokens=3
    var $a @2:38 last@2:40
  function g @3:1 tokens=40 lines=1 result=\A\B
    arg $u @3:23 type=int|string
    arg $n @3:32 type=?Foo
    arg $q @3:41 type=\A\B
    arg $r @3:51 type=array default=array('x',2)
    arg $rest @3:74
    scope
)php"},
      {"nested brackets in defaults keep the later parameters",
       R"php(<?php function f($a = array(array(1), 2), $b = new Foo(1), $c = [[1, 2], [3]], $d = 0): int {})php",
       R"php(space
  function f @1:7 tokens=45 lines=1 result=int
    arg $a @1:18 default=array(array(1),2)
    arg $b @1:43 default=newFoo(1)
    arg $c @1:60 default=[[1,2],[3]]
    arg $d @1:80 default=0
    scope
    new -global-\Foo @1:43 last@1:57 var=$b
)php"},
      {"function returning by reference", R"php(<?php function &getRef() {})php",
       R"php(space
  function &getRef @1:7 tokens=7 lines=1
    scope
)php"},
      {"promoted constructor property",
       R"php(<?php class P { public function __construct(private readonly int $id = 0, protected $p, $plain) {} })php",
       R"php(space
  class P @1:7 tokens=22 lines=1
    function __construct @1:24 tokens=18 lines=1 hasaccess
      arg $id @1:66 type=int default=0 promoted readonly paccess=private
      arg $p @1:85 promoted paccess=protected
      arg $plain @1:89
      scope
)php"},
      {"promotion modifiers before nullable and union types",
       R"php(<?php class P { function __construct(private ?Foo $a, public int|string $b, readonly ?\X\Y $c, ?int $d) {} })php",
       R"php(space
  class P @1:7 tokens=32 lines=1
    function __construct @1:17 tokens=28 lines=1
      arg $a @1:51 type=?Foo promoted paccess=private
      arg $b @1:73 type=int|string promoted paccess=public
      arg $c @1:92 type=?\X\Y promoted readonly
      arg $d @1:101 type=?int
      scope
)php"},
      {"defaults with class constant and short array",
       R"php(<?php function f($a = self::LIMIT, $b = [1, 2], $c = -1, $d = 'x', $e = \Foo::BAR, $f = null) {})php",
       R"php(space
  function f @1:7 tokens=38 lines=1
    arg $a @1:18 default=self::LIMIT defaulttype=self
    arg $b @1:36 default=[1,2]
    arg $c @1:49 default=-1
    arg $d @1:58 default='x'
    arg $e @1:68 default=\Foo::BAR defaulttype=\Foo
    arg $f @1:84 default=null
    scope
)php"},
  };
  ExpectModels(cases);
}

// An enum case closed by } instead of ; fails the parse, but the space keeps everything read
// before the failure: the import, class K, and enum E with case A. Class L comes after the failure
// and is not in the dump. E shows no counts, since its body never closed.
TEST(PHPCodeParserDeclarations, EnumCaseWithoutTerminatorStopsTheBlockButKeepsWhatWasParsed) {
  const vintrel::test::TParseResult r = ParsePhp("<?php\nuse A\\B;\nclass K {}\nenum E { case A }\nclass L {}");
  ASSERT_TRUE(r.Failed);
  EXPECT_EQ(r.Error, "Unexpected end of enum case statement.");
  EXPECT_EQ(r.ErrorLineNr, 4);
  EXPECT_EQ(r.ErrorCharNr, 17u);
  EXPECT_EQ(DumpSpace(*r.Space),
            "space\n"
            "  use A\\B name=B @2:5\n"
            "  class K @3:1 tokens=4 lines=1\n"
            "  enum E @4:1\n"
            "    case A @4:10\n");
}

// Every imported name of a `use` statement is its own import, and function and constant
// imports are told apart: they do not stand for classes.
TEST(PHPCodeParserImports, ListsGroupsAndKinds) {
  // Two statements here list several names. One is a comma list. The other is a group in braces
  // whose names all take the prefix Lib\Node, and one name inside that group is a function import.
  const TParseResult r = ParsePhp(
      "<?php\nnamespace App;\nuse Lib\\A, Lib\\B as Bee;\nuse Lib\\Node\\{Expr, Stmt as S, function helper};\n"
      "use function Lib\\f;\nuse const Lib\\X;\nclass C {}\n");
  ASSERT_TRUE(r.Space);
  std::vector<std::string> imports;
  // Class imports have an empty Kind, so their entries start with a bare colon; function and const
  // imports carry their keyword.
  for (const TCSUseSource& use : r.Space->UseSourceList)
    imports.push_back(use.Kind + ":" + use.Path + (use.Alias.empty() ? "" : " as " + use.Alias));
  EXPECT_EQ(imports, (std::vector<std::string>{":Lib\\A", ":Lib\\B as Bee", ":Lib\\Node\\Expr", ":Lib\\Node\\Stmt as S",
                                               "function:Lib\\Node\\helper", "function:Lib\\f", "const:Lib\\X"}));
  // A name that starts with an alias resolves through it: S stands for Lib\Node\Stmt, and the rest
  // of the name, Echo_, is appended.
  EXPECT_EQ(r.Space->GetSoucePathByName("S\\Echo_"), "Lib\\Node\\Stmt\\Echo_");
  // The only match for f is the function import Lib\f, which is skipped for classes, so the name
  // falls back to the namespace App.
  EXPECT_EQ(r.Space->GetSoucePathByName("f"), "App\\f") << "a function import names no class";
}

// Closures, arrow functions and an anonymous class's methods inside a type belong to it; the
// owner does not leak to functions after the type.
TEST(PHPCodeParserOwners, FunctionsInsideATypeNameIt) {
  // Class A's method m holds a closure, an arrow function, and an anonymous class with method
  // inner. Trait T's method t holds a static arrow function, and free holds a closure.
  const TParseResult r = ParsePhp(
      "<?php\nclass A {\n  function m() {\n    $f = function (int $x) { return $x; };\n    $g = fn (B $b): C => $b;\n"
      "    return new class { public function inner(D $d) {} };\n  }\n}\n"
      "trait T { function t() { $h = static fn () => 1; } }\nfunction free() { $i = function () {}; }\n");
  ASSERT_TRUE(r.Space);
  std::vector<std::string> owners;
  // OwnerType and OwnerName run together after the @, so a closure inside class A reads
  // {closure}@CA, and a function without an owner ends in a bare @.
  for (const TCSFunction& f : r.Space->FunctionList)
    owners.push_back((f.IsAnonymous ? std::string("{closure}") : f.Name) + "@" + f.OwnerType + f.OwnerName);
  // Methods m and t are not in this list. Inner is, though it is a method of the anonymous class,
  // and it has A as its owner. Free and its closure name no owner.
  EXPECT_EQ(owners, (std::vector<std::string>{"{closure}@CA", "{closure}@CA", "inner@CA", "{closure}@TT", "free@",
                                              "{closure}@"}));
}

// Classes a body names other than by `new`: static members, instanceof and catch, resolved;
// self, static, parent, variables and `D::class` (only a name) name none.
TEST(PHPCodeParserClassReferences, StaticMembersInstanceofAndCatch) {
  // The second body line uses Stmt\Echo_, B, \C, D::class, self, static, parent and $x as
  // qualifiers, and only the first three count, as kind S. The instanceof line gives one N for E
  // and none for $x. Each name a catch lists becomes a K, including the bare \Throwable caught
  // without a variable.
  const TParseResult r = ParsePhp(
      "<?php\nnamespace App;\nuse Lib\\Node\\Stmt;\nclass A {\n  function m($x) {\n"
      "    Stmt\\Echo_::make(B::LIMIT, \\C::$count, D::class, self::X, static::y(), parent::z(), $x::W);\n"
      "    if ($x instanceof E || $x instanceof $x) {}\n"
      "    try {} catch (F | \\G\\H $e) {} catch (\\Throwable) {}\n  }\n}\n");
  ASSERT_TRUE(r.Space);
  // A is the only class, so index 0 is A, and its first function is m.
  ASSERT_EQ(r.Space->ClassList.Count(), 1);
  std::vector<std::string> references;
  for (const TCSClassReference& reference : r.Space->ClassList[0].FunctionList[0].Scope.ClassReferenceList)
    references.push_back(reference.Kind + ":" + reference.Name + "@" + std::to_string(reference.CharNr));
  // A leading backslash on a single name gives -global-, as \C and \Throwable show, while \G\H
  // keeps G\H. The unqualified names E and F take the namespace App.
  EXPECT_EQ(references,
            (std::vector<std::string>{"S:Lib\\Node\\Stmt\\Echo_@5", "S:App\\B@22", "S:-global-\\C@32", "N:App\\E@23",
                                      "K:App\\F@19", "K:G\\H@23", "K:-global-\\Throwable@42"}));
}

}  // namespace
