// Finding a type of the snapshot by its qualified name.
#include "browse/ObjectTypeLookup.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "snapshot/CodeDbData.h"
#include "util/RecordTable.h"

namespace vintrel {

namespace {

// Namespace value stored for types outside any namespace. SplitQualifiedTypeName produces it and
// QualifiedTypeName omits it, so "User" splits into "-global-" and "User" and is written back as
// "User".
constexpr const char* kGlobalNameSpace = "-global-";

/// The type tables in the order a name is looked up.
constexpr struct {
  const char* DataSetName;
  const char* ObjectType;
  const char* TypeCode;
} kTypeTables[] = {
    {"DataSetClass", "class", "C"},
    {"DataSetInterface", "interface", "I"},
    {"DataSetTrait", "trait", "T"},
    {"DataSetEnum", "enum", "E"},
};

// Each byte goes through unsigned char so that bytes above 127 never reach tolower as negative
// values.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

/// Levenshtein distance of two texts.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  // Only two rows of the distance matrix are kept, each b.size() + 1 long, where previous[j] is
  // the distance of a's first i - 1 characters to b's first j. Example: "abc" against "abd" ends
  // with 1.
  std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j)
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    // After the swap, previous holds the row just computed, which is why the result is read from
    // previous and not from current.
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

void SplitQualifiedTypeName(const std::string& qualified, std::string& nameSpace, std::string& name) {
  // Example: "\App\Model\User" gives namespace "App\Model" and name "User".
  const std::string_view text =
      !qualified.empty() && qualified[0] == '\\' ? std::string_view(qualified).substr(1) : std::string_view(qualified);
  const std::size_t slash = text.rfind('\\');
  if (slash == std::string_view::npos) {
    nameSpace = kGlobalNameSpace;
    name = std::string(text);
    return;
  }
  nameSpace = std::string(text.substr(0, slash));
  name = std::string(text.substr(slash + 1));
}

std::string QualifiedTypeName(const std::string& nameSpace, const std::string& name) {
  // An empty namespace is written like the global one, with no leading backslash.
  if (nameSpace.empty() || nameSpace == kGlobalNameSpace) return name;
  return nameSpace + "\\" + name;
}

std::optional<TObjectTypeRef> FindObjectType(TCodeDbData& codeData, const std::string& nameSpace,
                                             const std::string& name) {
  for (const auto& table : kTypeTables) {
    const TDataSetBase& dataSet = codeData.GetDataSet(table.DataSetName, true);
    const int nameSpaceField = dataSet.FieldByName("namespace").Index();
    const int nameField = dataSet.FieldByName("name").Index();
    // Rows are read by physical index, and deleted ones are skipped.
    for (std::uint32_t row = 0; row < dataSet.PhysicalRowCount(); ++row) {
      // The comparison is exact and case-sensitive. The first match in table order wins, so a
      // class hides an enum with the same namespace and name.
      if (dataSet.RowDeleted(row) || dataSet.CellOfRow(row, nameField).Text != name ||
          dataSet.CellOfRow(row, nameSpaceField).Text != nameSpace)
        continue;
      const auto integer = [&](const char* field) {
        return dataSet.CellOfRow(row, dataSet.FieldByName(field).Index()).Int;
      };
      // The vendor flag counts as set when the cell holds either a true boolean or a non-zero
      // integer.
      const TRecordTable::TCellValue vendor = dataSet.CellOfRow(row, dataSet.FieldByName("is_vendor").Index());
      return TObjectTypeRef{table.ObjectType,
                            table.TypeCode,
                            nameSpace,
                            name,
                            integer("file_id"),
                            static_cast<int>(integer("line_nr")),
                            static_cast<int>(integer("char_nr")),
                            vendor.Bool || vendor.Int != 0};
    }
  }
  return std::nullopt;
}

std::vector<std::string> ClosestTypeNames(TCodeDbData& codeData, const std::string& qualified, std::size_t count) {
  std::string wantedNameSpace, wantedName;
  SplitQualifiedTypeName(qualified, wantedNameSpace, wantedName);
  const std::string wanted = Lower(QualifiedTypeName(wantedNameSpace, wantedName));
  const std::string wantedBare = Lower(wantedName);
  // Beyond a third of the name's letters (at least two) a name is no longer a likely typing
  // error.
  const std::size_t maxDistance = std::max<std::size_t>(2, wantedBare.size() / 3);
  std::set<std::pair<std::size_t, std::string>> ranked;  // (distance, name): closest first, then by name
  for (const auto& table : kTypeTables) {
    const TDataSetBase& dataSet = codeData.GetDataSet(table.DataSetName, true);
    const int nameSpaceField = dataSet.FieldByName("namespace").Index();
    const int nameField = dataSet.FieldByName("name").Index();
    for (std::uint32_t row = 0; row < dataSet.PhysicalRowCount(); ++row) {
      if (dataSet.RowDeleted(row)) continue;
      const std::string name(dataSet.CellOfRow(row, nameField).Text);
      const std::string candidate = QualifiedTypeName(std::string(dataSet.CellOfRow(row, nameSpaceField).Text), name);
      const std::size_t distance =
          std::min(EditDistance(wanted, Lower(candidate)), EditDistance(wantedBare, Lower(name)));
      if (distance > maxDistance) continue;
      ranked.emplace(distance, candidate);
      // Once the set holds more than count entries, the worst one is erased, so memory stays
      // bounded. Ties are ordered by name, so at equal distance a later, alphabetically smaller
      // name pushes out an earlier one. A type met twice with the same distance is stored only
      // once.
      if (ranked.size() > count) ranked.erase(std::prev(ranked.end()));
    }
  }
  std::vector<std::string> names;
  for (const auto& entry : ranked) names.push_back(entry.second);
  return names;
}

}  // namespace vintrel
