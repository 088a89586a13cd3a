// The shared message and confirm dialogs, the help window and the small helpers of gui/util
// (input form, drop-down values, button bar).
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTableView>
#include <QtTest>

#include "GuiTestMain.h"
#include "GuiTestSupport.h"
#include "gui/app/FrmConfirm.h"
#include "gui/app/FrmHelp.h"
#include "gui/app/FrmShowMessage.h"
#include "gui/util/TavikButtonBar.h"
#include "gui/util/TavikComboBoxHelper.h"
#include "gui/util/TavikInputForm.h"

using namespace vintrel::gui;
using vintrel::gui::test::TDialogRecorder;

// Each private slot is one QTest case; the class runs under the name "test_dialogs", registered at
// the end of the file.
class TestDialogs : public QObject {
  Q_OBJECT
 private slots:
  // The message after an export: the path as its info, "Open" and "Close", Close the default.
  void openOrCloseAnswersWithTheButtonClicked() {
    // Two passes: the first clicks "Open" and expects OpenOrClose to return true, the second
    // clicks "Close" and expects false.
    for (const bool open : {true, false}) {
      QString shownInfo, defaultButton;
      QStringList buttons;
      // Polls every 10 ms until the modal QMessageBox is visible, records its informative text,
      // default button and button captions, then clicks the wanted button. The std::function
      // captures itself by reference so that it can schedule itself again.
      std::function<void()> answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return QTimer::singleShot(10, answer);
        shownInfo = box->informativeText();
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        for (QAbstractButton* button : box->buttons()) buttons << button->text();
        for (QAbstractButton* button : box->buttons())
          if (button->text() == (open ? "Open" : "Close")) button->click();
      };
      QTimer::singleShot(10, answer);
      // OpenOrClose runs its modal loop here, and the timer set above fires inside that loop.
      QCOMPARE(OpenOrClose(nullptr, "The file was written.", "/tmp/shop_File.csv"), open);
      // Sorted so that the check does not depend on the order in which box->buttons() lists them.
      buttons.sort();
      QCOMPARE(buttons, QStringList({"Close", "Open"}));
      QCOMPARE(shownInfo, QString("/tmp/shop_File.csv"));
      QCOMPARE(defaultButton, QString("Close"));
    }
  }

  // A question without "?" gets one appended and one that has it is left alone; empty info hides
  // GroupInfo. isVisibleTo is used because the dialog is never shown.
  void confirmAppendsQuestionMarkAndHidesEmptyInfo() {
    TFormConfirm d;
    QCOMPARE(d.windowTitle(), "Confirm");
    struct TCase {
      QString Question, Info, Shown;
      bool InfoShown;
    } cases[] = {{"Create project", "Create project with root dir \"/x\"", "Create project?", true},
                 {"Continue?", "", "Continue?", false}};
    for (const TCase& c : cases) {
      d.SetTexts(c.Question, c.Info);
      QCOMPARE(d.LabelQuestion->text(), c.Shown);
      QCOMPARE(d.GroupInfo->isVisibleTo(&d), c.InfoShown);
      QCOMPARE(d.LabelInfo->text(), c.Info);
    }
    QVERIFY(d.LabelQuestion->font().bold());
    // A font carries either a point size or a pixel size, so either one being larger counts as
    // emphasis.
    QVERIFY(d.LabelQuestion->font().pointSizeF() > d.font().pointSizeF() ||
            d.LabelQuestion->font().pixelSize() > d.font().pixelSize());
  }

  // Each zero-delay timer fires once ShowModal's loop runs. The first records the widget with
  // focus at that moment, which must be ButtonNo. Yes answers true; Escape and No both answer
  // false.
  void confirmAnswers() {
    TFormConfirm d;
    QWidget* focused = nullptr;
    QTimer::singleShot(0, &d, [&d, &focused] {
      focused = d.focusWidget();
      d.ButtonYes->click();
    });
    QVERIFY(d.ShowModal("Stop PHP code import?", "User clicked button \"Stop\"."));
    QCOMPARE(focused, static_cast<QWidget*>(d.ButtonNo));
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    QVERIFY(!d.ShowModal("Continue?", ""));
    QTimer::singleShot(0, &d, [&d] { d.ButtonNo->click(); });
    QVERIFY(!d.ShowModal("Continue?", ""));
  }

  // Escape must end ShowModal and leave the dialog hidden.
  void messageShowsInfoOnlyWhenGiven() {
    TFormShowMessage d;
    QCOMPARE(d.windowTitle(), "Message");
    d.SetTexts("Can't connect to MySQL server", "Access denied");
    QVERIFY(d.GroupInfo->isVisibleTo(&d));
    QCOMPARE(d.LabelInfo->text(), "Access denied");
    QVERIFY(d.LabelMessage->font().bold());
    d.SetTexts("Import ready", "");
    QVERIFY(!d.GroupInfo->isVisibleTo(&d));
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
    d.ShowModal("Work in progress..", "");
    QVERIFY(!d.isVisible());
  }

  // F1 names what a person sees (a button's caption, else the window's title), never an inner
  // control name, and finds the text of the control or of the nearest parent that has one; every
  // table has the table's help.
  void helpShowsWhatThePersonSees() {
    // Expected topics: the named edit gets the window title "Setup", and the button gets its
    // caption without the "&". The table and its viewport both get "Table". The unnamed edit falls
    // back to "Vintrel", whose text mentions the README.
    QWidget window;
    window.setWindowTitle("Setup");
    auto* edit = new QLineEdit(&window);
    edit->setObjectName("EditHost");
    auto* unnamed = new QLineEdit(&window);
    auto* button = new QPushButton("&Test Connection", &window);
    button->setObjectName("ButtonTestConnection");
    auto* table = new QTableView(&window);
    table->setObjectName("DBGridFile");
    TFormHelp& help = FormHelp();
    struct TCase {
      QWidget* Control;
      QString Topic, Fragment;
    } cases[] = {
        {edit, "Setup", "private server"},     {button, "Test Connection", "Cancel Test"},
        {table, "Table", "resize the column"}, {table->viewport(), "Table", "context menu"},
        {unnamed, "Vintrel", "README"},
    };
    for (const TCase& c : cases) {
      help.ShowTopic(&window, c.Control);
      QCOMPARE(help.windowTitle(), "Help");
      QCOMPARE(help.LabelTopic->text(), c.Topic);
      QVERIFY2(help.TextHelp->toPlainText().contains(c.Fragment), qPrintable(help.TextHelp->toPlainText()));
    }
    help.hide();
  }

  // events counts FOnAfterChange calls. The two SetValue calls count 2 but leave IsChanged false,
  // because set values become the baseline. Typing one key makes the count 3, sets IsChanged and
  // bolds the label. CopyValues makes the current values the new baseline.
  void inputFormTracksChanges() {
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* memo = new QPlainTextEdit(&form);
    auto* label = new QLabel("Name", &form);
    TTavikInputForm input;
    int events = 0;
    input.FOnAfterChange = [&events](TTavikInputForm&) { ++events; };
    input.AddControl("name", name, label);
    input.AddControl("memo", memo);
    input.SetValue("name", "shop");
    input.SetValue("memo", "a\nb");
    QCOMPARE(events, 2);
    QVERIFY(!input.IsChanged());
    QCOMPARE(input.GetValue("name"), "shop");

    QTest::keyClicks(name, "x");
    QVERIFY(input.IsChanged());
    QVERIFY(label->font().bold());
    QCOMPARE(events, 3);
    input.CopyValues();
    QVERIFY(!input.IsChanged());
    QVERIFY(!label->font().bold());

    // appendPlainText may raise more than one change event, so the check is only that the count
    // rose past 3.
    memo->appendPlainText("c");
    QVERIFY(input.IsChanged());
    QVERIFY(events > 3);

    // The recorder catches the message boxes: an unknown name yields one "Control not found" for
    // the set and another for the get, and the get returns an empty string.
    TDialogRecorder dialogs;
    input.SetValue("missing", "x");
    QCOMPARE(input.GetValue("missing"), QString());
    QCOMPARE(dialogs.MessageBoxes, QStringList({"Control not found", "Control not found"}));

    input.Disable();
    QVERIFY(!name->isEnabled() && !memo->isEnabled());
    input.Enable();
    input.Clear();
    QCOMPARE(name->text(), QString());
  }

  // Without a text, an entry shows its value ("b"). Two entries share the value "a" so that the
  // later-duplicate rule below is exercised.
  void comboValues() {
    QComboBox combo;
    TTavikComboBoxHelper::AddItem(&combo, "a", "Alpha");
    TTavikComboBoxHelper::AddItem(&combo, "b");
    TTavikComboBoxHelper::AddItem(&combo, "a", "Alpha again");
    TTavikComboBoxHelper::SetItem(&combo, "b");
    QCOMPARE(TTavikComboBoxHelper::GetValue(&combo), "b");
    QCOMPARE(TTavikComboBoxHelper::GetText(&combo), "b");
    // A value no entry has leaves the first entry selected.
    TTavikComboBoxHelper::SetItem(&combo, "zz");
    QCOMPARE(TTavikComboBoxHelper::GetValue(&combo), "a");
    // The later of two entries with the same value goes.
    TTavikComboBoxHelper::DeleteItem(&combo, "a");
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), "Alpha");
    // After the deletion the list is Alpha, b, so the child goes to index 1. Its text joins the
    // parent's text and its own with " -> ".
    TTavikComboBoxHelper::AddItemAfter(&combo, "c", "a", "child");
    QCOMPARE(combo.itemText(1), "Alpha -> child");
    QCOMPARE(combo.itemData(1).toString(), "c");
    TTavikComboBoxHelper::UpdateItem(&combo, "b", "Beta");
    QCOMPARE(TTavikComboBoxHelper::GetText(&combo), "Beta");
    // Once the last entry is gone, the combo is disabled and GetValue returns an empty string.
    for (const char* v : {"a", "b", "c"}) TTavikComboBoxHelper::DeleteItem(&combo, v);
    QVERIFY(!combo.isEnabled());
    QCOMPARE(TTavikComboBoxHelper::GetValue(&combo), QString());
  }

  // Buttons are added in the order 3, 1, 2. Show lays the shown ones out from x = 8 at a pitch of
  // 80 + 8 = 88.
  void buttonBarPlacesAndKeepsButtons() {
    QWidget panel;
    TTavikButtonBar bar(&panel);
    QList<int> clicked;
    bar.FOnClick = [&clicked](int tag) { clicked << tag; };
    for (int tag : {3, 1, 2}) bar.Add(tag, QString("B%1").arg(tag));
    panel.show();
    bar.Show({2});
    QCOMPARE(bar.Button(2)->pos(), QPoint(8, 5));
    QVERIFY(bar.Button(1)->isHidden());
    // A second call does not move the button that is already shown.
    bar.Show({1, 2, 3});
    QCOMPARE(bar.Button(2)->pos(), QPoint(8, 5));
    // Button 2 keeps x = 8, so 1 goes to 8 + 88 = 96 and 3 to 8 + 2 * 88 = 184.
    QCOMPARE(bar.Button(1)->pos(), QPoint(8 + 80 + 8, 5));
    QCOMPARE(bar.Button(3)->pos(), QPoint(8 + 2 * (80 + 8), 5));
    // FOnClick receives the tag of the clicked button.
    bar.Button(3)->click();
    QCOMPARE(clicked, QList<int>{3});
    bar.Disable();
    QVERIFY(!bar.Enabled() && !bar.Button(1)->isEnabled());
    bar.Hide();
    QVERIFY(bar.Button(2)->isHidden());
  }
};

// The generated moc file must be included because Q_OBJECT is declared in this .cpp.
VINTREL_GUI_TEST(TestDialogs, "test_dialogs")
#include "test_dialogs.moc"
