#include "gui/app/ScreenshotRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjectOps.h"
#include "app/AppProjects.h"
#include "gui/app/FrmEditSetup.h"
#include "gui/app/FrmMain.h"
#include "gui/app/FrmProject.h"
#include "gui/browse/FrmCodeFileViewer.h"
#include "gui/browse/FrmFilter.h"
#include "gui/browse/FrmProjectData.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/rules/FrmEditValidateConfig.h"
#include "gui/rules/FrmValidate.h"
#include "gui/rules/FrmValidateConfig.h"
#include "gui/rules/FrmValidateResult.h"
#include "gui/snapshot/FrmPHPCodeImportMain.h"
#include "gui/structure/FrmProjectStructure.h"
#include "gui/structure/FrmProjectStructureConfig.h"
#include "gui/structure/FrmProjectStructureExample.h"
#include "rules/PHPCodeRuleData.h"
#include "structure/DataSetNodeDef.h"

namespace vintrel::gui {

namespace {

// Pictures are taken from callbacks of the event loop, so pending layouts and paints of the
// step before have been handled when `grab` renders the widget.
bool Save(QWidget* widget, const QString& dir, const char* name) {
  const QString file = QDir(dir).filePath(name);
  if (!widget->grab().save(file, "PNG")) {
    std::fprintf(stderr, "vintrel-gui: cannot write %s\n", qPrintable(file));
    return false;
  }
  std::fprintf(stderr, "wrote %s\n", qPrintable(file));
  return true;
}

void Fail(const QString& text) {
  std::fprintf(stderr, "vintrel-gui: %s\n", qPrintable(text));
  QApplication::exit(1);
}

// Runs `action` from the event loop once the events queued so far have been handled.
void Later(QObject* context, std::function<void()> action) { QTimer::singleShot(50, context, std::move(action)); }

// Runs `action` once `widget` is on screen.
void WhenShown(QWidget* widget, std::function<void()> action) {
  QTimer::singleShot(20, widget, [widget, action] {
    if (widget->isVisible())
      action();
    else
      WhenShown(widget, action);
  });
}

void RunImport(TFormMain& Window, const QString& OutputDir, const std::string& ProjectDir);
void RunDataTab(TFormMain& Window, const QString& OutputDir);
void RunValidation(TFormMain& Window, const QString& OutputDir);
void RunRulesAndStructure(TFormMain& Window, const QString& OutputDir);

void Run(TFormMain& Window, const QString& OutputDir, const std::string& ProjectDir) {
  // Messages and questions answer themselves: the run is not interactive.
  DialogHooks().OnMessage = [](const QString& m, const QString& i) {
    std::fprintf(stderr, "message: %s %s\n", qPrintable(m), qPrintable(i));
  };
  DialogHooks().OnConfirm = [](const QString&, const QString&) { return true; };
  DialogHooks().OnMessageBox = [](const QString& t) { std::fprintf(stderr, "message: %s\n", qPrintable(t)); };

  Window.ConfigTimerTimeout();
  Later(&Window, [&Window, OutputDir, ProjectDir] {
    if (!Save(&Window, OutputDir, "gui-start-card.png")) return Fail("start card");
    TFormEditSetup& setup = Window.FormEditSetup();
    setup.LoadFields();
    setup.show();
    setup.adjustSize();
    Later(&setup, [&Window, &setup, OutputDir, ProjectDir] {
      const bool setupSaved = Save(&setup, OutputDir, "gui-setup.png");
      setup.hide();
      if (!setupSaved) return Fail("setup dialog");
      RunImport(Window, OutputDir, ProjectDir);
    });
  });
}

void RunImport(TFormMain& Window, const QString& OutputDir, const std::string& ProjectDir) {
  if (!TAppProject::IsProjectDir(ProjectDir)) {
    const TProjectOpResult created = CreateProject(Window.AppData(), ProjectDir);
    if (!created.Ok()) return Fail(QStr(created.Error + ": " + created.Info));
    // The example keeps third-party code under vendor/: the summary then has vendor figures.
    TAppProject& options = *Window.AppData().FProject;
    if (QDir(QStr(ProjectDir) + "/vendor").exists()) {
      options.VendorDirs = "/vendor\r\n";
      options.UseVendorSubdir = true;
      if (const std::string error = options.SaveProject(); !error.empty()) return Fail(QStr(error));
    }
  }
  if (!Window.OpenProject(ProjectDir)) return Fail("cannot open the project");

  auto importShot = std::make_shared<bool>(false);
  TFormProject& project = Window.FormProject();
  project.RunImport = [&Window, importShot, OutputDir] {
    TFormPHPCodeImportMain form(&Window.FormProject(), Window.AppData());
    // Progress reaches the window through queued signals: the form has been painted by then.
    form.OnFileProgressHook = [&form, importShot, OutputDir](int Index, int Total) {
      if (!*importShot && Index >= Total / 2) *importShot = Save(&form, OutputDir, "gui-import.png");
    };
    WhenShown(&form, [&form] { form.ButtonStart->click(); });
    return form.ShowModal() == QDialog::Accepted;
  };
  project.ButtonCreateSnapshot->click();
  if (!*importShot) return Fail("no picture of the import window");
  Later(&Window, [&Window, OutputDir] {
    if (!Save(&Window, OutputDir, "gui-summary.png")) return Fail("summary page");
    RunDataTab(Window, OutputDir);
  });
}

// Selects the grid row whose first column shows `text` (the first row when none does).
void SelectRow(TDBGridView* grid, const QString& text) {
  int row = 0;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    if (grid->model()->index(r, 0).data().toString() == text) row = r;
  grid->setCurrentIndex(grid->model()->index(row, 0));
}

// The "Data" tab: the classes with the detail pane, the filter panel on the methods, and the
// code viewer with its tokens at a method.
void RunDataTab(TFormMain& Window, const QString& OutputDir) {
  TFormProject& project = Window.FormProject();
  TFormProjectData& data = project.FormProjectData();
  project.PageControl->setCurrentWidget(project.TabData);
  data.ShowTab("Class");
  SelectRow(data.GridView("Class"), "Product");
  Later(&Window, [&Window, &data, OutputDir] {
    if (!Save(&Window, OutputDir, "gui-data.png")) return Fail("data tab");
    data.ShowTab("Method");
    data.PageControlStats->setCurrentWidget(&data.FormFilter());
    if (auto* name = qobject_cast<QLineEdit*>(data.FormFilter().Control("EditMethod__name"))) name->setText("get");
    data.FormFilter().ComboBoxCodeSource->setCurrentIndex(1);
    Later(&Window, [&Window, &data, OutputDir] {
      if (!Save(&Window, OutputDir, "gui-data-filter.png")) return Fail("filter panel");
      SelectRow(data.GridView("Method"), "getPrice");
      auto viewerShot = std::make_shared<bool>(false);
      data.FShowCodeViewer = [OutputDir, viewerShot](TFormCodeFileViewer& viewer) {
        viewer.resize(1100, 640);
        WhenShown(&viewer, [&viewer, OutputDir, viewerShot] {
          viewer.FTokenizerCloseMs = 50;
          viewer.CheckBoxShowTokens->setChecked(true);
          Later(&viewer, [&viewer, OutputDir, viewerShot] {
            *viewerShot = Save(&viewer, OutputDir, "gui-code-viewer.png");
            viewer.accept();
          });
        });
        viewer.exec();
      };
      data.DoubleClickGrid();
      if (!*viewerShot) return Fail("code viewer");
      Later(&Window, [&Window, OutputDir] { RunValidation(Window, OutputDir); });
    });
  });
}

// "Validate Snapshot": the run dialog halfway through the code checks, then the result view
// with one rule checked in its filter panel.
void RunValidation(TFormMain& Window, const QString& OutputDir) {
  TFormProject& project = Window.FormProject();
  TFormValidate& dialog = project.FormValidate();
  auto dialogShot = std::make_shared<bool>(false);
  dialog.OnRuleStepHook = [&dialog, dialogShot, OutputDir](int ruleNumber) {
    if (!*dialogShot && ruleNumber >= dialog.ProgressBarRule->maximum() / 2)
      *dialogShot = Save(&dialog, OutputDir, "gui-validate.png");
  };
  WhenShown(&dialog, [&dialog] { dialog.ButtonStart->click(); });
  project.ButtonValidateSnapshot->click();
  dialog.OnRuleStepHook = nullptr;
  if (!*dialogShot) return Fail("no picture of the run dialog");
  if (project.PageControl->currentWidget() != project.TabValidationResult) return Fail("no validation result");
  TFormValidateResult& result = project.FormValidateResult();
  const QList<QCheckBox*> boxes = result.ScrollBoxRules->widget()->findChildren<QCheckBox*>();
  for (QCheckBox* box : boxes)
    if (box->objectName().contains("method__")) {
      box->setChecked(true);
      break;
    }
  Later(&Window, [&Window, OutputDir] {
    if (!Save(&Window, OutputDir, "gui-validation-result.png")) return Fail("result view");
    RunRulesAndStructure(Window, OutputDir);
  });
}

// The rule editor in edit mode with a help page, the structure editor, its example window and
// the node view with a directory opened.
void RunRulesAndStructure(TFormMain& Window, const QString& OutputDir) {
  TFormProject& project = Window.FormProject();
  project.PageControl->setCurrentWidget(project.TabCodeRules);
  TFormValidateConfig& rules = project.FormValidateConfig();
  rules.ButtonEdit->click();
  const TCodeRule* rule = rules.FormEditValidateConfig().CodeRuleSpec().GetRule("method", "block_magic__get");
  if (rule != nullptr) rules.FormEditValidateConfig().ShowHelp(rule->Name, rule->Text);
  Later(&Window, [&Window, &project, &rules, OutputDir] {
    const bool rulesSaved = Save(&Window, OutputDir, "gui-code-rules.png");
    rules.ButtonCancel->click();
    if (!rulesSaved) return Fail("rule editor");
    project.PageControl->setCurrentWidget(project.TabStructureConfig);
    TFormProjectStructureConfig& structure = project.FormProjectStructureConfig();
    TDataSetNodeDef& defs = *Window.AppData().FProject->FDataSetNodeDef;
    if (defs.Locate("name", {TFieldValue(std::string("[module]"))})) {
      structure.DBGridFileDef->SelectCurrentRecord();
      structure.ShowDefinition();
    }
    Later(&Window, [&Window, &project, &structure, OutputDir] {
      if (!Save(&Window, OutputDir, "gui-structure-config.png")) return Fail("structure editor");
      auto exampleShot = std::make_shared<bool>(false);
      structure.RunExample = [exampleShot, OutputDir](TFormProjectStructureExample& example) {
        example.resize(700, 560);
        WhenShown(&example, [&example, exampleShot, OutputDir] {
          Later(&example, [&example, exampleShot, OutputDir] {
            *exampleShot = Save(&example, OutputDir, "gui-structure-example.png");
            example.accept();
          });
        });
        example.exec();
      };
      structure.ButtonShowExample->click();
      if (!*exampleShot) return Fail("example window");
      project.PageControl->setCurrentWidget(project.TabProjectStructure);
      TFormProjectStructure& nodes = project.FormProjectStructure();
      for (int r = 0; r < nodes.DBGridNode->model()->rowCount(); ++r) {
        const auto* model = &nodes.DBGridNode->Model();
        const TCellSpans spans = model->Spans(model->index(r, 0));
        if (!spans.empty() && spans.back().Text == "src") nodes.DBGridNode->setCurrentIndex(model->index(r, 0));
      }
      nodes.NodeDoubleClicked(false);
      Later(&Window, [&Window, OutputDir] {
        if (!Save(&Window, OutputDir, "gui-node-view.png")) return Fail("node view");
        QApplication::exit(0);
      });
    });
  });
}

}  // namespace

void StartScreenshotRun(TFormMain& Window, const std::string& OutputDir, const std::string& ProjectDir) {
  const QString dir = QStr(OutputDir);
  QTimer::singleShot(800, &Window, [&Window, dir, ProjectDir] { Run(Window, dir, ProjectDir); });
}

}  // namespace vintrel::gui
