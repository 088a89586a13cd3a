// `vintrel used DIR TYPE [--format text|json]`: where a type of DIR's snapshot is used: every
// dependency record that names it (extends, implements, trait use, creation, argument, result
// and property type), for classes, interfaces, enums and traits alike. TYPE is
// "Namespace\Name"; its kind is looked up in the snapshot.
//   text  one line per use: usage code, type code, qualified name of the place of use, place,
//         and "vendor" for vendor code, separated by tabs; no uses: "No uses of TYPE in the
//         snapshot" on stderr
//   json  JSON Lines keyed by the list's field names, numbers as numbers, is_vendor a boolean
// Exit 0 on success, 1 on a failure of the server, 2 for bad usage, no snapshot or a type not
// found.
#include <ostream>

#include <nlohmann/json.hpp>

#include "CmdTypeSupport.h"
#include "Commands.h"
#include "browse/ObjectTypeLookup.h"
#include "browse/WhereUsedDataSetBuilder.h"
#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"
#include "util/TextEscape.h"
#include "util/Utf8.h"

namespace vintrel::cli {

namespace {

constexpr const char* kCommand = "vintrel used";
constexpr const char* kUsage = "usage: vintrel used DIR TYPE [--format text|json]";

void WriteUsageList(TCodeDbData& codeData, TRecordTable& list, const std::string& format, std::ostream& out) {
  for (list.First(); !list.Eof(); list.Next()) {
    if (format == "json") {
      out << RecordToJson(list).dump() << '\n';
      continue;
    }
    out << list.FieldByName("usage_type").AsString() << '\t' << list.FieldByName("object_type").AsString() << '\t'
        << ToValidUtf8(QualifiedTypeName(list.FieldByName("object_namespace").AsString(),
                                         list.FieldByName("object_name").AsString()))
        << '\t'
        << PlaceText(codeData, list.FieldByName("file_id").AsInteger(), list.FieldByName("line_nr").AsInteger(),
                     list.FieldByName("char_nr").AsInteger());
    if (list.FieldByName("is_vendor").AsBoolean()) out << "\tvendor";
    out << '\n';
  }
}

}  // namespace

int CmdUsed(const TGlobalOptions& options, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TTypeCommandArgs parsed;
  if (!ParseTypeCommandArgs(args, kCommand, kUsage, {"text", "json"}, false, parsed, err)) return 2;
  return RunOnType(options, parsed, kCommand, err, [&](TCodeDbData& codeData, const TObjectTypeRef& type) {
    TRecordTable list;
    TWhereUsedDataSetBuilder(codeData).Execute(type.TypeCode, type.NameSpace, list, type.Name);
    WriteUsageList(codeData, list, parsed.Format, out);
    if (list.IsEmpty() && parsed.Format == "text")
      err << "No uses of " << ToValidUtf8(QualifiedTypeName(type.NameSpace, type.Name)) << " in the snapshot\n";
    return 0;
  });
}

}  // namespace vintrel::cli
