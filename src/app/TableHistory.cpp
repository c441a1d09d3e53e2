/*
 * Holds the table's history as a list of full copies, with position_ as the index of the current
 * one. Record appends a copy after cutting off the undone steps; Undo and Redo move the index and
 * write that copy back. Snapshot and Restore must walk rows, columns and sigma in the same order,
 * since a copy is one flat list.
 */
#include "app/TableHistory.h"

namespace orvelle::app {

TableHistory::TableHistory(data::DataTable& table) : table_(table) {
  steps_.push_back(Snapshot());
}

TableHistory::Rows TableHistory::Snapshot() const {
  Rows rows;
  rows.reserve(data::kLastDataRow * (data::kColumnCount + 1));
  for (int row = 1; row <= data::kLastDataRow; ++row) {
    for (int column = 0; column < data::kColumnCount; ++column) {
      rows.push_back(table_.Cell(column, row));
    }
    rows.push_back(table_.Sigma(row));  // a step of its own too
  }
  return rows;
}

void TableHistory::Restore(const Rows& rows) {
  std::size_t i = 0;
  for (int row = 1; row <= data::kLastDataRow; ++row) {
    for (int column = 0; column < data::kColumnCount; ++column) {
      table_.SetCell(column, row, rows[i++]);
    }
    table_.SetSigma(row, rows[i++]);
  }
}

void TableHistory::Record() {
  Rows now = Snapshot();
  if (now == steps_[position_]) return;
  steps_.resize(position_ + 1);
  // The saved step was just cut off; 201 matches no position, so Modified stays true until
  // MarkSaved.
  if (saved_ > position_) saved_ = kMaxSteps + 1;
  steps_.push_back(std::move(now));
  ++position_;
  if (steps_.size() > kMaxSteps) {
    steps_.erase(steps_.begin());
    --position_;
    // Erasing the front moves indexes down: saved step 5 becomes 4, while step 0 is gone.
    saved_ = saved_ == 0 || saved_ > kMaxSteps ? kMaxSteps + 1 : saved_ - 1;
  }
}

bool TableHistory::Undo() {
  Record();
  if (!CanUndo()) return false;
  Restore(steps_[--position_]);
  return true;
}

bool TableHistory::Redo() {
  // Unrecorded edits block redo, which would overwrite them.
  if (Snapshot() != steps_[position_] || !CanRedo()) return false;
  Restore(steps_[++position_]);
  return true;
}

void TableHistory::MarkSaved() {
  Record();
  saved_ = position_;
}

}  // namespace orvelle::app
