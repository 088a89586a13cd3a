#pragma once
// Reads and writes the project's rule values, `.code/coderules.xml`:
//   <config>
//     <group name="file">
//       <rule name="require_declare_strict_types">0</rule>
//     ...
//   </config>
// Every line ends with CR LF; no declaration, no escaping. The structure set is never written
// or read.
#include <stdexcept>
#include <string>

#include "rules/PHPCodeRuleData.h"

namespace vintrel {

class TRecordTable;

/// A rule value in coderules.xml that is not a whole number.
class ECodeRuleStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TCodeRuleStoreXML {
 public:
  /// The file text for a rule table: one group per non-structure set in catalogue order, one
  /// rule line per rule that has a row in the table.
  std::string GetXml(TRecordTable& dataSet) const;
  /// Writes the rule table to `fileName`; `errorMsg` is the file writer's text, empty on success.
  void Save(TRecordTable& dataSet, const std::string& fileName, std::string& errorMsg) const;
  /// Replaces the rule table's rows by the catalogue defaults overlaid with the values of the
  /// file (a missing file gives the defaults). Names the catalogue does not know are ignored;
  /// of two groups with the same name the later wins. A value that is not a whole number raises
  /// ECodeRuleStoreError naming the file and the text; the table then holds the rows read so far.
  /// `errorMsg` is always empty.
  void Load(TRecordTable& dataSet, const std::string& fileName, std::string& errorMsg) const;
  /// Load from text instead of a file; `sourceName` names it in a conversion error.
  void LoadFromText(TRecordTable& dataSet, const std::string& text, const std::string& sourceName) const;
  /// The project's rule file read into the table as Load does (a missing file gives the
  /// defaults), with every fault as a message that names the file: a damaged file (no XML, cut
  /// short, tags that do not match, no <config> element; the table is then left as it was) or
  /// a value that is no whole number or no limit. Empty on success.
  std::string LoadProjectFile(TRecordTable& dataSet, const std::string& fileName) const;

 private:
  TCodeRuleSpec FCodeRuleSpec;
};

}  // namespace vintrel
