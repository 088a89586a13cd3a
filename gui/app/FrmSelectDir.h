#pragma once
// The directory chooser of "Create Project" and "Open Project".
#include <QDialog>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vintrel::gui {

class TFormSelectDir : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSelectDir(QWidget* parent = nullptr);

  /// One listed entry.
  struct TEntry {
    std::string full_name;
    std::string name;
    bool is_dir = true;
  };

  /// Caption for the mode, then SetDir(Dir).
  void SetSelectedDirName(const std::string& dir, bool createProject);
  /// Lists `dir`: an empty text lists the starting points of the file system (its root and
  /// the user's home directory); an existing directory becomes the selected one and its
  /// subdirectories (without those starting with "." or "$") are listed; a directory that
  /// does not exist gives "Directory not accessible." ("Drive not accessible." for the root)
  /// and changes nothing.
  void SetDir(const std::string& dir);
  /// The selected directory; empty when none.
  std::string GetSelectedDirName() const { return FSelectedDir; }
  /// The listed entries in their order.
  const std::vector<TEntry>& Entries() const { return FEntries; }
  /// True while the panel shows that the directory holds ".code".
  bool IsMarked() const { return FMarked; }

  /// The path to go to: typed or pasted, completed from the file system's directories;
  /// Enter lists it (SetDir). It follows the selected directory.
  QLineEdit* EditPath = nullptr;
  QTreeWidget* ListEntries = nullptr;
  QPushButton* ButtonDirUp = nullptr;
  QGroupBox* PanelSelected = nullptr;
  QLabel* LabelSelected = nullptr;
  QPushButton* ButtonSelect = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  void ListDrives();
  void SetMarked(bool marked);
  void OnEntryDoubleClicked(QTreeWidgetItem* item);
  void OnDirUp();
  void OnPathEntered();
  /// Enter in the list opens the highlighted entry (it never reaches a button).
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::string FSelectedDir;
  bool FCreateProject = false;
  bool FMarked = false;
  std::vector<TEntry> FEntries;
};

}  // namespace vintrel::gui
