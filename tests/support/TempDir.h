/*
 * SetUp puts a new directory in dir_, PathOf and WriteBytes resolve names against it, and
 * ReadBytes takes a full path such as they return.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace orvelle::testing {

// A fresh directory per test, removed afterwards, for tests that read and write real files.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvelle-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern must be writable and holds the real name only
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string PathOf(std::string_view name) const { return (dir_ / name).string(); }

  std::string WriteBytes(std::string_view name, std::string_view bytes) const {
    const std::string path = PathOf(name);
    // The temporary stream closes as this statement ends, flushing the bytes before the caller
    // gets the path.
    std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
    return path;
  }

  static std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Unlike istream_iterator, these iterators keep whitespace bytes.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path dir_;
};

}  // namespace orvelle::testing
