#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvelle::data {

inline constexpr char kBackspaceKey = 8;
inline constexpr char kEnterKey = 13;

// What a typed character does to the cell being edited.
struct KeyFilterResult {
  char key = 0;                         // the character that goes on to the cell; 0 drops it
  std::optional<std::string> cellText;  // when set, the cell's text is first replaced by it
};

// The filter of the x and y cells: Backspace, "-", digits, "E" and "e" pass; "." passes, and ","
// becomes ".", only when cellText holds no "."; everything else (Enter included) becomes 0.
char TestKeyNumber(std::string_view cellText, char key);

// The filter of the "Uses" cells: Backspace passes; "+" and "-" pass, and when cellText already
// holds a "+" or "-" the cell is first set to the typed sign alone; everything else is dropped.
KeyFilterResult TestKeyPlus(std::string_view cellText, char key);

// The table's key filter by column: column 2 through TestKeyPlus, columns 0 and 1 through
// TestKeyNumber. Enter is dropped; the caller runs its Enter action (check, then show the
// points) before calling this.
KeyFilterResult FilterTableKey(int column, std::string_view cellText, char key);

}  // namespace orvelle::data
