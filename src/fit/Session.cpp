/*
 * Creates the formula engine on the heap, gives the diagram its starting look, and bundles the
 * session's objects for a run.
 */
#include "fit/Session.h"

namespace orvelle::fit {

Session::Session(diagram::Canvas& canvas)
    : engine_(std::make_unique<formula::FormulaEngine>()), diagram_(canvas) {
  diagram_.SetProperties(diagram::DiagramImage1Properties());
  diagram_.BrushColor = diagram::clWhite;
}

Session::~Session() = default;

RunParts Session::Parts(RunUi& ui) {
  return RunParts{*engine_, table_, diagram_, settings_, state_, ui};
}

}  // namespace orvelle::fit
