<?php
$a = <<<EOT
a $b
EOT;
$c = <<<'NOW'
raw
NOW;
$d = foo(<<<EOT
x
EOT, 1);
