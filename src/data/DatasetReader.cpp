/*
 * Turns delimited text, passed in or loaded from a file, into a data set or a refusal message.
 * Both entry points share ReadInto, which leaves the message to them because only the file reader
 * can name the file.
 */
#include "data/DatasetReader.h"

#include <optional>

#include "data/DataText.h"
#include "data/TextFile.h"

namespace orvelle::data {
namespace {

// The points of text, or the refusal as it stands before a message is made of it.
std::optional<TextRefusal> ReadInto(std::string_view text, Dataset& data) {
  TextHeader header;
  std::optional<TextRefusal> refusal = ReadDataText(text, header, [&](const TextPoint& point) {
    data.Add(point.xValue, point.yValue, point.used, point.sigmaValue);
  });
  data.XName = std::move(header.x);
  data.YName = std::move(header.y);
  // The points before the refused line have already been added through the callback; replacing the
  // whole set drops them and the names.
  if (refusal) data = Dataset{};
  return refusal;
}

}  // namespace

DatasetRead ReadDatasetText(std::string_view text) {
  DatasetRead read;
  if (const std::optional<TextRefusal> refusal = ReadInto(text, read.data)) {
    return DatasetRead{false, RefusalMessage(*refusal), {}};
  }
  return read;
}

DatasetRead ReadDatasetFile(const std::string& fileName) {
  std::string text;
  if (const FileResult file = ReadTextFile(fileName, text); !file) {
    return DatasetRead{false, file.message, {}};
  }
  DatasetRead read;
  if (const std::optional<TextRefusal> refusal = ReadInto(text, read.data)) {
    return DatasetRead{false, RefusalMessage(*refusal, fileName), {}};
  }
  return read;
}

}  // namespace orvelle::data
