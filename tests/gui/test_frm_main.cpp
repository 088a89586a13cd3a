#include <QtTest>

#include "app/FrmMain.h"

class TestFrmMain : public QObject {
  Q_OBJECT
 private slots:
  void opensWithTitle() {
    vintrel::gui::TFormMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("Vintrel"));
  }
};

QTEST_MAIN(TestFrmMain)
#include "test_frm_main.moc"
