#include "gui/app/ScreenshotRun.h"

#include <QApplication>
#include <QCheckBox>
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
#include "gui/snapshot/FrmPHPCodeImportMain.h"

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
      QApplication::exit(0);
    });
  });
}

}  // namespace

void StartScreenshotRun(TFormMain& Window, const std::string& OutputDir, const std::string& ProjectDir) {
  const QString dir = QStr(OutputDir);
  QTimer::singleShot(800, &Window, [&Window, dir, ProjectDir] { Run(Window, dir, ProjectDir); });
}

}  // namespace vintrel::gui
