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
#include "gui/browse/FrmDpcGraph.h"
#include "gui/browse/FrmObjectViewer.h"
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

void RunImport(TFormMain& window, const QString& outputDir, const std::string& projectDir);
void RunDataTab(TFormMain& window, const QString& outputDir);
void RunDataTabClasses(TFormMain& window, TFormProjectData& data, const QString& outputDir);
void RunValidation(TFormMain& window, const QString& outputDir);
void RunRulesAndStructure(TFormMain& window, const QString& outputDir);
void RunObjectViewer(TFormMain& window, const QString& outputDir);

void Run(TFormMain& window, const QString& outputDir, const std::string& projectDir) {
  // Messages and questions answer themselves: the run is not interactive.
  DialogHooks().OnMessage = [](const QString& m, const QString& i) {
    std::fprintf(stderr, "message: %s %s\n", qPrintable(m), qPrintable(i));
  };
  DialogHooks().OnConfirm = [](const QString&, const QString&) { return true; };
  DialogHooks().OnMessageBox = [](const QString& t) { std::fprintf(stderr, "message: %s\n", qPrintable(t)); };

  window.ConfigTimerTimeout();
  Later(&window, [&window, outputDir, projectDir] {
    if (!Save(&window, outputDir, "gui-start-card.png")) return Fail("start card");
    TFormEditSetup& setup = window.FormEditSetup();
    setup.LoadFields();
    setup.show();
    setup.adjustSize();
    Later(&setup, [&window, &setup, outputDir, projectDir] {
      const bool setupSaved = Save(&setup, outputDir, "gui-setup.png");
      setup.hide();
      if (!setupSaved) return Fail("setup dialog");
      RunImport(window, outputDir, projectDir);
    });
  });
}

void RunImport(TFormMain& window, const QString& outputDir, const std::string& projectDir) {
  if (!TAppProject::IsProjectDir(projectDir)) {
    const TProjectOpResult created = CreateProject(window.AppData(), projectDir);
    if (!created.Ok()) return Fail(QStr(created.Error + ": " + created.Info));
    // The example keeps third-party code under vendor/: the summary then has vendor figures.
    TAppProject& options = *window.AppData().FProject;
    if (QDir(QStr(projectDir) + "/vendor").exists()) {
      options.VendorDirs = "/vendor\r\n";
      options.UseVendorSubdir = true;
      if (const std::string error = options.SaveProject(); !error.empty()) return Fail(QStr(error));
    }
  }
  if (!window.OpenProject(projectDir)) return Fail("cannot open the project");

  auto importShot = std::make_shared<bool>(false);
  TFormProject& project = window.FormProject();
  project.RunImport = [&window, importShot, outputDir] {
    TFormPHPCodeImportMain form(&window.FormProject(), window.AppData());
    // Progress reaches the window through queued signals: the form has been painted by then.
    form.OnFileProgressHook = [&form, importShot, outputDir](int index, int total) {
      if (!*importShot && index >= total / 2) *importShot = Save(&form, outputDir, "gui-import.png");
    };
    WhenShown(&form, [&form] { form.ButtonStart->click(); });
    // A run with files in the error list leaves the window open for them.
    QObject::connect(&form, &TFormPHPCodeImportMain::RunEnded, &form, [&form] {
      if (form.isVisible()) form.ButtonClose->click();
    });
    return form.ShowModal() == QDialog::Accepted;
  };
  project.ButtonCreateSnapshot->click();
  if (!*importShot) return Fail("no picture of the import window");
  Later(&window, [&window, outputDir] {
    if (!Save(&window, outputDir, "gui-summary.png")) return Fail("summary page");
    RunDataTab(window, outputDir);
  });
}

// Selects the grid row whose first column shows `text` (the first row when none does).
// Selects the row of the first of `names` the grid holds in its first column (the example
// project's name, then one of the laravel packages), else the first row.
void SelectRow(TDBGridView* grid, const QStringList& names) {
  for (const QString& name : names)
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == name) {
        grid->setCurrentIndex(grid->model()->index(r, 0));
        return;
      }
  grid->setCurrentIndex(grid->model()->index(0, 0));
}

// The "Data" tab: the files and the methods, the classes with the detail pane, the filter panel
// on the methods, and the code viewer with its tokens at a method.
void RunDataTab(TFormMain& window, const QString& outputDir) {
  TFormProject& project = window.FormProject();
  TFormProjectData& data = project.FormProjectData();
  project.PageControl->setCurrentWidget(project.TabData);
  data.ShowTab("File");
  Later(&window, [&window, &data, outputDir] {
    if (!Save(&window, outputDir, "gui-data-files.png")) return Fail("files");
    data.ShowTab("Method");
    Later(&window, [&window, &data, outputDir] {
      if (!Save(&window, outputDir, "gui-data-methods.png")) return Fail("methods");
      data.ShowTab("Class");
      SelectRow(data.GridView("Class"), {"Product", "Builder"});
      Later(&window, [&window, &data, outputDir] { RunDataTabClasses(window, data, outputDir); });
    });
  });
}

// The classes with the detail pane, then the filter panel and the code viewer.
void RunDataTabClasses(TFormMain& window, TFormProjectData& data, const QString& outputDir) {
  {
    if (!Save(&window, outputDir, "gui-data.png")) return Fail("data tab");
    data.ShowTab("Method");
    data.PageControlStats->setCurrentWidget(&data.FormFilter());
    if (auto* name = qobject_cast<QLineEdit*>(data.FormFilter().Control("EditMethod__name"))) name->setText("get");
    data.FormFilter().ComboBoxCodeSource->setCurrentIndex(1);
    Later(&window, [&window, &data, outputDir] {
      if (!Save(&window, outputDir, "gui-data-filter.png")) return Fail("filter panel");
      SelectRow(data.GridView("Method"), {"getPrice", "whereHas"});
      auto viewerShot = std::make_shared<bool>(false);
      data.ShowCodeViewer = [outputDir, viewerShot](TFormCodeFileViewer& viewer) {
        viewer.resize(1400, 860);
        WhenShown(&viewer, [&viewer, outputDir, viewerShot] {
          viewer.TokenizerCloseMs = 50;
          viewer.CheckBoxShowTokens->setChecked(true);
          Later(&viewer, [&viewer, outputDir, viewerShot] {
            *viewerShot = Save(&viewer, outputDir, "gui-code-viewer.png");
            viewer.accept();
          });
        });
        viewer.exec();
      };
      data.DoubleClickGrid();
      if (!*viewerShot) return Fail("code viewer");
      Later(&window, [&window, outputDir] { RunValidation(window, outputDir); });
    });
  }
}

// "Validate Snapshot": the run dialog halfway through the code checks, then the result view
// with the method rules checked in its filter panel, plain and grouped by file.
void RunValidation(TFormMain& window, const QString& outputDir) {
  TFormProject& project = window.FormProject();
  TFormValidate& dialog = project.FormValidate();
  auto dialogShot = std::make_shared<bool>(false);
  dialog.OnRuleStepHook = [&dialog, dialogShot, outputDir](int ruleNumber) {
    if (!*dialogShot && ruleNumber >= dialog.ProgressBarRule->maximum() / 2)
      *dialogShot = Save(&dialog, outputDir, "gui-validate.png");
  };
  WhenShown(&dialog, [&dialog] { dialog.ButtonStart->click(); });
  project.ButtonValidateSnapshot->click();
  dialog.OnRuleStepHook = nullptr;
  if (!*dialogShot) return Fail("no picture of the run dialog");
  if (project.PageControl->currentWidget() != project.TabValidationResult) return Fail("no validation result");
  TFormValidateResult& result = project.FormValidateResult();
  const QList<QCheckBox*> boxes = result.ScrollBoxRules->widget()->findChildren<QCheckBox*>();
  for (QCheckBox* box : boxes)
    if (box->objectName().contains("method__")) box->setChecked(true);
  Later(&window, [&window, &result, outputDir] {
    if (!Save(&window, outputDir, "gui-validation-result.png")) return Fail("result view");
    // Every rule, grouped by file, sorted by line within each file.
    for (QCheckBox* box : result.ScrollBoxRules->widget()->findChildren<QCheckBox*>()) box->setChecked(false);
    result.ComboBoxGroup->setCurrentIndex(1);
    result.SortBy(result.ColumnOfField("line_nr"), false);
    Later(&window, [&window, &result, outputDir] {
      const bool saved = Save(&window, outputDir, "gui-validation-result-grouped.png");
      result.ComboBoxGroup->setCurrentIndex(0);
      result.SortBy(-1, false);
      if (!saved) return Fail("grouped result view");
      // The code viewer from a finding: the PHP in colours, the lines with findings marked.
      auto viewerShot = std::make_shared<bool>(false);
      result.RunCodeViewer = [outputDir, viewerShot](TFormCodeFileViewer& viewer) {
        viewer.resize(1400, 860);
        WhenShown(&viewer, [&viewer, outputDir, viewerShot] {
          Later(&viewer, [&viewer, outputDir, viewerShot] {
            *viewerShot = Save(&viewer, outputDir, "gui-code-viewer-findings.png");
            viewer.accept();
          });
        });
        viewer.exec();
      };
      result.ShowCodeViewer();
      result.RunCodeViewer = [](TFormCodeFileViewer& viewer) { viewer.exec(); };
      if (!*viewerShot) return Fail("code viewer at a finding");
      RunRulesAndStructure(window, outputDir);
    });
  });
}

// The rule editor in edit mode with a help page, the structure editor, its example window and
// the node view with a directory opened.
void RunRulesAndStructure(TFormMain& window, const QString& outputDir) {
  TFormProject& project = window.FormProject();
  project.PageControl->setCurrentWidget(project.TabCodeRules);
  TFormValidateConfig& rules = project.FormValidateConfig();
  rules.ButtonEdit->click();
  const TCodeRule* rule = rules.FormEditValidateConfig().CodeRuleSpec().GetRule("method", "block_magic__get");
  if (rule != nullptr) rules.FormEditValidateConfig().ShowHelp(rule->Name, rule->Text);
  Later(&window, [&window, &project, &rules, outputDir] {
    const bool rulesSaved = Save(&window, outputDir, "gui-code-rules.png");
    rules.ButtonCancel->click();
    if (!rulesSaved) return Fail("rule editor");
    project.PageControl->setCurrentWidget(project.TabStructureConfig);
    TFormProjectStructureConfig& structure = project.FormProjectStructureConfig();
    TDataSetNodeDef& defs = *window.AppData().FProject->FDataSetNodeDef;
    if (defs.Locate("name", {TFieldValue(std::string("[module]"))})) {
      structure.DBGridFileDef->SelectCurrentRecord();
      structure.ShowDefinition();
    }
    Later(&window, [&window, &project, &structure, outputDir] {
      if (!Save(&window, outputDir, "gui-structure-config.png")) return Fail("structure editor");
      auto exampleShot = std::make_shared<bool>(false);
      structure.RunExample = [exampleShot, outputDir](TFormProjectStructureExample& example) {
        example.resize(700, 560);
        WhenShown(&example, [&example, exampleShot, outputDir] {
          Later(&example, [&example, exampleShot, outputDir] {
            *exampleShot = Save(&example, outputDir, "gui-structure-example.png");
            example.accept();
          });
        });
        example.exec();
      };
      structure.ButtonShowExample->click();
      if (!*exampleShot) return Fail("example window");
      project.PageControl->setCurrentWidget(project.TabProjectStructure);
      TFormProjectStructure& nodes = project.FormProjectStructure();
      bool src = false;
      for (int r = 0; r < nodes.DBGridNode->model()->rowCount(); ++r) {
        const auto* model = &nodes.DBGridNode->Model();
        const TCellSpans spans = model->Spans(model->index(r, 0));
        if (!spans.empty() && spans.back().Text == "src") {
          nodes.DBGridNode->setCurrentIndex(model->index(r, 0));
          src = true;
        }
      }
      nodes.NodeDoubleClicked(false);
      if (!src) {
        // A project without src/ (the laravel packages): the root open, then its first directory.
        if (nodes.DBGridNode->model()->rowCount() == 1) nodes.NodeDoubleClicked(false);
        if (nodes.DBGridNode->model()->rowCount() > 1) {
          nodes.DBGridNode->setCurrentIndex(nodes.DBGridNode->model()->index(1, 0));
          nodes.NodeDoubleClicked(false);
        }
      }
      Later(&window, [&window, outputDir] {
        if (!Save(&window, outputDir, "gui-node-view.png")) return Fail("node view");
        RunObjectViewer(window, outputDir);
      });
    });
  });
}

// Runs `action` once the graph page has its drawing (made on a worker thread).
void WhenDrawn(TFormDpcGraph& graph, std::function<void()> action) {
  QTimer::singleShot(50, &graph, [&graph, action] {
    if (!graph.Busy() && !graph.Svg().isEmpty())
      action();
    else
      WhenDrawn(graph, action);
  });
}

// The object viewer of a class: its four pages, one picture each.
void RunObjectViewer(TFormMain& window, const QString& outputDir) {
  TFormProjectData& data = window.FormProject().FormProjectData();
  data.ShowTab("Class");
  SelectRow(data.GridView("Class"), {"Product", "Builder"});
  auto shots = std::make_shared<int>(0);
  data.ShowObjectViewer = [outputDir, shots](TFormObjectViewer& viewer) {
    viewer.resize(1400, 860);
    WhenShown(&viewer, [&viewer, outputDir, shots] {
      Later(&viewer, [&viewer, outputDir, shots] {
        *shots += Save(&viewer, outputDir, "gui-object-code.png") ? 1 : 0;
        viewer.PageControl->setCurrentWidget(viewer.TabSheetDpc);
        Later(&viewer, [&viewer, outputDir, shots] {
          *shots += Save(&viewer, outputDir, "gui-object-dependency.png") ? 1 : 0;
          viewer.PageControl->setCurrentWidget(viewer.TabSheetWhereUsed);
          Later(&viewer, [&viewer, outputDir, shots] {
            *shots += Save(&viewer, outputDir, "gui-object-where-used.png") ? 1 : 0;
            viewer.PageControl->setCurrentWidget(viewer.TabSheetGraph);
            WhenDrawn(viewer.DpcGraph(), [&viewer, outputDir, shots] {
              Later(&viewer, [&viewer, outputDir, shots] {
                *shots += Save(&viewer, outputDir, "gui-object-graph.png") ? 1 : 0;
                viewer.accept();
              });
            });
          });
        });
      });
    });
    viewer.exec();
  };
  data.DoubleClickGrid();
  if (*shots != 4) return Fail("object viewer");
  QApplication::exit(0);
}

}  // namespace

void StartScreenshotRun(TFormMain& window, const std::string& outputDir, const std::string& projectDir) {
  const QString dir = QStr(outputDir);
  QTimer::singleShot(800, &window, [&window, dir, projectDir] { Run(window, dir, projectDir); });
}

}  // namespace vintrel::gui
