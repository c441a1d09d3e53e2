// The file, option, sort and about commands of the main window.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QToolButton>
#include <stdexcept>

#include "app/DiagramView.h"
#include "app/MainUnit204.h"
#include "app/SaveName.h"
#include "app/StringGridView.h"
#include "diagram/DataDiagram.h"
#include "diagram/PicturePrinting.h"
#include "dialogs/About.h"
#include "dialogs/DialogEps.h"
#include "dialogs/MessageBoxes.h"

namespace orvelle::app {

namespace {

constexpr const char* kOpenFilter = "Text files|*.txt;*.*";
constexpr const char* kDataFilter = "Text files|*.txt;*.pas;*.*";
constexpr const char* kPictureFilter = "Bitmap files|*.bmp";
constexpr const char* kReportFilter = "Text files|*.txt";
constexpr const char* kPrintFileName = "TempBitmap for Printing.bmp";

// Shows `dialog` with `filter` and, when the user chooses a file, returns its full path. The
// dialog keeps the chosen name for its next showing.
std::optional<QString> AskFileName(QFileDialog& dialog, const char* filter) {
  dialog.setNameFilter(DialogFilter(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  dialog.selectFile(chosen);
  return chosen;
}

// Writes the report's lines, each ended by CR LF, replacing the file only once all is written.
void WriteReport(const QString& fileName, const QStringList& lines) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    throw std::runtime_error("Cannot create file " + fileName.toStdString() + ": " +
                             file.errorString().toStdString());
  }
  for (const QString& line : lines) {
    file.write(line.toLocal8Bit());
    file.write("\r\n");
  }
  if (!file.commit()) {
    throw std::runtime_error("Cannot write file " + fileName.toStdString() + ": " +
                             file.errorString().toStdString());
  }
}

}  // namespace

void TForm1::NewProject1Click() {
  Table.NewTable();
  diagram_.ClearDiagram();
  Settings.StartValuesEntered = false;
}

void TForm1::OpenTextDataFile1Click() {
  const std::optional<QString> name = AskFileName(*OpenDialog1, kOpenFilter);
  if (name) OpenDataFile(*name);
}

void TForm1::OpenDataFile(const QString& fileName) {
  // A file that cannot be read leaves the table as it was and says why.
  const data::FileResult read = Table.OpenTextDataFile(QFile::encodeName(fileName).toStdString());
  RefreshGrid();
  if (!read) throw std::runtime_error(read.message);
  const data::TableCheck check = Table.TestStringGrid();
  if (!check) {
    ShowMessage(check.message);
    return;
  }
  PlotPoints();
}

std::optional<QString> TForm1::ChooseSaveName(const QString& filter,
                                              const QString& defaultExtension) {
  for (;;) {
    const std::optional<QString> chosen = AskFileName(*SaveDialog1, filter.toLatin1().constData());
    if (!chosen) return std::nullopt;
    const QString name = WithDefaultExtension(*chosen, defaultExtension);
    if (!QFileInfo::exists(name)) return name;
    if (dialogs::AskOkCancel(this, kFileExistCaption, RewriteQuestion(name))) return name;
  }
}

void TForm1::SaveWith(const QString& filter, const QString& defaultExtension,
                      const std::function<void(const QString&)>& write) {
  const std::optional<QString> name = ChooseSaveName(filter, defaultExtension);
  if (name) write(*name);
}

void TForm1::SaveTextDataFile1Click() {
  SaveWith(kDataFilter, ".txt", [this](const QString& name) { WriteDataFileTo(name); });
}

void TForm1::SavePicture1Click() {
  SaveWith(kPictureFilter, ".bmp", [this](const QString& name) { WritePictureTo(name); });
}

void TForm1::SaveReport1Click() {
  SaveWith(kReportFilter, ".txt", [this](const QString& name) { WriteReportTo(name); });
}

void TForm1::WriteDataFileTo(const QString& fileName) {
  const data::FileResult written = Table.WriteDataFile(QFile::encodeName(fileName).toStdString());
  if (!written) throw std::runtime_error(written.message);
}

void TForm1::WritePictureTo(const QString& fileName) {
  // Before anything is drawn the image holds no picture, and nothing is written.
  canvas_.SaveBitmap(QFile::encodeName(fileName).toStdString());
}

void TForm1::WriteReportTo(const QString& fileName) { WriteReport(fileName, MemoLines()); }

QString TForm1::PrintFilePath() { return QDir::current().filePath(kPrintFileName); }

void TForm1::Print1Click() {
  diagram::SaveAndPrintPicture(canvas_, diagram_, QFile::encodeName(PrintFilePath()).toStdString());
}

void TForm1::Exit1Click() { close(); }

void TForm1::Epsilonvalue1Click() {
  OKBottomDlg1->LoadValues(Settings.MSumFlag, Settings.CriterionIndex, Settings.Exectness,
                           Settings.CustomParams ? 1 : 0, Settings.Refine ? 1 : 0);
  if (!OKBottomDlg1->RunModal()) return;
  std::uint8_t custom = 0;
  std::uint8_t refine = 0;
  OKBottomDlg1->StoreValues(Settings.Exectness, Settings.MSumFlag, Settings.CriterionIndex, custom,
                            refine);
  Settings.CustomParams = custom == 1;
  Settings.Refine = refine == 1;
  SetParameters1->setEnabled(Settings.CustomParams);
  SpeedButtons[8]->setEnabled(Settings.CustomParams);
  if (!Settings.CustomParams) Settings.StartValuesEntered = false;
}

void TForm1::ShowSortResult(const data::SortResult& result) {
  RefreshGrid();
  if (!result.message.empty()) ShowMessage(result.message);
  if (result.redrawPoints) PlotPoints();
}

void TForm1::ByX1Click() { ShowSortResult(Table.ByX1Click()); }

void TForm1::ByY1Click() { ShowSortResult(Table.ByY1Click()); }

void TForm1::ByXY1Click() { ShowSortResult(Table.ByXY1Click()); }

void TForm1::About1Click() { OKRightDlg->RunModal(); }

void TForm1::StringGrid1Enter() {
  const data::TableCheck check = Table.TestStringGrid();
  if (!check) {
    ShowMessage(check.message);
    return;
  }
  Table.StringGridToVals();
  PlotPoints();
}

void TForm1::PlotPoints() {
  diagram::TDiagramImage& image = diagram_;
  diagram::StartDataDiagram(image);
  diagram::SetDataExtents(image, Table.Extents());
  diagram::PlotDataPoints(image, Table.Points().First(Table.PointCount()));
  RefreshDiagram();
}

}  // namespace orvelle::app
