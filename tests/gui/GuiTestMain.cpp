// The entry of the window tests' program: picks the test class named by the first argument and
// hands the remaining arguments to QTest.
#include "GuiTestMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  using vintrel::gui::test::GuiTests;
  if (argc < 2 || std::string(argv[1]) == "--list") {
    for (const auto& test : GuiTests()) std::printf("%s\n", test.first.c_str());
    return argc < 2 ? 2 : 0;
  }
  const auto found = GuiTests().find(argv[1]);
  if (found == GuiTests().end()) {
    std::fprintf(stderr, "%s: no window test named %s (--list names them)\n", argv[0], argv[1]);
    return 2;
  }
  // QTest sees the program name and the arguments after the test's name.
  std::vector<char*> args{argv[0]};
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  // What the windows keep across restarts (column layouts) goes to a directory of this run.
  const QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toUtf8());
  QApplication app(count, args.data());
  QApplication::setAttribute(Qt::AA_Use96Dpi, true);
  return found->second(count, args.data());
}
