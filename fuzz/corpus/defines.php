<?php
define('MODE', 'x');
define('LIMIT', 10);
const TOP = 1;
echo Foo::class;
$x = $a - 1 + $b-2;
$y = 0x1F . 1.2.3;
function f() { return; }
