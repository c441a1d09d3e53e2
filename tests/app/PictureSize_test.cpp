// Save Picture at a size of the user's choice, and the file dialogs starting in the folder of
// the last data file.
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "AppFixture.h"
#include "ModalAnswerer.h"

namespace orvelle::testing {
namespace {

class PictureSizeTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ShowActiveWindow();
    FillTable({{"0", "0", "+"}, {"1", "2", "+"}, {"2", "1", "+"}});
    form_->StringGrid1Enter();
  }

  // Saves the picture as `name` of type `filter`, with the size fields set by `size` when given;
  // returns the size the fields offered.
  QSize SaveAs(const QString& filter, const QString& name, QSize size = {}) {
    ModalAnswerer answerer;
    QSize offered;
    bool enabled = false;
    answerer.SetDialogHandler([&](QWidget* window) {
      auto* dialog = qobject_cast<QFileDialog*>(window);
      ASSERT_NE(dialog, nullptr);
      dialog->selectNameFilter(filter);
      emit dialog->filterSelected(filter);
      dialog->setDirectory(dir_.path());
      offered = {controls_->PictureWidth()->value(), controls_->PictureHeight()->value()};
      enabled = controls_->PictureWidth()->isVisible() && controls_->PictureWidth()->isEnabled();
      if (size.isValid()) {
        controls_->PictureWidth()->setValue(size.width());
        controls_->PictureHeight()->setValue(size.height());
      }
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
      static_cast<QDialog*>(dialog)->accept();
    });
    form_->SavePicture1Click();
    EXPECT_EQ(enabled, !filter.contains("svg")) << filter.toStdString();
    return offered;
  }
};

TEST_F(PictureSizeTest, APngOrBitmapIsDrawnAtTheSizeChosen) {
  EXPECT_EQ(SaveAs("PNG pictures (*.png)", "large", {1200, 800}), QSize(447, 311));
  const QImage large(PathOf("large.png"), "PNG");
  ASSERT_EQ(large.size(), QSize(1200, 800));
  // Drawn anew at that size, not stretched: a one-pixel blue frame, dots 4 pixels across.
  EXPECT_EQ(large.pixelColor(0, 400), QColor(Qt::blue));
  EXPECT_EQ(large.pixelColor(1, 400), QColor(Qt::white));
  EXPECT_EQ(large.pixelColor(1199, 400), QColor(Qt::blue));
  const int red = orvelle::testing::CountPixels(large, Qt::red);
  // Three dots of a 4-pixel pen, some of them cut by the frame at the extents' corners.
  EXPECT_GE(red, 3 * 4);
  EXPECT_LE(red, 3 * 16);
  // The window's picture is untouched.
  EXPECT_EQ(canvas_->Image().size(), QSize(447, 311));
}

TEST_F(PictureSizeTest, TheOfferedSizeIsTheDiagramsAndGivesTheWindowsPicture) {
  SaveAs("Bitmap files (*.bmp)", "same");
  EXPECT_EQ(QImage(PathOf("same.bmp"), "BMP").convertToFormat(canvas_->Image().format()),
            canvas_->Image());
  // An SVG has no pixels to choose: the fields are disabled.
  SaveAs("SVG pictures (*.svg)", "vector");
  EXPECT_TRUE(ReadFile(PathOf("vector.svg")).contains("width=\"447\""));
}

TEST_F(PictureSizeTest, FileDialogsStartInTheFolderOfTheLastDataFile) {
  QDir(dir_.path()).mkdir("data");
  const QString file = WriteFile("data/points.txt", "1 2 Ok\r\n3 4 Ok\r\n");
  form_->OpenDataFile(file);
  const QString folder = QFileInfo(file).absolutePath();
  EXPECT_EQ(controls_->OpenDialog1->directory().absolutePath(), folder);
  EXPECT_EQ(controls_->SaveDialog1->directory().absolutePath(), folder);
}

}  // namespace
}  // namespace orvelle::testing
