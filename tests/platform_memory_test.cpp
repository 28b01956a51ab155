#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory.hpp"

namespace kerno::platform {
namespace {

bool all_zero(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

TEST(GiveBackPages, OnlyWholePagesInsideTheRangeReadAsZero) {
  InputBuffer buffer = InputBuffer::with_size(size_t{5} << 20, 0);
  std::memset(buffer.data(), 'x', buffer.size());
  const size_t from = 4096 * 3 + 100, to = (size_t{4} << 20) + 50;
  give_back_pages(buffer.data() + from, to - from);
  const size_t first = 4096 * 4, last = size_t{4} << 20;
  EXPECT_TRUE(all_zero(buffer.data() + first, last - first));
  EXPECT_EQ(std::string(buffer.data(), first), std::string(first, 'x'));
  EXPECT_EQ(std::string(buffer.data() + last, buffer.size() - last), std::string(buffer.size() - last, 'x'));
  // The pages can be written again.
  buffer.data()[first] = 'y';
  EXPECT_EQ(buffer.data()[first], 'y');
}

TEST(LargePageAllocator, BigArraysStartOnALargePageAndHoldTheirValues) {
  std::vector<uint64_t, LargePageAllocator<uint64_t>> small(10, 7), big(size_t{1} << 19, 9);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big.data()) % (uintptr_t{2} << 20), 0u);
  EXPECT_EQ(small[9], 7u);
  EXPECT_EQ(big.back(), 9u);
  EXPECT_GE(usable_processors(), 1u);
}

}  // namespace
}  // namespace kerno::platform
