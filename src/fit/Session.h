#pragma once

#include <memory>

#include "data/DataTable.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramImage.h"
#include "fit/ApproximationRun.h"
#include "fit/CalcSettings.h"
#include "fit/FitState.h"
#include "fit/RunUi.h"
#include "formula/FormulaEngine.h"

namespace orvelle::fit {

// The engine's objects of one program: the formula engine, the data table, the calculation
// settings, the fit state and the diagram. Each front end creates one in its main and lends it
// to its window or its commands; every approximation run works on it.
class Session {
 public:
  // The diagram draws on `canvas`, which must outlive the session, and starts with the main
  // diagram's properties and a white brush; everything else starts from its defaults.
  explicit Session(diagram::Canvas& canvas);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  formula::FormulaEngine& Engine() { return *engine_; }
  data::DataTable& Table() { return table_; }
  CalcSettings& Settings() { return settings_; }
  FitState& State() { return state_; }
  diagram::TDiagramImage& Diagram() { return diagram_; }

  // What one approximation run works on: this session's objects, with `ui` as the run's user
  // interface (it must outlive the run) and the default progress interval.
  RunParts Parts(RunUi& ui);

 private:
  // Held apart: the engine's tables are large.
  std::unique_ptr<formula::FormulaEngine> engine_;
  data::DataTable table_;
  CalcSettings settings_;
  FitState state_;
  diagram::TDiagramImage diagram_;
};

}  // namespace orvelle::fit
