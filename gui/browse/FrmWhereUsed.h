#pragma once
// The where-used viewer ("Where used"): every place the snapshot's dependency records name the
// type (extends, implements, trait use, creation, argument, result and property types; made by
// TWhereUsedDataSetBuilder), its kind spelt out; a double click opens the code of the use,
// "Open Declaration" (F12, the context menu) the type that uses it. An empty list says so.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <string>

#include "browse/DBGridList.h"
#include "browse/WhereUsedDataSetBuilder.h"
#include "util/RecordTable.h"

namespace vintrel {
class TCodeDbData;
}

namespace vintrel::gui {

class TDBGridView;
class TFormCodeFileViewer;

class TFormWhereUsed : public QWidget {
  Q_OBJECT
 public:
  TFormWhereUsed(QWidget* owner, TCodeDbData& codeData);
  ~TFormWhereUsed() override;

  /// Lists the uses of the type; `objectType` is a word ("class", ...).
  void SetObject(const std::string& objectType, const std::string& objectNameSpace, const std::string& objectName);
  /// The project's files are below `projectDirName`.
  void SetProjectDirName(const std::string& projectDirName) { FProjectDirName = projectDirName; }
  /// A double click on the current row: the code viewer at the use's file, line and column.
  void DoubleClickGrid();
  /// "Open Declaration": OnOpenDeclaration with the type of the current row (the user).
  void OpenDeclaration();
  /// Shows the declaration of a type given by namespace and name (set by the window around).
  std::function<void(const std::string& nameSpace, const std::string& name)> OnOpenDeclaration;

  TRecordTable& DataSet() { return FDataSet; }
  TFormCodeFileViewer& CodeViewer() { return *FCodeViewer; }
  /// Shows the code viewer modally (replaceable for tests).
  std::function<void(TFormCodeFileViewer&)> ShowCodeViewer;

  TDBGridView* DBGridWhereUsed = nullptr;  // "DBGrid1"
  /// "No uses of Namespace\Name in the snapshot", shown instead of an empty grid.
  QLabel* LabelNoUses = nullptr;

 private:
  TCodeDbData& FCodeData;
  std::string FProjectDirName;
  TRecordTable FDataSet{"DataSetWhereUsed"};
  TWhereUsedDataSetBuilder FBuilder;
  TDBGridList FGridList;
  TFormCodeFileViewer* FCodeViewer = nullptr;
};

}  // namespace vintrel::gui
