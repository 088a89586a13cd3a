/*
 * An editor for the project's structure definitions: a tree grid of node definitions, a button bar
 * that adds the child types the current definition may hold, an input panel for the current
 * definition, and tabs with the parameter list and the parameters used by the current definition's
 * ancestors. The grid's record change calls ShowDefinition, which fills the inputs, buttons and
 * values tab. SetEnableInput switches between browsing and an editing mode in which the grid,
 * values tab and button bar are locked and FEditing blocks menu actions and adding. Ok, menu
 * actions and parameter edits run the structure validator and then save through the project's
 * SaveStructure; adding or deleting a parameter only saves.
 */
#include "gui/structure/FrmProjectStructureConfig.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>

#include "app/AppData.h"
#include "app/AppProjects.h"
#include "browse/ColumnRenderers.h"
#include "gui/app/AppDialogs.h"
#include "gui/browse/RecordTableModel.h"
#include "gui/structure/FrmFileParamEdit.h"
#include "gui/structure/FrmProjectStructureExample.h"
#include "gui/structure/NodeNameDelegate.h"
#include "gui/util/TavikButtonBar.h"
#include "gui/util/TavikComboBoxHelper.h"
#include "structure/DataSetNodeDef.h"
#include "structure/FileDefStructureValidator.h"
#include "structure/FileNameParser.h"
#include "structure/NodeNameValidator.h"
#include "structure/StructureXml.h"
#include "util/TavikDataSetHelper.h"

namespace vintrel::gui {

namespace {

/// The child types of the button bar: (type, caption); the tag is the position.
const std::vector<std::pair<std::string, QString>>& ChildTypes() {
  // The position of each pair is its button tag, so AddNode gets a type back by index, and the
  // sorted tags of SetButtons show buttons in this order.
  static const std::vector<std::pair<std::string, QString>> types = {
      {"dir", "Add Dir"},
      {"file", "Add PHP File"},
      {"doc", "Add File"},
      {"class", "Add Class"},
      {"enum", "Add Enum"},
      {"interface", "Add Interface"},
      {"trait", "Add Trait"},
      {"property", "Add Property"},
      {"method", "Add Method"},
      {"result_type", "Add Result"},
      {"extends", "Add Extends"},
      {"argument", "Add Argument"},
      {"argument_type", "Add Type"},
  };
  return types;
}

// Linear search; -1 for a type not in the list, which none of the child types in ChildrenOf is.
int TagOf(const std::string& nodeType) {
  const auto& types = ChildTypes();
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i].first == nodeType) return static_cast<int>(i);
  return -1;
}

/// What a definition of a type may hold, and its extra menu entries.
struct TTypeChildren {
  std::vector<std::string> Children;
  QStringList MenuEntries;
};

TTypeChildren ChildrenOf(const std::string& nodeType) {
  // Types without an entry (doc, property, extends, result_type, argument_type) get empty lists:
  // no add buttons and no extra menu entries.
  static const std::map<std::string, TTypeChildren> table = {
      {"dir", {{"dir", "file", "doc"}, {"Insert", "Move one directory up", "Delete but keep childs"}}},
      {"file", {{"class", "enum", "interface", "trait"}, {"Move one directory up"}}},
      {"class", {{"property", "method", "extends"}, {}}},
      {"enum", {{"method"}, {}}},
      {"interface", {{"method", "extends"}, {}}},
      {"trait", {{"property", "method"}, {}}},
      {"method", {{"argument", "result_type"}, {}}},
      {"argument", {{"argument_type"}, {}}},
  };
  const auto found = table.find(nodeType);
  return found != table.end() ? found->second : TTypeChildren{};
}

/// The name of a file definition with the extension ".php" in place of its own.
std::string WithPhpExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("/\\");
  const bool hasExtension = dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + ".php";
}

QCheckBox* CheckBox(QWidget* parent, const QString& caption, const QString& name) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  return box;
}

}  // namespace

TFormProjectStructureConfig::TFormProjectStructureConfig(QWidget* owner, TRecordTable& dataSetNodeParam,
                                                         TDataSetNodeDef& dataSetNodeDef, TAppData& appData)
    : QWidget(owner), FDataSetNodeParam(dataSetNodeParam), FDataSetNodeDef(dataSetNodeDef), FAppData(appData) {
  setObjectName("FormProjectStructureConfig");
  FNodeNameValidator = std::make_unique<TNodeNameValidator>(FDataSetNodeDef, FDataSetNodeParam);
  // The dialogs are children of the editor and reused for every run; RunParamDialog and RunExample
  // default to their modal loops and can be replaced.
  FFormFileParamEdit = new TFormFileParamEdit(this, FDataSetNodeParam, FDataSetNodeDef);
  FFormProjectStructureExample = new TFormProjectStructureExample(this);
  RunParamDialog = [](TFormFileParamEdit& dialog, bool insert) { return dialog.ShowModal(0, insert); };
  RunExample = [](TFormProjectStructureExample& example) { example.exec(); };

  // The values table is built in memory with its two fields before the values grid is created over
  // it.
  FDataSetValues.FieldDefs().Add("file_id", ftInteger);
  FDataSetValues.FieldDefs().Add("name", ftString, 255);
  FDataSetValues.CreateDataSet();

  // Until a project is loaded the editor holds the bare root.
  if (FDataSetNodeDef.IsEmpty() && FDataSetNodeParam.IsEmpty()) SetDefaultStructure(FDataSetNodeDef, FDataSetNodeParam);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* left = new QTabWidget(this);
  auto* structurePage = new QWidget(left);
  left->addTab(structurePage, "Structure");
  auto* structureLayout = new QVBoxLayout(structurePage);

  TDBGridListItem& defGrid = FGridList.Add("DBGridFileDef", FDataSetNodeDef, "", "", false);
  defGrid.AddColumn("name", "Name", std::make_shared<TColumnRendererNodeName>(), 320);
  defGrid.AddColumn("is_required", "Required", std::make_shared<TColumnRendererBoolean>("yes", ""), 55);
  defGrid.AddColumn("is_unit", "Unit", std::make_shared<TColumnRendererBoolean>("yes", ""), 40);
  defGrid.AddColumn("description", "Description / Error", std::make_shared<TColumnRendererNodeDescription>(), 250);
  DBGridFileDef = new TDBGridView(defGrid, structurePage);
  DBGridFileDef->setItemDelegate(new TNodeNameDelegate(DBGridFileDef, 0));
  DBGridFileDef->setContextMenuPolicy(Qt::CustomContextMenu);
  // Every move of the grid's current record refills the inputs; ShowDefinition returns at once
  // while editing, so typed text survives.
  DBGridFileDef->OnRecordChanged = [this] { ShowDefinition(); };
  connect(DBGridFileDef, &QWidget::customContextMenuRequested, this, &TFormProjectStructureConfig::ShowContextMenu);
  // Opening a row enters editing mode for it.
  connect(DBGridFileDef, &TDBGridView::OpenRequested, this, [this] { SetEnableInput(true); });
  structureLayout->addWidget(DBGridFileDef, 1);

  PanelButtonBar = new QWidget(structurePage);
  PanelButtonBar->setObjectName("PanelButtonBar");
  PanelButtonBar->setMinimumHeight(36);
  FButtonBar = new TTavikButtonBar(PanelButtonBar);
  for (std::size_t i = 0; i < ChildTypes().size(); ++i) FButtonBar->Add(static_cast<int>(i), ChildTypes()[i].second);
  // The tag is the index into ChildTypes, so it maps back to the type to add.
  FButtonBar->FOnClick = [this](int tag) { AddNode(ChildTypes()[static_cast<std::size_t>(tag)].first); };
  structureLayout->addWidget(PanelButtonBar);

  auto* inputPanel = new QWidget(structurePage);
  inputPanel->setObjectName("PanelInput");
  // The filter lets a double click on the input panel start editing, as opening a row does.
  inputPanel->installEventFilter(this);
  BuildInputs(inputPanel);
  structureLayout->addWidget(inputPanel);

  auto* bottom = new QHBoxLayout();
  ButtonShowExample = new QPushButton("Show Example", structurePage);
  ButtonShowExample->setObjectName("ButtonShowExample");
  ButtonCancel = new QPushButton("Cancel", structurePage);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonOk = new QPushButton("Ok", structurePage);
  ButtonOk->setObjectName("ButtonOk");
  bottom->addWidget(ButtonShowExample);
  bottom->addStretch();
  bottom->addWidget(ButtonCancel);
  bottom->addWidget(ButtonOk);
  structureLayout->addLayout(bottom);
  layout->addWidget(left, 3);

  PageControlParams = new QTabWidget(this);
  PageControlParams->setObjectName("PageControlParams");
  auto* paramsPage = new QWidget(PageControlParams);
  auto* paramsLayout = new QVBoxLayout(paramsPage);
  TDBGridListItem& paramGrid = FGridList.Add("DBGridParams", FDataSetNodeParam, "", "", false);
  paramGrid.AddColumn("name", "Name", nullptr, 150);
  paramGrid.AddColumn("description", "Description", nullptr, 100);
  DBGridParams = new TDBGridView(paramGrid, paramsPage);
  connect(DBGridParams, &TDBGridView::OpenRequested, this, &TFormProjectStructureConfig::OnEditParam);
  paramsLayout->addWidget(DBGridParams, 1);
  auto* paramButtons = new QHBoxLayout();
  ButtonAddParam = new QPushButton("Add Param", paramsPage);
  ButtonAddParam->setObjectName("ButtonAddParam");
  ButtonDeleteParam = new QPushButton("Delete Param", paramsPage);
  ButtonDeleteParam->setObjectName("ButtonDeleteParam");
  paramButtons->addWidget(ButtonAddParam);
  paramButtons->addWidget(ButtonDeleteParam);
  paramButtons->addStretch();
  paramsLayout->addLayout(paramButtons);
  PageControlParams->addTab(paramsPage, "Params");
  TDBGridListItem& valueGrid = FGridList.Add("DBGridValues", FDataSetValues, "", "", false);
  valueGrid.AddColumn("name", "Name", nullptr, 150);
  DBGridValues = new TDBGridView(valueGrid, PageControlParams);
  PageControlParams->addTab(DBGridValues, "Values");
  layout->addWidget(PageControlParams, 1);

  connect(ButtonOk, &QPushButton::clicked, this, &TFormProjectStructureConfig::OnOk);
  connect(ButtonCancel, &QPushButton::clicked, this, &TFormProjectStructureConfig::OnCancel);
  connect(ButtonShowExample, &QPushButton::clicked, this, &TFormProjectStructureConfig::OnShowExample);
  connect(ButtonAddParam, &QPushButton::clicked, this, &TFormProjectStructureConfig::OnAddParam);
  connect(ButtonDeleteParam, &QPushButton::clicked, this, &TFormProjectStructureConfig::OnDeleteParam);

  // The definitions are validated once before the first display, and editing starts switched off.
  TNodeDefStructureValidator(FDataSetNodeDef, FDataSetNodeParam).Execute();
  SetEnableInput(false);
  Refresh();
}

TFormProjectStructureConfig::~TFormProjectStructureConfig() {
  // The views use the grid list, a member: they go first.
  delete DBGridFileDef;
  delete DBGridParams;
  delete DBGridValues;
}

void TFormProjectStructureConfig::BuildInputs(QWidget* panel) {
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  EditFileName = new QLineEdit(panel);
  EditFileName->setObjectName("EditFileName");
  EditFileDescription = new QLineEdit(panel);
  EditFileDescription->setObjectName("EditFileDescription");
  grid->addWidget(new QLabel("Name", panel), 0, 0);
  grid->addWidget(EditFileName, 0, 1, 1, 3);
  grid->addWidget(new QLabel("Description", panel), 1, 0);
  grid->addWidget(EditFileDescription, 1, 1, 1, 3);
  CheckBoxIsRequired = CheckBox(panel, "Is required", "CheckBoxIsRequired");
  CheckBoxIsUnit = CheckBox(panel, "Is unit", "CheckBoxIsUnit");
  CheckBoxIsAbstract = CheckBox(panel, "Is abstract", "CheckBoxIsAbstract");
  CheckBoxIsReadonly = CheckBox(panel, "Is readonly", "CheckBoxIsReadonly");
  CheckBoxIsStatic = CheckBox(panel, "Is static", "CheckBoxIsStatic");
  auto* flags = new QHBoxLayout();
  for (QCheckBox* box : {CheckBoxIsRequired, CheckBoxIsUnit, CheckBoxIsAbstract, CheckBoxIsReadonly, CheckBoxIsStatic})
    flags->addWidget(box);
  ComboBoxAccess = new QComboBox(panel);
  ComboBoxAccess->setObjectName("ComboBoxAccess");
  // The access items use the same text as value and caption; "public" is selected until a
  // definition is shown.
  for (const char* access : {"private", "protected", "public"}) TTavikComboBoxHelper::AddItem(ComboBoxAccess, access);
  TTavikComboBoxHelper::SetItem(ComboBoxAccess, "public");
  flags->addWidget(ComboBoxAccess);
  ComboBoxCodeRules = new QComboBox(panel);
  ComboBoxCodeRules->setObjectName("ComboBoxCodeRules");
  // The code-rules box is hidden, yet ShowDefinition sets it and OnOk stores its value into
  // code_rules_id, so a save writes one of its two values.
  TTavikComboBoxHelper::AddItem(ComboBoxCodeRules, "-2", "No validation");
  TTavikComboBoxHelper::AddItem(ComboBoxCodeRules, "-1", "Inherited");
  TTavikComboBoxHelper::SetItem(ComboBoxCodeRules, "-1");
  ComboBoxCodeRules->hide();
  flags->addStretch();
  grid->addLayout(flags, 2, 1, 1, 3);
}

void TFormProjectStructureConfig::Refresh() {
  // Unfilters the definitions and goes to the first row before redrawing, so the whole tree is
  // shown from its first row.
  FDataSetNodeDef.SetFiltered(false);
  FDataSetNodeDef.First();
  RefreshGrids();
  ShowDefinition();
}

void TFormProjectStructureConfig::RefreshGrids() {
  DBGridFileDef->Refresh();
  DBGridParams->Refresh();
  DBGridValues->Refresh();
}

std::string TFormProjectStructureConfig::CurrentType() const {
  return FDataSetNodeDef.IsEmpty() ? std::string() : FDataSetNodeDef.FieldByName("node_type").AsString();
}

std::int64_t TFormProjectStructureConfig::CurrentId() const {
  return FDataSetNodeDef.IsEmpty() ? 0 : FDataSetNodeDef.FieldByName("id").AsInteger();
}

void TFormProjectStructureConfig::ShowDefinition() {
  // FShowing keeps the method from running again while it sets the fields, FEditing keeps typed
  // text from being overwritten, and ControlsDisabled skips the calls made while AddNode is still
  // changing rows.
  if (FShowing || FEditing || FDataSetNodeDef.IsEmpty() || FDataSetNodeDef.ControlsDisabled()) return;
  FShowing = true;
  EditFileName->setText(QStr(FDataSetNodeDef.FieldByName("name").AsString()));
  EditFileDescription->setText(QStr(FDataSetNodeDef.FieldByName("description").AsString()));
  CheckBoxIsRequired->setChecked(FDataSetNodeDef.FieldByName("is_required").AsBoolean());
  CheckBoxIsUnit->setChecked(FDataSetNodeDef.FieldByName("is_unit").AsBoolean());
  CheckBoxIsAbstract->setChecked(FDataSetNodeDef.FieldByName("is_abstract").AsBoolean());
  CheckBoxIsReadonly->setChecked(FDataSetNodeDef.FieldByName("is_readonly").AsBoolean());
  CheckBoxIsStatic->setChecked(FDataSetNodeDef.FieldByName("is_static").AsBoolean());
  TTavikComboBoxHelper::SetItem(ComboBoxAccess, QStr(FDataSetNodeDef.FieldByName("access").AsString()));
  TTavikComboBoxHelper::SetItem(ComboBoxCodeRules,
                                QString::number(FDataSetNodeDef.FieldByName("code_rules_id").AsInteger()));
  // Called after the fields are set, so the abstract box is unchecked again for any type but
  // class, whatever the row holds; all boxes stay disabled outside editing.
  SetCheckBoxes(false);
  const std::string type = CurrentType();
  // Access matters only for methods and properties; for other types the box is hidden, but OnOk
  // still stores its value.
  ComboBoxAccess->setVisible(type == "method" || type == "property");
  SetButtons();
  SetValues();
  FShowing = false;
}

void TFormProjectStructureConfig::SetCheckBoxes(bool editing) {
  const std::string type = CurrentType();
  if (type != "class") CheckBoxIsAbstract->setChecked(false);
  // Which flags a type may set: abstract for classes, readonly for classes and properties, static
  // for methods and properties, unit for directories, required for every type; each only while
  // editing.
  CheckBoxIsAbstract->setEnabled(editing && type == "class");
  CheckBoxIsReadonly->setEnabled(editing && (type == "class" || type == "property"));
  CheckBoxIsStatic->setEnabled(editing && (type == "method" || type == "property"));
  CheckBoxIsUnit->setEnabled(editing && type == "dir");
  CheckBoxIsRequired->setEnabled(editing);
}

void TFormProjectStructureConfig::SetButtons() {
  // Example: for a class the children property, method and extends give tags 7, 8 and 10, shown in
  // that order; a type without children gets an empty tag list.
  FButtonBar->Hide();
  std::vector<int> tags;
  for (const std::string& child : ChildrenOf(CurrentType()).Children) tags.push_back(TagOf(child));
  std::sort(tags.begin(), tags.end());
  FButtonBar->Show(tags);
}

QStringList TFormProjectStructureConfig::MenuEntries() const {
  QStringList entries;
  // Example for a directory when something can be pasted: Paste, Cut, Copy, Insert, Move one
  // directory up, Delete but keep childs, Delete. The definition with id 1 gets at most Paste.
  if (FDataSetNodeDef.IsEmpty()) return entries;
  if (FDataSetNodeDef.CanPaste()) entries << "Paste";
  if (CurrentId() == 1) return entries;
  entries << "Cut"
          << "Copy";
  entries << ChildrenOf(CurrentType()).MenuEntries;
  entries << "Delete";
  return entries;
}

void TFormProjectStructureConfig::ShowContextMenu(const QPoint& at) {
  // No menu while editing; the click position is in viewport coordinates, hence the mapping
  // through the viewport.
  if (FEditing) return;
  QMenu menu(this);
  for (const QString& entry : MenuEntries()) menu.addAction(entry, this, [this, entry] { MenuAction(entry); });
  if (!menu.isEmpty()) menu.exec(DBGridFileDef->viewport()->mapToGlobal(at));
}

void TFormProjectStructureConfig::MenuAction(const QString& entry) {
  // The entry is checked against the current list again, so an action that no longer applies to
  // the current definition does nothing.
  if (FEditing || !MenuEntries().contains(entry)) return;
  const QString name = QStr(FDataSetNodeDef.FieldByName("name").AsString());
  std::string message;
  if (entry == "Cut") {
    FDataSetNodeDef.SetMoveItem();
  } else if (entry == "Copy") {
    FDataSetNodeDef.SetCopyItem();
  } else if (entry == "Paste") {
    // Paste and delete-keeping-children return a message, shown when it is not empty.
    message = FDataSetNodeDef.PasteItem();
  } else if (entry == "Delete but keep childs") {
    if (!Confirm("Delete node \"" + name + "\"", "The childs will move one level up")) return;
    message = FDataSetNodeDef.DeleteNodeKeepChilds();
  } else if (entry == "Delete") {
    if (!Confirm("Delete node \"" + name + "\"")) return;
    FDataSetNodeDef.DeleteNode();
  } else if (entry == "Move one directory up") {
    if (!Confirm("Move node \"" + name + "\" one directory up")) return;
    FDataSetNodeDef.MoveNodeOneUp();
  }
  // "Insert" has no action of its own.
  if (!message.empty()) ShowMessage(QStr(message));
  // Reached by every entry except a declined confirmation: Cut and Copy also validate, save and
  // redraw.
  CheckAndSave();
  RefreshGrids();
  ShowDefinition();
}

bool TFormProjectStructureConfig::CheckAndSave() {
  // Every save from here validates first; false when SaveStructure returns an error text, which is
  // shown.
  TNodeDefStructureValidator(FDataSetNodeDef, FDataSetNodeParam).Execute();
  const std::string error = FAppData.FProject->SaveStructure();
  if (!error.empty()) ShowMessage(QStr(error));
  return error.empty();
}

void TFormProjectStructureConfig::SaveStructureShowingError() {
  // Saves without running the validator; used when a parameter is added or deleted.
  const std::string error = FAppData.FProject->SaveStructure();
  if (!error.empty()) ShowMessage(QStr(error));
}

void TFormProjectStructureConfig::AddNode(const std::string& nodeType) {
  if (FEditing || FDataSetNodeDef.IsEmpty()) return;
  // The limit is checked on the level of the definition that becomes the parent, before any row is
  // added.
  if (FDataSetNodeDef.FieldByName("level").AsInteger() >= kMaxNodeDefLevel) {
    ShowMessage(QStr("Definitions nest at most " + std::to_string(kMaxNodeDefLevel) + " levels deep"));
    return;
  }
  const std::int64_t parentId = CurrentId();
  // Controls stay disabled for the whole batch, so record changes during it do not reach
  // ShowDefinition, which returns while ControlsDisabled.
  FDataSetNodeDef.DisableControls();
  const std::int64_t id = FDataSetNodeDef.AddNodeDef(nodeType, parentId, "");
  // Example: a file added as id 17 is named "file_17.php", a doc "doc_17.txt", a class "class_17".
  std::string name = nodeType + "_" + std::to_string(id);
  if (nodeType == "file") name += ".php";
  if (nodeType == "doc") name += ".txt";
  FDataSetNodeDef.GotoId(id);
  FDataSetNodeDef.Edit();
  FDataSetNodeDef.FieldByName("name").SetAsString(name);
  FDataSetNodeDef.Post();
  FDataSetNodeDef.SetParentIds();
  FDataSetNodeDef.SetAcceptAll();
  // Sorting may move the new row, so it is found by id again before controls come back; the new
  // definition is then edited at once.
  FDataSetNodeDef.SortDataSet();
  FDataSetNodeDef.GotoId(id);
  FDataSetNodeDef.EnableControls();
  RefreshGrids();
  ShowDefinition();
  SetEnableInput(true);
}

void TFormProjectStructureConfig::SetEnableInput(bool enabled) {
  // Enabling is refused for an empty table and for the definition with id 1, while disabling is
  // never refused; grid, values tab and button bar take the opposite state of the inputs.
  if (enabled && (FDataSetNodeDef.IsEmpty() || CurrentId() == 1)) return;  // the root is never edited
  FEditing = enabled;
  for (QWidget* input : std::initializer_list<QWidget*>{EditFileName, EditFileDescription, ComboBoxAccess,
                                                        ComboBoxCodeRules, ButtonOk, ButtonCancel})
    input->setEnabled(enabled);
  DBGridFileDef->setEnabled(!enabled);
  DBGridValues->setEnabled(!enabled);
  FButtonBar->SetEnabled(!enabled);
  SetCheckBoxes(enabled);
  if (enabled) EditFileName->setFocus();
}

bool TFormProjectStructureConfig::eventFilter(QObject* watched, QEvent* event) {
  // Acts only while Ok is disabled, that is outside editing; the event is passed on either way.
  if (event->type() == QEvent::MouseButtonDblClick && !ButtonOk->isEnabled()) SetEnableInput(true);
  return QWidget::eventFilter(watched, event);
}

void TFormProjectStructureConfig::OnOk() {
  if (!FEditing) return;
  std::string name = StdStr(EditFileName->text().trimmed());
  // A file definition's name is given the .php extension and shown back in the field before
  // validation.
  if (CurrentType() == "file") {
    name = WithPhpExtension(name);
    EditFileName->setText(QStr(name));
  }
  TNodeNameValidatorResult result;
  // A failed validation shows the message and stays in editing mode with nothing written.
  FNodeNameValidator->Execute(name, CheckBoxIsRequired->isChecked(), result);
  if (!result.Succces) {
    // The parser's two Dutch messages get an English explanation beside them.
    MessageBox(this, QStr(ExplainTemplateError(result.Msg)));
    EditFileName->setFocus();
    return;
  }
  FDataSetNodeDef.Edit();
  FDataSetNodeDef.FieldByName("name").SetAsString(name);
  FDataSetNodeDef.FieldByName("description").SetAsString(StdStr(EditFileDescription->text()));
  FDataSetNodeDef.FieldByName("is_required").SetAsBoolean(CheckBoxIsRequired->isChecked());
  FDataSetNodeDef.FieldByName("is_unit").SetAsBoolean(CheckBoxIsUnit->isChecked());
  FDataSetNodeDef.FieldByName("is_abstract").SetAsBoolean(CheckBoxIsAbstract->isChecked());
  FDataSetNodeDef.FieldByName("is_readonly").SetAsBoolean(CheckBoxIsReadonly->isChecked());
  FDataSetNodeDef.FieldByName("is_static").SetAsBoolean(CheckBoxIsStatic->isChecked());
  FDataSetNodeDef.FieldByName("access").SetAsString(StdStr(TTavikComboBoxHelper::GetValue(ComboBoxAccess)));
  FDataSetNodeDef.FieldByName("code_rules_id").SetAsInteger(TTavikComboBoxHelper::GetValue(ComboBoxCodeRules).toInt());
  FDataSetNodeDef.Post();
  // After posting, the code rule ids are set again, then the definitions are validated and saved;
  // a failed save keeps editing mode on with the row already posted.
  FDataSetNodeDef.SetCodeRuleIds();
  if (!CheckAndSave()) return;
  SetEnableInput(false);
  RefreshGrids();
  ShowDefinition();
}

void TFormProjectStructureConfig::OnCancel() {
  // What was typed stays in the fields until another definition is shown.
  SetEnableInput(false);
}

void TFormProjectStructureConfig::SetValues() {
  // The values tab lists the parameters used by the templates of the current definition's
  // ancestors, nearest first; names not in the parameter table are left out.
  FDataSetValues.EmptyDataSet();
  if (FDataSetNodeDef.IsEmpty()) return;
  const std::int64_t current = CurrentId();
  std::vector<std::string> paramNames;
  {
    TTavikDataSetState state = TTavikDataSetHelper::GetState(FDataSetNodeDef);
    // The walk starts at the parent, so the current definition's own template is not read, and
    // ends after the ancestor whose parent id is below 2. Example: current 9 with parent 5 and 5's
    // parent 1 reads only 5; with parent 1 it reads 1. A name used by two ancestors is listed
    // twice.
    std::int64_t id = FDataSetNodeDef.GetParentId(current);
    while (id > 0 && FDataSetNodeDef.GotoId(id)) {
      TFileNameParserResult parsed;
      TFileNameParser().Execute(FDataSetNodeDef.FieldByName("name").AsString(), parsed);
      for (const std::string& param : parsed.Params)
        if (FDataSetNodeParam.Locate("name", {TFieldValue(param)})) paramNames.push_back(param);
      const std::int64_t parent = FDataSetNodeDef.FieldByName("parent_id").AsInteger();
      if (parent < 2) break;
      id = parent;
    }
    // GotoId moves the cursor, so the saved state brings back the current definition.
    TTavikDataSetHelper::SetState(FDataSetNodeDef, state);
  }
  for (const std::string& name : paramNames) {
    FDataSetValues.Append();
    FDataSetValues.FieldByName("name").SetAsString(name);
    FDataSetValues.Post();
  }
  FDataSetValues.First();
  DBGridValues->Refresh();
}

void TFormProjectStructureConfig::OnAddParam() {
  // Only an accepted dialog saves; no definition changed, so the validator does not run.
  if (RunParamDialog(*FFormFileParamEdit, true) != QDialog::Accepted) return;
  SaveStructureShowingError();
  RefreshGrids();
}

void TFormProjectStructureConfig::OnEditParam() {
  if (FDataSetNodeParam.IsEmpty()) return;
  RunParamDialog(*FFormFileParamEdit, false);
  // Saved in any case: a rename may have changed templates.
  CheckAndSave();
  RefreshGrids();
  ShowDefinition();
}

void TFormProjectStructureConfig::OnDeleteParam() {
  if (FDataSetNodeParam.IsEmpty()) return;
  const std::string name = FDataSetNodeParam.FieldByName("name").AsString();
  if (!Confirm("Delete param \"" + QStr(name) + "\"")) return;
  bool used = false;
  {
    TTavikDataSetState state = TTavikDataSetHelper::GetState(FDataSetNodeDef);
    FDataSetNodeDef.SetFiltered(false);
    // A parameter counts as used when any definition's template names it as a parameter or as a
    // value; the scan stops at the first use.
    for (FDataSetNodeDef.First(); !FDataSetNodeDef.Eof() && !used; FDataSetNodeDef.Next()) {
      TFileNameParserResult parsed;
      TFileNameParser().Execute(FDataSetNodeDef.FieldByName("name").AsString(), parsed);
      used = std::find(parsed.Params.begin(), parsed.Params.end(), name) != parsed.Params.end() ||
             std::find(parsed.Values.begin(), parsed.Values.end(), name) != parsed.Values.end();
    }
    TTavikDataSetHelper::SetState(FDataSetNodeDef, state);
  }
  if (used)
    ShowMessage("Cant delete param", "There are nodes that use this parameter");
  else
    FDataSetNodeParam.Delete();
  // Saved even when the deletion was refused.
  SaveStructureShowingError();
  RefreshGrids();
}

void TFormProjectStructureConfig::OnShowExample() {
  // The example is generated from the current tables each time before it is shown.
  FFormProjectStructureExample->GenerateExample(FDataSetNodeDef, FDataSetNodeParam);
  RunExample(*FFormProjectStructureExample);
  // The example leaves the definitions where they were; the grid follows them again.
  RefreshGrids();
}

}  // namespace vintrel::gui
