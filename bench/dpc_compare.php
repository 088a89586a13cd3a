<?php
// How many of the dependencies bench/dpc_truth.php found a snapshot's dpc table holds.
//   php bench/dpc_compare.php [--missed FILE] [--min-recall P] TRUTH.tsv SNAPSHOT.jsonl
// TRUTH.tsv is the output of dpc_truth.php (KIND OWNER TARGET FILE LINE), SNAPSHOT.jsonl the rows
// of `vintrel query` over dpc joined with file (dpc_type, object_namespace, object_name,
// dpc_object_namespace, dpc_object_name, file). A row matches on kind, owner and target (both
// case-insensitive) and file; each snapshot row matches at most one truth row. Prints per kind
// (E I U O A R P S N K) the truth rows, the matched ones, the recall and the snapshot's rows of the
// kind, then the total, then three counts of snapshot rows that cannot be right: dependencies
// naming no class, namespaces spelt below "-global-\", and an empty namespace (the global one
// is spelt "-global-"). --missed FILE writes the unmatched truth rows to FILE and examples of
// the wrong snapshot rows to stderr. --min-recall P makes the exit code 1 when a kind with truth
// rows has a recall below P percent or a wrong-row count is above 0.

declare(strict_types=1);

const KINDS = ['E', 'I', 'U', 'O', 'A', 'R', 'P', 'S', 'N', 'K'];
const EXAMPLES = 20;
// The words PHP reserves for types (and `list`): no class can have these names. Words such as
// `double`, `integer` or `resource` are no reserved words; a class may be named so
// (PhpParser\Node\Expr\Cast\Double).
const TYPE_KEYWORDS = ['int', 'float', 'string', 'bool', 'array', 'iterable', 'callable', 'object', 'mixed', 'void',
    'never', 'null', 'false', 'true', 'static', 'self', 'parent', 'list'];
const GLOBAL_NAMESPACE = '-global-';

function fail(string $message): never
{
    fwrite(STDERR, "dpc_compare.php: $message\n");
    exit(1);
}

$missedFile = null;
$minRecall = null;
$paths = [];
for ($i = 1; $i < $argc; $i++) {
    $arg = $argv[$i];
    if ($arg === '--missed' || $arg === '--min-recall') {
        if (!isset($argv[$i + 1])) fail("$arg needs a value");
        $value = $argv[++$i];
        if ($arg === '--missed') {
            $missedFile = $value;
        } else {
            if (!is_numeric($value)) fail("--min-recall needs a number, not '$value'");
            $minRecall = (float)$value;
        }
    } else {
        $paths[] = $arg;
    }
}
if (count($paths) !== 2) {
    fwrite(STDERR, "usage: php bench/dpc_compare.php [--missed FILE] [--min-recall P] TRUTH.tsv SNAPSHOT.jsonl\n");
    exit(2);
}
[$truthPath, $snapshotPath] = $paths;

function matchKey(string $kind, string $owner, string $target, string $file): string
{
    return $kind . "\t" . strtolower($owner) . "\t" . strtolower($target) . "\t" . $file;
}

function isGlobal(?string $namespace): bool
{
    return $namespace === null || $namespace === '' || $namespace === GLOBAL_NAMESPACE;
}

/** NAMESPACE\NAME, NAME in the global namespace, "" without a name. */
function fqn(?string $namespace, ?string $name): string
{
    if ($name === null || $name === '') return '';
    return isGlobal($namespace) ? $name : $namespace . '\\' . $name;
}

/** Why a snapshot row names no class, or null when its target looks like a class name. */
function namesNoClass(?string $namespace, ?string $name): ?string
{
    if ($name === null || $name === '') return 'empty name';
    if (in_array(strtolower($name), TYPE_KEYWORDS, true)) return 'type keyword';
    foreach ([$namespace ?? '', $name] as $text) {
        if (strpbrk($text, "|&<>[](){}, ?\$'") !== false) return 'type syntax';
    }
    return null;
}

function underGlobal(?string $namespace): bool
{
    return $namespace !== null && str_starts_with($namespace, GLOBAL_NAMESPACE . '\\');
}

// Truth rows, counted per key.
$truthHandle = @fopen($truthPath, 'r');
if ($truthHandle === false) fail("cannot read $truthPath");
$truthRows = [];      // list of [kind, line text, key]
$truthCount = [];     // key => count
while (($line = fgets($truthHandle)) !== false) {
    $line = rtrim($line, "\r\n");
    if ($line === '') continue;
    $fields = explode("\t", $line);
    if (count($fields) !== 5) fail("$truthPath: not KIND OWNER TARGET FILE LINE: $line");
    [$kind, $owner, $target, $file] = $fields;
    $key = matchKey($kind, $owner, $target, $file);
    $truthRows[] = [$kind, $line, $key];
    $truthCount[$key] = ($truthCount[$key] ?? 0) + 1;
}
fclose($truthHandle);

// Snapshot rows, counted per key, and the ones that cannot be right.
$snapshotHandle = @fopen($snapshotPath, 'r');
if ($snapshotHandle === false) fail("cannot read $snapshotPath");
$snapshotCount = [];
$rowsPerKind = [];
$noClass = [];
$globalPrefixed = [];
$emptyNamespace = [];
$lineNr = 0;
while (($line = fgets($snapshotHandle)) !== false) {
    $lineNr++;
    if (trim($line) === '') continue;
    $row = json_decode($line, true);
    if (!is_array($row)) fail("$snapshotPath:$lineNr: not a JSON object");
    $get = static fn (string $column): ?string => isset($row[$column]) ? (string)$row[$column] : null;
    $kind = $get('dpc_type') ?? '';
    $owner = fqn($get('object_namespace'), $get('object_name'));
    $target = fqn($get('dpc_object_namespace'), $get('dpc_object_name'));
    $key = matchKey($kind, $owner, $target, $get('file') ?? '');
    $snapshotCount[$key] = ($snapshotCount[$key] ?? 0) + 1;
    $rowsPerKind[$kind] = ($rowsPerKind[$kind] ?? 0) + 1;
    $text = rtrim($line, "\r\n");
    $reason = namesNoClass($get('dpc_object_namespace'), $get('dpc_object_name'));
    if ($reason !== null) $noClass[] = "$reason: $text";
    // The global namespace has one spelling, "-global-": an empty namespace is the other one.
    if (($get('dpc_object_namespace') ?? '') === '' || (($get('object_namespace') ?? '') === '' && ($get('object_name') ?? '') !== '')) {
        $emptyNamespace[] = $text;
    }
    if (underGlobal($get('dpc_object_namespace')) || underGlobal($get('object_namespace'))) {
        $globalPrefixed[] = $text;
    }
}
fclose($snapshotHandle);

// Each truth row takes one snapshot row of its key while there are any left.
$left = $snapshotCount;
$truthPerKind = array_fill_keys(KINDS, 0);
$foundPerKind = array_fill_keys(KINDS, 0);
$missed = [];
foreach ($truthRows as [$kind, $text, $key]) {
    $truthPerKind[$kind] = ($truthPerKind[$kind] ?? 0) + 1;
    $foundPerKind[$kind] ??= 0;
    if (($left[$key] ?? 0) > 0) {
        $left[$key]--;
        $foundPerKind[$kind]++;
    } else {
        $missed[] = $text;
    }
}

function recall(int $found, int $truth): float
{
    return $truth === 0 ? 100.0 : 100.0 * $found / $truth;
}

$belowMinimum = [];
foreach ($truthPerKind as $kind => $truth) {
    $found = $foundPerKind[$kind];
    $recall = recall($found, $truth);
    printf("%-5s  truth %7d  found %7d  recall %6.2f %%  snapshot rows %7d\n", $kind, $truth, $found, $recall,
        $rowsPerKind[$kind] ?? 0);
    if ($minRecall !== null && $truth > 0 && $recall < $minRecall) $belowMinimum[] = $kind;
}
$truthTotal = array_sum($truthPerKind);
$foundTotal = array_sum($foundPerKind);
printf("%-5s  truth %7d  found %7d  recall %6.2f %%  snapshot rows %7d\n", 'total', $truthTotal, $foundTotal,
    recall($foundTotal, $truthTotal), array_sum($rowsPerKind));
printf("rows naming no class: %d\n", count($noClass));
printf("rows under -global-\\: %d\n", count($globalPrefixed));
printf("rows with an empty namespace: %d\n", count($emptyNamespace));

if ($missedFile !== null) {
    if (@file_put_contents($missedFile, $missed === [] ? '' : implode("\n", $missed) . "\n") === false) {
        fail("cannot write $missedFile");
    }
    foreach (['rows naming no class' => $noClass, 'rows under -global-\\' => $globalPrefixed,
             'rows with an empty namespace' => $emptyNamespace] as $problem => $rows) {
        if ($rows === []) continue;
        fwrite(STDERR, "$problem, examples:\n");
        foreach (array_slice($rows, 0, EXAMPLES) as $row) fwrite(STDERR, "  $row\n");
    }
}

if ($minRecall !== null) {
    $failures = [];
    if ($belowMinimum !== []) $failures[] = 'recall below ' . $minRecall . ' % for ' . implode(' ', $belowMinimum);
    if ($noClass !== []) $failures[] = count($noClass) . ' row(s) naming no class';
    if ($globalPrefixed !== []) $failures[] = count($globalPrefixed) . ' row(s) under -global-\\';
    if ($emptyNamespace !== []) $failures[] = count($emptyNamespace) . ' row(s) with an empty namespace';
    if ($failures !== []) {
        fwrite(STDERR, 'dpc_compare.php: ' . implode('; ', $failures) . "\n");
        exit(1);
    }
}
exit(0);
