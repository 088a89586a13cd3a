#pragma once
// The "Project node structure" tab: the snapshot's node tree (directories, files, types and
// members) as an indented list that opens and closes on double click; a double click with
// Shift held opens a file's code.
#include <QWidget>
#include <functional>

#include "browse/DBGridList.h"

namespace vintrel {
class TAppData;
class TCodeDbData;
class TDataSetNode;
class TRecordTable;
}  // namespace vintrel

namespace vintrel::gui {

class TDBGridView;
class TFormCodeFileViewer;

class TFormProjectStructure : public QWidget {
  Q_OBJECT
 public:
  TFormProjectStructure(QWidget* owner, TRecordTable& dataSetNodeValue, TRecordTable& dataSetValidationResult,
                        TDataSetNode& dataSetNode, TCodeDbData& codeData, TAppData& appData);
  ~TFormProjectStructure() override;

  /// The node table was (re)loaded: the grid shows its visible nodes from the top.
  void Refresh();
  /// A double click on the current node: with `shift` a node that is not a directory opens
  /// the code viewer; without, a directory that shows its children closes its subtree and a
  /// node that does not show them opens its direct children.
  void NodeDoubleClicked(bool shift);

  TDBGridView* DBGridNode = nullptr;
  TFormCodeFileViewer& FormCodeFileViewer() { return *FFormCodeFileViewer; }
  /// Shows the code viewer (replaceable for tests).
  std::function<void(TFormCodeFileViewer& viewer)> RunCodeViewer;

 private:
  TDataSetNode& FDataSetNode;
  TAppData& FAppData;
  TDBGridList FGridList;
  TFormCodeFileViewer* FFormCodeFileViewer = nullptr;
};

}  // namespace vintrel::gui
