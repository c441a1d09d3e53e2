/*
 * Shows the data table as a spreadsheet-like grid and lets the user edit it. The model maps Qt's
 * cells onto the table's one-based rows and inserts or removes the sigma column as its content
 * asks. A typed character first passes the key filter, then the editor, and each change is written
 * to the table at once, so the table stays up to date while a cell is open. When an editor closes,
 * the view completes the row's "+" and calls the window's edited action. Code that changes the
 * table other than through the model has to call Refresh for the view to follow.
 */
#include "app/StringGridView.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <optional>

#include "data/KeyFilters.h"
#include "dialogs/KeyFilter.h"

namespace orvelle::app {

namespace {

// Both sets of widths add up to 299 (133+134+32 and 100+100+32+67), so the columns take the same
// room with or without the sigma column.
constexpr int kColumnWidths[data::kColumnCount] = {133, 134, 32};
constexpr int kSigmaColumnWidths[data::kColumnCount + 1] = {100, 100, 32, 67};

// Any non-empty text counts, whether or not it is a number. The search starts at row 1 because row
// 0 holds the headings.
bool AnySigma(const data::DataTable& table) {
  for (int row = 1; row <= data::kLastDataRow; ++row) {
    if (!table.Sigma(row).empty()) return true;
  }
  return false;
}
constexpr int kRowHeight = 16;

}  // namespace

// The sigma state is set directly, without the insert signals, because no view is attached to the
// model yet.
DataTableModel::DataTableModel(data::DataTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), showsSigma_(AnySigma(table)) {}

// Takes the table's row number, not the model's: 0 is the heading row and data starts at 1. Sigma
// texts have their own accessor in the table, so the column decides which one is asked.
std::string DataTableModel::Text(int column, int row) const {
  return column == kSigmaColumn ? table_.Sigma(row) : table_.Cell(column, row);
}

// Passing false hides the column only when it is empty; sigma texts in the table still keep it
// visible.
void DataTableModel::KeepSigmaColumn(bool keep) {
  keepsSigma_ = keep;
  MatchSigmaColumn();
}

// The flag changes between the begin and end calls because columnCount reads it: Qt expects the
// old count at begin and the new one at end. The early return keeps a column from being announced
// twice.
void DataTableModel::MatchSigmaColumn() {
  const bool shows = keepsSigma_ || AnySigma(table_);
  if (shows == showsSigma_) return;
  if (shows) {
    beginInsertColumns({}, kSigmaColumn, kSigmaColumn);
    showsSigma_ = true;
    endInsertColumns();
  } else {
    beginRemoveColumns({}, kSigmaColumn, kSigmaColumn);
    showsSigma_ = false;
    endRemoveColumns();
  }
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : data::kLastDataRow;
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : data::kColumnCount + (showsSigma_ ? 1 : 0);
}

// Model row 0 is table row 1. Display and edit roles give the same text, so an editor opens with
// exactly what the cell shows.
QVariant DataTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return QString::fromStdString(Text(index.column(), index.row() + 1));
}

// Unchanged text succeeds without a signal, so the commit at an editor's closing, after each
// keystroke has already been written, is not reported as another edit. The sigma column is not
// matched here: emptying its last text leaves it in place until Refresh or KeepSigmaColumn.
bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const std::string text = value.toString().toStdString();
  const int row = index.row() + 1;
  if (Text(index.column(), row) == text) return true;
  if (index.column() == kSigmaColumn) {
    table_.SetSigma(row, text);
  } else {
    table_.SetCell(index.column(), row, text);
  }
  emit dataChanged(index, index);
  return true;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section < 0 || section >= columnCount()) return {};
  if (section == kSigmaColumn) return QString::fromUtf8("\u03c3");
  return QString::fromStdString(table_.Cell(section, 0));
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// The columns are matched first, so that the ranges announced below use the new column count.
void DataTableModel::Refresh() {
  MatchSigmaColumn();
  emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// The cell editor: a line edit that writes every change into the table and whose typed
// characters go through the grid's key handling before the delegate's own (which would take
// Enter to close the editor).
class StringGridView::CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(StringGridView& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

  // The cell of the editor opened last.
  QModelIndex EditedCell() const { return editedCell_; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // Esc gives the cell back the text it had when the editor opened.
    editedCell_ = index;
    textBefore_ = index.data(Qt::EditRole).toString();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setFrame(false);
      // textEdited reports the user's changes but not setText, so a text that StringGrid1KeyPress
      // puts in the editor is not committed a second time. The cast is needed because createEditor
      // is const and the signal is not.
      connect(line, &QLineEdit::textEdited, this,
              [this, line] { emit const_cast<CellDelegate*>(this)->commitData(line); });
    }
    return editor;
  }

 protected:
  bool eventFilter(QObject* editor, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Checked before anything else, since the base delegate would take Tab as a move to the next
      // cell.
      if (grid_.LeavesTable(*key)) {
        // Out of the table, the cell's text kept.
        grid_.CloseCellEditor();
        grid_.LeaveByKey(*key);
        return true;
      }
    }
    // Typing and pasting; other events (the editor's destruction with the grid's among them)
    // need nothing of the grid.
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ContextMenu:
      case QEvent::MouseButtonRelease:
      case QEvent::Drop:
        if (grid_.keyFilter_->Apply(editor, event)) return true;
        break;
      default:
        break;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && editedCell_.isValid()) {
      // Closing the editor alone could not undo the typing, which is already in the table. A cell
      // that held "5" and now reads "12" is set back to "5" here, and the base delegate then
      // closes the editor.
      grid_.model_.setData(editedCell_, textBefore_, Qt::EditRole);
    }
    // A message box of the Enter action takes the focus for a while; the cell stays in edit.
    if (event->type() == QEvent::FocusOut) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Skips the base delegate, which would commit and close the editor on losing the focus;
      // returning false still lets the editor handle the event itself.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
  }

 private:
  StringGridView& grid_;
  // A persistent index follows the cell when columns are inserted or removed and turns invalid
  // when its own column goes, which is why its users test isValid. Both fields are mutable because
  // createEditor is const.
  mutable QPersistentModelIndex editedCell_;
  mutable QString textBefore_;
};

StringGridView::StringGridView(data::DataTable& table, QWidget* parent)
    : QTableView(parent), table_(table), model_(table, this) {
  setModel(&model_);
  delegate_ = new CellDelegate(*this);
  setItemDelegate(delegate_);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setFixedHeight(kRowHeight + 1);
  horizontalHeader()->setHighlightSections(false);
  SetColumnWidths();
  // Connected after setModel, so the header has already taken in the column change when the widths
  // are set.
  connect(&model_, &QAbstractItemModel::columnsInserted, this, [this] { SetColumnWidths(); });
  connect(&model_, &QAbstractItemModel::columnsRemoved, this, [this] { SetColumnWidths(); });
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setShowGrid(true);
  setWordWrap(false);
  setTabKeyNavigation(true);
  keyFilter_ = dialogs::KeyFilter::Install(
      this, [this](char key) { return StringGrid1KeyPress(key); },
      [this](QObject*, const QString& text) { PasteText(text); });
  setCurrentIndex(model_.index(0, 0));
}

void StringGridView::SetColumnWidths() {
  const bool sigma = model_.ShowsSigma();
  for (int column = 0; column < model_.columnCount(); ++column) {
    setColumnWidth(column, sigma ? kSigmaColumnWidths[column] : kColumnWidths[column]);
  }
}

char StringGridView::StringGrid1KeyPress(char key) {
  if (key == data::kEnterKey && enterAction_) {
    // A row typed as x, Tab, y, Enter is used, as its "+" says.
    if (currentIndex().isValid()) FillUses(currentIndex().row());
    enterAction_();
  }
  // Read only after the Enter action has run, so that the key is filtered against the cell that is
  // current by then.
  const QModelIndex cell = currentIndex();
  if (!cell.isValid()) return 0;
  const int row = cell.row() + 1;
  auto* editor = qobject_cast<QLineEdit*>(indexWidget(cell));
  if (!editor && IsEditing()) {
    editor = qobject_cast<QLineEdit*>(focusWidget());
  }
  // An open editor's text comes first, as that is what the key will act on; without one the
  // table's text is used.
  const std::string text = editor ? editor->text().toStdString() : model_.Text(cell.column(), row);
  const data::KeyFilterResult result = data::FilterTableKey(cell.column(), text, key);
  // The filter may answer with a whole new cell text. It goes to the table and to the editor
  // alike, and is selected so that the next typed key replaces it.
  if (result.cellText) {
    model_.setData(cell, QString::fromStdString(*result.cellText), Qt::EditRole);
    if (editor) {
      editor->setText(QString::fromStdString(*result.cellText));
      editor->selectAll();
    }
  }
  return result.key;
}

// A single value is typed into the cell key by key and so obeys the same filter as the keyboard;
// anything else goes to the paste action as rows.
void StringGridView::PasteText(const QString& text) {
  const QModelIndex cell = currentIndex();
  if (!cell.isValid()) return;
  auto* editor = IsEditing() ? qobject_cast<QLineEdit*>(focusWidget()) : nullptr;
  if (const std::optional<std::string> value = data::PastedSingleValue(text.toStdString())) {
    if (!editor) {
      // As typing into a cell does, the value replaces the cell's text.
      edit(cell);
      editor = qobject_cast<QLineEdit*>(focusWidget());
      if (!editor) return;
      editor->selectAll();
    }
    dialogs::TypeAsKeys(editor, QString::fromStdString(*value));
    return;
  }
  // The open editor is committed and closed before the rows arrive, so it cannot write its old
  // text over them later.
  if (editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  // The action counts data rows from 1, so a paste at the top cell starts at row 1.
  if (pasteAction_) pasteAction_(cell.row() + 1, text);
}

// Copies the rectangle around the selection, or the current cell when nothing is selected, with
// tabs between cells and a line break after every row, the last included.
void StringGridView::CopySelection() const {
  QModelIndexList cells = selectionModel()->selectedIndexes();
  if (cells.isEmpty() && currentIndex().isValid()) cells << currentIndex();
  if (cells.isEmpty()) return;
  // The selected indexes come in no promised order, so the corners are found by comparing them
  // all.
  int top = cells.first().row(), bottom = top, left = cells.first().column(), right = left;
  for (const QModelIndex& cell : cells) {
    top = std::min(top, cell.row());
    bottom = std::max(bottom, cell.row());
    left = std::min(left, cell.column());
    right = std::max(right, cell.column());
  }
  QString text;
  for (int row = top; row <= bottom; ++row) {
    QStringList line;
    for (int column = left; column <= right; ++column) {
      line << QString::fromStdString(model_.Text(column, row + 1));
    }
    text += line.join('\t') + '\n';
  }
  QGuiApplication::clipboard()->setText(text);
}

void StringGridView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  if (LeaveByKey(*event)) return;
  QTableView::keyPressEvent(event);
}

// Shift+Tab can arrive as Backtab or as Tab with Shift, and both count as backward. With Ctrl the
// key leaves from any cell; otherwise only from the first cell backward or the last cell forward,
// the last column being sigma when it is shown.
bool StringGridView::LeavesTable(const QKeyEvent& event) const {
  const bool backtab = event.key() == Qt::Key_Backtab ||
                       (event.key() == Qt::Key_Tab && (event.modifiers() & Qt::ShiftModifier));
  const bool tab = event.key() == Qt::Key_Tab && !backtab;
  if (!tab && !backtab) return false;
  if (event.modifiers() & Qt::ControlModifier) return true;
  // Within the table Tab and Shift+Tab go from cell to cell; at its ends they leave it.
  const QModelIndex cell = currentIndex();
  if (!cell.isValid()) return true;
  if (backtab) return cell.row() == 0 && cell.column() == 0;
  return cell.row() == model_.rowCount() - 1 && cell.column() == model_.columnCount() - 1;
}

bool StringGridView::LeaveByKey(const QKeyEvent& event) {
  if (!LeavesTable(event)) return false;
  const bool forward = event.key() == Qt::Key_Tab && !(event.modifiers() & Qt::ShiftModifier);
  // The window's order of controls, not the table's cell by cell.
  QWidget::focusNextPrevChild(forward);
  return true;
}

// The delegate's cell is tried first because the editor need not have the focus; the focus widget
// is the fallback. NoHint keeps the view from opening a neighbouring cell.
void StringGridView::CloseCellEditor() {
  if (!IsEditing()) return;
  if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(delegate_->EditedCell()))) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return;
  }
  if (auto* editor = qobject_cast<QLineEdit*>(focusWidget()); editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void StringGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Taken before the base call, which may open the next cell's editor at once on a Tab and so
  // replace the delegate's edited cell.
  const QModelIndex edited = delegate_->EditedCell();
  QTableView::closeEditor(editor, hint);
  if (edited.isValid()) FillUses(edited.row());
  if (editedAction_) editedAction_();
}

bool StringGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (!QTableView::edit(index, trigger, event)) return false;
  // F2 opens the cell to add to its text, as in a spreadsheet; typed keys replace the text.
  if (trigger == EditKeyPressed) {
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(index))) {
      editor->deselect();
      editor->end(false);
    }
  }
  return true;
}

// Marks a row as used once x and y both have text, and leaves an existing entry alone. For x "1"
// and y "2" an empty uses cell becomes "+"; with y still empty nothing changes.
void StringGridView::FillUses(int modelRow) {
  const int row = modelRow + 1;
  if (table_.Cell(data::kColumnX, row).empty() || table_.Cell(data::kColumnY, row).empty()) return;
  if (!table_.Cell(data::kColumnUses, row).empty()) return;
  model_.setData(model_.index(modelRow, data::kColumnUses), QString("+"), Qt::EditRole);
}

}  // namespace orvelle::app
