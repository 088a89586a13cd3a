/*
 * Declares the command functions and lists them in one table that pairs each command name with its
 * argument synopsis, help line and function. Commands() builds that table once, on its first call,
 * and hands every caller a reference to the same rows in the same order.
 */
#include "Commands.h"

namespace vintrel::cli {

// Each command lives in its own Cmd*.cpp file; add its declaration and one row here.
int CmdTokens(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
// Every declaration must match TCommandFn exactly (options, the arguments after the name, output
// stream, error stream, int result), or its function can't be stored in a row of the table below.
int CmdModel(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdServer(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdCreate(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdQuery(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdSnapshot(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdSummary(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdValidate(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdIgnore(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdStructure(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdExport(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdDeps(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);
int CmdUsed(const TGlobalOptions&, const std::vector<std::string>&, std::ostream&, std::ostream&);

// Callers look through these rows; the function only returns the table and neither searches nor
// checks it.
const std::vector<TCommand>& Commands() {
  // A function-local static is built once, on the first call, and lives until the program ends. So
  // the returned reference stays valid, and so do the rows' string literals, which have static
  // storage. Each row fills Name, Usage, Summary and Run in that order. Adjacent literals in one
  // row join into a single summary string. In Usage, "|" separates alternative forms of a call.
  static const std::vector<TCommand> table = {
      {"tokens", "FILE", "print the token list of a PHP file as JSON Lines", CmdTokens},
      {"model", "FILE", "analyse a PHP file and print its code-structure model as JSON", CmdModel},
      {"server", "start|status|stop [--force]",
       "start, show or stop the private MariaDB server (--force: stop it even while a command "
       "uses it)",
       CmdServer},
      {"create", "DIR | --new-database DIR | --use-database DIR",
       "make DIR a project root (.code, project.xml, database name); --new-database: give the "
       "project in DIR (a copied folder) a new database of its own; --use-database: let DIR (a "
       "project folder that moved) take its database over",
       CmdCreate},
      {"query", "DIR SQL", "run SQL in the project's database, rows as JSON Lines", CmdQuery},
      {"snapshot", "DIR [--update] [--stats] [--no-batch]",
       "take a snapshot of DIR (made a project first when needed); --update: analyse only the PHP "
       "files changed since the last snapshot; --stats: figures of the run; --no-batch: one statement per row",
       CmdSnapshot},
      {"summary", "DIR", "print the summary figures of DIR's snapshot", CmdSummary},
      {"validate", "DIR [--only structure|code] [--format text|json|csv|sarif] [--output FILE]",
       "check DIR's snapshot against the project's node structure and code rules (--only: one "
       "of the two); ignore-list entries are marked",
       CmdValidate},
      {"ignore", "DIR FILE GROUP RULE | DIR --remove FILE GROUP RULE | DIR --list",
       "add, remove or list entries of the project's ignore list", CmdIgnore},
      {"structure", "DIR [--example]",
       "print the project's node definitions and their errors (--example: the example tree)", CmdStructure},
      {"export", "DIR TABLE [--filter EXPR] [--output FILE]",
       "write a table of DIR's snapshot as the data browser's CSV (TABLE: e.g. method, var_usage or "
       "Method; --filter: a condition in the browser's filter language)",
       CmdExport},
      {"deps", "DIR TYPE [--depth N] [--format text|json|dot|svg]",
       "what a type of DIR's snapshot depends on (TYPE: Namespace\\Name): the list with levels and paths "
       "(text, JSON Lines; --depth: how deep the walk goes, the whole walk without it) or the graph "
       "(DOT, SVG; depth 2 without --depth)",
       CmdDeps},
      {"used", "DIR TYPE [--format text|json]",
       "where a class of DIR's snapshot is used: classes that extend it, object creations, typed arguments", CmdUsed},
  };
  // A reference, not a copy: all callers share the one table.
  return table;
}

}  // namespace vintrel::cli
