/*
 * Splits one table file into a data set per distinct value of a chosen column. ReadTableGroups
 * cuts the text into lines, takes the delimiter from the header and gathers each group's rows,
 * without that column, as a table text of its own. ReadGroup then passes each text to the data
 * reader and maps a refusal back to the file's line. A missing column or field fails the whole
 * call, while a refused group is reported in its own entry.
 */
#include "cli/TableGroups.h"

#include <map>
#include <string_view>

#include "data/DataText.h"
#include "data/TextFile.h"

namespace orvelle::cli {
namespace {

constexpr std::string_view kBlanks = " \t";

// Strips blanks and tabs first, then one enclosing pair of quotes, so blanks inside the quotes
// stay part of the value.
std::string_view Trimmed(std::string_view field) {
  const std::size_t first = field.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  field = field.substr(first, field.find_last_not_of(kBlanks) - first + 1);
  if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
    field = field.substr(1, field.size() - 2);
  }
  return field;
}

// The fields of line, split at delimiter, or at runs of blanks and tabs for delimiter ' '.
std::vector<std::string_view> Fields(std::string_view line, char delimiter) {
  std::vector<std::string_view> fields;
  if (delimiter != ' ') {
    for (std::size_t begin = 0;;) {
      const std::size_t end = line.find(delimiter, begin);
      // Empty fields are kept so that later columns hold their index: "a;;b" gives "a", "" and
      // "b".
      fields.push_back(line.substr(begin, end - begin));
      if (end == std::string_view::npos) break;
      begin = end + 1;
    }
    return fields;
  }
  for (std::size_t begin = line.find_first_not_of(kBlanks); begin != std::string_view::npos;) {
    const std::size_t end = line.find_first_of(kBlanks, begin);
    fields.push_back(line.substr(begin, end - begin));
    begin = line.find_first_not_of(kBlanks, end == std::string_view::npos ? line.size() : end);
  }
  return fields;
}

// fields without the one at skip, joined by delimiter.
std::string JoinedWithout(const std::vector<std::string_view>& fields, std::size_t skip,
                          char delimiter) {
  std::string line;
  bool first = true;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k == skip) continue;
    if (!first) line += delimiter;
    line += fields[k];
    first = false;
  }
  return line;
}

// A group as it is gathered: the text of its rows, after the header, and the file's line of each.
struct Gathered {
  std::string text;
  std::vector<std::size_t> lines;
};

NamedData ReadGroup(const std::string& name, const Gathered& group, const std::string& fileName) {
  NamedData named{name, {}};
  data::TextHeader header;
  data::Dataset& points = named.read.data;
  const std::optional<data::TextRefusal> refusal =
      data::ReadDataText(group.text, header, [&points](const data::TextPoint& point) {
        points.Add(point.xValue, point.yValue, point.used, point.sigmaValue);
      });
  points.XName = header.x;
  points.YName = header.y;
  if (refusal) {
    // The group's text begins with the header line; its rows follow in the file's order.
    data::TextRefusal inFile = *refusal;
    inFile.line = refusal->line >= 2 && refusal->line - 2 < group.lines.size()
                      ? group.lines[refusal->line - 2]
                      : 1;
    // Replaces the whole read, so points added before the refusal are dropped.
    named.read = {false, data::RefusalMessage(inFile, fileName), {}};
  }
  return named;
}

}  // namespace

TableGroups ReadTableGroups(const std::string& fileName, const std::string& column) {
  std::string text;
  if (const data::FileResult file = data::ReadTextFile(fileName, text); !file) {
    return {file.message, {}};
  }
  // These views, and the fields cut from them, point into text, which must stay unchanged while
  // they are in use.
  std::vector<std::string_view> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string::npos) end = text.size();
    lines.push_back(std::string_view(text).substr(begin, end - begin));
    // A "\r\n" pair counts as one break. At the end of the text compare finds no pair and begin
    // passes the size, which ends the loop.
    begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  // A UTF-8 byte order mark would otherwise become part of the first column's name and keep it
  // from matching.
  if (!lines.empty() && lines[0].starts_with("\xEF\xBB\xBF")) lines[0].remove_prefix(3);
  const std::string_view headerLine = lines.empty() ? std::string_view{} : lines[0];
  // A semicolon wins over a comma: "x;y,z" is split into "x" and "y,z". The rows are split with
  // the delimiter chosen here too.
  const char delimiter = headerLine.find(';') != std::string_view::npos   ? ';'
                         : headerLine.find(',') != std::string_view::npos ? ','
                                                                          : ' ';
  const std::vector<std::string_view> header = Fields(headerLine, delimiter);
  std::size_t at = header.size();
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (Trimmed(header[k]) == column) at = k;
  }
  if (at == header.size()) {
    return {"File \"" + fileName + "\" has no column \"" + column + "\" in its first line", {}};
  }
  const std::string headerText = JoinedWithout(header, at, delimiter) + "\n";
  std::vector<std::string> order;
  std::map<std::string, Gathered, std::less<>> groups;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Skipped lines still advance i, so later rows keep their true line numbers.
    if (lines[i].find_first_not_of(kBlanks) == std::string_view::npos) continue;
    const std::vector<std::string_view> fields = Fields(lines[i], delimiter);
    if (at >= fields.size()) {
      return {"File \"" + fileName + "\", line " + std::to_string(i + 1) +
                  ": no field in the column \"" + column + "\"",
              {}};
    }
    const std::string name(Trimmed(fields[at]));
    auto [group, added] = groups.try_emplace(name);
    if (added) {
      // The map sorts by name; this list keeps the groups in the order of their first rows.
      order.push_back(name);
      group->second.text = headerText;
    }
    group->second.text += JoinedWithout(fields, at, delimiter);
    group->second.text += '\n';
    group->second.lines.push_back(i + 1);
  }
  TableGroups result;
  for (const std::string& name : order) {
    result.groups.push_back(ReadGroup(name, groups.find(name)->second, fileName));
  }
  return result;
}

}  // namespace orvelle::cli
