#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace orvelle::cli {

// A word as the parsers' messages quote it.
inline std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The walk over a command's words that its parser makes once: the word at hand (i_), the next
// one as an option's value, and the options with a value seen so far.
class OptionWalk {
 protected:
  explicit OptionWalk(const std::vector<std::string>& args) : args_(args) {}

  // The option's value: the next word, whatever it looks like.
  std::optional<std::string> NextWord() {
    if (i_ + 1 >= args_.size()) return std::nullopt;
    return args_[++i_];
  }

  // The problem with an option that takes a value when it is given a second time.
  std::optional<std::string> TakeOnce(const std::string& option) {
    if (std::find(given_.begin(), given_.end(), option) != given_.end()) {
      return option + " is given twice";
    }
    given_.push_back(option);
    return std::nullopt;
  }

  const std::vector<std::string>& args_;
  std::size_t i_ = 0;

 private:
  std::vector<std::string> given_;
};

}  // namespace orvelle::cli
