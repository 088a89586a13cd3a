// The count columns of a small but complete project, table by table: every count the snapshot
// shows holds what its label says (namespaces, directories, files, classes, functions).
#include "snapshot/CountColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "snapshot/SnapshotImport.h"

namespace vintrel {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Fixture project with seven PHP files in two namespaces and one non-PHP file, sized so every
// count in the test below can be worked out by hand.
class CountColumnsTest : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so this check stops the
    // files from being written and the snapshot from being taken on a broken base.
    if (HasFatalFailure()) return;
    // Six lines, counted by newlines; the same way gives Item 14, Book 6, Priced 7, Named 6 and
    // Kind 7, which add up to Shop's 46.
    Write("src/Shop/Base.php", "<?php\nnamespace Shop;\n\nabstract class Base\n{\n}\n");
    // Item extends Base, implements Priced and uses Named, which gives its dependency_count of 3;
    // price() has two return statements, one inside the if.
    Write("src/Shop/Item.php",
          "<?php\nnamespace Shop;\n\nclass Item extends Base implements Priced\n{\n    use Named;\n"
          "    public function price(): int\n    {\n        if ($this->x) {\n            return 1;\n        }\n"
          "        return 2;\n    }\n}\n");
    // Book's only direct dependency is Item, yet its parent_count is 2 (Item, then Base through
    // Item), and its related count takes Item's 3.
    Write("src/Shop/Book.php", "<?php\nnamespace Shop;\n\nclass Book extends Item\n{\n}\n");
    // An interface method without a body: it gets a method row with 0 returns and counts as a
    // method of its file, but the file's token_surface stays 0.
    Write("src/Shop/Priced.php",
          "<?php\nnamespace Shop;\n\ninterface Priced\n{\n    public function price(): int;\n}\n");
    // A trait is counted in trait_count and not in class_count, so Shop's class_count is 3 (Base,
    // Item, Book).
    Write("src/Shop/Named.php", "<?php\nnamespace Shop;\n\ntrait Named\n{\n}\n");
    // An enum is counted only in enum_count.
    Write("src/Shop/Kind.php", "<?php\nnamespace Shop;\n\nenum Kind\n{\n    case Paper;\n}\n");
    // Twelve lines; one() and two() give Tools' function_count of 2, while the arrow function in
    // one() is left out of the file's function_count.
    Write("src/Tools/helpers.php",
          "<?php\nnamespace Tools;\n\nfunction one(): int\n{\n    $f = fn ($x) => $x;\n    return 1;\n}\n"
          "function two(\\Shop\\Book $b): \\Shop\\Item\n{\n    return new \\Shop\\Book();\n}\n");
    // Not a PHP file, so no count includes it; the expected dir rows are the three /src
    // directories only.
    Write("README.md", "# shop\n");
    // The snapshot is taken only after all files are written; the test body reads only the tables
    // it fills.
    Snapshot("");
  }
};

// /src adds up its subdirectories: 6 + 1 = 7 files, 46 + 12 = 58 lines, two namespaces, Tools' two
// functions and Shop's two price methods. The method rows share the name price, and the expected
// order is Item's (2 returns) before Priced's (0).
TEST_F(CountColumnsTest, EveryCountHoldsWhatItsLabelSays) {
  // Namespaces: files declaring them, their lines (6 + 14 + 6 + 7 + 6 + 7 in Shop) and what they
  // declare.
  EXPECT_EQ(Query("SELECT name, file_count, line_count, class_count, enum_count, interface_count, trait_count "
                  "FROM name_space ORDER BY name"),
            (TRows{{"Shop", "6", "46", "3", "1", "1", "1"}, {"Tools", "1", "12", "0", "0", "0", "0"}}));
  // Directories: the PHP files in them and below them.
  EXPECT_EQ(Query("SELECT name, file_count, line_count, namespace_count, function_count, method_count, class_count, "
                  "enum_count, interface_count, trait_count, size > 0, total_token_count > 0 FROM dir ORDER BY name"),
            (TRows{{"/src", "7", "58", "2", "2", "2", "3", "1", "1", "1", "1", "1"},
                   {"/src/Shop", "6", "46", "1", "0", "2", "3", "1", "1", "1", "1", "1"},
                   {"/src/Tools", "1", "12", "1", "2", "0", "0", "0", "0", "0", "1", "1"}}));
  // Files: their own functions (not the arrow function) and the token surface of their code.
  EXPECT_EQ(Query("SELECT name, function_count, method_count, token_surface > 0 FROM file ORDER BY name"),
            (TRows{{"/src/Shop/Base.php", "0", "0", "0"},
                   {"/src/Shop/Book.php", "0", "0", "0"},
                   {"/src/Shop/Item.php", "0", "1", "1"},
                   {"/src/Shop/Kind.php", "0", "0", "0"},
                   {"/src/Shop/Named.php", "0", "0", "0"},
                   {"/src/Shop/Priced.php", "0", "1", "0"},
                   {"/src/Tools/helpers.php", "2", "0", "1"}}));
  // Classes: parents in the snapshot; the related count sums the dependency counts of the other
  // types a type depends on (Item: Base 0 + Priced 0 + Named 0; Book: Item 3).
  EXPECT_EQ(Query("SELECT name, parent_count, dependency_count, related_dependency_count FROM class ORDER BY name"),
            (TRows{{"Base", "0", "0", "0"}, {"Book", "2", "1", "3"}, {"Item", "1", "3", "0"}}));
  // Functions and methods: their return statements.
  EXPECT_EQ(Query("SELECT name, return_statement_count FROM method ORDER BY name"),
            (TRows{{"price", "2"}, {"price", "0"}}));
  // The is_anonymous = 0 filter keeps only named functions in the result, so the arrow function in
  // one() does not appear.
  EXPECT_EQ(Query("SELECT name, return_statement_count FROM function WHERE is_anonymous = 0 ORDER BY name"),
            (TRows{{"one", "1"}, {"two", "1"}}));
}

// A small project with one of everything the snapshot records: every column of every table
// with rows holds a value in some row, except the columns listed with the reason why no row
// of this code can hold one.
class CompleteSnapshotTest : public test::TProjectSnapshotTest {
 protected:
  // Writes one example of each construct the snapshot records, in project code and in vendor code,
  // so that a column that stays constant points to code that cannot hold the value.
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    // Named extends Base, which is written after it, so resolving the parent cannot depend on the
    // order files are written in; make() returns static.
    Write("src/Shop/Contracts/Named.php",
          "<?php\nnamespace Shop\\Contracts;\n\n/** Something with a name. */\ninterface Named extends Base\n{\n"
          "    public function name(): string;\n    public static function make(int $id): static;\n}\n");
    // Returns a type that exists only in the vendor tree below.
    Write("src/Shop/Contracts/Base.php",
          "<?php\nnamespace Shop\\Contracts;\n\ninterface Base\n{\n    public function id(): \\Lib\\Money;\n}\n");
    // Trait that uses another trait and has a documented array property, with while, for, switch,
    // if, foreach and echo spread over a static and a non-static method.
    Write("src/Shop/Concerns/HasTags.php",
          "<?php\nnamespace Shop\\Concerns;\n\n/** Tags. */\ntrait HasTags\n{\n    use Counts;\n"
          "    /** @var string[] The tags. */\n    protected array $tags = [];\n\n"
          "    public function tags(): array\n    {\n        $n = 0;\n        while ($n < 3) {\n            ++$n;\n"
          "        }\n        for ($i = 0; $i < $n; $i++) {\n            $this->tags[] = $i;\n        }\n"
          "        switch ($n) {\n            case 1:\n                return [];\n        }\n"
          "        return $this->tags;\n    }\n\n"
          "    public static function of(array $tags): void\n    {\n        if ($tags) {\n"
          "            foreach ($tags as $t) {\n                echo $t;\n            }\n        }\n    }\n}\n");
    // A multi-line docblock on a typed property, and a nullable property whose type is a vendor
    // class.
    Write("src/Shop/Concerns/Counts.php",
          "<?php\nnamespace Shop\\Concerns;\n\ntrait Counts\n{\n    /**\n     * How many.\n     */\n    public int "
          "$count = 0;\n"
          "    public ?\\Lib\\Money $sum = null;\n}\n");
    // A string-backed enum that implements an interface and uses a trait, with cases, a ternary
    // and a static method returning static.
    Write("src/Shop/Kind.php",
          "<?php\nnamespace Shop;\n\nuse Shop\\Concerns\\HasTags;\nuse Shop\\Contracts\\Named;\n\n"
          "/** Kinds of things. */\nenum Kind: string implements Named\n{\n    use HasTags;\n\n"
          "    case Book = 'b';\n    case Pen = 'p';\n\n    public function name(): string\n    {\n"
          "        if ($this === self::Pen) {\n            return 'pen';\n        }\n"
          "        return $this === self::Book ? 'book' : 'pen';\n    }\n\n"
          "    public static function make(int $id): static\n    {\n        return self::Book;\n    }\n}\n");
    // Item gathers many constructs: strict_types, a constant, static and var properties,
    // constructor promotion with readonly, an abstract method, global, try/catch/throw, a
    // superglobal, a heredoc, a typed arrow function and a static call into vendor code.
    Write("src/Shop/Item.php",
          "<?php\ndeclare(strict_types=1);\n\nnamespace Shop;\n\nuse Lib\\Money;\nuse Shop\\Concerns\\HasTags;\n\n"
          "/**\n * An item.\n */\nabstract class Item implements Contracts\\Base\n{\n    use HasTags;\n\n"
          "    public const TAX = 19;\n    private static ?Item $last = null;\n    /** @var Money */\n    var $old;\n\n"
          "    /**\n     * @param Money $price The price.\n     * @return Money\n     */\n"
          "    public function __construct(protected readonly Money $price, private string $title = 'x')\n"
          "    {\n        // remember it\n        self::$last = $this;\n    }\n\n"
          "    abstract protected function kind(): Kind;\n\n"
          "    public function total(int $count): Money\n    {\n        global $rate;\n"
          "        if ($count > 0 && $rate) {\n            try {\n                return $this->price->times($count);\n"
          "            } catch (\\RuntimeException $e) {\n                throw new \\LogicException('no', 0, $e);\n"
          "            }\n        }\n        foreach ($_GET['x'] as $v) {\n            echo <<<TXT\n  $v\n  TXT;\n"
          "        }\n        $f = fn (Money $m): Money => $m;\n        return Money::zero();\n    }\n}\n");
    // A final class extends the abstract Item and implements kind() with an enum case as default
    // value; pages() reaches its only return through switch default.
    Write("src/Shop/Book.php",
          "<?php\nnamespace Shop;\n\nfinal class Book extends Item\n{\n    protected int $pages = 0;\n\n"
          "    /**\n     * The kind of a book.\n     */\n    protected function kind(Kind $kind = Kind::Book): Kind\n"
          "    {\n        return $kind;\n    }\n\n"
          "    private function pages(): int\n    {\n        $n = 0;\n        while ($n < 9) {\n            $n++;\n"
          "        }\n        for ($i = 0; $i < 2; $i++) {\n            $n--;\n        }\n        switch ($n) {\n"
          "            default:\n                return $n;\n        }\n    }\n}\n");
    // Global constant, documented functions with @param and @return, nested loops inside an if, a
    // break in a switch, and a closing ?> tag.
    Write("src/helpers.php",
          "<?php\nconst VERSION = '1.0';\n\n/**\n * Formats.\n *\n * @param int $cents The cents.\n */\n"
          "function format_cents(int $cents): string\n{\n    return $cents > 99 ? sprintf('%d', $cents) : '0';\n"
          "}\n\n/**\n * Money for a list.\n *\n * @return \\Lib\\Money\n */\nfunction money(array $list)\n{\n"
          "    $sum = new \\Lib\\Money();\n    if ($list && count($list) > 1) {\n        foreach ($list as $x) {\n"
          "            while ($x > 0) {\n                $x--;\n            }\n        }\n    }\n"
          "    for ($i = 0; $i < 2; $i++) {\n        switch ($i) {\n            case 1:\n                break;\n"
          "        }\n    }\n    return $sum;\n}\n?>\n");
    // Does not parse: extends has no parent name. The rest of the project is snapshotted alongside
    // it.
    Write("src/broken.php", "<?php\nclass Broken extends {\n}\n");
    // Vendor class whose times() and zero() are the methods that Item calls.
    Write("vendor/lib/Money.php",
          "<?php\nnamespace Lib;\n\nclass Money\n{\n    public function times(int $n): static\n    {\n"
          "        $vendorOnly = new static();\n        return $vendorOnly;\n    }\n\n"
          "    public static function zero(): self\n    {\n"
          "        return new self();\n    }\n}\n");
    // The rest of the kinds of code, once as project code and once as vendor code.
    for (const auto& [file, nameSpace] :
         {std::pair{"src/Extra/Everything.php", "Shop\\Extra"}, std::pair{"vendor/extra/Everything.php", "Lib\\Extra"}})
      Write(file, "<?php\nnamespace " + std::string(nameSpace) + ";\n\n" + kEverything);
    // Short open tag without "php".
    Write("src/short.php", "<?\nfunction short_tag(): int\n{\n    return 1;\n}\n");
    // The argument is the name of the folder the vendor files above were written to.
    Snapshot("vendor");
  }

  // Shared body written under two namespaces. SetUp can name it before this line because member
  // function bodies see every member of the class. It covers a global const, an interface, a
  // trait, an int-backed enum, a final readonly class, get/set-named methods, string
  // concatenation, a multi-line string, nullsafe calls, new on a variable, a closure and free
  // functions.
  static constexpr const char* kEverything = R"php(// shared helpers
const LIMIT = 10;

interface NamedInterface
{
    public function name(): string;
}

trait HasNameTrait
{
    /** @var int */
    private $uses = 0;
}

enum KindEnum: int implements NamedInterface
{
    case One = 1;

    public function name(): string
    {
        return 'one';
    }
}

final readonly class Everything implements NamedInterface
{
    use HasNameTrait;

    public function __construct(private string $label = 'x')
    {
    }

    public function name(): string
    {
        return $this->label;
    }

    /**
     * @param int $count How many.
     * @return int
     */
    final public function getCount($count)
    {
        if ($count = intval($count + 1) . 'x') {
            var_dump($count);
        }
        while ($count + 1 < LIMIT . '') {
            $count++;
        }
        $text = "first
second";
        $ok = preg_match('/a/', $text) ? $count + 1 : 'no';
        $ok = ($n = 2) ? $ok . 'a' : $n;
        $ok = $count + 1 > 2 . 'x' ? 1 : 0;
        $this->name()->trim()?->upper(array_map(fn ($x) => $x, []), strlen(trim($text)));
        return $count = $count + 1;
    }

    public function setParts(): mixed
    {
        $class = self::class;
        $made = new $class();
        try {
            return $made . 'x';
        } catch (\Throwable $e) {
            return new Everything();
        }
    }

    public function maker(\\Closure $done): ?object
    {
        return function () {
            return 1;
        };
    }
}

/**
 * @return int
 */
function getLimit(): int
{
    return LIMIT;
}

function setLimit(): mixed
{
    return null;
}
)php";
};

// For every table that has rows, each column except id is checked for at least one row whose value
// is neither null nor its type's empty value.
TEST_F(CompleteSnapshotTest, NoColumnIsTheSameInEveryRowUnlessTheCodeHasNoneOfIt) {
  // Filled in loop order (tables by name, then columns by ordinal position), which is the order
  // the expected list must follow.
  std::vector<std::string> constant;
  // DATABASE() is the connection's current database, so only this snapshot's tables are listed.
  for (const auto& table : Query("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                 "ORDER BY table_name")) {
    // An empty table would report every one of its columns as constant, so it is skipped.
    if (Query("SELECT COUNT(*) FROM `" + table[0] + "`")[0][0] == "0") continue;
    // ordinal_position gives the order in which columns were declared, which sets the order of the
    // node entries in the expected list.
    for (const auto& column : Query("SELECT column_name, data_type FROM information_schema.columns WHERE "
                                    "table_schema = DATABASE() AND table_name = '" +
                                    table[0] + "' AND column_name <> 'id' ORDER BY ordinal_position")) {
      // How long a file took depends on the machine, not on the code.
      if (table[0] == "file" && column[0] == "elapsed_milliseconds") continue;
      // data_type is the bare type name, such as char, varchar, text or int, without a length.
      const std::string& type = column[1];
      // Flags are char(1) "0"/"1": a flag never set is as constant as an empty text.
      const bool flag = type == "char";
      // Matches char, varchar and every text variant; a flag has both flag and text set, and flag
      // is checked first.
      const bool text = type.find("char") != std::string::npos || type.find("text") != std::string::npos;
      // Example: a char flag gives "`is_magic` NOT IN ('', '0')", a varchar gives NOT IN (''), and
      // an int gives NOT IN (0).
      const std::string test = "`" + column[0] + "` NOT IN (" + (flag ? "'', '0'" : text ? "''" : "0") + ")";
      // The test is 1 in a row that holds a real value; MAX over all rows is 1 if any row does. A
      // NULL column gives NULL in every row, and IFNULL turns that into 0, so an all-NULL column
      // also counts as constant.
      if (Query("SELECT IFNULL(MAX(" + test + "), 0) FROM `" + table[0] + "`")[0][0] == "0")
        constant.push_back(table[0] + "." + column[0]);
    }
  }
  // Must match in loop order: tables alphabetically, then columns by declaration order within each
  // table.
  EXPECT_EQ(constant, (std::vector<std::string>{
                          // A mark of the dependency step that nothing reads; not shown.
                          "class.dependency_done",
                          // Constants are never declared inside functions, and PHP refuses
                          // constants named like its magic constants.
                          "const.function_nr",
                          "const.is_magic",
                          "enum.dependency_done",
                          // Not filled by the import, and not shown.
                          "file.file_id",
                          "interface.dependency_done",
                          // PHP traits cannot implement interfaces.
                          "interface_implement.trait_id",
                          // The node tree of a project without a structure definition.
                          "node.__parent_ids",
                          "node.__rulename",
                          "node.sequence",
                          "node.is_required",
                          "node.__accept_all",
                          "node.description",
                          "node.dir_name",
                          "node.file_def_id",
                          "node.is_validated",
                          "node.is_valid",
                          "node.is_visible",
                          "node.has_visible_childs",
                          "node.is_unit",
                          // Not filled by the import, and not shown.
                          "project.project_id",
                          "summary.s_value",
                          "trait.dependency_done",
                      }));
}

}  // namespace
}  // namespace vintrel
