<?php
// The dependencies a snapshot should find, taken from nikic/PHP-Parser (Debian's php-parser):
//   php bench/dpc_truth.php ROOT [PREFIX]
// Walks every *.php file below ROOT (sorted; linked directories followed once each, so a link
// loop ends), and prints one TSV line per dependency on a user type:
//   KIND  OWNER  TARGET  FILE  LINE
// KIND is E (extends), I (implements), U (trait use), O (new), A (parameter type), R (return
// type of a method), P (property type, promoted constructor parameters included), and, inside
// the bodies of functions, methods and closures (not in parameter defaults or attributes), S (a
// class named by a static call, constant or property; `::class` is only its name), N
// (`instanceof`) and K (`catch`). OWNER is
// the innermost named class, interface, trait or enum around the construct (closures, arrow
// functions and anonymous classes are looked through; "" outside any), TARGET the resolved type
// name, both without a leading backslash. FILE is PREFIX + "/" + the path below ROOT. PHP's own
// classes are left out. Files the parser rejects are skipped and counted on stderr.

declare(strict_types=1);

foreach (['/usr/share/php/PhpParser/autoload.php', __DIR__ . '/../vendor/autoload.php'] as $autoload) {
    if (is_file($autoload)) {
        require_once $autoload;
        break;
    }
}
if (!class_exists(PhpParser\ParserFactory::class)) {
    fwrite(STDERR, "dpc_truth.php: PHP-Parser not found (Debian package php-parser)\n");
    exit(1);
}

use PhpParser\Node;
use PhpParser\NodeTraverser;
use PhpParser\NodeVisitor\NameResolver;
use PhpParser\NodeVisitorAbstract;
use PhpParser\ParserFactory;

if ($argc < 2 || $argc > 3 || !is_dir($argv[1])) {
    fwrite(STDERR, "usage: php bench/dpc_truth.php ROOT [PREFIX]\n");
    exit(2);
}
$root = rtrim($argv[1], '/');
if ($root === '') $root = '/';
$prefix = $argv[2] ?? '';

/** Paths of the *.php files below $dir relative to it, sorted per directory level. */
function phpFiles(string $dir, string $relative, array &$visited, array &$out): void
{
    $st = @stat($dir);
    if ($st === false) return;
    $key = $st['dev'] . ':' . $st['ino'];
    if (isset($visited[$key])) return; // read already: a link loop or a second link
    $visited[$key] = true;
    $names = @scandir($dir);
    if ($names === false) return;
    sort($names, SORT_STRING);
    foreach ($names as $name) {
        if ($name === '.' || $name === '..') continue;
        $path = $dir . '/' . $name;
        $rel = $relative === '' ? $name : $relative . '/' . $name;
        if (is_dir($path)) {
            phpFiles($path, $rel, $visited, $out);
        } elseif (is_file($path) && str_ends_with($name, '.php')) {
            $out[] = $rel;
        }
    }
}

/** Whether $name is one of PHP's own classes, interfaces, traits or enums. */
function isInternal(string $name): bool
{
    static $cache = [];
    $key = strtolower($name);
    if (!isset($cache[$key])) {
        $cache[$key] = (class_exists($name, false) || interface_exists($name, false)
                || trait_exists($name, false) || enum_exists($name, false))
            && (new ReflectionClass($name))->isInternal();
    }
    return $cache[$key];
}

final class DpcCollector extends NodeVisitorAbstract
{
    /** @var list<array{0:string,1:string,2:string,3:int}> kind, owner, target, line */
    public array $rows = [];
    /** @var list<Node\Stmt\ClassLike> class-likes around the current node, innermost last */
    private array $classes = [];
    /** Function-likes around the current node, and parameters and attributes (no body) within. */
    private int $functions = 0;
    private int $outsideBody = 0;

    public function beforeTraverse(array $nodes)
    {
        $this->rows = [];
        $this->classes = [];
        $this->functions = 0;
        $this->outsideBody = 0;
        return null;
    }

    private function inBody(): bool
    {
        return $this->functions > 0 && $this->outsideBody === 0;
    }

    /** The FQN of the innermost named class-like around the current node, "" if none. */
    private function owner(): string
    {
        for ($i = count($this->classes) - 1; $i >= 0; $i--) {
            $name = self::className($this->classes[$i]);
            if ($name !== null) return $name;
        }
        return '';
    }

    /** The named class-like directly around the current node: null inside an anonymous class. */
    private function directNamed(): ?Node\Stmt\ClassLike
    {
        $direct = end($this->classes);
        return $direct !== false && $direct->name !== null ? $direct : null;
    }

    private static function className(Node\Stmt\ClassLike $node): ?string
    {
        if ($node->name === null) return null;
        $fqn = isset($node->namespacedName) ? $node->namespacedName->toString() : $node->name->toString();
        return ltrim($fqn, '\\');
    }

    private function addName(string $kind, Node\Name $name, ?int $line = null): void
    {
        $target = ltrim($name->toString(), '\\');
        if ($target === '' || in_array(strtolower($target), ['self', 'static', 'parent'], true)) return;
        if (isInternal($target)) return;
        $this->rows[] = [$kind, $this->owner(), $target, $line ?? $name->getStartLine()];
    }

    /** A row per class-like member of a declared type. */
    private function addType(string $kind, ?Node $type): void
    {
        if ($type instanceof Node\Name) {
            $this->addName($kind, $type);
        } elseif ($type instanceof Node\NullableType) {
            $this->addType($kind, $type->type);
        } elseif ($type instanceof Node\UnionType || $type instanceof Node\IntersectionType) {
            foreach ($type->types as $member) $this->addType($kind, $member);
        }
        // Node\Identifier (int, string, null, mixed, static, ...) names no class.
    }

    public function enterNode(Node $node)
    {
        if ($node instanceof Node\Stmt\ClassLike) {
            // The declaration's own rows belong to it: pushed first.
            $this->classes[] = $node;
            $named = $node->name !== null;
            if ($node instanceof Node\Stmt\Class_ && $named && $node->extends !== null) {
                $this->addName('E', $node->extends);
            }
            if ($node instanceof Node\Stmt\Interface_) {
                foreach ($node->extends as $parent) $this->addName('E', $parent);
            }
            if (($node instanceof Node\Stmt\Class_ && $named) || $node instanceof Node\Stmt\Enum_) {
                foreach ($node->implements as $interface) $this->addName('I', $interface);
            }
        } elseif ($node instanceof Node\Stmt\TraitUse) {
            if ($this->directNamed() !== null) {
                foreach ($node->traits as $trait) $this->addName('U', $trait);
            }
        } elseif ($node instanceof Node\Expr\New_) {
            if ($node->class instanceof Node\Name) $this->addName('O', $node->class, $node->getStartLine());
        } elseif ($node instanceof Node\Param) {
            $this->addType('A', $node->type);
        } elseif ($node instanceof Node\Stmt\ClassMethod) {
            $class = $this->directNamed();
            if ($class !== null) {
                $this->addType('R', $node->returnType);
                if (($class instanceof Node\Stmt\Class_ || $class instanceof Node\Stmt\Trait_)
                    && $node->name->toLowerString() === '__construct') {
                    foreach ($node->params as $param) {
                        if ($param->flags !== 0) $this->addType('P', $param->type);
                    }
                }
            }
        } elseif ($node instanceof Node\Stmt\Property) {
            $class = $this->directNamed();
            if ($class instanceof Node\Stmt\Class_ || $class instanceof Node\Stmt\Trait_) {
                $this->addType('P', $node->type);
            }
        } elseif ($node instanceof Node\Expr\StaticCall || $node instanceof Node\Expr\ClassConstFetch
            || $node instanceof Node\Expr\StaticPropertyFetch) {
            // `X::class` is only the name: PHP does not load the class for it.
            $isName = $node instanceof Node\Expr\ClassConstFetch && $node->name instanceof Node\Identifier
                && $node->name->toLowerString() === 'class';
            if ($this->inBody() && !$isName && $node->class instanceof Node\Name) $this->addName('S', $node->class);
        } elseif ($node instanceof Node\Expr\Instanceof_) {
            if ($this->inBody() && $node->class instanceof Node\Name) $this->addName('N', $node->class);
        } elseif ($node instanceof Node\Stmt\Catch_) {
            if ($this->inBody()) {
                foreach ($node->types as $type) $this->addName('K', $type);
            }
        }
        if ($node instanceof Node\FunctionLike) $this->functions++;
        if ($node instanceof Node\Param || $node instanceof Node\AttributeGroup) $this->outsideBody++;
        return null;
    }

    public function leaveNode(Node $node)
    {
        if ($node instanceof Node\Stmt\ClassLike) array_pop($this->classes);
        if ($node instanceof Node\FunctionLike) $this->functions--;
        if ($node instanceof Node\Param || $node instanceof Node\AttributeGroup) $this->outsideBody--;
        return null;
    }
}

$factory = new ParserFactory();
$parser = method_exists($factory, 'createForNewestSupportedVersion')
    ? $factory->createForNewestSupportedVersion()
    : $factory->create(ParserFactory::PREFER_PHP7);
$collector = new DpcCollector();
$traverser = new NodeTraverser();
$traverser->addVisitor(new NameResolver());
$traverser->addVisitor($collector);

$files = [];
$visited = [];
phpFiles($root, '', $visited, $files);

$skipped = 0;
$out = fopen('php://stdout', 'w');
foreach ($files as $rel) {
    $code = @file_get_contents($root . '/' . $rel);
    if ($code === false) {
        $skipped++;
        continue;
    }
    try {
        $ast = $parser->parse($code);
    } catch (PhpParser\Error $e) {
        $skipped++;
        continue;
    }
    if ($ast === null) continue;
    $traverser->traverse($ast);
    $file = $prefix . '/' . $rel;
    $buffer = '';
    foreach ($collector->rows as [$kind, $owner, $target, $line]) {
        $buffer .= "$kind\t$owner\t$target\t$file\t$line\n";
    }
    fwrite($out, $buffer);
}
fclose($out);
if ($skipped > 0) fwrite(STDERR, "dpc_truth.php: $skipped file(s) skipped (parse errors or unreadable)\n");
