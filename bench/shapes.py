#!/usr/bin/env python3
"""Writes one PHP file per code shape into DIR/<shape>/a.php: each just under the analysis limit
of 150,000 characters (line breaks counted as two), each stressing one path of the analysis and
of the rows written after it (chained calls, deep nesting, long lists, many rows)."""
import os
import sys

SHAPES = {
    "trivial": "<?php\nclass A {}\n",
    "chain": "<?php\nclass A { function f($o) { return $o" + "->m()" * 29000 + "; } }\n",
    "nested_if": "<?php\nclass A { function f($a) { " + "if ($a) { " * 12000 + "$a++;" + " }" * 12000 + " } }\n",
    "foreach": "<?php\nclass A { function f($a) { " + "foreach ($a as $k => $v) { " * 5000 + " }" * 5000 + " } }\n",
    "ternary": "<?php\nclass A { function f($a) { return " + "$a ? 1 : (" * 13000 + "0" + ")" * 13000 + "; } }\n",
    "parens": "<?php\nclass A { function f() { return " + "(" * 70000 + "1" + ")" * 70000 + "; } }\n",
    "arrow": "<?php\nclass A { function f() { return " + "fn($x) => " * 14000 + "1; } }\n",
    "dims": "<?php\nclass A { function f($a) { return $a" + "[0]" * 45000 + "; } }\n",
    "props": "<?php\nclass A { function f($a) { return $a" + "->p" * 45000 + "; } }\n",
    "concat": "<?php\nclass A { function f() { return 'a'" + " . 'b'" * 24000 + "; } }\n",
    "array": "<?php\nclass A { const X = [" + ",".join(str(i) for i in range(25000)) + "]; }\n",
    "match": "<?php\nclass A { function f($a) { return match($a) {"
    + ",".join("%d => %d" % (i, i) for i in range(11000)) + "}; } }\n",
    "methods": "<?php\nclass A {\n" + "".join("function m%d($x) { return $x + %d; }\n" % (i, i) for i in range(3500)) + "}\n",
    "args": "<?php\nclass A { function f(" + ",".join("int $a%d = %d" % (i, i) for i in range(8300)) + ") {} }\n",
    "vars": "<?php\nclass A { function f() {\n"
    + "".join("$v%d = $v%d + 1;\n" % (i, i - 1 if i else 0) for i in range(6800)) + "} }\n",
    "calls": "<?php\nclass A { function f() {\n" + "".join("foo%d($a, $b);\n" % i for i in range(8300)) + "} }\n",
    "new": "<?php\nclass A { function f() {\n" + "".join("$x = new B%d();\n" % i for i in range(7800)) + "} }\n",
    "static": "<?php\nclass A { function f() {\n" + "".join("B%d::c(C::D);\n" % i for i in range(8000)) + "} }\n",
    "strings": "<?php\nclass A { function f() {\n" + "".join('$x = "a $y{$z} b";\n' for _ in range(7300)) + "} }\n",
    "comments": "<?php\nclass A {\n" + "".join("/** @param int $x */\n// c\n" for _ in range(5300)) + "}\n",
    "heredoc": "<?php\nclass A { function f($a) { return <<<EOT\n" + "line $a {$a->b} text\n" * 6000 + "EOT;\n } }\n",
    "uses": "<?php\nnamespace N;\n" + "".join("use A\\B\\C%d;\n" % i for i in range(9000)) + "class A {}\n",
    "instanceof": "<?php\nclass A { function f($a) {\n"
    + "".join("if ($a instanceof B%d) { return 1; }\n" % i for i in range(3500)) + "} }\n",
}

if len(sys.argv) != 2:
    sys.exit("usage: bench/shapes.py DIR")
for name, code in SHAPES.items():
    chars = len(code) + code.count("\n")
    assert chars < 150000, (name, chars)
    os.makedirs(os.path.join(sys.argv[1], name), exist_ok=True)
    with open(os.path.join(sys.argv[1], name, "a.php"), "w") as f:
        f.write(code)
    print(name)
