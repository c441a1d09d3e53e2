/*
 * Moves data points between text files and the table. Both readers parse the whole file into a
 * local DataRows before touching a cell, so a failed read returns early; only then do they fill
 * the cells and convert them into Points. Writing builds the full text in memory before
 * ReplaceFileContents gets it.
 */
#include <optional>
#include <string>
#include <string_view>

#include "common/FileReplace.h"
#include "data/DataLines.h"
#include "data/DataTable.h"
#include "data/TextFile.h"

namespace orvelle::data {
namespace {

using lines::DataRows;

// The points of a whole file, as many as the table holds, or a failed result; the table is not
// touched either way.
FileResult ReadRowsOfFile(const std::string& fileName, DataRows& rows) {
  std::string text;
  if (FileResult read = ReadTextFile(fileName, text); !read) return read;
  if (const std::optional<TextRefusal> refusal = lines::ReadRows(text, kLastDataRow, rows)) {
    return FileResult{false, RefusalMessage(*refusal, fileName)};
  }
  // total also counts points past the room: 299 give no message, 300 give an ok result with one.
  if (rows.total <= static_cast<std::size_t>(kLastDataRow)) return FileResult{};
  const std::string room = std::to_string(kLastDataRow);
  return FileResult{true, "The file has " + std::to_string(rows.total) +
                              " points; the table holds " + room + ": the first " + room +
                              " were read."};
}

std::string TextOfRows(const DataTable& table) {
  std::string text;
  // An empty x in row 1 yields an empty text, whereas StringGridToVals looks for the block's end
  // from row 2.
  for (int row = 1; row <= kLastDataRow && !table.Cell(kColumnX, row).empty(); ++row) {
    text += table.Cell(kColumnX, row) + " " + table.Cell(kColumnY, row) + " ";
    if (!table.Sigma(row).empty()) text += table.Sigma(row) + " ";
    text += (table.Cell(kColumnUses, row) == kUsedMark ? "Ok" : "No");
    text += "\r\n";
  }
  return text;
}

}  // namespace

FileResult DataTable::ReadDataFile(const std::string& fileName) {
  DataRows rows;
  FileResult read = ReadRowsOfFile(fileName, rows);
  if (!read) return read;
  lines::PutRows(rows.lines, *this);
  // Older rows below still count: 5 points read over 8 used rows convert as 8.
  StringGridToVals();
  return read;
}

FileResult DataTable::OpenTextDataFile(const std::string& fileName) {
  // Only a file read to its end and taken whole may replace what the user has in the table.
  DataRows rows;
  FileResult read = ReadRowsOfFile(fileName, rows);
  if (!read) return read;
  ClearDataRows();
  lines::PutRows(rows.lines, *this);
  // ClearDataRows empties the names too, so they are set after it.
  xName_ = std::move(rows.header.x);
  yName_ = std::move(rows.header.y);
  StringGridToVals();
  dataLoaded_ = true;
  return read;
}

FileResult DataTable::WriteDataFile(const std::string& fileName) const {
  const std::optional<FileWriteError> failure = ReplaceFileContents(fileName, TextOfRows(*this));
  if (!failure) return FileResult{};
  // Failure at any step but Write is reported as one of creating.
  const bool created = failure->step == FileWriteError::Step::Write;
  return FileFailure(created ? "Cannot write file" : "Cannot create file", fileName,
                     failure->error);
}

}  // namespace orvelle::data
