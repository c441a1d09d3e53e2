#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Real6.h"
#include "data/DataPoint.h"
#include "data/Dataset.h"

namespace orvelle::data {

// Row 0 is the header; rows 1 to kLastDataRow hold the data pairs.
inline constexpr int kRowCount = 300;
inline constexpr int kLastDataRow = kRowCount - 1;
inline constexpr int kColumnCount = 3;
inline constexpr int kColumnX = 0;
inline constexpr int kColumnY = 1;
inline constexpr int kColumnUses = 2;

inline constexpr const char* kHeaderX = " x ";
inline constexpr const char* kHeaderY = " y = F ( x )";
inline constexpr const char* kHeaderUses = "Uses";
// Only this exact text marks a row as used; any other text leaves it out.
inline constexpr const char* kUsedMark = "+";
inline constexpr const char* kUnusedMark = "-";

// The outcome of TestStringGrid: passed, or the message the window shows.
struct TableCheck {
  bool passed = true;
  std::string message;  // empty when passed
  explicit operator bool() const { return passed; }
};

// The outcome of reading or writing a text data file: ok, or a message naming the file and the
// system's reason or the line refused. An ok reading may still carry a message for the user
// (that the table could not take every point).
struct FileResult {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
};

// The outcome of a paste into the table.
struct PasteResult {
  bool ok = true;       // false: the text was refused and the table left as it was
  int rowsPut = 0;      // rows written, from the first row on
  int rowsLeftOut = 0;  // pasted rows that would have passed the table's last row
  std::string message;  // the refusal, or how many were left out; empty when all fit
};

// The one value of a pasted text that is a single field of a single row (a cell copied alone),
// without its outer blanks, with a decimal comma read as the point where the value uses commas
// for nothing else; nothing for a text of more fields or rows, which PasteRows takes.
std::optional<std::string> PastedSingleValue(std::string_view text);

// The outcome of a sorting command.
struct SortResult {
  std::string message;        // a message for the user's message box; empty when none
  bool redrawPoints = false;  // Points are fresh and the caller redraws the points diagram
};

// The data table: the program's only store of data, the point array converted from it and the
// flag that data are present. The program creates one and passes it by reference; the grid
// widget shows and edits its cells, the fit reads Points() after StringGridToVals().
//
// Number texts are converted with ReadNumberText (a malformed text gives its partial value, never
// a refusal) and rounded to Real6. Converting a text beyond the Real6 range throws FloatFault
// (overflow): TestStringGrid, StringGridToVals, the file reader and the sorts can throw it.
class DataTable {
 public:
  // Headers set, data rows empty, PointCount() 0, DataLoaded() false.
  DataTable();

  // The text of a cell; column 0..2, row 0..kLastDataRow (row 0 is the header). Throws
  // std::out_of_range for other cells.
  const std::string& Cell(int column, int row) const;
  void SetCell(int column, int row, std::string text);

  // The text of a row's sigma, the standard deviation of its y, as a file, a paste or the
  // window's sigma column gave it; empty when none. Kept beside the row (sorts move it with y)
  // and written back.
  // Row 1..kLastDataRow; throws std::out_of_range for other rows.
  const std::string& Sigma(int row) const;
  void SetSigma(int row, std::string text);

  // The column names of the header of the file last opened; empty when it had none.
  const std::string& XName() const { return xName_; }
  const std::string& YName() const { return yName_; }

  // Empties the three cells and the sigma of every data row and forgets the column names; the
  // header, Points and the flags stay.
  void ClearDataRows();
  // The New command's part: empties the data rows, PointCount() := 0, DataLoaded() := false.
  void NewTable();

  // Checks the table and reports the first problem: a partial row ("Review Table String N,
  // bacause it not full!"), fewer than two used rows, all used y equal, all used x equal (in
  // this order). Sets DataLoaded() when row 1's x cell is not empty, even if the check fails;
  // changes nothing else.
  TableCheck TestStringGrid();

  // Checks the sigma of the used rows of the data block, which weigh a least-squares
  // refinement: when any of them has one, each must have one, a number above 0 ("Row 4 has no
  // sigma where other used rows have one", "Row 4: its sigma is not a number"). Changes nothing.
  TableCheck TestSigma() const;

  // Converts the used ("+") rows of the data block (rows 1 up to the first row from 2 on whose
  // x cell is empty) into Points() 1..PointCount(), and when at least one results, runs
  // MinMaxSearch. Does not check the rows; empty texts read as 0.
  void StringGridToVals();

  // The sigma of Points() 1..PointCount() as the point display draws them, from the rows
  // StringGridToVals converted: NaN where a row has none or its text is no number above 0; empty
  // when none of those rows has a sigma. Never throws but std::bad_alloc.
  std::vector<double> PointSigma() const;

  // Recomputes the four extents from Points() 1..PointCount(); with no point they stay.
  void MinMaxSearch();

  // The data block (the rows StringGridToVals looks at, used or not) in double precision, by
  // the cells' own rule (a malformed text gives its partial value, an empty one 0), with each
  // row's mark, its sigma where one is kept, and the column names. Throws FloatFault (overflow)
  // for a text beyond the double range.
  Dataset ToDataset() const;
  // The same of the used rows alone, the rows StringGridToVals converts: the rows left out are
  // never read, so a text of theirs beyond the double range is not met.
  Dataset UsedDataset() const;

  // Empties the data rows and writes the first kLastDataRow points of `data` into them, each
  // number as the shortest text that reads back to the same double, with its mark and sigma;
  // keeps the column names. Returns how many points were written. Changes neither Points() nor
  // the flags.
  std::size_t FromDataset(const Dataset& data);

  const PointArray& Points() const { return points_; }
  std::uint16_t PointCount() const { return pointCount_; }
  DataExtents Extents() const { return {dataXMin_, dataXMax_, dataYMin_, dataYMax_}; }
  bool DataLoaded() const { return dataLoaded_; }
  void SetDataLoaded(bool loaded) { dataLoaded_ = loaded; }

  // Reads a data file by the rules of ReadDataText (the program's own "x y Ok" lines, CSV,
  // semicolons, a header, sigma) into the data rows from row 1 on (rows after those read keep
  // their text), each number's text as written (a decimal comma made a point), then runs
  // StringGridToVals. Of a file with more points than kLastDataRow the first are read and the
  // ok result says so ("The file has 10000 points; the table holds 299: the first 299 were
  // read."). A file that cannot be opened or read to its end, or that has a line the reader
  // refuses, leaves the table untouched and gives a failed result with the reason.
  FileResult ReadDataFile(const std::string& fileName);

  // The table's part of the Open Text Data File command: reads the whole file first, so that a
  // file that cannot be opened, read or taken leaves the table untouched; then empties the data
  // rows, puts the points in (as ReadDataFile), runs StringGridToVals, keeps the header's names
  // and sets DataLoaded(). The caller then shows the result's message when there is one, runs
  // TestStringGrid and, when it passes, shows the points.
  FileResult OpenTextDataFile(const std::string& fileName);

  // Creates or replaces the file and writes the data block (rows 1 up to the first empty x cell)
  // as lines "x y Ok" / "x y No", or "x y sigma Ok" for a row with a sigma, ended by CR LF. A
  // regular file is replaced only once the new
  // text is completely written (through a temporary file beside it), so a failed save leaves the
  // old file whole; a device is written in place. A file that cannot be created or written gives
  // a failed result with the reason.
  FileResult WriteDataFile(const std::string& fileName) const;

  // Writes the rows of `text`, as copied from a spreadsheet or a text editor, into the data rows
  // from firstRow on, read as a data file is (ReadDataFile): x, y, sigma and the mark, a header
  // skipped. Rows that would pass row kLastDataRow are left out and counted. A text with a line
  // the reader refuses is not pasted at all: the result is not ok and its message names the line.
  // Changes neither Points() nor the flags.
  PasteResult PasteRows(int firstRow, std::string_view text);

  // The sorting commands, ascending. Each runs TestStringGrid, checks DataLoaded() and runs
  // StringGridToVals first and returns the first message that ends it. The pairs are sorted
  // among the rows that hold the used points, so each row keeps its "Uses" mark and no value
  // moves to an unused or empty row. ByX1Click and ByY1Click keep each pair together;
  // ByXY1Click sorts the y column and then the x column apart, refreshes Points and asks the
  // caller to redraw (also when there is no used point in the data block).
  SortResult ByX1Click();
  SortResult ByY1Click();
  SortResult ByXY1Click();

 private:
  std::string& MutableCell(int column, int row);
  // The last row of the data block that StringGridToVals converts.
  int BlockEnd() const;
  // The rows that StringGridToVals converts, in order: entry i - 1 is the row of point i.
  std::vector<int> UsedBlockRows() const;
  // ToDataset, of every row of the block or of the used ones alone.
  Dataset DatasetOf(bool usedOnly) const;
  // The checks every sorting command starts with, ending with StringGridToVals. Returns false
  // with `ending` set when the command ends here.
  bool StartSort(SortResult& ending);
  // Selection sort of one coordinate of Points 1..rows.size(), exchanging the texts of
  // `columns` in the rows that hold the points; `largest` is the coordinate's maximum.
  void SortCoordinate(Real6 DataPoint::*key, Real6 largest, const std::vector<int>& rows,
                      std::initializer_list<int> columns);

  std::array<std::array<std::string, kColumnCount>, kRowCount> cells_;
  std::array<std::string, kRowCount> sigma_;
  std::string xName_;
  std::string yName_;
  PointArray points_;
  std::uint16_t pointCount_ = 0;
  Real6 dataXMin_;
  Real6 dataXMax_;
  Real6 dataYMin_;
  Real6 dataYMax_;
  bool dataLoaded_ = false;
};

}  // namespace orvelle::data
