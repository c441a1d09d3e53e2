#pragma once

#include <string>
#include <vector>

namespace orvelle::refine {

// Names as a sentence lists them: "a", "a and b", "a, b and c".
inline std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return list;
}

}  // namespace orvelle::refine
