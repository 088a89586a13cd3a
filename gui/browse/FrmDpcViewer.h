#pragma once
// The dependency viewer: everything one type depends on, directly and through its
// dependencies, as one list with a level and a path per entry (made by TDpcFinder); a double
// click opens the code where the dependency stands, "Open Declaration" (F12, the context menu)
// the type of the row. Dpc (dependency): a type that another type uses.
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
  /// "Open Declaration": OnOpenDeclaration with the current row's type.
  void OpenDeclaration();
  /// Shows the declaration of a type given by namespace and name (set by the window around).
  std::function<void(const std::string& nameSpace, const std::string& name)> OnOpenDeclaration;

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

/// Gives a list of types "Open Declaration": F12 on the grid and an entry of its context menu
/// call `open`.
void AddOpenDeclaration(TDBGridView* grid, const std::function<void()>& open);

/// The namespace and name of the type that the current record of a list names
/// (`object_namespace`, `object_name`) to `open`; nothing for an empty list or no `open`.
void OpenDeclarationOf(const TRecordTable& table,
                       const std::function<void(const std::string& nameSpace, const std::string& name)>& open);

}  // namespace vintrel::gui
