// Parser, function bodies: calls, object creation, conditions, loops, returns, ternaries,
// error handling, strings, variables, comments and the body metrics. Each case compares the
// whole model of a small file as a compact dump.
#include <gtest/gtest.h>

#include "ParserTestSupport.h"

namespace {

using vintrel::test::DumpSpace;
using vintrel::test::ExpectModels;
using vintrel::test::ParsePhp;
using vintrel::test::TModelCase;

// Runs a table of small function bodies through the parser and compares each model dump with its
// expected text. In the dumps a closure becomes a function of its own, marked anon and listed at
// the top level of the space. The variables and strings inside it are also listed in the enclosing
// function: in the chained-calls row, $v at 4:23 and 4:36 appears both in f and, as arg and var,
// in the closure. A static call keeps its statement's text with blanks removed, as
// line=$r=Foo::bar(1)+2; for Foo :: bar( 1 ).
TEST(PHPCodeParserBodies, ModelOfSmallFunctions) {
  // Each row is a title, a PHP source and the expected dump. Multi-line sources keep their line
  // breaks, so the line numbers in the dump count real lines. In the first row, function f @1:7
  // points at the word function, which follows the five characters of <?php and a blank.
  const TModelCase cases[] = {
      {"else if counts once, an else branch is a row of its own, blocks and nesting",
       R"php(<?php function f() { if ($a) { x(); } else if ($b) { y(); } else { z(); } })php",
       R"php(space
  function f @1:7 tokens=34 lines=1
    scope surface=40 tokens=28 open=3 maxopen=1 if=3 blocks=3 maxblock=5
    var $a @1:26 last@1:30
    var $b @1:48 last@1:52
    call x @1:32 last@1:34
    call y @1:54 last@1:56
    call z @1:68 last@1:70
    if @1:22 last@1:28 count=1 brackets
    if @1:44 last@1:50 count=1 brackets
    if @1:61 last@1:64 brackets
)php"},
      {"keywords after -> and :: are member names; a string ':' before ':' is no \"::\"",
       R"php(<?php function f($x) { $x->if; Foo::new(1); switch ($c) { case ':': return 2; } })php",
       R"php(space
  function f @1:7 tokens=29 lines=1
    arg $x @1:18
    return value @1:69 last@1:77
    scope surface=27 tokens=22 open=1 maxopen=1 switch=1 blocks=1 maxblock=6
    var $x @1:24 last@1:30
    var $c @1:53 last@1:57
    call new @1:32 last@1:42 method static line=<?phpfunctionf($x){$x->if;Foo::new(1);switch($c){case::return2;}}
)php"},
      {"foreach with brackets", R"php(<?php function f() { foreach ($items as $i) { } })php",
       R"php(space
  function f @1:7 tokens=14 lines=1
    scope surface=8 tokens=8 open=1 maxopen=1 foreach=1 blocks=1 maxblock=1
    var $items @1:31 last@1:45
    var $i @1:41 last@1:45
    loop foreach @1:22 last@1:43 count=1 brackets
)php"},
      {"do-while tail of a loop", R"php(<?php function f() { do { $i++; } while ($i < 10); })php",
       R"php(space
  function f @1:7 tokens=19 lines=1
    scope surface=16 tokens=13 open=1 maxopen=1 while=1 blocks=1 maxblock=4
    var $i @1:27 last@1:31
    var $i @1:42 last@1:50
    loop do_while @1:35 last@1:49 count=1 complexity=1
)php"},
      {"method, static and nested calls",
       R"php(<?php class A { function f() { $this->save($x); Foo::bar(); strlen(trim($s)); } })php",
       R"php(space
  class A @1:7 tokens=31 lines=1
    function f @1:17 tokens=27 lines=1
      scope surface=21 tokens=21
      var $x @1:44 last@1:47
      var $s @1:73 last@1:77
      call save @1:32 last@1:46 method intern
      call bar @1:49 last@1:58 method static line=<?phpclassA{functionf(){$this->save($x);Foo::bar();strlen(trim($s));}}
      call strlen @1:61 last@1:76 fcall
      call trim @1:68 last@1:75
)php"},
      {"chained, null-safe and parent calls, closures as arguments, object creation",
       R"php(<?php class A { function f() {
  $x = $a?->b()->c();
  parent::boot();
  array_map(function ($v) { return $v; }, $list);
  $this->repo = new Repo($x);
  $o = new \Lib\Obj;
  return new Foo();
} })php",
       R"php(space
  function @4:13 tokens=9 lines=1 anon
    arg $v @4:23
    return var name=$v @4:29 last@4:38
    scope surface=3 tokens=3
    var $v @4:36 last@4:38
  class A @1:7 tokens=67 lines=8
    function f @1:17 tokens=63 lines=8
      return expression @7:3 last@7:19 new fcall
      scope surface=49 tokens=57
      var $x @2:3 last@2:21
      var $a @2:8 last@2:21
      var $v @4:23 last@4:27
      var $v @4:36 last@4:38
      var $list @4:43 last@4:49
      var $x @5:26 last@5:29
      var $o @6:3 last@6:20
      call b @2:8 last@2:15 method nullsafe
      call c @2:8 last@2:20 method chained
      call boot @3:3 last@3:16 method static intern line=parent::boot();
      call array_map @4:3 last@4:48 anon
      new -global-\Repo @5:3 last@5:28
      new Lib\Obj @6:3 last@6:20 var=$o noparens
      new -global-\Foo @7:3 last@7:18
)php"},
      {"echo and print, error handling, ternaries, global, arrays, comments",
       R"php(<?php function f() {
  echo 'a', "b";
  print $x;
  try { throw new E('m'); } catch (E $e) { trigger_error('x'); } finally { }
  $y = $a ? 1 : 2;
  $z = foo($a) ? $b : ($c ? 1 : 2);
  global $g;
  $m[1][$k[2]] = $this->v;
  // done
})php",
       R"php(space
  function f @1:7 tokens=82 lines=10
    scope surface=89 tokens=76 open=3 maxopen=1 blocks=3 maxblock=8
    string sqstr a @2:8
    string dqstr b @2:13
    string sqstr m @4:21
    string sqstr x @4:58
    var $x @3:9 last@3:11
    var $e @4:38 last@4:42
    var $y @5:3 last@5:18
    var $a @5:8 last@5:18
    var $z @6:3 last@6:35
    var $a @6:12 last@6:35
    var $b @6:18 last@6:35
    var $c @6:24 last@6:35
    var $g @7:3 last@7:12 global
    var $m @8:3 last@8:14 array dim=2
    var $k @8:9 last@8:13 array dim=1
    call echo @2:3
    call print @3:3
    call foo @6:8 last@6:14
    new -global-\E @4:15 last@4:24
    error try @4:3
    error throw @4:9 last@4:25
    error catch @4:29
    error trigger_error @4:44 last@4:62
    error finally @4:66
    ternary $a?1:2; @5:11 count=1
    ternary $a)?$b:($c?1:2); @6:16 count=1
    ternary $c?1:2); @6:27 count=1
    comment // done @9:3
)php"},
      {"conditions and loops: complexity, count, brackets, elseif as an if",
       R"php(<?php function f() {
  if ($a = 1 + 2 . 'x') // c
  { }
  for ($i = 0; $i < count($l); $i++) x();
  while ($a && $b || !$c and $d) { }
  if (is_null($a)) y();
  elseif ($b) { }
  switch ($s) { case 1: break; }
})php",
       R"php(space
  function f @1:7 tokens=79 lines=9
    scope surface=79 tokens=73 open=4 maxopen=1 if=3 switch=1 for=1 while=1 blocks=4 maxblock=6
    string sqstr x @2:20
    var $a @2:7 last@3:3
    var $i @4:8 last@4:14
    var $i @4:16 last@4:30
    var $l @4:27 last@4:30
    var $i @4:32 last@4:41
    var $a @5:10 last@5:34
    var $b @5:16 last@5:34
    var $c @5:23 last@5:34
    var $d @5:30 last@5:34
    var $a @6:15 last@6:23
    var $b @7:11 last@7:15
    var $s @8:11 last@8:15
    call count @4:21 last@4:29
    call x @4:38 last@4:40
    call is_null @6:7 last@6:17
    call y @6:20 last@6:22
    if @2:3 last@2:23 count=1 complexity=3 assign num str brackets
    if @6:3 last@6:18 count=1 complexity=1
    if @7:3 last@7:13 count=1 brackets
    loop for @4:3 last@4:36 count=1 complexity=4 assign
    loop while @5:3 last@5:32 count=4 complexity=1 brackets
    comment // c @2:25
)php"},
      {"ternary conditions: the whole condition, not what the ternary binds tighter than",
       R"php(<?php function f() {
  $r = $a && $b || !$c ? 1 : 2;
  $s = ($n = g()) ? 'a' : 'b';
  return $x + 1 > $y . 'q' ? [$k, $v ? 1 : 0] : h($a and $b ? 1 : 2);
}
)php",
       R"php(space
  function f @1:7 tokens=63 lines=5
    return expression @4:3 last@4:69 num str fcall
    scope surface=57 tokens=57
    string sqstr a @3:21
    string sqstr b @3:27
    string sqstr q @4:24
    var $r @2:3 last@2:31
    var $a @2:8 last@2:31
    var $b @2:14 last@2:31
    var $c @2:21 last@2:31
    var $s @3:3 last@3:30
    var $n @3:9 last@3:30
    var $x @4:10 last@4:69
    var $y @4:19 last@4:69
    var $k @4:31 last@4:69
    var $v @4:35 last@4:69
    var $a @4:51 last@4:69
    var $b @4:58 last@4:69
    call g @3:14 last@3:16
    call h @4:49 last@4:68
    ternary $c?1:2; @2:24 count=3
    ternary ())?a:b; @3:19 count=1 assign
    ternary $y.q?[$k,$v?1:0]:h($aand$b?1:2); @4:28 count=1 num str
    ternary $v?1:0]:h($aand$b?1:2); @4:38 count=1
    ternary $b?1:2); @4:61 count=1
)php"},
      {"returns that compute are expressions; a lone variable is a variable; $this neither",
       R"php(<?php function f() {
  return $a === $b;
  return $x ? 1 : 2;
  return $x ?? 0;
  return $cb();
  return !$x;
  return $this;
  return $x /* kept */;
  return $o instanceof Foo;
}
)php",
       R"php(space
  function f @1:7 tokens=43 lines=10
    return expression @2:3 last@2:19
    return expression @3:3 last@3:20
    return expression @4:3 last@4:17
    return expression @5:3 last@5:15
    return expression @6:3 last@6:13
    return value name=$this @7:3 last@7:15
    return var name=$x @8:3 last@8:23
    return expression @9:3 last@9:27
    scope surface=38 tokens=37
    var $a @2:10 last@2:19
    var $b @2:17 last@2:19
    var $x @3:10 last@3:20
    var $x @4:10 last@4:17
    var $cb @5:10 last@5:15
    var $x @6:11 last@6:13
    var $x @8:10 last@8:23
    var $o @9:10 last@9:27
    ternary $x?1:2; @3:13 count=1
    comment /* kept */ @8:13
)php"},
      {"return statements",
       R"php(<?php function f() {
  return;
  return $a . 'x';
  return $x = 1;
  return $this->foo();
  return foo(1) + bar();
  return $x->y;
  return 5;
  return new Foo();
  return $a + 1;
  return function () { return 1; };
})php",
       R"php(space
  function f @1:7 tokens=64 lines=12
    return void @2:3
    return expression @3:3 last@3:18 str
    return expression @4:3 last@4:16 assign
    return expression @5:3 last@5:22 mcall
    return expression @6:3 last@6:24 num fcall
    return property name=$x @7:3 last@7:15
    return value @8:3 last@8:11
    return expression @9:3 last@9:19 new fcall
    return expression @10:3 last@10:16 num
    return expression @11:3 last@11:35 anon
    scope surface=51 tokens=58
    string sqstr x @3:15
    var $a @3:10 last@3:18
    var $x @4:10 last@4:16
    var $x @7:10 last@7:15
    var $a @10:10 last@10:16
    call foo @5:10 last@5:21 method intern
    call foo @6:10 last@6:15
    call bar @6:19 last@6:23
    new -global-\Foo @9:3 last@9:18
  function @11:10 tokens=8 lines=1 anon
    return value @11:24 last@11:32
    scope surface=3 tokens=3
)php"},
      {"metrics of nested blocks",
       R"php(<?php function f() {
  if ($a) {
    if ($b) { x(); }
  }
  while ($c) { y(); }
})php",
       R"php(space
  function f @1:7 tokens=32 lines=6
    scope surface=44 tokens=26 open=3 maxopen=2 if=2 while=1 blocks=2 maxblock=6
    var $a @2:7 last@2:11
    var $b @3:9 last@3:13
    var $c @5:10 last@5:14
    call x @3:15 last@3:17
    call y @5:16 last@5:18
    if @2:3 last@2:9 count=1 brackets
    if @3:5 last@3:11 count=1 brackets
    loop while @5:3 last@5:12 count=1 brackets
)php"},
      {"strings of every kind and nested closures in the body",
       R"php(<?php function f() {
  $s = 'a' . "b";
  $g = function () { $inner = 'c'; return function () { return $deep; }; };
})php",
       R"php(space
  function f @1:7 tokens=34 lines=4
    scope surface=10 tokens=28
    string sqstr a @2:8
    string dqstr b @2:14
    string sqstr c @3:31
    var $s @2:3 last@2:17
    var $g @3:3 last@3:20
    var $inner @3:22 last@3:34
    var $deep @3:64 last@3:69
  function @3:8 tokens=19 lines=1 anon
    return expression @3:36 last@3:72 anon
    scope surface=7 tokens=14
    string sqstr c @3:31
    var $inner @3:22 last@3:34
    var $deep @3:64 last@3:69
  function @3:43 tokens=8 lines=1 anon
    return var name=$deep @3:57 last@3:69
    scope surface=3 tokens=3
    var $deep @3:64 last@3:69
)php"},
      {"static call keeps its whole line without spaces",
       R"php(<?php function f() {
  $r = Foo :: bar( 1 ) + 2;
})php",
       R"php(space
  function f @1:7 tokens=17 lines=3
    scope surface=11 tokens=11
    var $r @2:3 last@2:27
    call bar @2:8 last@2:22 method static line=$r=Foo::bar(1)+2;
)php"},
      {"a call inside a condition and a closure in a return",
       R"php(<?php function f() {
  if (check(function () { return 1; })) { }
  return array_filter($l, function ($x) { return $x > 1; });
})php",
       R"php(space
  function f @1:7 tokens=40 lines=4
    return expression @3:3 last@3:60 anon fcall
    scope surface=17 tokens=34 open=1 maxopen=1 if=1 blocks=1 maxblock=1
    var $l @3:23 last@3:41
    var $x @3:37 last@3:41
    var $x @3:50 last@3:56
    call check @2:7 last@2:38 anon
    call array_filter @3:10 last@3:59 anon
    if @2:3 last@2:39 count=1 complexity=1 brackets
  function @2:13 tokens=8 lines=1 anon
    return value @2:27 last@2:35
    scope surface=3 tokens=3
  function @3:27 tokens=11 lines=1 anon
    arg $x @3:37
    return expression @3:43 last@3:56
    scope surface=5 tokens=5
    var $x @3:50 last@3:56
)php"},
  };
  ExpectModels(cases);
}

// Heredoc and nowdoc bodies are stored as strings of the enclosing function, typed heredoc and
// nowdoc. Line breaks in the value are written as CR LF, so the body text between <<<EOT and EOT
// becomes \r\ntext\r\n.
TEST(PHPCodeParserBodies, HeredocAndNowdocBodiesAreStrings) {
  const vintrel::test::TParseResult r =
      ParsePhp("<?php function f() {\n  $h = <<<EOT\ntext\nEOT;\n  $n = <<<'EOT'\nraw\nEOT;\n}\n");
  // A parse failure stops the test here and prints the parser's message.
  ASSERT_FALSE(r.Failed) << r.Error;
  // Only f is expected, so index 0 below is that function.
  ASSERT_EQ(r.Space->FunctionList.Count(), 1);
  const vintrel::TCSScope& scope = r.Space->FunctionList[0].Scope;
  // Exactly two strings: the heredoc, then the nowdoc, in source order.
  ASSERT_EQ(scope.StringList.Count(), 2);
  EXPECT_EQ(scope.StringList[0].Type_, "heredoc");
  EXPECT_EQ(scope.StringList[0].Value, "\r\ntext\r\n");
  EXPECT_EQ(scope.StringList[0].LineNr, 2u);
  EXPECT_EQ(scope.StringList[1].Type_, "nowdoc");
  // The nowdoc value is expected to start with the quote that follows <<<, then the line break.
  EXPECT_EQ(scope.StringList[1].Value, "'\r\nraw\r\n");
  // The heredoc's variable statement runs to the ";" after the closing identifier.
  ASSERT_EQ(scope.VarList.Count(), 2);
  EXPECT_EQ(scope.VarList[0].LastLineNr, 4u);
}

// A large body nested deep: its token surface (the sum of the tokens' brace depths) passes what
// 32 bits hold, and is counted in full.
TEST(PHPCodeParserBodies, TokenSurfaceOfADeepLargeBody) {
  // Braces opened inside the body, each one level deeper than the last.
  const int depth = 5000;
  std::string code = "<?php function f() {";
  for (int i = 0; i < depth; ++i) code += "{";
  // Each $a; is two tokens, so 440,000 statements give 880,000 tokens. At depth 5,001 they add
  // 880,000 × 5,001 = 4,400,880,000 to the surface, above 2^32 = 4,294,967,296.
  for (int i = 0; i < 440000; ++i) code += "$a;";
  // The closing braces balance the opening ones, so the body parses without error.
  for (int i = 0; i < depth; ++i) code += "}";
  code += "}";
  // About 1.33 million characters of source; the parse must succeed for the surface to be
  // measured.
  const vintrel::test::TParseResult r = ParsePhp(code);
  ASSERT_FALSE(r.Failed) << r.Error;
  // The first function of the space is f, the only one in the code.
  const vintrel::TCSFunction& f = *r.Space->FunctionList.begin();
  // 880,000 tokens of the statements at depth 5,001, plus the braces.
  EXPECT_GT(f.Scope.TokenSurface, std::int64_t{1} << 32);
}

}  // namespace
