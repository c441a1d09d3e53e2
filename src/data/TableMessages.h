#pragma once

#include <string_view>

namespace orvelle::data {

// The texts the window shows in its message box, exactly as the user has always seen them.
// The row message is kNotFullPrefix, the row number in plain digits, kNotFullSuffix.
inline constexpr std::string_view kNotFullPrefix = "Review Table String ";
inline constexpr std::string_view kNotFullSuffix = ", bacause it not full!";
inline constexpr std::string_view kTooFewPointsMessage =
    "For the one point I can DRIVE infinity assemblage of curves!";
inline constexpr std::string_view kYConstMessage =
    "The approximation of functton y=Const can call the many calculation and graphical errors. "
    "Please don't use this program for this investigations. Sorry.";
inline constexpr std::string_view kXConstMessage =
    "The approximation of functton x=Const can call the many calculation and graphical errors. "
    "Please don't use this program for this investigations. Sorry.";
// The refusals of the sigma of a used row, after "Row N" (or "Point N" for a data set read
// directly): a row without one where another used row has one, a text that is not a number, a
// value not above 0.
inline constexpr std::string_view kNoSigmaSuffix = " has no sigma where other used rows have one";
inline constexpr std::string_view kSigmaNotNumberSuffix = ": its sigma is not a number";
inline constexpr std::string_view kSigmaNotPositiveSuffix =
    ": its sigma is not above 0; a standard deviation is positive";
// Shown by the sorting commands and the approximation run.
inline constexpr std::string_view kDataNotLoadedMessage = "Data not loaded!";
inline constexpr std::string_view kOnePointMessage =
    "For 1 point you can plot infinity number of functions!";

}  // namespace orvelle::data
