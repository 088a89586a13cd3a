/*
 * Collects filter conditions in the order they are added and writes them as one expression. Add
 * stores field, value and operator, AddGt and AddLike fix the operator, and Expression joins the
 * items with " and ", quoting each value through FilterQuote.
 */
#include "browse/FilterQuery.h"

namespace vintrel {

std::string FilterQuote(const std::string& value) {
  std::string text = "'";
  for (char c : value) {
    // Example: O'Neil becomes 'O''Neil', and an empty value gives ''.
    if (c == '\'') text += '\'';
    text += c;
  }
  return text + "'";
}

void TFilterQuery::Add(const std::string& varName, const std::string& value, const std::string& opr) {
  FItems.push_back({varName, value, opr});
}

void TFilterQuery::AddGt(const std::string& varName, const std::string& value) { Add(varName, value, ">="); }

void TFilterQuery::AddLike(const std::string& varName, const std::string& value) {
  Add(varName, "%" + value + "%", "like");
}

std::string TFilterQuery::Expression() const {
  std::string text;
  for (const TFilterQueryItem& item : FItems) {
    if (!text.empty()) text += " and ";
    text += item.VarName + " " + item.Opr + " " + FilterQuote(item.Value);
  }
  return text;
}

}  // namespace vintrel
