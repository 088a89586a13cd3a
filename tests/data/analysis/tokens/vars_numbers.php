<?php
$this->list($$a, $a_1);
list($x) = [-5, 1.2.3, 0x1F, 12.5];
$i = $j - 1 + $k-2 - -3;
Foo::class; self::X; null; TRUE;
