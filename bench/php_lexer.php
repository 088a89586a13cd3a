<?php
// Times PHP's own lexer (token_get_all) over the files named in a list file, one per line.
// Prints the number of files, bytes, tokens, seconds and peak memory; with a number of runs as
// the second argument, the seconds are the best of them.
$files = array_values(array_filter(array_map('trim', file($argv[1]))));
$codes = [];
$bytes = 0;
foreach ($files as $f) {
    $c = file_get_contents($f);
    if ($c === false) continue;
    $codes[] = $c;
    $bytes += strlen($c);
}
$runs = max(1, (int)($argv[2] ?? 1));
$seconds = INF;
for ($run = 0; $run < $runs; $run++) {
    $tokens = 0;
    $t0 = hrtime(true);
    foreach ($codes as $c) {
        $tokens += count(token_get_all($c));
    }
    $seconds = min($seconds, (hrtime(true) - $t0) / 1e9);
}
printf("php_files=%d php_bytes=%d php_tokens=%d php_seconds=%.6f php_peak_mb=%.1f\n",
    count($codes), $bytes, $tokens, $seconds, memory_get_peak_usage(true) / 1048576);
