/*
 * Builds the rule configuration editor from the rule catalogue at run time and keeps its controls
 * in step with the project's validation rule table. The constructor puts a fixed-width scroll area
 * of rows beside a text browser for help pages. BuildRows and AddRow place a caption per rule set
 * and a row per rule at absolute positions, moving FTop down as they go. Each row has a value
 * label for view mode and an input for edit mode, and SetEditMode swaps the two. SetInputFields
 * and SetValueLabels read the table through StoredValues, Save empties the table and refills it
 * from the inputs, and focus events and link clicks lead to ShowHelp.
 */
#include "gui/rules/FrmEditValidateConfig.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>
#include <map>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "gui/app/AppDialogs.h"
#include "gui/util/TavikComboBoxHelper.h"
#include "rules/RuleHelp.h"
#include "rules/ValidationDataSets.h"

namespace vintrel::gui {

namespace {

// Pixel x of a row's value label and yes/no panel; the number box and the option list sit at
// kInputLeft.
constexpr int kValueLeft = 300;
constexpr int kInputLeft = 320;
constexpr int kRowWidth = 180;
// Upper bound of every number box; the lower bound is the rule's own default.
constexpr int kMaxLimit = 10000;
// Dynamic property holding "rule name;rule label" on links and inputs, read back by eventFilter
// when a control gets the focus.
constexpr const char* kHintProperty = "ruleHint";

/// The application font's height as the help pages want it: pixels, negative for a font sized
/// in points.
int ApplicationFontHeight(const QWidget* widget) {
  const QFont font = QApplication::font();
  // A font sized in pixels gives its pixel size as it is. A point font is converted: 10 pt at 96
  // dpi gives -lround(10 * 96 / 72) = -13.
  if (font.pixelSize() > 0) return font.pixelSize();
  return -static_cast<int>(std::lround(font.pointSizeF() * widget->logicalDpiY() / 72.0));
}

/// The stored values by (set name, rule name).
std::map<std::pair<std::string, std::string>, int> StoredValues(TRecordTable& rules) {
  std::map<std::pair<std::string, std::string>, int> values;
  // An inactive table gives an empty map, so every rule falls back to its default.
  if (!rules.Active()) return values;
  // The filter is lifted so that rows it hides count as well, and it is put back afterwards. For a
  // duplicate (set, rule) pair, emplace keeps the first row's value.
  const bool filtered = rules.Filtered();
  rules.SetFiltered(false);
  for (rules.First(); !rules.Eof(); rules.Next())
    values.emplace(std::make_pair(rules.FieldByName("group_name").AsString(), rules.FieldByName("name").AsString()),
                   static_cast<int>(rules.FieldByName("value").AsInteger()));
  rules.SetFiltered(filtered);
  // The cursor is left on the first row. Callers do not rely on where it was before.
  rules.First();
  return values;
}

}  // namespace

// The rule table is bound by reference to the open project's table, so the editor reads and writes
// that table directly.
TFormEditValidateConfig::TFormEditValidateConfig(QWidget* owner, TCodeDbData& codeData, TAppData& appData)
    : QWidget(owner),
      FCodeData(codeData),
      FAppData(appData),
      FDataSetValidationRule(*appData.FProject->FDataSetValidationRule) {
  setObjectName("FormEditValidateConfig");
  setWindowTitle("Config - Validation Rules");
  FRuleHelp = std::make_unique<TRuleHelp>(ApplicationFontHeight(this), StdStr(QApplication::font().family()));

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScrollBoxRules = new QScrollArea(this);
  ScrollBoxRules->setObjectName("ScrollBoxRules");
  ScrollBoxRules->setFixedWidth(500);
  // The scroll area does not size its widget; BuildRows sizes it by hand from the final FTop.
  ScrollBoxRules->setWidgetResizable(false);
  layout->addWidget(ScrollBoxRules);
  WebBrowser = new QTextBrowser(this);
  WebBrowser->setObjectName("WebBrowser");
  // Links lead to other rules' pages; nothing is loaded from outside.
  WebBrowser->setOpenLinks(false);
  WebBrowser->setOpenExternalLinks(false);
  layout->addWidget(WebBrowser, 1);
  connect(WebBrowser, &QTextBrowser::anchorClicked, this, &TFormEditValidateConfig::BrowserLinkClicked);
  // BuildRows must come first: SetEditMode reads ScrollBoxRules->widget() and FRows. The editor
  // starts in view mode.
  BuildRows();
  SetEditMode(false);
}

TFormEditValidateConfig::~TFormEditValidateConfig() = default;

// Example: set "naming" and rule "len" give "code_rule_naming_len". AddRow adds the suffixes
// _value, _yes and _no to it.
std::string TFormEditValidateConfig::GetControlName(const TCodeRuleSet& set, const TCodeRule& rule) {
  return "code_rule_" + set.Name + "_" + rule.Name;
}

void TFormEditValidateConfig::BuildRows() {
  auto* area = new QWidget();
  area->setObjectName("PanelRules");
  area->setAutoFillBackground(true);
  LinkLabelRestoreDefaults = new QLabel("<a href=\"restore\">Restore defaults</a>", area);
  LinkLabelRestoreDefaults->setObjectName("LinkLabelRestoreDefaults");
  // The link sits 120 px from the scroll area's right edge and stays hidden until edit mode.
  LinkLabelRestoreDefaults->move(ScrollBoxRules->width() - 120, 10);
  LinkLabelRestoreDefaults->adjustSize();
  LinkLabelRestoreDefaults->hide();
  connect(LinkLabelRestoreDefaults, &QLabel::linkActivated, this, [this] { RestoreDefaults(); });

  for (const auto& set : FCodeRuleSpec.FRuleSetList) {
    // This set gets no rows. Save empties the table and writes only the rows in FRows, so no row
    // of this set is written back.
    if (set->Name == kStructureRuleSetName) continue;
    // Each set adds 10 px above its caption and 20 px for the caption itself.
    FTop += 10;
    auto* caption = new QLabel(QStr(set->Text), area);
    caption->setTextFormat(Qt::PlainText);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->move(10, FTop);
    caption->adjustSize();
    FTop += 20;
    for (const auto& rule : set->FRuleList) AddRow(area, *set, *rule);
  }
  FTop += 30;  // room below the last row
  area->resize(ScrollBoxRules->width() - 20, FTop);
  ScrollBoxRules->setWidget(area);
  // A double click on the rule area acts as "Edit" (the host page listens).
  area->installEventFilter(this);
}

void TFormEditValidateConfig::AddRow(QWidget* area, const TCodeRuleSet& set, const TCodeRule& rule) {
  TRuleRow row;
  row.Set = &set;
  row.Rule = &rule;
  const QString name = QStr(GetControlName(set, rule));
  // eventFilter splits the hint at the first semicolon, so the label part may contain semicolons
  // of its own.
  const QString hint = QStr(rule.Name + ";" + rule.Text);

  row.Value = new QLabel(area);
  row.Value->setObjectName(name + "_value");
  row.Value->setTextFormat(Qt::PlainText);
  row.Value->setGeometry(kValueLeft, FTop, kRowWidth, 20);
  row.Value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  // The link's text is the escaped label; its target the rule name.
  auto* link = new QLabel(area);
  link->setTextFormat(Qt::RichText);
  link->setText("<a href=\"" + QStr(rule.Name).toHtmlEscaped() + "\">" + QStr(rule.Text).toHtmlEscaped() + "</a>");
  link->setProperty(kHintProperty, hint);
  link->move(10, FTop);
  link->adjustSize();
  // The label is copied into the closure by value, so the closure does not depend on the rule
  // reference.
  const std::string label = rule.Text;
  connect(link, &QLabel::linkActivated, this,
          [this, label](const QString& target) { ShowHelp(StdStr(target), label); });

  switch (rule.ValueType) {
    case CTBoolean: {
      auto* panel = new QWidget(area);
      panel->setObjectName(name);
      panel->setGeometry(kValueLeft, FTop, kRowWidth, 20);
      row.Yes = new QRadioButton("yes", panel);
      row.Yes->setObjectName(name + "_yes");
      row.Yes->move(20, 2);
      row.No = new QRadioButton("no", panel);
      row.No->setObjectName(name + "_no");
      row.No->move(60, 2);
      for (QRadioButton* button : {row.Yes, row.No}) {
        button->adjustSize();
        button->setProperty(kHintProperty, hint);
        // The buttons carry the focus filter themselves, because the panel around them never takes
        // the focus.
        button->installEventFilter(this);
      }
      row.Input = panel;
      // A yes/no row takes 23 px; a number or option row takes 25 px.
      FTop += 23;
      break;
    }
    case CTIntRange: {
      row.Number = new QSpinBox(area);
      row.Number->setObjectName(name);
      // A limit can be raised, not set below its default.
      row.Number->setRange(rule.Default, kMaxLimit);
      row.Number->setGeometry(kInputLeft, FTop, 150, 22);
      row.Input = row.Number;
      FTop += 25;
      break;
    }
    case CTOptionList: {
      row.Options = new QComboBox(area);
      row.Options->setObjectName(name);
      for (const auto& [value, text] : rule.FValueList)
        TTavikComboBoxHelper::AddItem(row.Options, QStr(value), QStr(text));
      // Item "0" is selected until SetInputFields sets the stored value.
      TTavikComboBoxHelper::SetItem(row.Options, "0");
      row.Options->setGeometry(kInputLeft, FTop, 150, 22);
      row.Input = row.Options;
      FTop += 25;
      break;
    }
  }
  row.Input->setProperty(kHintProperty, hint);
  // Yes/no panels get no filter here, because their buttons already have one.
  if (row.Number != nullptr || row.Options != nullptr) row.Input->installEventFilter(this);
  // Inputs start hidden; view mode shows only the value labels.
  row.Input->hide();
  FRows.push_back(row);
}

bool TFormEditValidateConfig::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The input's hint names its rule: "rule name;rule label".
    const QString hint = watched->property(kHintProperty).toString();
    const qsizetype split = hint.indexOf(';');
    // A hint with no semicolon, or one that starts with a semicolon, shows no page. The rule area
    // has no hint, so focusing it shows nothing.
    if (split > 0) ShowHelp(StdStr(hint.left(split)), StdStr(hint.mid(split + 1)));
  } else if (event->type() == QEvent::MouseButtonDblClick && watched == ScrollBoxRules->widget()) {
    emit DoubleClicked();
    // The double click is consumed here, so the area's own handling never sees it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

int TFormEditValidateConfig::RuleValue(const TCodeRuleSet& set, const TCodeRule& rule) const {
  // Each call rebuilds the whole map from the table.
  const auto values = StoredValues(FDataSetValidationRule);
  const auto found = values.find({set.Name, rule.Name});
  return found != values.end() ? found->second : rule.Default;
}

void TFormEditValidateConfig::SetConfig() {
  // SetInputFields(false) hides the inputs, whatever the current mode is.
  SetInputFields(false);
  SetValueLabels();
  ShowHelp("help_start", "Code Rules");
}

// With restoreDefault the inputs take the defaults and are shown, as in edit mode. Without it they
// take the stored values and are hidden.
void TFormEditValidateConfig::SetInputFields(bool restoreDefault) {
  const auto values = StoredValues(FDataSetValidationRule);
  for (TRuleRow& row : FRows) {
    int value = row.Rule->Default;
    if (!restoreDefault) {
      const auto found = values.find({row.Set->Name, row.Rule->Name});
      if (found != values.end()) value = found->second;
    }
    switch (row.Rule->ValueType) {
      case CTBoolean:
        // Any other value checks neither: the buttons stop excluding each other for a moment.
        row.Yes->setAutoExclusive(false);
        row.No->setAutoExclusive(false);
        // Example: a value of 2 leaves both buttons unchecked. With auto-exclusive still on, Qt
        // would not let the checked button be cleared.
        row.Yes->setChecked(value == 1);
        row.No->setChecked(value == 0);
        row.Yes->setAutoExclusive(true);
        row.No->setAutoExclusive(true);
        break;
      case CTIntRange:
        row.Number->setValue(value);
        break;
      case CTOptionList:
        // The value is matched as an item key, for example 2 as "2".
        TTavikComboBoxHelper::SetItem(row.Options, QString::number(value));
        break;
    }
    row.Input->setVisible(restoreDefault);
  }
}

void TFormEditValidateConfig::SetValueLabels() {
  const auto values = StoredValues(FDataSetValidationRule);
  for (TRuleRow& row : FRows) {
    const auto found = values.find({row.Set->Name, row.Rule->Name});
    const int value = found != values.end() ? found->second : row.Rule->Default;
    switch (row.Rule->ValueType) {
      case CTBoolean:
        // A value that is neither (a hand-edited file) shows no text rather than a stale one.
        row.Value->setText(value == 1 ? "Yes" : value <= 0 ? "No" : "");
        break;
      case CTIntRange:
        row.Value->setText(QString::number(value));
        break;
      case CTOptionList: {
        // An option missing from the rule's list shows an empty label.
        const std::string* text = row.Rule->GetOptionText(std::to_string(value));
        row.Value->setText(text != nullptr ? QStr(*text) : QString());
        break;
      }
    }
  }
}

void TFormEditValidateConfig::SetEditMode(bool isEnabled) {
  FEditMode = isEnabled;
  LinkLabelRestoreDefaults->setVisible(isEnabled);
  QWidget* area = ScrollBoxRules->widget();
  QPalette palette = area->palette();
  // The background shows because BuildRows set autoFillBackground on the area: white in edit mode,
  // the button colour in view mode.
  palette.setColor(QPalette::Window, isEnabled ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
  area->setPalette(palette);
  for (TRuleRow& row : FRows) {
    row.Value->setVisible(!isEnabled);
    row.Input->setVisible(isEnabled);
  }
}

int TFormEditValidateConfig::GetControlValue(const TCodeRuleSet& set, const TCodeRule& rule) const {
  for (const TRuleRow& row : FRows) {
    if (row.Set != &set || row.Rule != &rule) continue;
    switch (rule.ValueType) {
      case CTBoolean:
        // Only "yes" checked and "no" clear gives 1. Both clear, as after a stored 2, saves as 0.
        return row.Yes->isChecked() && !row.No->isChecked() ? 1 : 0;
      case CTIntRange:
        return row.Number->value();
      case CTOptionList:
        // A key that is not a number converts to 0.
        return TTavikComboBoxHelper::GetValue(row.Options).toInt();
    }
  }
  // A rule with no row, such as one from the skipped structure set, returns its default.
  return rule.Default;
}

void TFormEditValidateConfig::Save() {
  TRecordTable& rules = FDataSetValidationRule;
  // The filter is turned off so that EmptyDataSet clears every row, not just the visible ones. It
  // stays off afterwards.
  rules.SetFiltered(false);
  rules.EmptyDataSet();
  for (const TRuleRow& row : FRows) {
    rules.Append();
    rules.FieldByName("group_name").SetAsString(row.Set->Name);
    rules.FieldByName("name").SetAsString(row.Rule->Name);
    rules.FieldByName("value").SetAsInteger(GetControlValue(*row.Set, *row.Rule));
    rules.Post();
  }
  rules.First();
  // The labels are read back from the table just written, so they show what was stored.
  SetValueLabels();
}

void TFormEditValidateConfig::RestoreDefaults() {
  // The link is hidden outside edit mode, but a direct call outside edit mode is ignored as well.
  if (!FEditMode) return;
  if (!Confirm("Restore defaults?", "Restore defaults")) return;
  // Nothing reaches the table until Save.
  SetInputFields(true);
}

void TFormEditValidateConfig::ShowHelp(const std::string& ruleName, const std::string& title) {
  ShownHelpKey = ruleName;
  ShownHelpTitle = title;
  // The key and title are recorded even when the page turns out to be plain text.
  const std::string page = FRuleHelp->Get(ruleName);
  // A missing page is plain text: it is shown as such, not read as HTML.
  if (page.rfind("<html>", 0) == 0)
    WebBrowser->setHtml(QStr(TRuleHelp::SetTitle(page, title)));
  else
    WebBrowser->setPlainText(QStr(page));
}

void TFormEditValidateConfig::BrowserLinkClicked(const QUrl& url) {
  // A link inside a page names another rule as "set-rule"; nothing else is followed.
  const std::string target = StdStr(url.toString());
  const std::size_t dash = target.find('-');
  if (dash == std::string::npos) return;
  // Example: "naming-len" looks up set "naming", rule "len". The split is at the first dash, and
  // an unknown pair is ignored.
  const TCodeRule* rule = FCodeRuleSpec.GetRule(target.substr(0, dash), target.substr(dash + 1));
  if (rule != nullptr) ShowHelp(rule->Name, rule->Text);
}

}  // namespace vintrel::gui
