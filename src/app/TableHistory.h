#pragma once

#include <string>
#include <vector>

#include "data/DataTable.h"

namespace orvelle::app {

// The undo and redo of the data table's edits, kept as whole copies of its data rows (at most a
// few thousand short texts each), and whether the table holds edits not yet saved. An edit
// counts once it is recorded: the window records after each cell edit it closes, paste, sort,
// New and file read. Changes made behind the window's back (no Record) belong to the next
// recorded step.
class TableHistory {
 public:
  // Starts with the table as it is now, taken as saved.
  explicit TableHistory(data::DataTable& table);

  // Makes the table's present text a step of its own when it differs from the last step; the
  // steps undone before are then dropped.
  void Record();
  // Puts back the text before the last step (recording the present text first); false when
  // there is nothing to undo.
  bool Undo();
  // Puts back the text of the step undone last; false when there is nothing to redo.
  bool Redo();
  bool CanUndo() const { return position_ > 0; }
  bool CanRedo() const { return position_ + 1 < steps_.size(); }

  // The present step is what the data file holds (just read or written, or nothing to lose).
  void MarkSaved();
  // True when the recorded steps have left the one marked saved.
  bool Modified() const { return position_ != saved_; }

 private:
  using Rows = std::vector<std::string>;
  Rows Snapshot() const;
  void Restore(const Rows& rows);

  // Enough to take back a long evening's edits; the oldest steps go first.
  static constexpr std::size_t kMaxSteps = 200;

  data::DataTable& table_;
  std::vector<Rows> steps_;
  std::size_t position_ = 0;
  // The step marked saved; kMaxSteps + 1 (no step) once it has been dropped.
  std::size_t saved_ = 0;
};

}  // namespace orvelle::app
