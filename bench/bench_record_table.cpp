// Record table figures for a snapshot-sized table: 1,000,000 rows of 12 fields.
// Prints append time, memory per row, index build, key lookups per second, filter and
// scan times (CPU seconds of the thread). Usage: bench_record_table [rows]
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "util/RecordTable.h"

using namespace vintrel;

namespace {

// Times are CPU time of this thread, so that other work on a shared machine does not
// count; the machine's memory and caches are shared all the same.
struct TClock {
  using time_point = double;
  // Thread CPU time in seconds, with the nanoseconds scaled into the fraction.
  static double now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
};

// Thread CPU seconds elapsed since a value taken from TClock::now.
double Seconds(double from) { return TClock::now() - from; }

long RssBytes() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// There are 15 words, matching every rnd() % 15 below.
const char* const kWords[] = {"get",   "set",   "User", "Service", "Repository", "handle", "Request", "Response",
                              "build", "Query", "is",   "Valid",   "Order",      "Item",   "load"};

std::string MakeName(std::mt19937& rnd) {
  std::string s;
  // rnd() % 21 is 0..20, so the words are joined past the wanted length and then cut, and the last
  // word may be truncated.
  const std::size_t want = 20 + rnd() % 21;  // 20..40 characters
  while (s.size() < want) s += kWords[rnd() % 15];
  s.resize(want);
  return s;
}

std::string MakePath(std::mt19937& rnd, int fileId) {
  // The prefix is at most 40 characters, so it is always padded with words and cut to 56. For
  // example, file 4095 gives "/src/Module21/Domain/", since 4095 % 97 is 21.
  std::string s = "/src/Module" + std::to_string(fileId % 97) + "/Domain/" + kWords[rnd() % 15] + "/Sub" +
                  std::to_string(fileId) + "/";
  while (s.size() < 56) s += kWords[rnd() % 15];
  s.resize(56);
  return s + ".php";  // 60 characters
}

}  // namespace

int main(int argc, char** argv) {
  // A row count from the command line is read with atoi and is not checked; the default is
  // 1,000,000.
  const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
  // Line buffering prints each figure as soon as it is made.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The fixed seed makes every run build the same rows and ask the same keys.
  std::mt19937 rnd(12345);

  // All field definitions must be added before CreateDataSet builds the table.
  TRecordTable t("DataSetBench");
  t.FieldDefs().Add("id", ftAutoInc);
  t.FieldDefs().Add("file_id", ftInteger);
  t.FieldDefs().Add("line_nr", ftInteger);
  t.FieldDefs().Add("char_nr", ftInteger);
  t.FieldDefs().Add("line_count", ftInteger);
  t.FieldDefs().Add("token_count", ftInteger);
  t.FieldDefs().Add("is_vendor", ftBoolean);
  t.FieldDefs().Add("is_static", ftBoolean);
  t.FieldDefs().Add("has_description", ftBoolean);
  t.FieldDefs().Add("name", ftString, 255);
  t.FieldDefs().Add("path", ftString, 255);
  t.FieldDefs().Add("structure_logic_factor", ftFloat);
  t.CreateDataSet();

  // Prepare the values first so that only the table is timed.
  std::vector<std::string> names(4096), paths(4096);
  // 4096 names and paths are reused across rows, so the time of building strings stays out of the
  // timed append.
  for (auto& n : names) n = MakeName(rnd);
  for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = MakePath(rnd, static_cast<int>(i));

  const long rssBefore = RssBytes();
  auto start = TClock::now();
  // The field references are looked up once, inside the timed part, rather than by name for every
  // row.
  TField& fFile = t.FieldByName("file_id");
  TField& fLine = t.FieldByName("line_nr");
  TField& fChar = t.FieldByName("char_nr");
  TField& fLines = t.FieldByName("line_count");
  TField& fTokens = t.FieldByName("token_count");
  TField& fVendor = t.FieldByName("is_vendor");
  TField& fStatic = t.FieldByName("is_static");
  TField& fDesc = t.FieldByName("has_description");
  TField& fName = t.FieldByName("name");
  TField& fPath = t.FieldByName("path");
  TField& fFactor = t.FieldByName("structure_logic_factor");
  for (int i = 0; i < rows; ++i) {
    t.Append();
    const int fileId = i / 50 + 1;
    fFile.SetAsInteger(fileId);
    fLine.SetAsInteger(i % 50 * 7 + 1);
    fChar.SetAsInteger(static_cast<int>(rnd() % 80) + 1);
    fLines.SetAsInteger(static_cast<int>(rnd() % 500));
    fTokens.SetAsInteger(static_cast<int>(rnd() % 5000));
    fVendor.SetAsBoolean(rnd() % 3 == 0);
    fStatic.SetAsBoolean(rnd() % 5 == 0);
    fDesc.SetAsBoolean(rnd() % 2 == 0);
    // The suffix i % 1000 turns the 4096 names into many repeated values.
    fName.SetAsString(names[rnd() % names.size()] + std::to_string(i % 1000));
    // The path follows the file id modulo 4096, so all 50 rows of a file share one path.
    fPath.SetAsString(paths[static_cast<std::size_t>(fileId) % paths.size()]);
    fFactor.SetAsFloat(static_cast<double>(rnd() % 1000) / 100.0);
    t.Post();
  }
  const double appendSec = Seconds(start);
  const long rssAfter = RssBytes();
  std::printf("rows                          %d (12 fields)\n", rows);
  std::printf("append                        %.3f s  (%.0f rows/s)\n", appendSec, rows / appendSec);
  std::printf("memory, table's own count     %.1f bytes/row\n", static_cast<double>(t.MemoryBytes()) / rows);
  std::printf("memory, RSS growth            %.1f bytes/row\n", static_cast<double>(rssAfter - rssBefore) / rows);

  start = TClock::now();
  // Only RecordCount is timed as the first view in natural order.
  const int count = t.RecordCount();
  std::printf("first view (natural order)    %.3f s  (%d rows)\n", Seconds(start), count);

  // Scan reading two fields.
  start = TClock::now();
  long long sum = 0;
  // The checksum is printed, so the two fields read on every row feed the output.
  for (t.First(); !t.Eof(); t.Next()) sum += fTokens.AsInteger() + static_cast<long long>(fName.AsStringView().size());
  std::printf("scan First..Eof, 2 fields     %.3f s  (checksum %lld)\n", Seconds(start), sum);

  // Key lookups on an integer index.
  start = TClock::now();
  // The build time covers both choosing the index and moving to its first row.
  t.SetIndexFieldNames("id");
  t.First();
  std::printf("index on id (build)           %.3f s\n", Seconds(start));
  const int lookups = 500000;
  int found = 0;
  TField& fId = t.FieldByName("id");
  start = TClock::now();
  for (int i = 0; i < lookups; ++i) {
    t.SetKey();
    // Keys are drawn from 1..rows.
    fId.SetAsInteger(static_cast<int>(rnd() % static_cast<unsigned>(rows)) + 1);
    found += t.GotoKey() ? 1 : 0;
  }
  double sec = Seconds(start);
  std::printf("GotoKey on id                 %.0f lookups/s  (%d/%d found)\n", lookups / sec, found, lookups);

  // Two-field key as the validators use it (file_id, line_nr).
  start = TClock::now();
  // The field list is separated by semicolons; the named index is then selected and positioned.
  t.AddIndex("file_id__line_nr", "file_id;line_nr");
  t.SetIndexName("file_id__line_nr");
  t.First();
  std::printf("index on file_id;line_nr      %.3f s\n", Seconds(start));
  found = 0;
  start = TClock::now();
  for (int i = 0; i < lookups; ++i) {
    // A key is made by the same mapping as the append, so r = 123 asks for (3, 162), a pair that
    // exists.
    const int r = static_cast<int>(rnd() % static_cast<unsigned>(rows));
    t.SetKey();
    fFile.SetAsInteger(r / 50 + 1);
    fLine.SetAsInteger(r % 50 * 7 + 1);
    found += t.GotoKey() ? 1 : 0;
  }
  sec = Seconds(start);
  std::printf("GotoKey on file_id;line_nr    %.0f lookups/s  (%d/%d found)\n", lookups / sec, found, lookups);

  // Text key.
  start = TClock::now();
  t.SetIndexFieldNames("name");
  t.First();
  std::printf("index on name (build)         %.3f s\n", Seconds(start));
  found = 0;
  start = TClock::now();
  for (int i = 0; i < lookups; ++i) {
    t.SetKey();
    // Any name may be paired with any suffix here, while rows only got the suffix of their own
    // position, so lookups can miss.
    fName.SetAsString(names[rnd() % names.size()] + std::to_string(rnd() % 1000));
    found += t.GotoKey() ? 1 : 0;
  }
  sec = Seconds(start);
  std::printf("GotoKey on name               %.0f lookups/s  (%d/%d found)\n", lookups / sec, found, lookups);

  // Switching back to a cached index costs no sort.
  start = TClock::now();
  t.SetIndexFieldNames("id");
  t.First();
  std::printf("back to cached index on id    %.3f s\n", Seconds(start));

  // Filters.
  t.SetIndexFieldNames("");
  const char* const filters[] = {"is_vendor = false and name like 'get%'", "file_id in (5, 500, 5000, 15000)",
                                 "line_count >= 250 and (is_static = true or token_count < 100)"};
  for (const char* f : filters) {
    // Each filter runs twice, first with no options and then case-insensitive. The filter text is
    // set while unfiltered, and only turning it on and counting are timed.
    for (int ci = 0; ci < 2; ++ci) {
      t.SetFiltered(false);
      t.SetFilterOptions(ci ? TFilterOptions(foCaseInsensitive) : TFilterOptions(0));
      t.SetFilter(f);
      start = TClock::now();
      t.SetFiltered(true);
      const int n = t.RecordCount();
      std::printf("filter%s %-46s %.3f s  (%d rows)\n", ci ? " ci" : "   ", f, Seconds(start), n);
    }
  }
  t.SetFiltered(false);

  // Editing a field of every visible row under a filter on another field.
  t.SetFilterOptions(0);
  // The filter is on is_vendor while the loop writes token_count, so no edited row leaves the
  // filtered view.
  t.SetFilter("is_vendor = true");
  t.SetFiltered(true);
  start = TClock::now();
  int edited = 0;
  for (t.First(); !t.Eof(); t.Next()) {
    t.Edit();
    fTokens.SetAsInteger(0);
    t.Post();
    ++edited;
  }
  std::printf("edit loop under filter        %.3f s  (%d rows)\n", Seconds(start), edited);

  start = TClock::now();
  t.EmptyDataSet();
  std::printf("EmptyDataSet                  %.3f s\n", Seconds(start));

  // Appending into a table whose index is active: the new rows are merged into the order
  // only when the rows are looked at, so this stays linear.
  t.SetFiltered(false);
  t.SetIndexFieldNames("name");
  start = TClock::now();
  // Only file_id and name are set; the other fields of these rows are left as Post stores them.
  for (int i = 0; i < rows; ++i) {
    t.Append();
    fFile.SetAsInteger(i / 50 + 1);
    fName.SetAsString(names[rnd() % names.size()]);
    t.Post();
  }
  const double sec1 = Seconds(start);
  start = TClock::now();
  t.First();
  std::printf("append under index on name    %.3f s, first look %.3f s\n", sec1, Seconds(start));
  // Lookups between appends, as a builder that checks for duplicates does.
  start = TClock::now();
  const int mixed = 2000;
  // Each pair appends a name that ends in "x" and then looks up a plain name; the result of
  // GotoKey is not counted.
  for (int i = 0; i < mixed; ++i) {
    t.Append();
    fName.SetAsString(names[rnd() % names.size()] + "x");
    t.Post();
    t.SetKey();
    fName.SetAsString(names[rnd() % names.size()]);
    t.GotoKey();
  }
  // The rate is pairs per CPU second; the count shows the table after both append phases.
  std::printf("append+GotoKey interleaved    %.0f pairs/s (%d rows in table)\n", mixed / Seconds(start),
              t.RecordCount());
  return 0;
}
