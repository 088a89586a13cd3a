#pragma once
// One program holds every window test. Each test class registers itself under the name of its
// file; CTest starts the program once per name, so each class still runs alone in a process of
// its own with a fresh QApplication.
//   test_gui NAME [QTest options]   runs the class registered as NAME
//   test_gui --list                 prints the registered names
#include <QtTest>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace vintrel::gui::test {

/// Runs a test class with QTest's own arguments (program name first); QTest's exit code.
using TGuiTestRun = std::function<int(int argc, char** argv)>;

/// The test classes by name.
inline std::map<std::string, TGuiTestRun>& GuiTests() {
  static std::map<std::string, TGuiTestRun> tests;
  return tests;
}

struct TGuiTestRegistration {
  TGuiTestRegistration(const char* name, TGuiTestRun run) { GuiTests().emplace(name, std::move(run)); }
};

}  // namespace vintrel::gui::test

/// In place of QTEST_MAIN: registers `TestClass` under `name` (the file's name without ".cpp").
#define VINTREL_GUI_TEST(TestClass, name)                                                                         \
  static const vintrel::gui::test::TGuiTestRegistration registration##TestClass(name, [](int argc, char** argv) { \
    TestClass test;                                                                                               \
    QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
    return QTest::qExec(&test, argc, argv);                                                                       \
  });
