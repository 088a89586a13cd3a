#include "snapshot/FrmCodeDataLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "app/AppData.h"
#include "app/AppDialogs.h"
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
  FLoader->OnStart = [this](int count) {
    ProgressBar->setMaximum(count);
    ProgressBar->setValue(0);
    QCoreApplication::processEvents();
  };
  FLoader->OnProgress = [this](int number, const std::string& label) {
    ProgressBar->setValue(number);
    const std::string text = "loading dataset " + label;
    FShownTexts.push_back(text);
    LabelText->setText(QStr(text));
    QCoreApplication::processEvents();
  };
  FLoader->OnComplete = [this](bool) {
    ProgressBar->setValue(ProgressBar->maximum());
    repaint();
    QCoreApplication::processEvents();
  };
}

TFormCodeDataLoader::~TFormCodeDataLoader() = default;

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
  try {
    FLoader->Execute(FNames);
  } catch (const std::exception& e) {
    FError = e.what();
  }
  QElapsedTimer wait;
  wait.start();
  while (wait.elapsed() < FCloseDelayMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  accept();
}

}  // namespace vintrel::gui
