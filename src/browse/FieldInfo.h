#pragma once
// The field catalogue: how each record field of the snapshot tables is presented (label, help
// text, column width, whether and how the user may show or hide it, and for some fields a
// fixed list of values). Keyed by the bare field name, so one entry serves the same field in
// every table. The grids, the detail pane, the filter panel and the CSV export all read it.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintrel {

/// How a field takes part in the grid, the detail pane and the filter panel:
/// csOn: always visible, listed without "Show" box, has a filter input;
/// csOff: visible only when a grid names it, not listed, no filter input;
/// csTrue: visible at first, listed with a ticked "Show" box, has a filter input;
/// csFalse: hidden at first, listed with an unticked "Show" box, has a filter input.
enum TFieldInfoColumnShow { csOn, csOff, csTrue, csFalse };

/// Type codes of the catalogue (those of the record table's field types).
enum : int { fiText = 1, fiInteger = 3, fiBoolean = 5 };

class TFieldInfoItem {
 public:
  std::string FieldName;
  std::string DetailLabel;
  std::string ColumnTitle;  ///< always equal to DetailLabel
  TFieldInfoColumnShow ColumnShow = csOn;
  int ColumnWidth = 50;
  int DataType = fiText;
  bool IsList = false;
  /// The help text; "@type" stands for the item name of the table (InfoFor fills it in).
  std::string Info;
  /// List fields: pairs of stored value and displayed text, in order.
  std::vector<std::pair<std::string, std::string>> FValueList;

  void AddValue(const std::string& name, const std::string& text) { FValueList.emplace_back(name, text); }
  /// The displayed text of a stored list value; the value itself when it is not listed.
  std::string ValueText(std::string_view value) const;
  /// The help text with every "@type" replaced by `itemName` ("Class").
  std::string InfoFor(std::string_view itemName) const;
};

class TFieldInfo {
 public:
  /// Builds the fixed catalogue.
  TFieldInfo();
  TFieldInfo(const TFieldInfo&) = delete;
  TFieldInfo& operator=(const TFieldInfo&) = delete;

  /// A text entry; an empty `info` becomes the label followed by ".". The entry is returned
  /// for further settings; a name already present is replaced.
  TFieldInfoItem& Add(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                      int columnWidth, TFieldInfoColumnShow columnShow);
  TFieldInfoItem& AddBoolean(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                             int columnWidth, TFieldInfoColumnShow columnShow);
  TFieldInfoItem& AddInteger(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                             int columnWidth, TFieldInfoColumnShow columnShow);
  TFieldInfoItem& AddList(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                          int columnWidth, TFieldInfoColumnShow columnShow);

  /// The entry of the field (exact, case-sensitive name), nullptr when there is none.
  const TFieldInfoItem* Get(std::string_view fieldName) const;
  /// The label of the field, "" when it has no entry.
  std::string GetLabel(std::string_view fieldName) const;
  int Count() const { return static_cast<int>(FOrder.size()); }
  /// Entries in catalogue order.
  const std::vector<const TFieldInfoItem*>& Items() const { return FOrder; }

 private:
  TFieldInfoItem& AddItem(const std::string& fieldName, const std::string& detailLabel, const std::string& info,
                          int columnWidth, TFieldInfoColumnShow columnShow, int dataType, bool isList);
  std::map<std::string, std::unique_ptr<TFieldInfoItem>, std::less<>> FItems;
  std::vector<const TFieldInfoItem*> FOrder;
};

}  // namespace vintrel
