// The table's sigma column in the window: shown with sigma and only then (or from the menu),
// edited, undone, saved and read back; the weighted run's report and error bars; the Options
// dialog's check box.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"
#include "ModalAnswerer.h"
#include "app/StringGridView.h"
#include "dialogs/DialogEps.h"

namespace orvelle::testing {
namespace {

class SigmaColumnTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
  }

  app::StringGridView& grid() { return *controls_->StringGrid1; }
  app::DataTableModel& model() { return grid().Model(); }

  std::vector<int> Widths() {
    std::vector<int> widths;
    for (int column = 0; column < model().columnCount(); ++column) {
      widths.push_back(grid().columnWidth(column));
    }
    return widths;
  }

  QString Shown(int column, int row) {
    return model().index(row - 1, column).data(Qt::DisplayRole).toString();
  }

  void Open(const QString& name, const QByteArray& bytes) {
    const QString path = WriteFile(name, bytes);
    ModalAnswerer answerer;
    form_->RunCommand([&] { form_->OpenDataFile(path); });
    EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  }
};

TEST_F(SigmaColumnTest, WithoutSigmaTheTableIsAsAlways) {
  Open("plain.txt", "1 2 Ok\r\n2 3 Ok\r\n3 5 No\r\n");
  EXPECT_EQ(model().columnCount(), 3);
  EXPECT_EQ(Widths(), (std::vector<int>{133, 134, 32}));
  EXPECT_TRUE(controls_->AddSigmaColumn1->isEnabled());
}

TEST_F(SigmaColumnTest, AFileWithSigmaShowsItsColumnEditedSavedAndReadBack) {
  Open("counts.txt", "1 100 10 Ok\r\n2 81 9 Ok\r\n3 64 8 No\r\n");
  ASSERT_EQ(model().columnCount(), 4);
  EXPECT_EQ(model().headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("\u03c3"));
  // The same width in all, so the table keeps its place in the window.
  EXPECT_EQ(Widths(), (std::vector<int>{100, 100, 32, 67}));
  EXPECT_FALSE(controls_->AddSigmaColumn1->isEnabled());
  EXPECT_EQ(Shown(3, 1), "10");
  EXPECT_EQ(Shown(3, 3), "8");

  // Typed over, through the number filter: the letter is dropped.
  grid().setFocus();
  grid().setCurrentIndex(model().index(1, 3));
  for (const char key : std::string("2x.5")) QTest::keyClick(QApplication::focusWidget(), key);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(session_->Table().Sigma(2), "2.5");
  form_->RunCommand([&] { form_->WriteDataFileTo(PathOf("saved.txt")); });
  EXPECT_EQ(ReadFile(PathOf("saved.txt")), "1 100 10 Ok\r\n2 81 2.5 Ok\r\n3 64 8 No\r\n");

  // Undo takes the edit back as any other.
  form_->Undo1Click();
  EXPECT_EQ(session_->Table().Sigma(2), "9");
  EXPECT_EQ(Shown(3, 2), "9");
  form_->Redo1Click();
  EXPECT_EQ(session_->Table().Sigma(2), "2.5");

  // New empties the table, and the column goes with the sigma.
  form_->NewProject1Click();
  EXPECT_EQ(model().columnCount(), 3);
  EXPECT_EQ(Widths(), (std::vector<int>{133, 134, 32}));
  Open("saved.txt", ReadFile(PathOf("saved.txt")));
  EXPECT_EQ(model().columnCount(), 4);
  EXPECT_EQ(Shown(3, 2), "2.5");
}

// The point display draws each point's error bar in the points' red; without sigma the picture
// is the dots alone, as always.
TEST_F(SigmaColumnTest, ThePointsGetTheirErrorBars) {
  const auto red = [&] { return CountPixels(Qt::red); };
  Open("plain.txt", "1 1 Ok\r\n2 4 Ok\r\n3 9 Ok\r\n");
  const QImage plain = canvas_->Image().copy();
  const int dots = red();
  Open("sigma.txt", "1 1 0.5 Ok\r\n2 4 1 Ok\r\n3 9 1.5 Ok\r\n");
  EXPECT_GT(red(), dots + 100);  // bars of 1/8 to 3/8 of the plot's height
  // The same picture once the sigma are gone.
  form_->NewProject1Click();
  Open("plain.txt", "1 1 Ok\r\n2 4 Ok\r\n3 9 Ok\r\n");
  EXPECT_EQ(canvas_->Image(), plain);
}

TEST_F(SigmaColumnTest, TheMenuAddsAnEmptyColumnUntilNew) {
  FillTable({{"1", "2", "+"}, {"2", "3", "+"}});
  controls_->AddSigmaColumn1->trigger();
  ASSERT_EQ(model().columnCount(), 4);
  EXPECT_EQ(Shown(3, 1), "");
  EXPECT_FALSE(controls_->AddSigmaColumn1->isEnabled());
  model().setData(model().index(0, 3), "0.5", Qt::EditRole);
  EXPECT_EQ(session_->Table().Sigma(1), "0.5");
  model().setData(model().index(0, 3), "", Qt::EditRole);
  model().Refresh();
  EXPECT_EQ(model().columnCount(), 4);  // kept, empty as it is
  form_->NewProject1Click();
  EXPECT_EQ(model().columnCount(), 3);
  EXPECT_TRUE(controls_->AddSigmaColumn1->isEnabled());
}

// With the Options dialog's two check boxes: refined, sigma absolute. The report says the search
// is unweighted, the refinement that it is weighted, and the points get their error bars.
TEST_F(SigmaColumnTest, AWeightedRunFromTheWindow) {
  Open("counts.txt",
       "1 12 3.5\r\n2 25 5\r\n3 48 7\r\n4 90 9.5\r\n5 170 13\r\n"
       "6 330 18\r\n7 640 25\r\n8 1290 36\r\n");
  RunOptionsDialog([](dialogs::TOKBottomDlg1& dialog) {
    EXPECT_FALSE(dialog.CheckBox4->isChecked());
    dialog.CheckBox3->setChecked(true);
    dialog.CheckBox4->setChecked(true);
  });
  ASSERT_TRUE(session_->Settings().AbsoluteSigma);
  controls_->Edit1->setText("a*exp(b*x)");
  {
    ModalAnswerer answerer;
    controls_->BitBtn1->click();
    EXPECT_TRUE(answerer.Seen().isEmpty()) << answerer.Texts().join("|").toStdString();
  }
  const QStringList lines = form_->MemoLines();
  EXPECT_TRUE(lines.contains(
      "The search is unweighted; the sigma weigh the least-squares refinement alone."));
  EXPECT_TRUE(lines.contains(
      "    Weighted by 1/sigma^2, sigma absolute: errors from sigma alone, normal quantile"))
      << lines.join("\n").toStdString();

  // A used row without sigma refuses the refined run with its row, the table as it was.
  session_->Table().SetSigma(3, "");
  ModalAnswerer answerer;
  controls_->BitBtn1->click();
  EXPECT_EQ(answerer.Texts(), QStringList{"Row 3 has no sigma where other used rows have one"});
  EXPECT_EQ(session_->Table().Cell(1, 3), "48");
  EXPECT_EQ(session_->Table().Sigma(4), "9.5");
}

TEST_F(SigmaColumnTest, CancelPutsTheCheckBoxBack) {
  RunOptionsDialog([](dialogs::TOKBottomDlg1& dialog) { dialog.CheckBox4->setChecked(true); },
                   false);
  EXPECT_FALSE(session_->Settings().AbsoluteSigma);
}

}  // namespace
}  // namespace orvelle::testing
