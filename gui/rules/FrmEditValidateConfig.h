#pragma once
// The rule configuration editor: every rule of the catalogue except the structure set, one
// caption per rule set and one row per rule, built at run time from the catalogue. In view mode
// a row shows the stored value as text; in edit mode an input control by the rule's kind of
// value (yes/no, a number from the rule's default up to 10000, a list of options). The help
// page of a rule is shown beside the list when its label is clicked or its input gets the
// focus. The editor reads and writes the project's rule table; storing it in coderules.xml is
// the host page's job.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "rules/PHPCodeRuleData.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTextBrowser;
class QUrl;

namespace vintrel {
class TAppData;
class TCodeDbData;
class TRecordTable;
class TRuleHelp;
}  // namespace vintrel

namespace vintrel::gui {

class TFormEditValidateConfig : public QWidget {
  Q_OBJECT
 public:
  TFormEditValidateConfig(QWidget* owner, TCodeDbData& codeData, TAppData& appData);
  ~TFormEditValidateConfig() override;

  /// Loads the inputs and the value texts from the rule table and shows the start page.
  void SetConfig();
  /// Edit mode shows the inputs and "Restore defaults", view mode the value texts.
  void SetEditMode(bool isEnabled);
  bool EditMode() const { return FEditMode; }
  /// Writes the inputs into the rule table (one row per shown rule, catalogue order) and
  /// refreshes the value texts.
  void Save();
  /// The inputs show the stored values, or the defaults with `restoreDefault`.
  void SetInputFields(bool restoreDefault);
  void SetValueLabels();
  /// "Restore defaults": asks, then the inputs show the defaults (nothing is stored).
  void RestoreDefaults();
  /// Shows the help page of a rule with the title given (escaped).
  void ShowHelp(const std::string& ruleName, const std::string& title);

  /// "code_rule_" + set name + "_" + rule name.
  static std::string GetControlName(const TCodeRuleSet& set, const TCodeRule& rule);
  /// The value the input of the rule holds.
  int GetControlValue(const TCodeRuleSet& set, const TCodeRule& rule) const;

  const TCodeRuleSpec& CodeRuleSpec() const { return FCodeRuleSpec; }
  /// The area of the rows (its widget holds the generated controls).
  QScrollArea* ScrollBoxRules = nullptr;
  QTextBrowser* WebBrowser = nullptr;
  QLabel* LinkLabelRestoreDefaults = nullptr;
  /// The key and title of the page shown last.
  std::string ShownHelpKey;
  std::string ShownHelpTitle;

 signals:
  /// A double click on the rule area.
  void DoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// The controls of one rule.
  struct TRuleRow {
    const TCodeRuleSet* Set = nullptr;
    const TCodeRule* Rule = nullptr;
    QLabel* Value = nullptr;
    QWidget* Input = nullptr;  ///< the yes/no panel, the number box or the option list
    QRadioButton* Yes = nullptr;
    QRadioButton* No = nullptr;
    QSpinBox* Number = nullptr;
    QComboBox* Options = nullptr;
  };

  void BuildRows();
  void AddRow(QWidget* area, const TCodeRuleSet& set, const TCodeRule& rule);
  /// The rule table's value for the rule, or its default when there is no row.
  int RuleValue(const TCodeRuleSet& set, const TCodeRule& rule) const;
  void BrowserLinkClicked(const QUrl& url);

  TCodeDbData& FCodeData;
  TAppData& FAppData;
  TRecordTable& FDataSetValidationRule;
  TCodeRuleSpec FCodeRuleSpec;
  std::unique_ptr<TRuleHelp> FRuleHelp;
  std::vector<TRuleRow> FRows;
  int FTop = 10;
  bool FEditMode = false;
};

}  // namespace vintrel::gui
