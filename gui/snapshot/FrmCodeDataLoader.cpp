#include "gui/snapshot/FrmCodeDataLoader.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "app/AppData.h"
#include "gui/app/AppDialogs.h"
#include "app/AppProjects.h"
#include "snapshot/CodeDataLoader.h"
#include "snapshot/CodeDbData.h"

namespace vintrel::gui {

TFormCodeDataLoader::TFormCodeDataLoader(QWidget* owner, TCodeDbData& CodeData, TAppData& AppData)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FCodeData(CodeData), FAppData(AppData) {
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
  // The loader's events come from the worker; the window takes them as queued calls.
  FLoader->OnStart = [this](int count) {
    QMetaObject::invokeMethod(
        this,
        [this, count] {
          ProgressBar->setMaximum(count);
          ProgressBar->setValue(0);
        },
        Qt::QueuedConnection);
  };
  FLoader->OnProgress = [this](int number, const std::string& label) {
    QMetaObject::invokeMethod(
        this,
        [this, number, label] {
          ProgressBar->setValue(number);
          const std::string text = "loading dataset " + label;
          FShownTexts.push_back(text);
          LabelText->setText(QStr(text));
        },
        Qt::QueuedConnection);
  };
  FLoader->OnComplete = [this](bool) {
    QMetaObject::invokeMethod(
        this, [this] { ProgressBar->setValue(ProgressBar->maximum()); }, Qt::QueuedConnection);
  };
}

TFormCodeDataLoader::~TFormCodeDataLoader() {
  if (FWorker.joinable()) FWorker.join();
}

std::string TFormCodeDataLoader::ShowModal(const std::vector<std::string>& Names) {
  FNames = Names;
  FError.clear();
  FShownTexts.clear();
  LabelText->clear();
  ProgressBar->setMaximum(1);
  ProgressBar->setValue(0);
  if (parentWidget() != nullptr) {
    const QWidget* top = parentWidget()->window();
    move(top->geometry().center() - rect().center());
  }
  QTimer::singleShot(FStartDelayMs, this, &TFormCodeDataLoader::Execute);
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

void TFormCodeDataLoader::LoadFinished(const std::string& Error) {
  if (FWorker.joinable()) FWorker.join();
  FError = Error;
  QTimer::singleShot(FCloseDelayMs, this, [this] { accept(); });
}

}  // namespace vintrel::gui
