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

/// The load's events, on the worker: each goes to the window as a queued call.
class TLoaderEvents : public TOperationEvents {
 public:
  explicit TLoaderEvents(TFormCodeDataLoader& form) : FForm(form) {}

  void OnStart(const std::string&, int total) override {
    Post([this, total] {
      FForm.ProgressBar->setMaximum(total);
      FForm.ProgressBar->setValue(0);
    });
  }
  void OnProgress(const TOperationProgress& progress) override {
    const int number = progress.Position;
    const std::string text = "loading dataset " + progress.Item;
    Post([this, number, text] {
      FForm.ProgressBar->setValue(number);
      FForm.ShownTexts.push_back(text);
      FForm.LabelText->setText(QStr(text));
    });
  }
  void OnComplete(const TOperationOutcome&) override {
    Post([this] { FForm.ProgressBar->setValue(FForm.ProgressBar->maximum()); });
  }

 private:
  void Post(std::function<void()> call) { QMetaObject::invokeMethod(&FForm, std::move(call), Qt::QueuedConnection); }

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
  FLoader->SetEvents(FLoaderEvents.get());
}

TFormCodeDataLoader::~TFormCodeDataLoader() {
  // A window destroyed during a load (the program ends) stops it and waits for the worker.
  if (FWorker.joinable()) FLoader->Stop();
  if (FWorker.joinable()) FWorker.join();
}

std::string TFormCodeDataLoader::ShowModal(const std::vector<std::string>& names) {
  FNames = names;
  FError.clear();
  ShownTexts.clear();
  LabelText->clear();
  ProgressBar->setMaximum(1);
  ProgressBar->setValue(0);
  if (parentWidget() != nullptr) {
    const QWidget* top = parentWidget()->window();
    move(top->geometry().center() - rect().center());
  }
  QTimer::singleShot(StartDelayMs, this, &TFormCodeDataLoader::Execute);
  exec();
  return FError;
}

void TFormCodeDataLoader::Execute() {
  FWorker = std::thread([this] {
    std::string error;
    try {
      FLoader->Execute(FNames);
    } catch (const std::exception& e) {
      error = e.what();
    }
    QMetaObject::invokeMethod(
        this, [this, error] { LoadFinished(error); }, Qt::QueuedConnection);
  });
}

void TFormCodeDataLoader::reject() {
  if (FWorker.joinable()) return;
  QDialog::reject();
}

void TFormCodeDataLoader::LoadFinished(const std::string& error) {
  if (FWorker.joinable()) FWorker.join();
  FError = error;
  QTimer::singleShot(CloseDelayMs, this, [this] { accept(); });
}

}  // namespace vintrel::gui
