#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "fit/CalcSettings.h"

class QSettings;

namespace orvelle::app {

// The lasting settings, string values under the organisation "Tarnwick_Programs" and the
// application "Orvelle": the formula, the exactness in its 10-character layout, the "minimizing
// sum" flag, the "Refine by least squares" flag and the "sigma are known standard deviations"
// flag.
inline constexpr const char* kOrganisation = "Tarnwick_Programs";
inline constexpr const char* kApplication = "Orvelle";
inline constexpr const char* kFunctionKey = "Function";
inline constexpr const char* kExectnessKey = "Exectness";
inline constexpr const char* kMSumFlagKey = "MSumFlag";
inline constexpr const char* kRefineKey = "Refine";
// "sigma are known standard deviations", kept as Refine is.
inline constexpr const char* kAbsoluteSigmaKey = "AbsoluteSigma";
inline constexpr const char* kWindowSizeKey = "WindowSize";
inline constexpr const char* kWindowMaximizedKey = "WindowMaximized";
inline constexpr const char* kResidualPlotKey = "ResidualPlot";

inline constexpr const char* kDefaultFunction = "a*sqr(x)+b*x+c";
inline constexpr const char* kDefaultExectness = "1e-12";
inline constexpr const char* kDefaultMSumFlag = "0";

// The stored formula, or the default when there is none (an empty stored formula stays empty).
QString ReadFunction(const QSettings& store);

// Reads Exectness, MSumFlag, Refine and AbsoluteSigma, each with its default when missing. An
// Exectness that is not a number, or outside the range the Options dialog admits, takes the
// default; MSumFlag keeps the low 8 bits of its integer; Refine and AbsoluteSigma are on for "1"
// only. Throws FloatFault when the exactness is beyond the Real6 range; the flags are then not
// read.
void ReadCalcSettings(const QSettings& store, fit::CalcSettings& settings);

// Writes the formula unchanged, Exectness as ' 1.0E-0012', MSumFlag in decimal digits and
// Refine and AbsoluteSigma as "1" when on, and flushes them. A flag that is off is removed, so
// that the settings stay as they were before the flag existed (it reads back as the default 0).
// Throws std::runtime_error when the settings cannot be written.
void WriteSettings(QSettings& store, const QString& function, const fit::CalcSettings& settings);

// The size of the window's client area as last kept ("1024x700"), none when it is the form's
// size or unreadable; `maximized` is set when the window was left maximised.
std::optional<QSize> ReadWindowSize(const QSettings& store, bool& maximized);

// Keeps the client area's size and whether the window is maximised; at the form's own size and
// not maximised both values are removed, so that the settings read as before. Flushed by
// WriteSettings.
void WriteWindowSize(QSettings& store, QSize size, QSize formSize, bool maximized);

// Whether the residual plot shows under a refined fit: on unless "0" is kept.
bool ReadResidualPlot(const QSettings& store);
// Keeps "0" when the residual plot is off; on, the value is removed, so that the settings read
// as before. Flushed by WriteSettings.
void WriteResidualPlot(QSettings& store, bool shown);

}  // namespace orvelle::app
