/*
 * Loads the snapshot tables named by the caller while a small frameless modal window shows a
 * progress bar and a text line. ShowModal resets the window and schedules Execute; Execute looks
 * up each table, suspends their views and starts the loader on FWork. TLoaderEvents, called on the
 * worker, only writes into the shared TLatestProgress state, which hands it to ShowProgress.
 * LoadFinished shows the last state, lifts the suspension, keeps the error and accepts after
 * CloseDelayMs, so ShowModal returns that error.
 */
#include "gui/snapshot/FrmCodeDataLoader.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <functional>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjects.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"
#include "util/OperationEvents.h"

namespace vintrel::gui {

/// The latest progress of a load: the bar's end and position, and the texts not yet shown.
struct TLoaderProgress {
  // -1 means no end is known yet, so ShowProgress leaves the bar's maximum as it is.
  int Total = -1;
  int Position = 0;
  // Texts pile up until they are shown; ShowProgress appends every one of them to ShownTexts but
  // puts only the last on the line, and the reset lambda in the constructor empties them.
  std::vector<std::string> Texts;
};

/// The load's events, on the worker: noted as progress for the window.
class TLoaderEvents : public TOperationEvents {
 public:
  explicit TLoaderEvents(TFormCodeDataLoader& form) : FForm(form) {}

  void OnStart(const std::string&, int total) override {
    FForm.FProgress->Note([total](TLoaderProgress& p) {
      p.Total = total;
      p.Position = 0;
    });
  }
  void OnProgress(const TOperationProgress& progress) override {
    const int number = progress.Position;
    FForm.FProgress->Note([number, &progress](TLoaderProgress& p) {
      p.Position = number;
      p.Texts.push_back("loading dataset " + progress.Item);
    });
  }
  void OnComplete(const TOperationOutcome&) override {
    // Fills the bar at the end, e.g. Total 12 gives Position 12.
    FForm.FProgress->Note([](TLoaderProgress& p) { p.Position = p.Total; });
  }

 private:
  TFormCodeDataLoader& FForm;
};

TFormCodeDataLoader::TFormCodeDataLoader(QWidget* owner, TCodeDbData& codeData, TAppData& appData)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FCodeData(codeData), FAppData(appData) {
  setObjectName("FormCodeDataLoader");
  setFixedSize(360, 70);
  auto* layout = new QVBoxLayout(this);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setTextVisible(false);
  LabelText = new QLabel(this);
  layout->addWidget(ProgressBar);
  layout->addWidget(LabelText);

  FLoader = std::make_unique<TCodeDataLoader>(FCodeData, TAppProject::GetAllFileExtensions(),
                                              TAppProject::GetPHPFileExtensions());
  FLoaderEvents = std::make_unique<TLoaderEvents>(*this);
  // The loader keeps a plain pointer to the events, which FLoaderEvents owns for the form's
  // lifetime.
  FLoader->SetEvents(FLoaderEvents.get());
  // The third lambda is the reset, which drops the texts already handed on.
  FProgress = std::make_unique<TLatestProgress<TLoaderProgress>>(
      FWork, [this](const TLoaderProgress& progress) { ShowProgress(progress); },
      [](TLoaderProgress& progress) { progress.Texts.clear(); });
}

TFormCodeDataLoader::~TFormCodeDataLoader() = default;

std::string TFormCodeDataLoader::ShowModal(const std::vector<std::string>& names) {
  FNames = names;
  FError.clear();
  ShownTexts.clear();
  LabelText->clear();
  // A 0-of-1 range shows an empty bar until OnStart brings the real total.
  ProgressBar->setMaximum(1);
  ProgressBar->setValue(0);
  FProgress->Reset();
  if (parentWidget() != nullptr) {
    const QWidget* top = parentWidget()->window();
    move(top->geometry().center() - rect().center());
  }
  // The delay lets the window appear before the worker starts; exec() then blocks until
  // LoadFinished accepts.
  QTimer::singleShot(StartDelayMs, this, &TFormCodeDataLoader::Execute);
  exec();
  return FError;
}

void TFormCodeDataLoader::Execute() {
  // The grids of the tables show nothing while the worker fills them.
  std::vector<const TRecordTable*> tables;
  // GetDataSet may throw for a name it does not know; the load then ends at once with that message
  // and no worker starts.
  try {
    for (const std::string& name : FNames) tables.push_back(&FCodeData.GetDataSet(name));
  } catch (const std::exception& e) {
    LoadFinished(e.what());
    return;
  }
  FSuspendViews = std::make_unique<TSuspendViews>(std::move(tables));
  // The second lambda receives the worker's error text, empty on success; the third stops the
  // loader when the work is stopped.
  FWork.Start([this] { FLoader->Execute(FNames); }, [this](const std::string& error) { LoadFinished(error); },
              [this] { FLoader->Stop(); });
}

void TFormCodeDataLoader::reject() {
  // While the worker runs, Escape and other rejects are ignored, so the caller never reads
  // half-loaded tables.
  if (FWork.Running()) return;
  QDialog::reject();
}

void TFormCodeDataLoader::ShowProgress(const TLoaderProgress& progress) {
  if (progress.Total >= 0) ProgressBar->setMaximum(progress.Total);
  ProgressBar->setValue(progress.Position);
  for (const std::string& text : progress.Texts) ShownTexts.push_back(text);
  if (!progress.Texts.empty()) LabelText->setText(QStr(progress.Texts.back()));
}

void TFormCodeDataLoader::LoadFinished(const std::string& error) {
  // Shows whatever progress is still pending before the window closes.
  FProgress->Show();
  // Ends the suspension so the grids show the loaded tables again.
  FSuspendViews.reset();
  FError = error;
  QTimer::singleShot(CloseDelayMs, this, [this] { accept(); });
}

}  // namespace vintrel::gui
