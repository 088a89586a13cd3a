#pragma once
// The project options dialog: vendor directories and the two extension lists of project.xml.
#include <QCheckBox>
#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace vintrel {
class TAppData;
}

namespace vintrel::gui {

class TTavikInputForm;

class TFormEditProject : public QDialog {
  Q_OBJECT
 public:
  explicit TFormEditProject(QWidget* parent = nullptr);

  void SetAppData(TAppData* appData) { FAppData = appData; }
  /// Fills the fields (empty for a new project, otherwise the project's options trimmed),
  /// disables "Save" and shows the dialog. True when it closed with "Save".
  bool ShowModal(bool newProject);
  /// Fills the fields as ShowModal does, without showing the dialog.
  void LoadFields(bool newProject);
  /// True after an edit since the fields were filled or saved.
  bool IsChanged() const { return FChanged; }
  /// Cleans the vendor field, stores the three fields in the project and saves project.xml.
  /// An error text is shown and the dialog stays open; otherwise it closes with OK.
  void Save();

  /// The vendor lines cleaned: each trimmed of white space, then of "/" and "\" at both ends,
  /// empty ones dropped, each prefixed with "/".
  static QStringList CleanVendorLines(const QString& text);

  QPlainTextEdit* MemoVendorDirs = nullptr;
  QPlainTextEdit* MemoPhpExtensions = nullptr;
  QPlainTextEdit* MemoDocExtensions = nullptr;
  QCheckBox* CheckBoxMixedHtml = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QPushButton* ButtonSave = nullptr;

 protected:
  void reject() override;

 private:
  void OnAfterChange();
  void SetChanged(bool changed);

  TAppData* FAppData = nullptr;
  TTavikInputForm* FInputForm = nullptr;
  bool FChanged = false;
};

}  // namespace vintrel::gui
