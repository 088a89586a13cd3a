// MySQL text of a parsed filter. Everything is written from the tree: identifiers from the
// field definitions, literals from the parsed values, so no filter text can change the
// structure of the statement the condition is put into.
#include <charconv>

#include "util/RecordFilter.h"
#include "util/TextEscape.h"

namespace vintrel {

std::string SqlQuoteString(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out += '\'';
  for (const char c : value) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "''";
        break;  // doubling holds also when backslash escapes are off
      default:
        out += c;
        break;
    }
  }
  out += '\'';
  return out;
}

namespace {

// A like pattern for MySQL: "%" stays a wildcard, "_" and "\" are matched as themselves.
std::string LikePattern(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    if (c == '\\' || c == '_') out += '\\';
    out += c;
  }
  return out;
}

std::string NumberText(const TFilterValue& v) {
  if (v.IsInteger) return std::to_string(v.Integer);
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v.Number, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

const char* OperatorText(TFilterOperator op) {
  switch (op) {
    case opEqual:
      return " = ";
    case opNotEqual:
      return " <> ";
    case opGreaterEqual:
      return " >= ";
    case opLessEqual:
      return " <= ";
    case opGreater:
      return " > ";
    default:
      return " < ";
  }
}

// Left side of a comparison.
std::string FieldSql(const TFilterNode& n, bool ci) {
  const std::string id = QuoteSqlIdentifier(n.FieldName);
  if (!IsTextFieldType(n.FieldType)) return id;
  return ci ? "LOWER(" + id + ")" : "CAST(" + id + " AS BINARY)";
}

// Right side: a value of the field's type.
std::string ValueSql(const TFilterNode& n, const TFilterValue& v, bool ci) {
  switch (n.FieldType) {
    case ftString:
    case ftMemo: {
      const std::string lit = SqlQuoteString(v.Text);
      return ci ? "LOWER(" + lit + ")" : lit;
    }
    case ftBoolean:
      return v.Bool ? "'1'" : "'0'";
    default:
      return NumberText(v);
  }
}

void Render(const TFilterNode& n, bool ci, std::string& out) {
  switch (n.Kind) {
    case fnAnd:
    case fnOr: {
      const char* glue = n.Kind == fnAnd ? " AND " : " OR ";
      bool first = true;
      for (const auto& c : n.Children) {
        if (!first) out += glue;
        first = false;
        const bool group = c->Kind == fnAnd || c->Kind == fnOr;
        if (group) out += '(';
        Render(*c, ci, out);
        if (group) out += ')';
      }
      return;
    }
    case fnCompare:
      out += FieldSql(n, ci);
      out += OperatorText(n.Op);
      out += ValueSql(n, n.Values[0], ci);
      return;
    case fnIn: {
      out += FieldSql(n, ci);
      out += " IN (";
      for (std::size_t i = 0; i < n.Values.size(); ++i) {
        if (i > 0) out += ", ";
        out += ValueSql(n, n.Values[i], ci);
      }
      out += ')';
      return;
    }
    case fnLike: {
      out += FieldSql(n, ci);
      out += " LIKE ";
      const std::string lit = SqlQuoteString(LikePattern(n.Values[0].Text));
      out += ci ? "LOWER(" + lit + ")" : lit;
      return;
    }
  }
}

}  // namespace

std::string TRecordFilter::ToSql(bool caseInsensitive) const {
  std::string out;
  if (FRoot) Render(*FRoot, caseInsensitive, out);
  return out;
}

}  // namespace vintrel
