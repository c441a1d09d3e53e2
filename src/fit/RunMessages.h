#pragma once

namespace orvelle::fit {

// The approximation run's messages, report lines and status texts, exactly as the user sees them.

// Messages that end a run (the data table's own messages are in data/TableMessages.h).
inline constexpr const char* kNullString = "The null string entered.";
inline constexpr const char* kImpermissibleSymbol = "Impermissible symbol in function";
inline constexpr const char* kReviseBrackets = "Revise the number of brackets!";
inline constexpr const char* kTooFewParameters = "Number of parameters in your function < 1 !";
// The limit goes between prefix and suffix; the blanks around it are already in the two strings,
// so a limit of 20 would read "must be < 20 !".
inline constexpr const char* kTooManyParametersPrefix =
    "Number of parameters in your function must be < ";
inline constexpr const char* kTooManyParametersSuffix = " !";
// Worded for a No/OK choice as RunUi::AskNoOrOk offers it, where No ends the run.
inline constexpr const char* kStartValuesQuestion =
    "Attention! Starting values not entered. Do you want to proceed with standart values?";

// Status texts.
inline constexpr const char* kStatusPleaseWait = "Calculation - Please Wait";
inline constexpr const char* kStatusPreparingStart = "Preparing for calculation starting values...";
inline constexpr const char* kStatusAnalising = "Analising function:";
inline constexpr const char* kStatusMinimize = "Minimize...";
inline constexpr const char* kStatusMinOfFunction = "MinOfFunction:";
inline constexpr const char* kStatusFoundParameter = "Found Parameter:";
inline constexpr const char* kStatusPreparingParameters = "Preparing for calculation parameters...";
inline constexpr const char* kStatusEntering = "Entering parameters";
inline constexpr const char* kStatusRefining = "Refining by least squares...";
inline constexpr const char* kStatusGlobalSearch = "Searching starting values globally...";

// Report lines (and the two status texts that equal one).
inline constexpr const char* kReportPleaseWait = "Calculation - Please Wait.";
inline constexpr const char* kReportTimeStart = "TimeStart=";
inline constexpr const char* kReportStartValues = "Start Values:";
inline constexpr const char* kReportFunction = "Function: ";
inline constexpr const char* kReportAccomplished = "Calculation Accomplished";
inline constexpr const char* kReportStopped = "Calculation Stopped";
inline constexpr const char* kReportTimeEnd = "Time  End=";
inline constexpr const char* kReportElapsed = "Elipsed time=";
inline constexpr const char* kReportS = "    S=";
inline constexpr const char* kReportR2 = "    R^2=";
inline constexpr const char* kReportIterations = "    Iterations = ";
inline constexpr const char* kReportSumCalls = "    Uses function \"Sum\" = ";
inline constexpr const char* kReportParameters = "Parameters:";
// After the search's lines when a used point has a sigma.
inline constexpr const char* kReportUnweightedSearch =
    "The search is unweighted; the sigma weigh the least-squares refinement alone.";
// A refined run whose search faults at its start values goes on to the refinement.
inline constexpr const char* kReportSearchFault =
    "Search stopped at its start values by a floating-point fault: ";
// Above the search's parameters when a least-squares refinement follows them.
inline constexpr const char* kReportSearchSuperseded =
    "Search values (the refined values below supersede them):";
inline constexpr const char* kReportNameSeparator = " = ";

// A bare file name without a folder, the form RunUi::PlaySound takes.
inline constexpr const char* kRunSound = "ok.wav";

}  // namespace orvelle::fit
