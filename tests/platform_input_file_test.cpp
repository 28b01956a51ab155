// Whole files read into input buffers: content, the room after it, and the
// large-page alignment of big buffers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.hpp"
#include "platform/memory.hpp"
#include "support/special_files.hpp"

namespace kerno::platform {
namespace {

namespace fs = std::filesystem;

fs::path write_temp(const std::string& name, const std::string& bytes) {
  fs::path path = fs::temp_directory_path() / ("kerno-input-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(InputFile, ReadsSmallAndLargeFilesWithRoomAfterThem) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4095}, size_t{3} << 20, (size_t{9} << 20) + 3}) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    fs::path path = write_temp("size", bytes);
    auto buffer = read_whole_file_into_buffer(path, 64);
    fs::remove(path);
    ASSERT_TRUE(buffer.has_value()) << size;
    EXPECT_EQ(std::string(buffer->data(), buffer->size()), bytes) << size;
    ASSERT_GE(buffer->capacity(), size + 64);
    EXPECT_EQ(std::string(buffer->data() + size, 64), std::string(64, '\0')) << "the room is zero-filled";
    if (size >= (size_t{1} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer->data()) % (uintptr_t{2} << 20), 0u) << "large-page aligned";
    }
  }
}

TEST(InputFile, ReportsMissingFilesAndFolders) {
  ReadFailure failure;
  EXPECT_FALSE(read_whole_file_into_buffer("/nonexistent/kerno/file", 64, &failure).has_value());
  EXPECT_TRUE(failure.missing);
  ReadFailure folder;
  EXPECT_FALSE(read_whole_file_into_buffer(fs::temp_directory_path(), 64, &folder).has_value());
  EXPECT_FALSE(folder.missing);
  EXPECT_FALSE(folder.message.empty());
}

// A named pipe with no writer, a device that never ends and a folder are
// refused unread, at once, by both readers.
TEST(InputFile, WhatIsNotAFileIsRefusedAtOnce) {
  const fs::path folder = fs::temp_directory_path() / ("kerno-special-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const testing::Fifo fifo(folder / "pipe.m3u");
  using Reader = std::function<bool(const fs::path&, ReadFailure&)>;
  const Reader readers[] = {
      [](const fs::path& path, ReadFailure& failure) { return read_whole_file(path, &failure).has_value(); },
      [](const fs::path& path, ReadFailure& failure) {
        return read_whole_file_into_buffer(path, 64, &failure).has_value();
      },
  };
  for (const fs::path& path : {fifo.path(), fs::path("/dev/zero"), folder}) {
    for (const Reader& read : readers) {
      ReadFailure failure;
      bool read_something = true;
      EXPECT_TRUE(testing::finishes_within(std::chrono::seconds(10), fifo, [&] { read_something = read(path, failure); }))
          << path;
      EXPECT_FALSE(read_something) << path;
      EXPECT_TRUE(failure.not_a_file) << path;
      EXPECT_FALSE(failure.missing) << path;
      EXPECT_EQ(failure.message, path.string() + " is not a file");
    }
  }
  fs::remove_all(folder);
}

TEST(InputFile, AFileOverTheCallersLimitIsRefused) {
  const std::string bytes(5000, 'x');
  fs::path path = write_temp("limit", bytes);
  const struct {
    uint64_t most;
    bool read;
  } cases[] = {{5000, true}, {4999, false}, {0, false}, {UINT64_MAX, true}};
  for (const auto& c : cases) {
    ReadFailure failure;
    auto buffer = read_whole_file_into_buffer(path, 64, &failure, c.most);
    EXPECT_EQ(buffer.has_value(), c.read) << c.most;
    EXPECT_EQ(failure.too_large, !c.read) << c.most;
    EXPECT_EQ(failure.missing, false) << c.most;
    if (buffer) {
      EXPECT_EQ(std::string(buffer->data(), buffer->size()), bytes);
    }
  }
  fs::remove(path);
}

TEST(InputBuffer, ReleasingTheTailKeepsTheFront) {
  InputBuffer buffer = InputBuffer::with_size(size_t{5} << 20, 64);
  for (size_t i = 0; i < buffer.size(); i += 4096) buffer.data()[i] = 'x';
  buffer.data()[10000] = 'y';
  buffer.release_after(10001);
  EXPECT_EQ(buffer.capacity(), 10001u);
  EXPECT_EQ(buffer.size(), 10001u);
  EXPECT_EQ(buffer.data()[8192], 'x');
  EXPECT_EQ(buffer.data()[10000], 'y');
  InputBuffer moved = std::move(buffer);
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(moved.data()[10000], 'y');
}

}  // namespace
}  // namespace kerno::platform
