#pragma once
// Filter conditions collected from the filter panel and turned into one filter expression of
// the record table's filter language (RecordFilter.h): conditions joined by " and ", each as
// field, operator and the value as a quoted text literal.
#include <string>
#include <vector>

namespace vintrel {

struct TFilterQueryItem {
  std::string VarName;
  std::string Value;
  std::string Opr;
};

class TFilterQuery {
 public:
  void Add(const std::string& varName, const std::string& value, const std::string& opr);
  /// Adds with ">=".
  void AddGt(const std::string& varName, const std::string& value);
  /// Adds with "like" and the value as "%" + value + "%".
  void AddLike(const std::string& varName, const std::string& value);
  const std::vector<TFilterQueryItem>& Items() const { return FItems; }
  bool Empty() const { return FItems.empty(); }
  /// `name like '%User%' and is_vendor = '0'`; "" without conditions. Quotes inside a value
  /// are doubled.
  std::string Expression() const;

 private:
  std::vector<TFilterQueryItem> FItems;
};

/// A text literal of the filter language: in single quotes, a quote inside doubled.
std::string FilterQuote(const std::string& value);

}  // namespace vintrel
