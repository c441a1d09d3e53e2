/*
 * Turns a recorded drawing into text, reads it back and runs it on another canvas. The text is a
 * header line, a line with the canvas size, the picture flag and the operation count, then one
 * line per operation. Fields carry no names, so writer and reader must handle the same ones in the
 * same order. Replay applies an operation's full settings before running it, so the settings
 * already on the target canvas do not matter.
 */
#include "diagram/CanvasScript.h"

#include <charconv>
#include <cstdint>

namespace orvelle::diagram {
namespace {

constexpr std::string_view kHeader = "orvelle-canvas-script 1";

void PutNumber(std::string& out, long long value) {
  out += std::to_string(value);
  out += ' ';
}

// A text as its length and its bytes, so that blanks and line ends inside it stay intact.
void PutText(std::string& out, const std::string& text) {
  // The length counts bytes, not characters: "a b" becomes "3 a b ".
  PutNumber(out, static_cast<long long>(text.size()));
  out += text;
  out += ' ';
}

// Reads the fields PutNumber and PutText wrote, in order; fails for good at the first fault.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : rest_(text) {}

  bool Ok() const { return ok_; }
  bool AtEnd() const { return rest_.empty(); }

  // Takes one number and the blank after it: from "12 7 " it returns 12 and leaves "7 ". A number
  // that ends the text without its blank counts as cut off, and that test must come before *end is
  // read. A value outside low..high fails as well.
  long long Number(long long low, long long high) {
    long long value = 0;
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), value);
    if (error != std::errc() || end == rest_.data() + rest_.size() || *end != ' ' || value < low ||
        value > high) {
      return Fail();
    }
    rest_.remove_prefix(static_cast<std::size_t>(end - rest_.data()) + 1);
    return value;
  }

  std::string Text() {
    // Lengths above 1048576 are refused. The size test asks for one byte more than the text, so
    // that rest_[size], the closing blank, can be read.
    const std::size_t size = static_cast<std::size_t>(Number(0, 1 << 20));
    if (!ok_ || rest_.size() < size + 1 || rest_[size] != ' ') {
      Fail();
      return {};
    }
    std::string text(rest_.substr(0, size));
    rest_.remove_prefix(size + 1);
    return text;
  }

  // Each call ends with a line end.
  void LineEnd() {
    if (rest_.empty() || rest_.front() != '\n') {
      Fail();
      return;
    }
    rest_.remove_prefix(1);
  }

 private:
  // Emptying rest_ makes each later Number, Text and LineEnd fail too, so a caller can read a
  // whole record and test Ok() once. The 0 returned lies in every range the reader asks for, which
  // keeps the enum casts valid.
  long long Fail() {
    ok_ = false;
    rest_ = {};
    return 0;
  }

  std::string_view rest_;
  bool ok_ = true;
};

// Limits that let a value pass into an int or a TColor without changing in the cast.
constexpr long long kIntMin = INT32_MIN;
constexpr long long kIntMax = INT32_MAX;
constexpr long long kColorMax = UINT32_MAX;

}  // namespace

CanvasScript ScriptOf(const RecordingCanvas& canvas) {
  return CanvasScript{canvas.Width(), canvas.Height(), canvas.HasPicture(), canvas.Calls()};
}

std::string WriteCanvasScript(const CanvasScript& script) {
  std::string out(kHeader);
  out += '\n';
  // An untouched 640 by 480 canvas gives "640 480 0 0 " and a line end; the last number blank is
  // required by Number.
  PutNumber(out, script.Width);
  PutNumber(out, script.Height);
  PutNumber(out, script.HasPicture ? 1 : 0);
  PutNumber(out, static_cast<long long>(script.Calls.size()));
  out += '\n';
  for (const CanvasCall& call : script.Calls) {
    PutNumber(out, static_cast<int>(call.Op));
    for (const int coordinate : {call.X1, call.Y1, call.X2, call.Y2}) PutNumber(out, coordinate);
    PutText(out, call.Text);
    PutNumber(out, call.Pen.Color);
    PutNumber(out, call.Pen.Width);
    PutNumber(out, static_cast<int>(call.Pen.Style));
    PutNumber(out, call.Brush.Color);
    PutNumber(out, static_cast<int>(call.Brush.Style));
    PutText(out, call.Font.Name);
    PutNumber(out, call.Font.Height);
    PutNumber(out, call.Font.Charset);
    PutNumber(out, call.Font.Color);
    out += '\n';
  }
  return out;
}

std::optional<CanvasScript> ReadCanvasScript(std::string_view text) {
  // substr shortens itself to a short text, and the size test then guards the index of the line
  // end.
  if (text.substr(0, kHeader.size()) != kHeader || text.size() == kHeader.size() ||
      text[kHeader.size()] != '\n') {
    return std::nullopt;
  }
  FieldReader in(text.substr(kHeader.size() + 1));
  CanvasScript script;
  script.Width = static_cast<int>(in.Number(0, kIntMax));
  script.Height = static_cast<int>(in.Number(0, kIntMax));
  script.HasPicture = in.Number(0, 1) == 1;
  // The count is not used to reserve memory; a count that is too high just runs into the end of
  // the text and fails there.
  const long long count = in.Number(0, kIntMax);
  in.LineEnd();
  for (long long i = 0; i < count && in.Ok(); ++i) {
    CanvasCall call{};
    call.Op = static_cast<CanvasOp>(in.Number(0, static_cast<int>(CanvasOp::TextOut)));
    call.X1 = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Y1 = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.X2 = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Y2 = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Text = in.Text();
    call.Pen.Color = static_cast<TColor>(in.Number(0, kColorMax));
    call.Pen.Width = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Pen.Style =
        static_cast<TPenStyle>(in.Number(0, static_cast<int>(TPenStyle::psInsideFrame)));
    call.Brush.Color = static_cast<TColor>(in.Number(0, kColorMax));
    call.Brush.Style =
        static_cast<TBrushStyle>(in.Number(0, static_cast<int>(TBrushStyle::bsClear)));
    call.Font.Name = in.Text();
    call.Font.Height = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Font.Charset = static_cast<int>(in.Number(kIntMin, kIntMax));
    call.Font.Color = static_cast<TColor>(in.Number(0, kColorMax));
    in.LineEnd();
    // A record that failed partway is dropped, and the loop then stops.
    if (in.Ok()) script.Calls.push_back(std::move(call));
  }
  // Both tests are needed: a failed reader is also at its end, and text left after the last
  // counted record means the count was too low.
  if (!in.Ok() || !in.AtEnd()) return std::nullopt;
  return script;
}

void Replay(const CanvasScript& script, Canvas& canvas) {
  // Needed for a script with no operations whose canvas was touched by settings alone.
  if (script.HasPicture) canvas.SetPenColor(canvas.Pen().Color);  // a touch that paints nothing
  for (const CanvasCall& call : script.Calls) {
    canvas.SetPenColor(call.Pen.Color);
    canvas.SetPenWidth(call.Pen.Width);
    canvas.SetPenStyle(call.Pen.Style);
    canvas.SetBrushColor(call.Brush.Color);
    canvas.SetBrushStyle(call.Brush.Style);
    canvas.SetFontName(call.Font.Name);
    canvas.SetFontHeight(call.Font.Height);
    canvas.SetFontCharset(call.Font.Charset);
    canvas.SetFontColor(call.Font.Color);
    switch (call.Op) {
      case CanvasOp::MoveTo:
        canvas.MoveTo(call.X1, call.Y1);
        break;
      case CanvasOp::LineTo:
        // The line starts where the previous operation left the pen, as it did when recorded.
        if (call.Exact) canvas.HintExactLine(*call.Exact);
        // X1 and Y1 are not used here, so leaving out an earlier MoveTo or LineTo would shift this
        // line's start.
        canvas.LineTo(call.X2, call.Y2);
        break;
      case CanvasOp::Rectangle:
        canvas.Rectangle(call.X1, call.Y1, call.X2, call.Y2);
        break;
      case CanvasOp::TextOut:
        canvas.TextOut(call.X1, call.Y1, call.Text);
        break;
    }
  }
}

}  // namespace orvelle::diagram
