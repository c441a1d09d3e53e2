// The table's data block as the engine's Dataset and back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TableBuilder.h"
#include "common/FloatFault.h"
#include "data/DataTable.h"
#include "data/DatasetReader.h"

namespace orvelle::data {
namespace {

using testing::FillRows;
using testing::Row;
using testing::RowsOf;

// Every row of the block, used or not, by the cells' rule and in double precision; the rows
// after the block are not in it, as StringGridToVals does not convert them.
TEST(TableDataset, ToDatasetTakesTheDataBlock) {
  DataTable table;
  FillRows(table, {{"0.1", "2.5", "+"},
                   {"1e-320", "3", "-"},
                   {"1-2", "", "+"},
                   {"4", "5", "x"},
                   {"", "", ""},
                   {"9", "9", "+"}});
  table.SetSigma(2, "0.5");
  const Dataset data = table.ToDataset();
  EXPECT_EQ(data.X, (std::vector<double>{0.1, 1e-320, 1, 4}));
  EXPECT_EQ(data.Y, (std::vector<double>{2.5, 3, 0, 5}));
  EXPECT_EQ(data.Used, (std::vector<bool>{true, false, true, false}));
  ASSERT_TRUE(data.HasSigma());
  EXPECT_TRUE(std::isnan(data.Sigma[0]));
  EXPECT_EQ(data.Sigma[1], 0.5);

  EXPECT_EQ(DataTable().ToDataset().Size(), 0u);
  table.SetCell(kColumnX, 1, "1e400");
  EXPECT_THROW(table.ToDataset(), FloatFault);
}

// The cells FromDataset writes read back to the same doubles, marks and sigmas; of a larger data
// set the first 299 points are written.
TEST(TableDataset, FromDatasetWritesNumbersThatReadBackTheSame) {
  Dataset data;
  data.XName = "conc";
  data.YName = "rate";
  data.Add(0.1, 1.0 / 3.0, true);
  data.Add(-1e-300, 6.02214076e23, false, 0.25);
  for (int i = 0; i < 400; ++i) data.Add(i, i * 0.7, true);
  DataTable table;
  FillRows(table, {{"old", "old", "+"}});
  EXPECT_EQ(table.FromDataset(data), 299u);
  EXPECT_EQ(RowsOf(table, 1, 2), (std::vector<Row>{{"0.1", "0.3333333333333333", "+"},
                                                   {"-1e-300", "6.02214076e+23", "-"}}));
  EXPECT_EQ(table.Sigma(2), "0.25");
  EXPECT_EQ(table.Cell(kColumnX, 299), "296");
  const Dataset back = table.ToDataset();
  ASSERT_EQ(back.Size(), 299u);
  for (std::size_t i = 0; i < back.Size(); ++i) {
    EXPECT_EQ(back.X[i], data.X[i]) << i;
    EXPECT_EQ(back.Y[i], data.Y[i]) << i;
    EXPECT_EQ(back.Used[i], data.Used[i]) << i;
  }
  EXPECT_EQ(back.Sigma[1], 0.25);
  EXPECT_EQ(back.XName, "conc");
  EXPECT_EQ(back.YName, "rate");
}

// A sorting command moves a row's sigma with its y.
TEST(TableDataset, SortingMovesSigmaWithY) {
  DataTable table;
  FillRows(table, {{"3", "30", "+"}, {"1", "10", "+"}, {"2", "20", "+"}});
  table.SetSigma(1, "0.3");
  table.SetSigma(2, "0.1");
  table.SetDataLoaded(true);
  table.ByX1Click();
  EXPECT_EQ(RowsOf(table, 1, 3),
            (std::vector<Row>{{"1", "10", "+"}, {"2", "20", "+"}, {"3", "30", "+"}}));
  EXPECT_EQ(table.Sigma(1), "0.1");
  EXPECT_EQ(table.Sigma(2), "");
  EXPECT_EQ(table.Sigma(3), "0.3");
}

}  // namespace
}  // namespace orvelle::data
