// The file, option, sort and about commands of the main window.
#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

#include "app/DiagramView.h"
#include "app/MainUnit204.h"
#include "app/SaveName.h"
#include "app/StringGridView.h"
#include "app/TableHistory.h"
#include "common/FileReplace.h"
#include "common/FloatFault.h"
#include "diagram/DataDiagram.h"
#include "diagram/PicturePrinting.h"
#include "dialogs/About.h"
#include "dialogs/DialogEps.h"
#include "dialogs/MessageBoxes.h"

namespace orvelle::app {

namespace {

constexpr const char* kOpenFilter = "Text files|*.txt;*.*";
constexpr const char* kDataFilter = "Text files|*.txt;*.pas;*.*";
// The picture types Save Picture offers; the bitmap comes first, as it always did.
struct PictureType {
  const char* filter;
  const char* extension;
  diagram::PictureFormat format;
};
constexpr PictureType kPictureTypes[] = {
    {"Bitmap files|*.bmp", ".bmp", diagram::PictureFormat::Bitmap},
    {"PNG pictures|*.png", ".png", diagram::PictureFormat::Png},
    {"SVG pictures|*.svg", ".svg", diagram::PictureFormat::Svg},
};
constexpr const char* kReportFilter = "Text files|*.txt";
constexpr const char* kPrintFileName = "TempBitmap for Printing.bmp";
constexpr const char* kSaveChangesQuestion = "Save changes to the data?";

// Shows `dialog` with `filters` ("Name|*.a;*.b" each), the one numbered `type` selected, and,
// when the user chooses a file, returns its full path and sets `type` to the filter then
// selected. `extensions` are the filters' own extensions, when they have them. The dialog keeps
// the chosen name for its next showing.
std::optional<QString> AskFileName(QFileDialog& dialog, const QStringList& filters, int& type,
                                   const QStringList& extensions = {}) {
  QStringList nameFilters;
  for (const QString& filter : filters) nameFilters << DialogFilter(filter);
  dialog.setNameFilters(nameFilters);
  dialog.selectNameFilter(nameFilters.value(type));
  // Choosing another file type changes a name that has one of the types' extensions to match.
  const QMetaObject::Connection retype =
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        const QString extension = extensions.value(nameFilters.indexOf(filter));
        if (!name || extension.isEmpty()) return;
        if (const int other = ExtensionIndex(name->text(), extensions); other >= 0) {
          name->setText(name->text().chopped(extensions[other].size()) + extension);
        }
      });
  // The name from the previous use comes selected, so that a typed name or path replaces it.
  QTimer::singleShot(0, &dialog, [&dialog] {
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) name->selectAll();
  });
  const int answer = dialog.exec();
  QObject::disconnect(retype);
  // A completion list left open by a typed path would float over the window and take its clicks.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
    if (completer->popup()) completer->popup()->hide();
  }
  if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().first();
  type = std::max(0, static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter())));
  dialog.selectFile(chosen);
  return chosen;
}

// Writes the report's lines, each ended by CR LF, replacing the file only once all is written.
void WriteReport(const QString& fileName, const QStringList& lines) {
  std::string text;
  for (const QString& line : lines) {
    text += line.toLocal8Bit().toStdString();
    text += "\r\n";
  }
  const std::string path = QFile::encodeName(fileName).toStdString();
  if (const std::optional<FileWriteError> failure = ReplaceFileContents(path, text)) {
    throw std::runtime_error(FileWriteMessage(*failure, fileName.toStdString()));
  }
}

}  // namespace

void TForm1::NewProject1Click() {
  history_->Record();
  Table.NewTable();
  StringGrid1->Model().KeepSigmaColumn(false);
  recipe_ = DiagramRecipe::Only(DiagramRecipe::Kind::Cleared);
  diagram_.ClearDiagram();
  Settings.StartValuesEntered = false;
  // An empty table has nothing to lose; Undo brings the old one back, unsaved.
  history_->MarkSaved();
}

bool TForm1::DataModified() const { return history_->Modified(); }

bool TForm1::DataMayBeReplaced() {
  if (!DataModified()) return true;
  switch (dialogs::AskSaveDiscardCancel(this, kSaveChangesQuestion)) {
    case dialogs::SaveAnswer::Discard:
      return true;
    case dialogs::SaveAnswer::Cancel:
      return false;
    case dialogs::SaveAnswer::Save:
      break;
  }
  // Saved only when a file was written; a cancelled dialog or a failed write keeps the data.
  RunCommand([this] { SaveTextDataFile1Click(); });
  return !DataModified();
}

void TForm1::Undo1Click() {
  if (StringGrid1->IsEditing()) StringGrid1->CloseCellEditor();
  if (history_->Undo()) RefreshGrid();
}

void TForm1::Redo1Click() {
  if (StringGrid1->IsEditing()) StringGrid1->CloseCellEditor();
  if (history_->Redo()) RefreshGrid();
}

void TForm1::AddSigmaColumn1Click() { StringGrid1->Model().KeepSigmaColumn(true); }

void TForm1::TableEdited() { history_->Record(); }

void TForm1::RememberDataFolder(const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  OpenDialog1->setDirectory(folder);
  SaveDialog1->setDirectory(folder);
}

void TForm1::OpenTextDataFile1Click() {
  int type = 0;
  const std::optional<QString> name = AskFileName(*OpenDialog1, {kOpenFilter}, type);
  if (name) OpenDataFile(*name);
}

void TForm1::OpenDataFile(const QString& fileName) {
  // A file that cannot be read or taken leaves the table as it was and says why.
  const data::FileResult read = Table.OpenTextDataFile(QFile::encodeName(fileName).toStdString());
  RefreshGrid();
  if (!read) throw std::runtime_error(read.message);
  history_->MarkSaved();
  RememberDataFolder(fileName);
  // That the table could not take every point of the file.
  if (!read.message.empty()) ShowMessage(read.message);
  const data::TableCheck check = Table.TestStringGrid();
  if (!check) {
    ShowMessage(check.message);
    return;
  }
  PlotPoints();
}

std::optional<QString> TForm1::ChooseSaveName(const QStringList& filters,
                                              const QStringList& defaultExtensions, int& type) {
  for (;;) {
    const std::optional<QString> chosen =
        AskFileName(*SaveDialog1, filters, type, defaultExtensions);
    if (!chosen) return std::nullopt;
    // A name typed with one of the types' extensions is of that type.
    if (const int typed = ExtensionIndex(*chosen, defaultExtensions); typed >= 0) type = typed;
    const QString name = WithDefaultExtension(*chosen, defaultExtensions.value(type));
    if (!QFileInfo::exists(name)) return name;
    if (dialogs::AskOkCancel(this, kFileExistCaption, RewriteQuestion(name))) return name;
  }
}

void TForm1::SaveWith(const QString& filter, const QString& defaultExtension,
                      const std::function<void(const QString&)>& write) {
  int type = 0;
  const std::optional<QString> name = ChooseSaveName({filter}, {defaultExtension}, type);
  if (name) write(*name);
}

void TForm1::SaveTextDataFile1Click() {
  SaveWith(kDataFilter, ".txt", [this](const QString& name) { WriteDataFileTo(name); });
}

void TForm1::SavePicture1Click() {
  QStringList filters, extensions;
  for (const PictureType& type : kPictureTypes) {
    filters << type.filter;
    extensions << type.extension;
  }
  // The size fields start at the diagram's size and show for this command only.
  pictureWidth_->setValue(canvas_.Width());
  pictureHeight_->setValue(canvas_.Height());
  pictureSizeRow_->setEnabled(kPictureTypes[pictureType_].format != diagram::PictureFormat::Svg);
  pictureSizeRow_->setVisible(true);
  pictureSizeLabel_->setVisible(true);
  // The type chosen last time comes selected again.
  const std::optional<QString> name = ChooseSaveName(filters, extensions, pictureType_);
  pictureSizeRow_->setVisible(false);
  pictureSizeLabel_->setVisible(false);
  if (name) {
    WritePictureTo(*name, kPictureTypes[pictureType_].format,
                   QSize(pictureWidth_->value(), pictureHeight_->value()));
  }
}

void TForm1::SaveReport1Click() {
  SaveWith(kReportFilter, ".txt", [this](const QString& name) { WriteReportTo(name); });
}

void TForm1::WriteDataFileTo(const QString& fileName) {
  const data::FileResult written = Table.WriteDataFile(QFile::encodeName(fileName).toStdString());
  if (!written) throw std::runtime_error(written.message);
  history_->MarkSaved();
  RememberDataFolder(fileName);
}

void TForm1::WritePictureTo(const QString& fileName, diagram::PictureFormat format, QSize size) {
  const std::string path = QFile::encodeName(fileName).toStdString();
  // Before anything is drawn the image holds no picture, and nothing is written.
  if (format == diagram::PictureFormat::Svg || !size.isValid() ||
      size == QSize(canvas_.Width(), canvas_.Height())) {
    canvas_.SavePicture(path, format);
    return;
  }
  // Another size: the same picture drawn anew on an image of that size.
  diagram::RasterCanvas picture(size.width(), size.height());
  diagram::TDiagramImage image(picture);
  image.SetProperties(diagram_);
  DrawRecipe(recipe_, image, session_);
  picture.SavePicture(path, format);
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
  OKBottomDlg1->LoadAbsoluteSigma(Settings.AbsoluteSigma);
  if (!OKBottomDlg1->RunModal()) return;
  Settings.AbsoluteSigma = OKBottomDlg1->AbsoluteSigma();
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
  history_->Record();
  if (!result.message.empty()) ShowMessage(result.message);
  if (result.redrawPoints) PlotPoints();
}

// Edits before a sort are a step of their own, so that Undo takes back the sort alone.
void TForm1::ByX1Click() {
  history_->Record();
  ShowSortResult(Table.ByX1Click());
}

void TForm1::ByY1Click() {
  history_->Record();
  ShowSortResult(Table.ByY1Click());
}

void TForm1::ByXY1Click() {
  history_->Record();
  ShowSortResult(Table.ByXY1Click());
}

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

void TForm1::StringGrid1Paste(int firstRow, const QString& text) {
  history_->Record();
  const data::PasteResult pasted = Table.PasteRows(firstRow, text.toStdString());
  RefreshGrid();
  history_->Record();
  if (!pasted.message.empty()) ShowMessage(pasted.message);
  if (pasted.ok) StringGrid1Enter();
}

void TForm1::PlotPoints() {
  recipe_ = PointsRecipe(Table);
  DrawRecipe(recipe_, diagram_, session_);
  RefreshDiagram();
}

}  // namespace orvelle::app
