// The tokenizer's progress window: the text is tokenized on a worker into the token table while
// the window is shown, the bar ends at 100 and the window closes itself.
#include <QProgressBar>
#include <QTimer>
#include <QtTest>

#include "GuiTestMain.h"
#include "analysis/TokenData.h"
#include "gui/browse/FrmCodeTokenizer.h"
#include "util/RecordTable.h"

using namespace vintrel;
using namespace vintrel::gui;

class TestFrmCodeTokenizer : public QObject {
  Q_OBJECT

 private slots:
  void tokenizesOnAWorkerAndClosesItself() {
    TFormCodeTokenizer form(nullptr);
    QCOMPARE(form.size(), QSize(543, 72));
    QCOMPARE(form.TimerCloseForm->interval(), 1000);
    form.TimerCloseForm->setInterval(5);
    TTokenData tokens;
    const std::string code = "<?php\n\nclass A {\n  public function f($x) { return $x + 1; }\n}\n";
    QCOMPARE(form.ShowModal(tokens, code), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
    QCOMPARE(form.ProgressBar1->value(), 100);

    TRecordTable& table = tokens.FDataSetToken;
    QVERIFY(table.RecordCount() > 15);
    int expectedIndex = 0;
    int lastLine = 0;
    for (table.First(); !table.Eof(); table.Next()) {
      QCOMPARE(table.FieldByName("index").AsInteger(), expectedIndex++);
      QVERIFY(table.FieldByName("content").AsString() != " ");
      QVERIFY(table.FieldByName("line_nr").AsInteger() >= lastLine);
      lastLine = int(table.FieldByName("line_nr").AsInteger());
    }
    QCOMPARE(lastLine, 5);
    // The window is used again for the next text: the table holds that text's tokens only.
    QCOMPARE(form.ShowModal(tokens, "<?php\necho 1;\n"), int(QDialog::Accepted));
    table.Last();
    QCOMPARE(table.FieldByName("line_nr").AsInteger(), 2);
    QVERIFY(table.RecordCount() < 10);
  }
};

VINTREL_GUI_TEST(TestFrmCodeTokenizer, "test_frm_code_tokenizer")
#include "test_frm_code_tokenizer.moc"
