/*
 * Turns the words after "batch" into options or one error text. Parse walks the words and hands
 * options to TakeOption, which stores their values in o_; the first error ends the walk. Rules
 * that span several options, such as --table with --group, are tested only after the last word, so
 * word order does not matter to them.
 */
#include "cli/BatchArguments.h"

#include "cli/Commands.h"
#include "cli/OptionWalk.h"
#include "common/NumberText.h"

namespace orvelle::cli {
namespace {

class BatchArgsParser : OptionWalk {
 public:
  explicit BatchArgsParser(const std::vector<std::string>& args) : OptionWalk(args) {}

  BatchArgumentsParse Run() {
    BatchArgumentsParse result;
    result.error = Parse();
    // Moves the options out even after an error, so they may be half filled; check error first.
    result.options = std::move(o_);
    return result;
  }

 private:
  std::optional<std::string> Parse() {
    bool optionsEnded = false;
    for (; i_ < args_.size(); ++i_) {
      const std::string& a = args_[i_];
      std::optional<std::string> error;
      // After "--" the first three tests are off, so "-" or "--csv" becomes a file name; an empty
      // word is still refused.
      if (!optionsEnded && a == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && IsOption(a)) {
        error = TakeOption(a);
      } else if (!optionsEnded && a == "-") {
        o_.filesFromInput = true;
      } else if (a.empty()) {
        error = "FILE is empty";
      } else {
        o_.files.push_back(a);
      }
      if (error) return error;
    }
    if (!formulaGiven_) return "--formula is missing";
    // Counts kinds of source, not files: two files give 1, a file plus "-" gives 2 and is refused.
    const int sources = !o_.files.empty() + o_.filesFromInput + !o_.table.empty();
    if (!o_.table.empty() && o_.group.empty()) return "--table needs --group";
    if (o_.table.empty() && !o_.group.empty()) return "--group needs --table";
    if (sources == 0) return "no data: give FILE..., \"-\" or --table FILE --group NAME";
    if (sources > 1) return "give one of FILE..., \"-\" and --table";
    return std::nullopt;
  }

  std::optional<std::string> TakeOption(const std::string& a) {
    if (a == "--csv") {
      o_.csv = true;
      return std::nullopt;
    }
    if (a == "--absolute-sigma") {
      o_.absoluteSigma = true;
      return std::nullopt;
    }
    if (a == "--start") return TakeStartValues();
    if (a == "--fix" || a == "--bound") return ReadConstraints(args_, i_, o_.constraints);
    const bool known = a == "--formula" || a == "--threads" || a == "--table" || a == "--group";
    if (!known) return "unexpected argument " + Quoted(a);
    // --start, --fix and --bound have returned above, so this check for repeats does not touch
    // them.
    if (std::optional<std::string> twice = TakeOnce(a)) return twice;
    const std::optional<std::string> value = NextWord();
    if (a == "--formula") {
      if (!value) return "--formula needs a formula";
      o_.formula = *value;
      formulaGiven_ = true;
    } else if (a == "--threads") {
      // A missing value leaves a default NumberRead and is refused below. The cast drops
      // fractions, so 2.5 compares with 2 and is refused too.
      const NumberRead read = value ? ReadNumberText(*value) : NumberRead{};
      if (!value || !read.ok || read.value < 0 || read.value > 4096 ||
          read.value != static_cast<int>(read.value)) {
        return "--threads takes a whole number from 0 to 4096";
      }
      o_.threads = static_cast<int>(read.value);
    } else if (a == "--table") {
      if (!value || value->empty()) return "--table needs a file name";
      o_.table = *value;
    } else {
      if (!value || value->empty()) return "--group needs a column name";
      o_.group = *value;
    }
    return std::nullopt;
  }

  std::optional<std::string> TakeStartValues() { return ReadStartValues(args_, i_, o_.starts); }

  BatchOptions o_;
  // Separate from o_.formula because an empty formula word still counts as given here.
  bool formulaGiven_ = false;
};

}  // namespace

BatchArgumentsParse ParseBatchArgs(const std::vector<std::string>& args) {
  return BatchArgsParser(args).Run();
}

}  // namespace orvelle::cli
