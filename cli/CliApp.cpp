/*
 * Builds the help text from the table returned by Commands() and dispatches a command line to one
 * of its entries. RunCli reads leading arguments that start with "--" or equal "-h" as global
 * options into a TGlobalOptions. It takes the first other argument as the command name and passes
 * the options and the remaining arguments to that command's Run. Help and version print and return
 * 0 at once. An unknown option or command prints the help to err and returns 2.
 */
#include "CliApp.h"

#include <ostream>
#include <sstream>
#include <string>

#include "Commands.h"
#include "util/TavikFileHelper.h"

namespace vintrel::cli {

std::string HelpText() {
  std::ostringstream s;
  s << "Usage: vintrel [--config FILE] COMMAND [ARGS]\n\n"
       "Vintrel takes snapshots of PHP code bases, validates them and lets you browse them.\n\n"
       "Commands:\n";
  for (const TCommand& c : Commands()) {
    // The head is the name plus the usage, joined by a space only when the usage text is not
    // empty. It is padded to a 24-character column, so a 20-character head gets 4 spaces; a head
    // longer than 24 has its summary on the next line, at the same column as the others.
    std::string head = std::string(c.Name) + (c.Usage[0] ? std::string(" ") + c.Usage : "");
    s << "  " << head;
    // A long synopsis gets its summary on a line of its own.
    if (head.size() > 24) s << "\n  " << std::string(24, ' ');
    for (size_t i = head.size(); i < 24; ++i) s << ' ';
    s << ' ' << c.Summary << '\n';
  }
  s << "  help                     show this text\n\n"
       "Options:\n"
       "  --config FILE            use FILE as config.ini instead of the default place\n"
       "  -h, --help               show this text\n"
       "  --version                show the program version\n";
  return s.str();
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TGlobalOptions options;
  size_t i = 0;
  // Option parsing stops at the first argument without a "--" prefix other than "-h", so a lone
  // "-x" is taken as the command name.
  while (i < args.size() && (args[i].rfind("--", 0) == 0 || args[i] == "-h")) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out << HelpText();
      return 0;
    }
    if (a == "--version") {
      out << "vintrel " << TTavikFileHelper::GetExeVersion("", "%d.%d.%d") << '\n';
      return 0;
    }
    if (a == "--config") {
      if (i + 1 >= args.size()) {
        err << "vintrel: --config needs a file name\n";
        return 2;
      }
      options.ConfigFile = args[i + 1];
      i += 2;
      continue;
    }
    // The prefix "--config=" is 9 characters, so substr(9) is the value; "--config=" alone sets an
    // empty file name.
    if (a.rfind("--config=", 0) == 0) {
      options.ConfigFile = a.substr(9);
      ++i;
      continue;
    }
    err << "vintrel: unknown option '" << a << "'\n\n" << HelpText();
    return 2;
  }
  if (i >= args.size() || args[i] == "help") {
    out << HelpText();
    return 0;
  }
  const std::string& name = args[i];
  for (const TCommand& c : Commands()) {
    if (name == c.Name) {
      std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
      // Only a help flag right after the command is caught, and it prints the general help, not
      // help for the command.
      if (!rest.empty() && (rest[0] == "-h" || rest[0] == "--help")) {
        out << HelpText();
        return 0;
      }
      return c.Run(options, rest, out, err);
    }
  }
  err << "vintrel: unknown command '" << name << "'\n\n" << HelpText();
  return 2;
}

}  // namespace vintrel::cli
