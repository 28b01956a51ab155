#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/input_file.hpp"
#include "support/temp_data_dir.hpp"

namespace kerno {
namespace {

using platform::InputBuffer;

bool zeros(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

TEST(InputFile, ReadsWholeFilesWithZeroPaddingAfterThem) {
  testing::TempDataDir dir;
  std::string large(3u << 20, 'a');
  for (size_t i = 0; i < large.size(); i += 4099) large[i] = static_cast<char>('b' + i % 20);
  for (const std::string& content : {std::string(), std::string("#EXTM3U\n"), large}) {
    SCOPED_TRACE(content.size());
    const auto path = dir.path() / "input";
    std::ofstream(path, std::ios::binary) << content;
    platform::ReadFailure failure;
    auto read = platform::read_input_file(path, &failure);
    ASSERT_TRUE(read) << failure.message;
    EXPECT_EQ(read->view(), content);
    EXPECT_TRUE(zeros(read->data() + read->size(), InputBuffer::kInputPadding));
  }
}

TEST(InputFile, SaysWhyAFileCannotBeRead) {
  testing::TempDataDir dir;
  platform::ReadFailure missing;
  EXPECT_FALSE(platform::read_input_file(dir.path() / "none", &missing));
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.message.empty());
  platform::ReadFailure folder;
  EXPECT_FALSE(platform::read_input_file(dir.path(), &folder));
  EXPECT_FALSE(folder.missing);
  EXPECT_FALSE(folder.message.empty());
}

TEST(InputFile, GivesBackOnlyWholePagesInsideTheRange) {
  InputBuffer buffer(5u << 20);
  std::memset(buffer.data(), 'x', buffer.size());
  const size_t from = 4096 * 3 + 100, to = (4u << 20) + 50;
  buffer.release(from, to);
  const size_t first = 4096 * 4, last = (4u << 20);
  EXPECT_TRUE(zeros(buffer.data() + first, last - first));
  EXPECT_EQ(std::string_view(buffer.data(), first), std::string(first, 'x'));
  EXPECT_EQ(std::string_view(buffer.data() + last, buffer.size() - last), std::string(buffer.size() - last, 'x'));
  // Moved, the buffer keeps its bytes.
  InputBuffer moved = std::move(buffer);
  EXPECT_EQ(moved.size(), 5u << 20);
  EXPECT_EQ(moved.data()[0], 'x');
  EXPECT_EQ(buffer.size(), 0u);
}

}  // namespace
}  // namespace kerno
