/*
 * Turns the words after the command into options, stopping at the first problem and returning its
 * text. One index walks the words: each reader leaves it on the last word it took, and the loop in
 * Parse steps past that one. The readers of starting values and constraints are free functions
 * over the same kind of word list and index, so they can be used without the parser. Names keep
 * the spelling they were typed in and are compared in upper case.
 */
#include "cli/FitArguments.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "cli/Commands.h"
#include "cli/OptionWalk.h"
#include "common/NumberText.h"
#include "common/Real6.h"
#include "formula/Scanner.h"

namespace orvelle::cli {
namespace {

constexpr const char* kEndOfOptions = "--";

// Only the characters of text are lowered, so suffix must be given in lower case: "OUT.PNG" ends
// with ".png". The cast keeps tolower defined for characters beyond ASCII, which may be negative
// as char.
bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char s, char t) {
    return s == std::tolower(static_cast<unsigned char>(t));
  });
}

constexpr int kMaxThreads = 1024;

// A thread count written in decimal digits, 1 to kMaxThreads.
std::optional<int> ThreadCount(const std::string& text) {
  // Four characters at most keep count below 10000, so the sum cannot overflow. "0008" is read as
  // 8, while "00008" is refused for its length.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    count = 10 * count + (c - '0');
  }
  if (count < 1 || count > kMaxThreads) return std::nullopt;
  return count;
}

// The number of text as a double, nothing where it is not one or not finite.
std::optional<double> FiniteNumber(const std::string& text) {
  const NumberRead read = ReadNumberText(text);
  const double value = static_cast<double>(read.value);
  // The test is made on the double, the value that is kept, and not on the wider number that was
  // read.
  if (!read.ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The constraint on name, a new one where there is none yet.
fit::ParameterConstraint* ConstraintFor(std::vector<fit::ParameterConstraint>& all,
                                        const std::string& name) {
  // The pointer returned goes into the vector and holds only until the next constraint is added. A
  // fixed value for "a" and bounds for "A" meet in the same entry.
  for (fit::ParameterConstraint& c : all) {
    if (formula::UpperCaseText(c.Name) == formula::UpperCaseText(name)) return &c;
  }
  all.push_back({name, std::nullopt});
  return &all.back();
}

// Walks the words once; each method takes one option and returns its problem, if any.
class FitArgsParser : OptionWalk {
 public:
  explicit FitArgsParser(const std::vector<std::string>& args) : OptionWalk(args) {}

  // The options are moved out after the walk has filled them, so a parser serves for one run.
  // After an error they hold whatever was taken before it, so callers look at the error first.
  FitArgumentsParse Run() {
    FitArgumentsParse result;
    result.error = Parse();
    result.options = std::move(o_);
    return result;
  }

 private:
  std::optional<std::string> Parse() {
    bool optionsEnded = false;
    for (; i_ < args_.size(); ++i_) {
      const std::string& a = args_[i_];
      std::optional<std::string> error;
      // After "--" each word is a file name, even a second "--". Before it, a word with a single
      // dash such as "-x" also counts as one, since options begin with two.
      if (optionsEnded || !IsOption(a)) {
        error = TakeFile(a);
      } else if (a == kEndOfOptions) {
        optionsEnded = true;
      } else {
        error = TakeOption(a);
      }
      if (error) return error;
    }
    // These wait for the end of the walk because FILE and the options may come in either order.
    if (o_.file.empty()) return "FILE is missing";
    if (!o_.formula) return "--formula is missing";
    return std::nullopt;
  }

  std::optional<std::string> TakeFile(const std::string& a) {
    // An empty file name stands for "none yet", which is why an empty word is refused below
    // instead of stored.
    if (!o_.file.empty()) return "unexpected argument " + Quoted(a);
    if (a.empty()) return "FILE is empty";
    o_.file = a;
    return std::nullopt;
  }

  std::optional<std::string> TakeOption(const std::string& a) {
    if (a == "--msum") {
      o_.settings.MSumFlag = 1;
      return std::nullopt;
    }
    if (a == "--verbose") {
      o_.verbose = true;
      return std::nullopt;
    }
    if (a == "--refine") {
      o_.settings.Refine = true;
      return std::nullopt;
    }
    if (a == "--absolute-sigma") {
      o_.settings.AbsoluteSigma = true;
      return std::nullopt;
    }
    if (a == "--residuals") {
      o_.residuals = true;
      return std::nullopt;
    }
    if (a == "--json") {
      o_.json = true;
      return std::nullopt;
    }
    // These three leave before TakeOnce, so they may be repeated; their readers look for repeated
    // names instead.
    if (a == "--start") return TakeStartValues();
    if (a == "--fix" || a == "--bound") return TakeConstraints();
    const bool known = a == "--formula" || a == "--criterion" || a == "--exactness" ||
                       a == "--picture" || a == "--max-seconds" || a == "--threads";
    // An unknown word is refused before a value is sought, so the message names the word itself. A
    // new option with a value needs an entry in this list and a branch of its own below, or it
    // would be taken as --max-seconds by the last one.
    if (!known) return "unexpected argument " + Quoted(a);
    if (std::optional<std::string> twice = TakeOnce(a)) return twice;
    const std::optional<std::string> value = NextWord();
    if (a == "--formula") {
      if (!value) return "--formula needs a formula";
      o_.formula = *value;
    } else if (a == "--criterion") {
      if (!value || value->size() != 1 || (*value)[0] < '0' || (*value)[0] > '6') {
        return "--criterion takes a number from 0 to 6";
      }
      o_.settings.CriterionIndex = static_cast<std::uint8_t>((*value)[0] - '0');
    } else if (a == "--exactness") {
      if (!value) return "--exactness needs a number";
      const NumberRead read = ReadNumberText(*value);
      // The range is looked at on the Real6 value, as the dialog does.
      if (!read.ok || !(read.value > 0.0L && read.value <= 1.0L) ||
          !fit::ExectnessInRange(Real6(read.value))) {
        return std::string(fit::kExectnessRangeMessage);
      }
      o_.settings.Exectness = read.value;
    } else if (a == "--picture") {
      if (!value ||
          !(EndsWithIgnoringCase(*value, ".bmp") || EndsWithIgnoringCase(*value, ".png"))) {
        return "--picture needs a file name ending in .bmp or .png";
      }
      o_.picture = *value;
    } else if (a == "--threads") {
      const std::optional<int> threads = value ? ThreadCount(*value) : std::nullopt;
      if (!threads)
        return "--threads takes a whole number from 1 to " + std::to_string(kMaxThreads);
      o_.settings.Threads = *threads;
    } else {
      const NumberRead read = value ? ReadNumberText(*value) : NumberRead{};
      // Zero is accepted; CommandLineUi then has a deadline that has already come when the run
      // first asks whether to stop.
      if (!value || !read.ok || read.value < 0.0L) return "--max-seconds needs a number of seconds";
      o_.maxSeconds = read.value;
    }
    return std::nullopt;
  }

  std::optional<std::string> TakeStartValues() { return ReadStartValues(args_, i_, o_.starts); }

  std::optional<std::string> TakeConstraints() {
    return ReadConstraints(args_, i_, o_.settings.Constraints);
  }

  FitOptions o_;
};

}  // namespace

std::optional<std::string> ReadStartValues(const std::vector<std::string>& args, std::size_t& i,
                                           std::vector<StartValue>& starts) {
  bool any = false;
  // In "--start a=1 b=2 data.txt" two pairs are taken and i stays on "b=2"; data.txt has no "="
  // and is left for the caller to take as FILE.
  while (i + 1 < args.size() && !IsOption(args[i + 1]) &&
         args[i + 1].find('=') != std::string::npos) {
    const std::string& pair = args[++i];
    const std::size_t eq = pair.find('=');
    const NumberRead read = ReadNumberText(pair.substr(eq + 1));
    if (eq == 0 || !read.ok) return "--start takes NAME=VALUE with a number, not " + Quoted(pair);
    const std::string name = pair.substr(0, eq);
    const std::string upper = formula::UpperCaseText(name);
    // The list is carried over from earlier calls, so "--start a=1 --start A=2" is refused as
    // well.
    for (const StartValue& start : starts) {
      if (formula::UpperCaseText(start.name) == upper) {
        return "the starting value of " + Quoted(name) + " is given twice";
      }
    }
    starts.push_back({name, read.value});
    any = true;
  }
  // This counts the pairs of this call alone: a bare second --start is an error even if the first
  // one had values.
  if (!any) return "--start needs NAME=VALUE";
  return std::nullopt;
}

std::optional<std::string> ReadConstraints(const std::vector<std::string>& args, std::size_t& i,
                                           std::vector<fit::ParameterConstraint>& constraints) {
  // Read before the loop moves i off the option word.
  const std::string option = args[i];
  const bool fix = option == "--fix";
  const std::string form = fix ? "NAME=VALUE" : "NAME=LOW:HIGH";
  bool any = false;
  while (i + 1 < args.size() && !IsOption(args[i + 1]) &&
         args[i + 1].find('=') != std::string::npos) {
    const std::string& pair = args[++i];
    const std::size_t eq = pair.find('=');
    const std::string name = pair.substr(0, eq);
    const std::string value = pair.substr(eq + 1);
    const std::string refusal = option + " takes " + form + ", not " + Quoted(pair);
    if (name.empty()) return refusal;
    fit::ParameterConstraint* c = ConstraintFor(constraints, name);
    // Fixing and bounding are tested apart, so one name may have both. Either bound counts as
    // bounded: "a=0: a=:10" is refused, and both sides have to come in one word, "a=0:10".
    if ((fix && c->Fixed) || (!fix && (c->Lower || c->Upper))) {
      return option + " gives " + Quoted(name) + " twice";
    }
    if (fix) {
      c->Fixed = FiniteNumber(value);
      if (!c->Fixed) return refusal;
    } else {
      const std::size_t colon = value.find(':');
      if (colon == std::string::npos) return refusal;
      const std::string low = value.substr(0, colon), high = value.substr(colon + 1);
      if (low.empty() && high.empty()) return refusal;
      c->Lower = FiniteNumber(low);
      c->Upper = FiniteNumber(high);
      // An empty side means no bound there, so a missing number is an error only where text was
      // given: "0:" passes with a lower bound alone, and ":" was refused above.
      if ((!low.empty() && !c->Lower) || (!high.empty() && !c->Upper)) return refusal;
    }
    // The whole entry is checked after each word, so a fixed value outside its bounds is found
    // whichever option comes second, as in "--bound a=0:1 --fix a=2".
    if (const std::optional<std::string> problem = fit::ConstraintProblem(*c)) return problem;
    any = true;
  }
  if (!any) return option + " needs " + form;
  return std::nullopt;
}

FitArgumentsParse ParseFitArgs(const std::vector<std::string>& args) {
  return FitArgsParser(args).Run();
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Words after "--" are file names, so a file called "--help" can still be given. Commands ask
    // this before parsing, as ParseFitArgs itself would refuse "--help" as unexpected.
    if (a == kEndOfOptions) return false;
    if (a == "--help") return true;
  }
  return false;
}

}  // namespace orvelle::cli
