/*
 * Sorts the table's points in ascending order by x, by y, or by each column on its own. Every
 * handler starts with StartSort and returns its message unsorted when that fails; SortCoordinate
 * then moves the keys in points_ together with the cells.
 */
#include <utility>

#include "data/DataTable.h"
#include "data/TableMessages.h"

namespace orvelle::data {

bool DataTable::StartSort(SortResult& ending) {
  TableCheck check = TestStringGrid();
  if (!check) {
    ending.message = std::move(check.message);
    return false;
  }
  if (!dataLoaded_) {
    ending.message = kDataNotLoadedMessage;
    return false;
  }
  StringGridToVals();
  if (pointCount_ == 1) {
    ending.message = kOnePointMessage;
    return false;
  }
  return true;
}

// A selection sort over points 1 to n. The parameter largest must be no smaller than any key: it
// is the starting minimum, and would be written into point i if no key were at or below it. With
// keys 2, 1, 1 the first pass picks point 3 and exchanges it with point 1.
void DataTable::SortCoordinate(Real6 DataPoint::*key, Real6 largest, const std::vector<int>& rows,
                               std::initializer_list<int> columns) {
  const int n = static_cast<int>(rows.size());
  for (int i = 1; i <= n; ++i) {
    Real6 m = largest;
    int k = i;
    // "<=" makes the last of equal smallest values win, which decides where equal keys go.
    for (int j = i; j <= n; ++j) {
      if (points_[j].*key <= m) {
        m = points_[j].*key;
        k = j;
      }
    }
    points_[k].*key = points_[i].*key;
    points_[i].*key = m;
    // Point i lives in rows[i - 1]; exchanging those rows keeps every value beside its own mark.
    for (const int column : columns) {
      std::swap(cells_[rows[k - 1]][column], cells_[rows[i - 1]][column]);
      // A sigma belongs to its y.
      if (column == kColumnY) std::swap(sigma_[rows[k - 1]], sigma_[rows[i - 1]]);
    }
  }
}

SortResult DataTable::ByX1Click() {
  SortResult result;
  if (!StartSort(result)) return result;
  SortCoordinate(&DataPoint::x, dataXMax_, UsedBlockRows(), {kColumnX, kColumnY});
  return result;
}

SortResult DataTable::ByY1Click() {
  SortResult result;
  if (!StartSort(result)) return result;
  SortCoordinate(&DataPoint::y, dataYMax_, UsedBlockRows(), {kColumnX, kColumnY});
  return result;
}

SortResult DataTable::ByXY1Click() {
  SortResult result;
  if (!StartSort(result)) return result;
  const std::vector<int> rows = UsedBlockRows();
  // Each sort moves one column only, so x and y are paired anew: (1, 5), (2, 3) becomes (1, 3),
  // (2, 5).
  SortCoordinate(&DataPoint::y, dataYMax_, rows, {kColumnY});
  SortCoordinate(&DataPoint::x, dataXMax_, rows, {kColumnX});
  StringGridToVals();
  result.redrawPoints = true;
  return result;
}

}  // namespace orvelle::data
