// The update of a snapshot on a real database: after a change of the project, an update must
// give the very rows a fresh snapshot of the same files gives, every table compared with its
// row ids and the ids its rows refer to replaced by natural keys (file name, node path, type
// name and position). Also: a stopped update keeps the previous snapshot, and an update
// without a snapshot to start from takes a full one.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProjectSnapshotFixture.h"
#include "db/TestServer.h"
#include "snapshot/CodeDbData.h"
#include "snapshot/DataBaseOwner.h"
#include "db/DataBase.h"
#include "snapshot/SnapshotImport.h"
#include "util/OperationEvents.h"

namespace vintrel {
namespace {

namespace fs = std::filesystem;
using TRows = std::vector<std::vector<std::string>>;

/// The fixture project: namespaces over several directories, classes that extend and use each
/// other, an interface, a trait, an enum, global functions with variables, a vendor
/// directory, a text file.
const std::map<std::string, std::string> kProject = {
    {"src/Shop/Product.php",
     "<?php\nnamespace App\\Shop;\n\nclass Product implements Priced\n{\n    use Named;\n    private int $price = 0;\n"
     "    public function price(): int\n    {\n        $total = $this->price;\n        return $total;\n    }\n}\n"},
    {"src/Shop/Priced.php",
     "<?php\nnamespace App\\Shop;\n\ninterface Priced\n{\n    public function price(): int;\n}\n"},
    {"src/Shop/Named.php",
     "<?php\nnamespace App\\Shop;\n\ntrait Named\n{\n    public string $name = '';\n    public function name(): "
     "string\n"
     "    {\n        return $this->name;\n    }\n}\n"},
    {"src/Shop/Cart.php",
     "<?php\nnamespace App\\Shop;\n\nclass Cart\n{\n    /** @var Product[] */\n    private array $items = [];\n"
     "    public function add(Product $product, int $count): ?Product\n    {\n        for ($i = 0; $i < $count; $i++) "
     "{\n"
     "            $this->items[] = $product;\n        }\n        if ($count > 3) {\n            return new Product();\n"
     "        }\n        return null;\n    }\n}\n"},
    {"src/Shop/Order.php",
     "<?php\nnamespace App\\Shop;\n\nclass Order extends Base\n{\n    public function cart(): Cart\n    {\n"
     "        $cart = new Cart();\n        return $cart;\n    }\n\n    public function status(Status $status): Status\n"
     "    {\n        return $status;\n    }\n}\n"},
    {"src/Shop/Status.php", "<?php\nnamespace App\\Shop;\n\nenum Status: string\n{\n    case Open = 'o';\n}\n"},
    {"src/util.php",
     "<?php\n\nfunction totalOf(array $values)\n{\n    global $rate;\n    $sum = 0;\n    foreach ($values as $value) "
     "{\n"
     "        $sum += $value * $rate;\n    }\n    echo \"sum $sum\";\n    return $sum;\n}\n"},
    {"lib/Money.php",
     "<?php\nnamespace Lib;\n\nclass Money extends \\App\\Shop\\Product\n{\n    public function cents(int $value): "
     "int\n"
     "    {\n        $sum = $value * 100;\n        return $sum;\n    }\n}\n"},
    {"vendor/acme/Tool.php",
     "<?php\nnamespace Acme;\n\nclass Tool\n{\n    public function run(\\App\\Shop\\Cart $cart): void\n    {\n"
     "        $rate = 2;\n    }\n}\n"},
    {"vendor/acme/Shop.php", "<?php\nnamespace App\\Shop;\n\nclass Helper\n{\n}\n"},
    {"docs/readme.md", "# Shop\n"},
};

/// A change of the project between the snapshot and the update.
struct TUpdateCase {
  const char* Name;
  std::function<void(const std::string& dir)> Change;
  const char* VendorBefore = "vendor";
  const char* VendorAfter = "vendor";
  /// Files of the case's own, written before the snapshot.
  std::function<void(const std::string& dir)> Before = [](const std::string&) {};
};

void WriteFile(const std::string& dir, const std::string& relative, const std::string& text) {
  test::WriteBytes(dir + "/" + relative, text);
}

const TUpdateCase kCases[] = {
    {"NothingChanged", [](const std::string&) {}},
    {"EditMethod",
     [](const std::string& dir) {
       WriteFile(
           dir, "src/Shop/Cart.php",
           "<?php\nnamespace App\\Shop;\n\nclass Cart\n{\n    private array $items = [];\n\n"
           "    public function add(Product $product, Status $status): Order\n    {\n        $order = new Order();\n"
           "        $this->items[] = $product;\n        return $order;\n    }\n}\n");
     }},
    {"AddClassAnotherFileExtends",
     [](const std::string& dir) {
       WriteFile(
           dir, "src/Shop/Base.php",
           "<?php\nnamespace App\\Shop;\n\nabstract class Base implements Priced\n{\n    public function price(): int\n"
           "    {\n        $base = 1;\n        return $base;\n    }\n}\n");
     }},
    {"DeleteFileOthersDependOn", [](const std::string& dir) { fs::remove(dir + "/src/Shop/Product.php"); }},
    {"MoveFileToAnotherDirectory",
     [](const std::string& dir) {
       fs::create_directories(dir + "/src/Checkout");
       fs::rename(dir + "/src/Shop/Cart.php", dir + "/src/Checkout/Cart.php");
     }},
    {"DeleteDirectoryAndText",
     [](const std::string& dir) {
       fs::remove_all(dir + "/lib");
       fs::remove(dir + "/docs/readme.md");
       WriteFile(dir, "docs/notes.txt", "notes\n");
     }},
    {"VendorDirectoriesChange", [](const std::string&) {}, "vendor", "vendor\nlib"},
    {"VendorDirectoriesDropped",
     [](const std::string& dir) { WriteFile(dir, "vendor/acme/New.php", "<?php\n$a = 1;\n"); }, "vendor\nlib", ""},
    {"NamespaceLeavesProjectCode",
     // The namespace App\Shop then is declared by vendor code only, until ... it is not.
     [](const std::string& dir) {
       for (const char* name : {"Product", "Priced", "Named", "Cart", "Order", "Status"})
         fs::remove(dir + "/src/Shop/" + std::string(name) + ".php");
     }},
    {"EnumBecomesAClassOthersUse",
     // The records of the kept Order.php that name Status change their type and file.
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Status.php", "<?php\nnamespace App\\Shop;\n\nclass Status\n{\n}\n");
     }},
    {"UnionTypeAliasedImportAndFullyQualifiedName",
     // A new file whose dependencies are written every way a name can be: a union through an
     // aliased import, a fully qualified name, a nullable enum.
     [](const std::string& dir) {
       WriteFile(
           dir, "src/Shop/Checkout.php",
           "<?php\nnamespace App\\Shop;\n\nuse App\\Shop\\Cart as Basket;\n\nclass Checkout implements Priced\n{\n"
           "    public function __construct(private Basket|Order|null $basket) {}\n"
           "    public function price(): int\n    {\n        return 0;\n    }\n"
           "    public function order(\\App\\Shop\\Order $order, ?Status $status): Product|Cart\n    {\n"
           "        $make = fn (Basket $b): Order => new \\App\\Shop\\Order();\n"
           "        if ($order instanceof Basket) {\n            return Basket::class === '' ? null : new Basket();\n"
           "        }\n        try {\n            return Status::from('o') === null ? null : new Cart();\n"
           "        } catch (\\App\\Shop\\Missing | Order $e) {\n            return new Basket();\n        }\n"
           "    }\n}\n");
     }},
    {"InterfaceBecomesAClassOthersImplement",
     // The records of the kept Product.php and Checkout.php that name Priced change their
     // type and file.
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Priced.php", "<?php\nnamespace App\\Shop;\n\nabstract class Priced\n{\n}\n");
     },
     "vendor", "vendor",
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Checkout.php",
                 "<?php\nnamespace App\\Shop;\n\nclass Checkout\n{\n    public function of(Priced $p): "
                 "\\App\\Shop\\Priced|null\n"
                 "    {\n        return $p;\n    }\n}\n");
     }},
    {"ClassDeclaredAgainEarlierInScanOrder",
     [](const std::string& dir) {
       // A subdirectory comes before the files of its parent in scan order.
       WriteFile(dir, "src/Shop/Legacy/Cart.php", "<?php\nnamespace App\\Shop;\n\nclass Cart\n{\n}\n");
     }},
    {"InterfaceTraitAndEnumDeclaredAgainEarlierInScanOrder",
     [](const std::string& dir) {
       // As a class declared again: the declaration first in scan order is the one the
       // dependency records name.
       WriteFile(dir, "src/Shop/Legacy/Priced.php", "<?php\nnamespace App\\Shop;\n\ninterface Priced\n{\n}\n");
       WriteFile(dir, "src/Shop/Legacy/Named.php", "<?php\nnamespace App\\Shop;\n\ntrait Named\n{\n}\n");
       WriteFile(dir, "src/Shop/Legacy/Status.php", "<?php\nnamespace App\\Shop;\n\nenum Status\n{\n}\n");
     }},
    {"NewNamespace",
     [](const std::string& dir) {
       WriteFile(dir, "src/Tax/Rate.php",
                 "<?php\nnamespace App\\Tax;\n\nclass Rate extends \\App\\Shop\\Product\n{\n"
                 "    public function of(int $sum): int\n    {\n        return $sum;\n    }\n}\n");
     }},
    {"GlobalFirstUsageDeleted",
     // The first use of $taxRate (a subdirectory comes before the files of its parent) declares
     // it global; once it is gone, the first use left decides, and it does not.
     [](const std::string& dir) { fs::remove_all(dir + "/src/Shop/Deep"); }, "vendor", "vendor",
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Deep/Rates.php",
                 "<?php\nfunction rates()\n{\n    global $taxRate;\n    return $taxRate;\n}\n");
       WriteFile(dir, "src/Shop/Tax.php", "<?php\nfunction tax()\n{\n    $taxRate = 2;\n    return $taxRate;\n}\n");
     }},
    {"GlobalUsageBecomesFirst", [](const std::string& dir) { fs::remove_all(dir + "/src/Shop/Deep"); }, "vendor",
     "vendor",
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Deep/Rates.php",
                 "<?php\nfunction rates()\n{\n    $taxRate = 1;\n    return $taxRate;\n}\n");
       WriteFile(dir, "src/Shop/Tax.php",
                 "<?php\nfunction tax()\n{\n    global $taxRate, $taxBase;\n    return $taxRate + $taxBase;\n}\n");
     }},
    {"SyntaxErrorAndGlobalMoved",
     [](const std::string& dir) {
       WriteFile(dir, "src/Shop/Status.php",
                 "<?php\nnamespace App\\Shop;\n\nenum Status: string\n{\n    case Open = \n");
       WriteFile(dir, "src/aaa.php", "<?php\nfunction first()\n{\n    $rate = 1;\n    $sum = 2;\n}\n");
     }},
};

class TSnapshotUpdateBase : public test::TProjectSnapshotTest {
 protected:
  void SetUp() override {
    test::TProjectSnapshotTest::SetUp();
    if (HasFatalFailure()) return;
    FFreshName = DatabaseName() + "_fresh";
    ASSERT_EQ(Exec("DROP DATABASE IF EXISTS `" + FFreshName + "`"), "");
  }
  void TearDown() override {
    if (!FFreshName.empty()) Exec("DROP DATABASE IF EXISTS `" + FFreshName + "`");
    test::TProjectSnapshotTest::TearDown();
  }

  void WriteProject() {
    for (const auto& [name, text] : kProject) Write(name, text);
  }

  /// Runs a snapshot or an update of the project into the database `dataBaseName`; the update
  /// changes the stored snapshot however many files changed, unless `fullSnapshotShare` says.
  TSnapshotImportResult Run(const std::string& dataBaseName, const std::string& vendorDirs, bool update,
                            TOperationEvents* events = nullptr, double fullSnapshotShare = 0) {
    TDataBase db;
    db.SetConfig(test::TTestServer::Instance().Config(""));
    TCodeDbData data(TCodeDbContext{db, dataBaseName, "0.1"});
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.VendorDirs = vendorDirs;
    settings.UseVendorSubdir = !vendorDirs.empty();
    settings.Update = update;
    settings.FullSnapshotShare = fullSnapshotShare;
    TSnapshotImport import(data, settings);
    import.SetEvents(events);
    TSnapshotImportResult result = import.Execute();
    db.Disconnect();
    return result;
  }

  /// Every table of a database, its rows sorted, with ids and id references as natural keys.
  std::map<std::string, TRows> Contents(const std::string& dataBaseName) {
    const std::string q = "`" + dataBaseName + "`.";
    auto keysOf = [&](const std::string& sql) {
      std::map<std::string, std::string> keys{{"0", "0"}, {"NULL", "NULL"}};
      for (const std::vector<std::string>& row : Query(sql)) keys[row[0]] = row[1];
      return keys;
    };
    std::map<std::string, std::map<std::string, std::string>> keys;
    keys["file"] = keysOf("SELECT id, name FROM " + q + "file");
    for (const char* type : {"class", "enum", "trait", "interface"})
      keys[type] = keysOf(
          "SELECT t.id, CONCAT(f.name, '|', t.namespace, '|', t.name, '|', t.line_nr, ':', t.char_nr) "
          "FROM " +
          q + "`" + type + "` t LEFT JOIN " + q + "file f ON f.id = t.file_id");
    keys["name_space"] = keysOf("SELECT id, name FROM " + q + "name_space");
    {
      // A node by the path of types, names and positions from the root.
      std::map<std::string, std::string>& nodeKeys = keys["node"];
      nodeKeys = {{"0", "0"}, {"NULL", "NULL"}};
      for (const std::vector<std::string>& row :
           Query("SELECT id, parent_id, CONCAT(node_type, ':', name, '@', line_nr, ':', char_nr) FROM " + q +
                 "node ORDER BY id")) {
        const auto parent = nodeKeys.find(row[1]);
        nodeKeys[row[0]] = (parent == nodeKeys.end() ? "?" + row[1] : parent->second) + "/" + row[2];
      }
    }
    // Columns that hold the id of a row of another table (or of the same).
    const std::map<std::string, std::string> references = {
        {"file_id", "file"}, {"dpc_file_id", "file"}, {"code_file_id", "file"},      {"class_id", "class"},
        {"enum_id", "enum"}, {"trait_id", "trait"},   {"interface_id", "interface"}, {"namespace_nr", "name_space"},
        {"node_id", "node"}, {"parent_id", "node"},
    };
    std::map<std::string, TRows> contents;
    for (const std::vector<std::string>& table : Query("SHOW TABLES FROM `" + dataBaseName + "`")) {
      const std::string& name = table[0];
      if (name == "project") continue;  // the run records differ by design; checked on their own
      std::vector<std::string> columns;
      for (const std::vector<std::string>& column :
           Query("SELECT column_name FROM information_schema.columns WHERE table_schema = '" + dataBaseName +
                 "' AND table_name = '" + name + "' ORDER BY ordinal_position"))
        columns.push_back(column[0]);
      std::string select;
      for (const std::string& column : columns) select += (select.empty() ? "`" : ", `") + column + "`";
      TRows rows = Query("SELECT " + select + " FROM " + q + "`" + name + "`");
      for (std::vector<std::string>& row : rows) {
        std::vector<std::string> mapped;
        for (std::size_t i = 0; i < columns.size(); ++i) {
          const std::string& column = columns[i];
          if (column == "elapsed_milliseconds") continue;
          if (column == "id") {
            // Only the node table's own ids carry meaning beyond the row: its path.
            if (name == "node") mapped.push_back(keys["node"][row[i]]);
            continue;
          }
          std::string target;
          if (const auto at = references.find(column); at != references.end()) target = at->second;
          if (name == "node" && column == "file_id") target = "node";
          if (target.empty()) {
            mapped.push_back(column + "=" + row[i]);
            continue;
          }
          const auto key = keys[target].find(row[i]);
          mapped.push_back(column + "->" + (key == keys[target].end() ? "dangling " + row[i] : key->second));
        }
        row = std::move(mapped);
      }
      std::sort(rows.begin(), rows.end());
      contents[name] = std::move(rows);
    }
    return contents;
  }

  /// Every table of the updated database holds the rows of the fresh one.
  void ExpectSameContents(const std::string& updatedName, const std::string& freshName) {
    const std::map<std::string, TRows> updated = Contents(updatedName);
    const std::map<std::string, TRows> expected = Contents(freshName);
    ASSERT_EQ(updated.size(), expected.size());
    for (const auto& [table, rows] : expected) {
      ASSERT_EQ(updated.count(table), 1U) << table;
      const TRows& got = updated.at(table);
      EXPECT_EQ(got.size(), rows.size()) << table;
      // The first rows that differ, for a readable failure.
      TRows missing, extra;
      std::set_difference(rows.begin(), rows.end(), got.begin(), got.end(), std::back_inserter(missing));
      std::set_difference(got.begin(), got.end(), rows.begin(), rows.end(), std::back_inserter(extra));
      auto text = [](const TRows& list) {
        std::string all;
        for (std::size_t i = 0; i < list.size() && i < 3; ++i) {
          for (const std::string& value : list[i]) all += value + " ";
          all += "\n";
        }
        return all;
      };
      EXPECT_TRUE(missing.empty() && extra.empty()) << table << ": rows missing after the update:\n"
                                                    << text(missing) << "rows the update has in excess:\n"
                                                    << text(extra);
    }
  }

  std::string FFreshName;
};

/// Keeps the status texts of a run.
struct TStatusTexts : TOperationEvents {
  std::vector<std::string> Texts;
  void OnMessage(const TOperationMessage& message) override {
    if (message.Code == imStatus) Texts.push_back(message.Text);
  }
};

class SnapshotUpdateTest : public TSnapshotUpdateBase, public testing::WithParamInterface<TUpdateCase> {};

TEST_P(SnapshotUpdateTest, EqualsAFreshSnapshotOfTheSameFiles) {
  const TUpdateCase& change = GetParam();
  WriteProject();
  change.Before(FDir);
  TSnapshotImportResult first = Run(DatabaseName(), change.VendorBefore, false);
  ASSERT_TRUE(first.Success) << first.Message;
  change.Change(FDir);

  TSnapshotImportResult update = Run(DatabaseName(), change.VendorAfter, true);
  ASSERT_TRUE(update.Success) << update.Message;
  EXPECT_FALSE(update.FullSnapshot);
  TSnapshotImportResult fresh = Run(FFreshName, change.VendorAfter, false);
  ASSERT_TRUE(fresh.Success) << fresh.Message;
  EXPECT_EQ(update.PhpFileCount, fresh.PhpFileCount);
  EXPECT_EQ(update.ErrorFileCount, fresh.ErrorFileCount);

  ExpectSameContents(DatabaseName(), FFreshName);
  std::size_t rowCount = 0;
  for (const auto& [table, rows] : Contents(FFreshName)) rowCount += rows.size();
  EXPECT_GT(rowCount, 50U);  // the comparison saw a real snapshot

  // The run records: the first snapshot's and the update's, both complete, the update's marked.
  const TRows runs = Query("SELECT project_id, is_completed, end_date_time IS NOT NULL FROM project ORDER BY id");
  ASSERT_EQ(runs.size(), 2U);
  EXPECT_EQ(runs[0][1], "1");
  EXPECT_EQ(runs[1], (std::vector<std::string>{"update", "1", "1"}));
}

using SnapshotUpdateRunTest = TSnapshotUpdateBase;

/// Acts once the run reaches a phase: at its start, or at its first progress event.
class TAtPhase : public TOperationEvents {
 public:
  TAtPhase(int phase, bool atProgress, std::function<void()> act)
      : FTarget(phase), FAtProgress(atProgress), FAct(std::move(act)) {}
  void OnPhase(int phase, const std::string&, int) override {
    FPhase = phase;
    if (phase == FTarget && !FAtProgress) Fire();
  }
  void OnProgress(const TOperationProgress&) override {
    if (FPhase == FTarget && FAtProgress) Fire();
  }
  bool Fired() const { return FFired; }

 private:
  void Fire() {
    if (FFired) return;
    FFired = true;
    FAct();
  }
  int FTarget;
  bool FAtProgress;
  std::function<void()> FAct;
  int FPhase = ipPrepare;
  bool FFired = false;
};

struct TStopCase {
  int Phase;
  bool AtProgress;
};

class SnapshotUpdateStopTest : public TSnapshotUpdateBase, public testing::WithParamInterface<TStopCase> {
 protected:
  /// Snapshots the project, changes it (a changed, a new and a deleted file) and runs an
  /// update with `events`; the update must fail and leave every table as it was.
  void ExpectUpdateLeavesTheSnapshot(const std::function<TOperationEvents*(TLongOperation&)>& events,
                                     const std::string& message) {
    WriteProject();
    ASSERT_TRUE(Run(DatabaseName(), "vendor", false).Success);
    const std::map<std::string, TRows> before = Contents(DatabaseName());
    const TRows runsBefore = Query("SELECT * FROM project");
    Write("src/Shop/Cart.php", "<?php\nnamespace App\\Shop;\n\nclass Cart\n{\n}\n");
    Write("src/New.php", "<?php\nclass Fresh\n{\n}\n");
    fs::remove(FDir + "/src/Shop/Status.php");

    TDataBase db;
    db.SetConfig(test::TTestServer::Instance().Config(""));
    TCodeDbData data(TCodeDbContext{db, DatabaseName(), "0.1"});
    TSnapshotImportSettings settings;
    settings.ProjectDir = FDir;
    settings.VendorDirs = "vendor";
    settings.UseVendorSubdir = true;
    settings.Update = true;
    settings.FullSnapshotShare = 0;
    TSnapshotImport import(data, settings);
    import.SetEvents(events(import));
    const TSnapshotImportResult result = import.Execute();
    EXPECT_FALSE(result.Success);
    if (message.empty())
      EXPECT_EQ(result.Message, "");
    else
      EXPECT_NE(result.Message.find(message), std::string::npos) << result.Message;

    // Rolled back at once, while the run's connection is still open, which is usable again.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Query("SELECT * FROM project"), runsBefore);
    EXPECT_EQ(Contents(DatabaseName()), before);
    TProjectDataBaseClaim::WaitForRelease(DatabaseName());
    EXPECT_EQ(Query("SHOW DATABASES LIKE '" + DatabaseName() + "-new'").size(), 0U);
    EXPECT_EQ(db.QueryRows("SELECT COUNT(*) FROM project").at(0).Values.at(0), std::to_string(runsBefore.size()));
    db.Disconnect();
  }
};

// A stop in any phase after the first change of the tables rolls all of it back.
TEST_P(SnapshotUpdateStopTest, StoppedUpdateKeepsThePreviousSnapshot) {
  std::unique_ptr<TAtPhase> stopper;
  ExpectUpdateLeavesTheSnapshot(
      [&](TLongOperation& operation) {
        stopper =
            std::make_unique<TAtPhase>(GetParam().Phase, GetParam().AtProgress, [&operation] { operation.Stop(); });
        return stopper.get();
      },
      "");
  EXPECT_TRUE(stopper->Fired());
}

INSTANTIATE_TEST_SUITE_P(Phases, SnapshotUpdateStopTest,
                         testing::Values(TStopCase{ipReadFiles, false}, TStopCase{ipReadFiles, true},
                                         TStopCase{ipDependencies, false}, TStopCase{ipCounts, false},
                                         TStopCase{ipSummary, false}),
                         [](const testing::TestParamInfo<TStopCase>& stopInfo) {
                           return "Phase" + std::to_string(stopInfo.param.Phase) +
                                  (stopInfo.param.AtProgress ? "Progress" : "");
                         });

using SnapshotUpdateLostServerTest = SnapshotUpdateStopTest;

// The update's connection dies in the middle: the server rolls the transaction back, the update
// fails with the message, and nothing of it runs on a connection of its own afterwards.
TEST_F(SnapshotUpdateLostServerTest, ConnectionLostInTheMiddleKeepsThePreviousSnapshot) {
  std::unique_ptr<TAtPhase> killer;
  ExpectUpdateLeavesTheSnapshot(
      [&](TLongOperation&) {
        killer = std::make_unique<TAtPhase>(ipDependencies, false, [this] {
          for (const std::vector<std::string>& row :
               Query("SELECT id FROM information_schema.processlist WHERE db = '" + DatabaseName() +
                     "' AND id <> CONNECTION_ID()"))
            Exec("KILL " + row[0]);
        });
        return killer.get();
      },
      "gone away");
  EXPECT_TRUE(killer->Fired());
}

TEST_F(SnapshotUpdateRunTest, WithoutASnapshotTakesAFullOne) {
  WriteProject();
  TStatusTexts events;
  const std::vector<std::string>& statuses = events.Texts;
  const TSnapshotImportResult result = Run(DatabaseName(), "vendor", true, &events);
  ASSERT_TRUE(result.Success) << result.Message;
  EXPECT_TRUE(result.FullSnapshot);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses[0], "No valid snapshot to update: taking a full snapshot");
  EXPECT_EQ(result.FullSnapshotReason, "No valid snapshot to update");
  EXPECT_EQ(Query("SELECT project_id, is_completed FROM project"), (TRows{{"NULL", "1"}}));

  // An incomplete snapshot (a stopped full run) is no start either.
  ASSERT_EQ(Exec("UPDATE project SET is_completed = '0'"), "");
  const TSnapshotImportResult again = Run(DatabaseName(), "vendor", true);
  ASSERT_TRUE(again.Success) << again.Message;
  EXPECT_TRUE(again.FullSnapshot);
}

// Past the share of changed files an update takes a full snapshot, which gives the same rows
// faster; below it the snapshot is updated.
TEST_F(SnapshotUpdateRunTest, MostFilesChangedTakesAFullSnapshot) {
  WriteProject();
  ASSERT_TRUE(Run(DatabaseName(), "vendor", false).Success);
  Write("src/New.php", "<?php\nclass Fresh\n{\n}\n");
  fs::remove(FDir + "/src/Shop/Status.php");
  fs::remove(FDir + "/src/Shop/Named.php");
  // 3 of 10 stored files: above a share of 0.25, not above 0.3.
  const TSnapshotImportResult updated = Run(DatabaseName(), "vendor", true, nullptr, 0.3);
  ASSERT_TRUE(updated.Success) << updated.Message;
  EXPECT_FALSE(updated.FullSnapshot);
  EXPECT_EQ(updated.ChangedFileCount + updated.DeletedFileCount, 3);

  fs::remove(FDir + "/src/Shop/Order.php");
  Write("src/Newer.php", "<?php\nclass Fresher\n{\n}\n");
  Write("src/Newest.php", "<?php\nclass Freshest\n{\n}\n");
  TStatusTexts events;
  const std::vector<std::string>& statuses = events.Texts;
  const TSnapshotImportResult full = Run(DatabaseName(), "vendor", true, &events, 0.25);
  ASSERT_TRUE(full.Success) << full.Message;
  EXPECT_TRUE(full.FullSnapshot);
  EXPECT_EQ(full.FullSnapshotReason, "Most PHP files changed");
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Most PHP files changed: taking a full snapshot"),
            statuses.end());
  EXPECT_EQ(Query("SELECT project_id, is_completed FROM project"), (TRows{{"NULL", "1"}}));
  ASSERT_TRUE(Run(FFreshName, "vendor", false).Success);
  ExpectSameContents(DatabaseName(), FFreshName);
}

// What a snapshot does not read is no change: a FIFO stays the file error it was, a dangling
// link is told again as a full run tells it; neither counts as new or changed.
TEST_F(SnapshotUpdateRunTest, NonFilesAreNoChanges) {
  WriteProject();
  ASSERT_EQ(mkfifo((FDir + "/src/pipe.php").c_str(), 0600), 0);
  fs::create_symlink(FDir + "/src/missing-target.php", FDir + "/src/dangling.php");
  const TSnapshotImportResult full = Run(DatabaseName(), "vendor", false);
  ASSERT_TRUE(full.Success) << full.Message;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const TSnapshotImportResult updated = Run(DatabaseName(), "vendor", true, nullptr, 0.01);
    ASSERT_TRUE(updated.Success) << updated.Message;
    EXPECT_FALSE(updated.FullSnapshot) << "no share of changes to pass";
    EXPECT_EQ(updated.ChangedFileCount, 0);
    EXPECT_EQ(updated.DeletedFileCount, 0);
    EXPECT_EQ(updated.ErrorFileCount, full.ErrorFileCount) << "the FIFO and the link are told as before";
  }
  EXPECT_EQ(Query("SELECT error_msg FROM file WHERE name = '/src/pipe.php'"),
            (TRows{{"Not read: the file is a FIFO"}}));
}

TEST_F(SnapshotUpdateRunTest, UpdatesInARowStayEqualToAFreshSnapshot) {
  WriteProject();
  ASSERT_TRUE(Run(DatabaseName(), "vendor", false).Success);
  Write("src/Shop/Base.php",
        "<?php\nnamespace App\\Shop;\n\nclass Base\n{\n    public function id(): Status\n    {\n    }\n}\n");
  TSnapshotImportResult first = Run(DatabaseName(), "vendor", true);
  ASSERT_TRUE(first.Success) << first.Message;
  EXPECT_EQ(first.ChangedFileCount, 1);
  fs::remove(FDir + "/src/Shop/Cart.php");
  Write("src/Shop/Base.php", "<?php\nnamespace App\\Shop;\n\nclass Base extends Money\n{\n}\n");
  TSnapshotImportResult second = Run(DatabaseName(), "vendor", true);
  ASSERT_TRUE(second.Success) << second.Message;
  EXPECT_EQ(second.ChangedFileCount, 1);
  EXPECT_EQ(second.DeletedFileCount, 1);
  EXPECT_EQ(second.KeptFileCount, 9);
  ASSERT_TRUE(Run(FFreshName, "vendor", false).Success);
  ExpectSameContents(DatabaseName(), FFreshName);
  EXPECT_EQ(Query("SELECT project_id FROM project ORDER BY id"), (TRows{{"NULL"}, {"update"}, {"update"}}));
}

TEST_F(SnapshotUpdateRunTest, EverythingDeletedEqualsAFreshSnapshot) {
  WriteProject();
  ASSERT_TRUE(Run(DatabaseName(), "vendor", false).Success);
  for (const char* top : {"src", "lib", "vendor", "docs"}) fs::remove_all(FDir + "/" + top);
  const TSnapshotImportResult update = Run(DatabaseName(), "vendor", true);
  ASSERT_TRUE(update.Success) << update.Message;
  EXPECT_EQ(update.DeletedFileCount, 10);
  ASSERT_TRUE(Run(FFreshName, "vendor", false).Success);
  ExpectSameContents(DatabaseName(), FFreshName);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM file"), (TRows{{"0"}}));
}

/// Vendor marks that depend on which file comes first in scan order, after an update that gives
/// a file that comes early a higher id than the files after it.
struct TVendorCase {
  const char* Name;
  std::map<std::string, std::string> Files;
  std::function<void(const std::string& dir)> Change;
  const char* VendorBefore;
  const char* VendorAfter;
};

const TVendorCase kVendorCases[] = {
    {"VariableFirstUsedInAFileWrittenAgain",
     // A subdirectory comes before the files of its parent: $rate is first used in Deep/a.php,
     // whose rows come after those of b.php once the update has written them again.
     {{"lib/Deep/a.php", "<?php\nfunction a()\n{\n    $rate = 1;\n}\n"},
      {"lib/b.php", "<?php\nfunction b()\n{\n    $rate = 2;\n    $RateB = 3;\n}\n"}},
     [](const std::string& dir) { WriteFile(dir, "lib/Deep/a.php", "<?php\nfunction a()\n{\n    $rate = 4;\n}\n"); },
     "",
     "lib/Deep"},
    {"VariableFirstUsedInANewFile",
     {{"lib/b.php", "<?php\nfunction b()\n{\n    $rate = 2;\n}\n"}},
     [](const std::string& dir) { WriteFile(dir, "lib/Deep/a.php", "<?php\nfunction a()\n{\n    $rate = 4;\n}\n"); },
     "",
     "lib/Deep"},
    {"NamespaceAndImplementsOfAMovedFile",
     {{"lib/Api.php", "<?php\nnamespace Lib;\ninterface Api {}\n"},
      {"lib/Impl.php", "<?php\nnamespace Lib;\nclass Impl implements Api { function f() { $api = 1; } }\n"},
      {"src/Use.php", "<?php\nnamespace Lib;\nclass Client implements Api { function g() { $api = 2; } }\n"}},
     [](const std::string& dir) {
       fs::create_directories(dir + "/lib/Moved");
       fs::rename(dir + "/lib/Impl.php", dir + "/lib/Moved/Impl.php");
     },
     "",
     "lib"},
};

class SnapshotUpdateVendorTest : public TSnapshotUpdateBase, public testing::WithParamInterface<TVendorCase> {
 protected:
  /// The project holds the case's files only.
  void WriteCaseFiles() {
    for (const auto& entry : fs::directory_iterator(FDir))
      if (entry.path().filename() != ".code") fs::remove_all(entry.path());
    for (const auto& [name, text] : GetParam().Files) Write(name, text);
  }
};

// Vendor marks and figures equal those of a fresh snapshot under the new vendor directories,
// whether the update itself meets the new directories or the vendor refresh of the project's
// options follows an update under the old ones.
TEST_P(SnapshotUpdateVendorTest, MarksEqualAFreshSnapshot) {
  const TVendorCase& change = GetParam();
  for (const bool refresh : {false, true}) {
    SCOPED_TRACE(refresh ? "update, then vendor refresh" : "update under the new vendor directories");
    WriteCaseFiles();
    ASSERT_TRUE(Run(DatabaseName(), change.VendorBefore, false).Success);
    change.Change(FDir);
    const TSnapshotImportResult update = Run(DatabaseName(), refresh ? change.VendorBefore : change.VendorAfter, true);
    ASSERT_TRUE(update.Success) << update.Message;
    ASSERT_FALSE(update.FullSnapshot);
    if (refresh) {
      TDataBase db;
      db.SetConfig(test::TTestServer::Instance().Config(DatabaseName()));
      ASSERT_TRUE(db.Connect()) << db.LastError();
      TCodeDbData data(TCodeDbContext{db, DatabaseName(), "0.1"});
      ASSERT_EQ(data.UpdateVendorMarksAndSummary(change.VendorAfter), "");
      db.Disconnect();
    }
    ASSERT_TRUE(Run(FFreshName, change.VendorAfter, false).Success);
    ExpectSameContents(DatabaseName(), FFreshName);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotUpdateVendorTest, testing::ValuesIn(kVendorCases),
                         [](const testing::TestParamInfo<TVendorCase>& caseInfo) {
                           return std::string(caseInfo.param.Name);
                         });

// A corpus of real code when one is named, VINTREL_UPDATE_CORPUS=DIR: taken into the project
// (as hard links; a file that changes is written anew, never through its link), snapshotted with
// its first top directory as vendor code, changed (files edited, deleted, moved into a new
// directory, new files declaring names again) and updated; the update equals a fresh snapshot.
TEST_F(SnapshotUpdateRunTest, CorpusUpdateEqualsAFreshSnapshot) {
  const char* corpus = std::getenv("VINTREL_UPDATE_CORPUS");
  if (corpus == nullptr || corpus[0] == '\0') GTEST_SKIP() << "VINTREL_UPDATE_CORPUS names no corpus";
  const std::string root = FDir + "/corpus";
  fs::copy(corpus, root, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  std::vector<std::string> tops, files;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory()) tops.push_back(entry.path().filename().string());
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".php") files.push_back(entry.path().string());
  std::sort(tops.begin(), tops.end());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(tops.empty());
  const std::string vendor = "corpus/" + tops[0];
  ASSERT_TRUE(Run(DatabaseName(), vendor, false).Success);

  auto textOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  fs::create_directories(root + "/aaa-moved");
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    if (i % 53 == 0) {
      const std::string text = textOf(path) + "\nfunction vintrelEdited" + std::to_string(i) +
                               "() { global $config; $config = new \\Edited\\Thing(); return $config; }\n";
      fs::remove(path);
      test::WriteBytes(path, text);
    } else if (i % 97 == 0) {
      fs::remove(path);
    } else if (i % 131 == 0) {
      fs::rename(path, root + "/aaa-moved/" + std::to_string(i) + "-" + fs::path(path).filename().string());
    } else if (i % 211 == 0) {
      test::WriteBytes(root + "/aaa-moved/copy-" + std::to_string(i) + ".php", textOf(path));
    }
  }
  const TSnapshotImportResult update = Run(DatabaseName(), vendor, true);
  ASSERT_TRUE(update.Success) << update.Message;
  EXPECT_FALSE(update.FullSnapshot);
  EXPECT_GT(update.ChangedFileCount, 0);
  ASSERT_TRUE(Run(FFreshName, vendor, false).Success);
  ExpectSameContents(DatabaseName(), FFreshName);
}

INSTANTIATE_TEST_SUITE_P(Changes, SnapshotUpdateTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TUpdateCase>& caseInfo) {
                           return std::string(caseInfo.param.Name);
                         });

}  // namespace
}  // namespace vintrel
