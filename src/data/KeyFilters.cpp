#include "data/KeyFilters.h"

#include "data/DataTable.h"

namespace orvelle::data {

char TestKeyNumber(std::string_view cellText, char key) {
  if (key == kBackspaceKey || key == '-' || key == 'E' || key == 'e') return key;
  if (key >= '0' && key <= '9') return key;
  // One decimal point per number; the order of the other characters is left to the user. A
  // decimal comma, as the user's keyboard may give it, is the point.
  if (key == '.' || key == ',') return cellText.find('.') == std::string_view::npos ? '.' : 0;
  return 0;
}

KeyFilterResult TestKeyPlus(std::string_view cellText, char key) {
  if (key == kBackspaceKey) return {key, std::nullopt};
  if (key != '+' && key != '-') return {0, std::nullopt};
  // A typed sign replaces the mark already there instead of joining it.
  if (cellText.find_first_of("+-") != std::string_view::npos) return {key, std::string(1, key)};
  return {key, std::nullopt};
}

KeyFilterResult FilterTableKey(int column, std::string_view cellText, char key) {
  if (column == kColumnUses) return TestKeyPlus(cellText, key);
  return {TestKeyNumber(cellText, key), std::nullopt};
}

}  // namespace orvelle::data
