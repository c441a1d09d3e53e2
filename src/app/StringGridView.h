#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <string>

#include "data/DataTable.h"

namespace orvelle::dialogs {
class KeyFilter;
}

namespace orvelle::app {

// The data table's cells as a Qt model: model row r is data row r + 1, and the header row
// (row 0 of the table) is the horizontal header. Edits write straight into the table. A fourth
// column "σ" shows each row's sigma while any row has one, or once the user has added it; without
// it the model is the table's three columns alone.
class DataTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kSigmaColumn = data::kColumnCount;

  explicit DataTableModel(data::DataTable& table, QObject* parent = nullptr);

  // The text of a cell of the model's columns (the sigma's in kSigmaColumn), data row 1 on.
  std::string Text(int column, int row) const;
  bool ShowsSigma() const { return showsSigma_; }
  // The menu's "Add σ Column": the column stays, empty or not, until KeepSigmaColumn(false).
  void KeepSigmaColumn(bool keep);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Tells the views that the table changed behind the model's back (read, sorted, emptied);
  // shows or hides the sigma column as the table's sigma say.
  void Refresh();

 private:
  // Inserts or removes the sigma column to match the table and the user's choice.
  void MatchSigmaColumn();

  data::DataTable& table_;
  bool keepsSigma_ = false;
  bool showsSigma_ = false;
};

// StringGrid1: the view of the data table. 3 columns of 133, 134 and 32 pixels (with the sigma
// column 100, 100, 32 and 67), 16-pixel rows
// under the header row, in-place editing of every data cell, range selection. Every typed
// character goes through the table's key filter of the cell's column; Enter first runs the
// Enter action and never reaches the grid's own handling. The cell editor writes each change
// into the table at once, so a check sees what has been typed.
class StringGridView : public QTableView {
  Q_OBJECT
 public:
  StringGridView(data::DataTable& table, QWidget* parent);

  // The action of Enter (check the table, then show its points).
  void SetEnterAction(std::function<void()> action) { enterAction_ = std::move(action); }
  // The action of a paste of rows: the data row of the current cell and the pasted text.
  void SetPasteAction(std::function<void(int firstRow, const QString& text)> action) {
    pasteAction_ = std::move(action);
  }

  // Called once an edit of a cell has ended (its editor closed), after "+" is filled in.
  void SetEditedAction(std::function<void()> action) { editedAction_ = std::move(action); }

  DataTableModel& Model() { return model_; }
  // Closes an open cell editor, keeping its text.
  void CloseCellEditor();
  // True while a cell editor is open.
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  // The table's key-press handling for one typed character; returns the character that goes
  // on to the cell, or 0.
  char StringGrid1KeyPress(char key);

  // Ctrl+V and the other pastes: a single value goes into the current cell as if typed (through
  // the column's filter); more fields or rows go to the paste action, from the current row on.
  void PasteText(const QString& text);
  // Ctrl+C: the selected cells (the current one when none is selected) as tab-separated text,
  // one line a row, on the clipboard.
  void CopySelection() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  using QTableView::edit;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  class CellDelegate;

  // A data row (model row) whose x and y are typed and whose use mark is empty gets "+".
  void FillUses(int modelRow);
  // The columns' widths: as always for three; with the sigma column the same total width.
  void SetColumnWidths();
  // Ctrl+Tab and Ctrl+Shift+Tab, Tab from the last cell and Shift+Tab from the first: the focus
  // leaves the table for the next (or previous) control. True when the key was such a move.
  bool LeaveByKey(const QKeyEvent& event);
  bool LeavesTable(const QKeyEvent& event) const;

  data::DataTable& table_;
  DataTableModel model_;
  std::function<void()> enterAction_;
  std::function<void(int, const QString&)> pasteAction_;
  std::function<void()> editedAction_;
  CellDelegate* delegate_ = nullptr;
  dialogs::KeyFilter* keyFilter_ = nullptr;
};

}  // namespace orvelle::app
