#pragma once
// The dependency viewer: everything one type depends on, directly and through its
// dependencies, as one list with a level and a path per entry (made by TDpcFinder); a double
// click opens the code where the dependency stands. Dpc (dependency): a type that another type
// uses.
#include <QWidget>
#include <functional>
#include <string>

#include "browse/DBGridList.h"
#include "browse/DpcFinder.h"
#include "util/RecordTable.h"

namespace vintrel {
class TCodeDbData;
}

namespace vintrel::gui {

class TDBGridView;
class TFormCodeFileViewer;

class TFormDpcViewer : public QWidget {
  Q_OBJECT
 public:
  TFormDpcViewer(QWidget* owner, TCodeDbData& codeData);
  ~TFormDpcViewer() override;

  /// Lists the dependencies of the type; `objectType` is a word ("class", "interface", ...)
  /// whose first letter in upper case is the type code.
  void SetObject(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName);
  /// The project's files are below `projectDirName`.
  void SetProjectDirName(const std::string& projectDirName) { FProjectDirName = projectDirName; }
  /// A double click on the current row: the code viewer at the row's file, line and column.
  void DoubleClickGrid();

  TRecordTable& DataSet() { return FDataSet; }
  TFormCodeFileViewer& CodeViewer() { return *FCodeViewer; }
  /// Shows the code viewer modally (replaceable for tests).
  std::function<void(TFormCodeFileViewer&)> ShowCodeViewer;

  TDBGridView* DBGridDpc = nullptr;

 private:
  TCodeDbData& FCodeData;
  std::string FProjectDirName;
  TRecordTable FDataSet{"DataSetDpcList"};
  TDpcFinder FDpcFinder;
  TDBGridList FGridList;
  TFormCodeFileViewer* FCodeViewer = nullptr;
};

/// The first letter of a type word in upper case: "C" for "class"; "" for "".
std::string TypeCodeOf(const std::string& objectType);

}  // namespace vintrel::gui
