<?php
function texts()
{
    $a = <<<EOT
Hello {$name}
  world
EOT;
    $b = <<<'RAW'
raw $text
RAW;
    $c = 'it\'s';
    $d = "quote \" inside";
    $e = '345';
    return $a . $b . $c . $d . $e;
}
