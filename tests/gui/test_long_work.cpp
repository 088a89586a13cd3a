// How a window runs long work, without a database: the work on a worker and its end on the
// window's thread, progress coalesced into a few updates, Stop, a window that goes while its
// worker waits for it, and the suspension of the grids bound to the tables the work uses.
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <stdexcept>

#include "GuiTestMain.h"
#include "browse/DBGridList.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/util/LongWork.h"
#include "gui/util/WorkWindow.h"
#include "util/RecordTable.h"

using namespace vintrel;
using namespace vintrel::gui;

namespace {

/// A one-column table of `rows` rows, with its grid.
struct TGridFixture {
  explicit TGridFixture(const char* name, int rows) : Table(name) {
    Table.FieldDefs().Add("name", ftString, 40);
    Table.CreateDataSet();
    for (int i = 0; i < rows; ++i) {
      Table.Append();
      Table.FieldByName("name").SetAsString("row" + std::to_string(i));
      Table.Post();
    }
    Table.First();
    Grid = std::make_unique<TDBGridListItem>(name, Table, "name", "name", false);
    Grid->AddColumn("name", "Name", nullptr, 100);
  }
  std::unique_ptr<TDBGridView> MakeView() { return std::make_unique<TDBGridView>(*Grid, nullptr); }

  TRecordTable Table;
  std::unique_ptr<TDBGridListItem> Grid;
};

}  // namespace

class TestLongWork : public QObject {
  Q_OBJECT

 private slots:
  void workRunsOnAWorkerAndEndsOnTheWindowThread_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("ends") << 0 << QString();
    QTest::newRow("throws") << 1 << QString("disk full");
    QTest::newRow("throws no exception class") << 2 << QString("The work failed.");
  }
  void workRunsOnAWorkerAndEndsOnTheWindowThread() {
    QFETCH(int, kind);
    QFETCH(QString, error);
    TLongWork work;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    QString doneError = "not called";
    const bool started = work.Start(
        [&] {
          workThread = QThread::currentThread();
          if (kind == 1) throw std::runtime_error("disk full");
          if (kind == 2) throw 42;
        },
        [&](const std::string& e) {
          doneThread = QThread::currentThread();
          doneError = QString::fromStdString(e);
          QVERIFY(!work.Running());
        });
    QVERIFY(started);
    QVERIFY(work.Running());
    QVERIFY(QTest::qWaitFor([&] { return !work.Running(); }, 5000));
    QVERIFY(workThread != nullptr && workThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
    QCOMPARE(doneError, error);
  }

  void stopEndsTheWorkAndASecondStartWaitsItsTurn() {
    TLongWork work;
    std::atomic<bool> stop{false};
    int stopCalls = 0;
    bool done = false;
    QVERIFY(work.Start(
        [&] {
          while (!stop) QThread::msleep(1);
        },
        [&](const std::string&) { done = true; },
        [&] {
          ++stopCalls;
          stop = true;
        }));
    QVERIFY(!work.Start([] {}, [](const std::string&) {}));  // one work at a time
    work.Stop();
    work.Stop();  // asked once
    QVERIFY(work.StopAsked());
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    QCOMPARE(stopCalls, 1);
    work.Stop();  // after the end: nothing
    QCOMPARE(stopCalls, 1);
    // The next run starts afresh.
    QVERIFY(work.Start([] {}, [&](const std::string&) { done = true; }));
    QVERIFY(!work.StopAsked());
    QVERIFY(QTest::qWaitFor([&] { return !work.Running(); }, 5000));
  }

  void progressComesAsFewUpdatesWithTheLatestState() {
    struct TState {
      int Position = 0;
      int Notes = 0;
    };
    TLongWork work;
    QList<int> shown;
    int lastNotes = 0;
    TLatestProgress<TState> progress(work, [&](const TState& s) {
      shown << s.Position;
      lastNotes = s.Notes;
    });
    const int count = 20000;
    QList<int> shownAtEnd;
    work.Start(
        [&] {
          for (int i = 1; i <= count; ++i)
            progress.Note([i](TState& s) {
              s.Position = i;
              ++s.Notes;
            });
        },
        // The updates the worker asked for have all been shown before the end.
        [&](const std::string&) { shownAtEnd = shown; });
    QVERIFY(QTest::qWaitFor([&] { return !work.Running(); }, 10000));
    QVERIFY(!shownAtEnd.isEmpty());
    QCOMPARE(shownAtEnd.last(), count);
    QCOMPARE(lastNotes, count);
    QVERIFY2(shown.size() < count / 10, qPrintable(QString::number(shown.size())));
    for (int i = 1; i < shown.size(); ++i) QVERIFY(shown[i] >= shown[i - 1]);
  }

  void aWindowThatGoesReleasesAWorkerWaitingForIt() {
    std::atomic<bool> waiting{false};
    std::atomic<int> stops{0};
    bool doneCalled = false;
    {
      TLongWork work;
      work.Start(
          [&] {
            // Asks the window, and waits for it, until it is told to stop.
            while (stops == 0) {
              waiting = true;
              work.OnWindowThread([] {}, true);
            }
          },
          [&](const std::string&) { doneCalled = true; }, [&] { ++stops; });
      QVERIFY(QTest::qWaitFor([&] { return waiting.load(); }, 5000));
      // The window goes without taking its events: the worker is let go and joined.
    }
    QCOMPARE(stops.load(), 1);
    QVERIFY(!doneCalled);
  }

  void aScopeSuspendsTheGridsOfItsTables() {
    TGridFixture used("DBGridUsed", 3), other("DBGridOther", 2);
    auto usedView = used.MakeView();
    auto otherView = other.MakeView();
    auto goneView = used.MakeView();
    // The window suspends its grid itself as well (nesting).
    usedView->Model().SetSuspended(true);
    {
      TSuspendViews scope({&used.Table});
      QVERIFY(usedView->ViewSuspended());
      QVERIFY(goneView->ViewSuspended());
      QVERIFY(!otherView->ViewSuspended());
      QCOMPARE(otherView->model()->rowCount(), 2);
      // A grid made while the scope lives starts suspended; one that goes is forgotten.
      auto lateView = used.MakeView();
      QVERIFY(lateView->ViewSuspended());
      QCOMPARE(lateView->model()->rowCount(), 0);
      goneView.reset();
      {
        TSuspendViews all;
        QVERIFY(otherView->ViewSuspended());
      }
      QVERIFY(!otherView->ViewSuspended());
      // The work changes the table meanwhile.
      used.Table.Append();
      used.Table.FieldByName("name").SetAsString("new");
      used.Table.Post();
    }
    QVERIFY(usedView->ViewSuspended());  // still the window's
    usedView->Model().SetSuspended(false);
    QVERIFY(!usedView->ViewSuspended());
    QCOMPARE(usedView->model()->rowCount(), 4);
    // An unpaired resume changes nothing.
    usedView->Model().SetSuspended(false);
    QVERIFY(!usedView->ViewSuspended());
    QCOMPARE(usedView->model()->rowCount(), 4);
  }

  void theWorkWindowRunsItsWorkWithTheGridsSuspended() {
    TGridFixture fixture("DBGridWork", 2);
    auto view = fixture.MakeView();
    TFormWork window(nullptr);
    std::atomic<bool> suspendedDuringWork{false};
    QThread* workThread = nullptr;
    const std::string error = window.Run("Working ...", [&] {
      workThread = QThread::currentThread();
      suspendedDuringWork = view->ViewSuspended();
      throw std::runtime_error("no server");
    });
    QCOMPARE(error, std::string("no server"));
    QVERIFY(workThread != nullptr && workThread != QThread::currentThread());
    QVERIFY(suspendedDuringWork);
    QVERIFY(!view->ViewSuspended());
    QVERIFY(!window.isVisible());
  }
};

VINTREL_GUI_TEST(TestLongWork, "test_long_work")
#include "test_long_work.moc"
