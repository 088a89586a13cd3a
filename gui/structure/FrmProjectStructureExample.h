#pragma once
// "Project Structure Example": the node definitions expanded into the project tree they
// describe, every name parameter replaced by each of its values. A click on a record shows the
// values its ancestors were given.
#include <QDialog>
#include <string>

#include "browse/DBGridList.h"
#include "util/RecordTable.h"

class QLabel;
class QPushButton;

namespace vintrel {
class TDataSetNodeDef;
}

namespace vintrel::gui {

class TDBGridView;

class TFormProjectStructureExample : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProjectStructureExample(QWidget* owner);
  ~TFormProjectStructureExample() override;

  /// Builds the example and the value table from the definitions and parameters and goes to
  /// the first record; an error of the expansion is shown above the (then empty) grid.
  void GenerateExample(TDataSetNodeDef& defs, TRecordTable& params);
  /// The value grid shows the values of the current record's ancestors.
  void ShowValues();

  TRecordTable& DataSetNodeExample() { return FDataSetNodeExample; }
  TRecordTable& DataSetParam() { return FDataSetParam; }
  const std::string& Error() const { return FError; }

  TDBGridView* DBGridExample = nullptr;
  TDBGridView* DBGridValues = nullptr;
  QLabel* LabelError = nullptr;
  QPushButton* ButtonClose = nullptr;

 private:
  TRecordTable FDataSetNodeExample{"DataSetNodeExample"};
  TRecordTable FDataSetParam{"DataSetParam"};
  TDBGridList FGridList;
  std::string FError;
};

}  // namespace vintrel::gui
