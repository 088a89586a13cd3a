/*
 * Checks the code-structure model in three ways. First, how a space turns a written type name into
 * a full path from its namespace and use imports. Second, the defaults of new model objects and
 * the insertion order of their lists. Third, that model objects keep their contents while memory
 * is freed, reused and handed between threads. Each resolve case builds a fresh TCSSpace, so the
 * cases do not affect one another.
 */
#include "analysis/PHPCodeStructure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vintrel;

// One use import: the full path, the imported name, and the alias ("" when there is none).
struct TUse {
  const char* Path;
  const char* Name;
  const char* Alias;
};

// One resolution case: a label for the failure trace, the space's namespace, its imports, the
// written name and the expected path.
struct TResolveCase {
  const char* Label;
  const char* NameSpace;  // nullptr: keep the default
  std::vector<TUse> Uses;
  const char* Input;
  const char* Expected;
};

TEST(CodeStructure, GetSoucePathByNameResolvesTypeReferences) {
  // The table fixes several rules. An import with an alias matches only by its alias, and the
  // first of two same-name imports wins. Letter case is ignored. A leading backslash gives an
  // absolute path, and a one-part absolute name goes under "-global-". Qualified names continue an
  // import or alias, or else the namespace. Type keywords, self and composite written types are
  // returned unchanged.
  const TResolveCase cases[] = {
      {"empty name", "App", {}, "", ""},
      {"no namespace", nullptr, {}, "Foo", "-global-\\Foo"},
      {"namespace, no imports", "App", {}, "Foo", "App\\Foo"},
      {"import by name", "App", {{"Lib\\Foo", "Foo", ""}}, "Foo", "Lib\\Foo"},
      {"import by alias", "App", {{"Lib\\Bar", "Bar", "Foo"}}, "Foo", "Lib\\Bar"},
      {"an aliased import matches by its alias only",
       "App",
       {{"Lib\\Queue", "Queue", "QueueContract"}},
       "Queue",
       "App\\Queue"},
      {"first of two name matches", "App", {{"A\\Foo", "Foo", ""}, {"B\\Foo", "Foo", ""}}, "Foo", "A\\Foo"},
      {"letter case does not matter", "App", {{"Lib\\Foo", "Foo", ""}}, "foo", "Lib\\Foo"},
      {"fully qualified", "App", {{"Lib\\Foo", "Foo", ""}}, "\\Foo\\Bar", "Foo\\Bar"},
      {"fully qualified global class", "App", {}, "\\Closure", "-global-\\Closure"},
      {"import of a global class", "App", {{"\\Closure", "Closure", ""}}, "Closure", "-global-\\Closure"},
      {"lone backslash is no name", "App", {}, "\\", "\\"},
      {"already qualified", "App", {}, "-global-\\X", "-global-\\X"},
      {"qualified name continues an import",
       "App",
       {{"Lib\\Node\\Stmt", "Stmt", ""}},
       "Stmt\\Echo_",
       "Lib\\Node\\Stmt\\Echo_"},
      {"qualified name continues an alias", "App", {{"Lib\\Node", "Node", "N"}}, "N\\Expr", "Lib\\Node\\Expr"},
      {"qualified name relative to the namespace", "App", {}, "Sub\\Foo", "App\\Sub\\Foo"},
      {"qualified name without namespace", nullptr, {}, "Sub\\Foo", "Sub\\Foo"},
      {"the namespace keyword", "App", {}, "namespace\\Foo", "App\\Foo"},
      {"type keywords stay as written", "App", {{"Lib\\Foo", "Foo", ""}}, "int", "int"},
      {"self stays as written", "App", {}, "self", "self"},
      {"a written type of more parts stays as written", "App", {{"Lib\\Foo", "Foo", ""}}, "?Foo|null", "?Foo|null"},
  };
  for (const TResolveCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TCSSpace space;
    // Without a namespace the space keeps its default "-global-", as checked in
    // DefaultsAndListOrder.
    if (c.NameSpace) space.NameSpace = c.NameSpace;
    for (const TUse& u : c.Uses) {
      // Add returns the object now owned by the list, so Path and Alias are set on the stored
      // import.
      TCSUseSource* use = space.UseSourceList.Add(std::make_unique<TCSUseSource>(u.Name, 1, 1));
      use->Path = u.Path;
      use->Alias = u.Alias;
    }
    // GetSoucePathByName is the model's own spelling of the method.
    EXPECT_EQ(space.GetSoucePathByName(c.Input), c.Expected);
  }
}

TEST(CodeStructure, DefaultsAndListOrder) {
  TCSSpace space;
  EXPECT_EQ(space.NameSpace, "-global-");
  EXPECT_EQ(space.CloseTag, nullptr);
  // The constructor takes the name, then CharNr, then LineNr: 7 becomes CharNr and 3 becomes
  // LineNr.
  TCSClass* cls = space.ClassList.Add(std::make_unique<TCSClass>("A", 7, 3));
  EXPECT_EQ(cls->Name, "A");
  EXPECT_EQ(cls->CharNr, 7u);
  EXPECT_EQ(cls->LineNr, 3u);
  // The names are added as c, a, b, and iteration must return them in that order, unsorted.
  for (const char* n : {"c", "a", "b"}) cls->FunctionList.Add(std::make_unique<TCSFunction>(n));
  std::string order;
  for (const TCSFunction& f : cls->FunctionList) order += f.Name;
  EXPECT_EQ(order, "cab");
  // A new function's Access defaults to "public".
  EXPECT_EQ(cls->FunctionList[0].Access, "public");
  EXPECT_EQ(space.ClassList.Count(), 1);
}

}  // namespace

// Model objects come from per-thread free lists: objects of every size class, freed in mixed
// order, made again (reusing freed blocks) and handed between threads must keep their own
// contents. (Under AddressSanitizer freed blocks are poisoned, so a block handed out twice or
// used after its free is reported.)
TEST(CodeStructure, ModelObjectsOfManySizesKeepTheirContentsThroughReuse) {
  // Four kinds of model object of different sizes, so more than one size class is allocated and
  // freed.
  std::vector<std::unique_ptr<TCSVar>> vars;
  std::vector<std::unique_ptr<TCSFunction>> functions;
  std::vector<std::unique_ptr<TCSClass>> classes;
  std::vector<std::unique_ptr<TCSString>> strings;
  // Each round makes 300 vars, a function for every third i (100), a class for every seventh (43)
  // and a string for every second (150). The round:i tag is unique, so check can rebuild each
  // var's expected Value from its name.
  auto fill = [&](int round) {
    for (int i = 0; i < 300; ++i) {
      const std::string tag = std::to_string(round) + ":" + std::to_string(i);
      vars.push_back(std::make_unique<TCSVar>("$v" + tag, 1, static_cast<uint32_t>(i)));
      vars.back()->Value = "value " + tag;
      if (i % 3 == 0) functions.push_back(std::make_unique<TCSFunction>("f" + tag, 2, static_cast<uint32_t>(i)));
      if (i % 7 == 0) classes.push_back(std::make_unique<TCSClass>("C" + tag, 3, static_cast<uint32_t>(i)));
      if (i % 2 == 0) strings.push_back(std::make_unique<TCSString>("", 4, static_cast<uint32_t>(i)));
    }
  };
  auto check = [&]() {
    // The var name is "$v" plus the tag, so substr(2) recovers the tag the Value was built from.
    for (const auto& v : vars) EXPECT_EQ(v->Value, "value " + v->Name.substr(2));
    for (const auto& f : functions) EXPECT_EQ(f->Name[0], 'f');
    for (const auto& c : classes) EXPECT_EQ(c->Name[0], 'C');
    // The strings have empty content, so their CharNr of 4 is what identifies them.
    for (const auto& s : strings) EXPECT_EQ(s->CharNr, 4u);
  };
  fill(0);
  // Free every other object, then make a new round that takes the freed blocks.
  for (size_t i = 0; i < vars.size(); i += 2) vars[i].reset();
  std::erase(vars, nullptr);
  for (size_t i = 0; i < functions.size(); i += 2) functions[i].reset();
  std::erase(functions, nullptr);
  // Dropping the first half of the classes (21 of 43) frees a run of blocks.
  classes.erase(classes.begin(), classes.begin() + static_cast<std::ptrdiff_t>(classes.size() / 2));
  fill(1);
  check();

  // Objects made here and freed on other threads (and the other way round).
  std::vector<std::thread> threads;
  // Sized before the threads start so the outer vector never reallocates. Each thread writes only
  // its own made[t], so no locking is needed.
  std::vector<std::vector<std::unique_ptr<TCSVar>>> made(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < 200; ++i) {
        made[t].push_back(std::make_unique<TCSVar>("$t" + std::to_string(t), 1, 1));
        made[t].back()->Value = "value t" + std::to_string(t);
      }
    });
  }
  for (auto& th : threads) th.join();
  vars.clear();  // freed here while the threads' own blocks are gone with them
  // This round allocates after blocks from the main thread and from the finished threads have been
  // freed.
  fill(2);
  for (int t = 0; t < 4; ++t)
    for (const auto& v : made[t]) EXPECT_EQ(v->Value, "value t" + std::to_string(t));
  // The objects made on the worker threads are freed here, on the main thread.
  made.clear();
  fill(3);
  check();
}
