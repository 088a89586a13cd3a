<?php
function &refFn(array $a = array(1, 2), $b = [3, 4], $c = self::X, int|string $d = -1): ?array
{
    global $config;
    $x = $a[0][1] ?? $b['k'];
    if ($x > 1 && $d != 2 || !$c) {
        echo "big";
    } elseif ($x = 3) {
        print 'three';
    } else {
        $x .= 'a' . "b";
    }
    foreach ($a as $k => $v) { $x += $v * 2; }
    for ($i = 0; $i < 10; $i++) { continue; }
    while (--$x) { break; }
    do { $x++; } while ($x < 5);
    switch ($x) { case 1: return null; default: break; }
    $f = function ($q) use ($x) { return $q + $x; };
    $g = fn($z) => $z * 2;
    return $x ? [$x] : null;
}
