/*
 * Checks the platform memory helpers. They release the whole pages of a buffer range, give vectors
 * an allocator whose large arrays start on a 2 MiB boundary, and prepare a heap room that the next
 * allocations are cut from. They also add a heap setting to the environment and later take out
 * only what was added, so programs started afterwards see just the user's settings. The heap room
 * check runs in a child process.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "support/scoped_environment.hpp"

namespace kerno::platform {
namespace {

// An empty range counts as all zero.
bool all_zero(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

TEST(GiveBackPages, OnlyWholePagesInsideTheRangeReadAsZero) {
  InputBuffer buffer = InputBuffer::with_size(size_t{5} << 20, 0);
  // Every byte starts as 'x', so a zero byte shows a released page.
  std::memset(buffer.data(), 'x', buffer.size());
  // With 4096-byte pages, `from` = 12388 lies inside page 3 and `to` = 4194354 lies just past 4
  // MiB. Only [16384, 4194304) is made of whole pages, so only those bytes must read as zero; the
  // partial pages at both ends keep their 'x'.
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
  // 2^19 eight-byte values make 4 MiB, large enough to be expected on a 2 MiB boundary; the
  // ten-value vector only checks that small arrays still hold their values.
  std::vector<uint64_t, LargePageAllocator<uint64_t>> small(10, 7), big(size_t{1} << 19, 9);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big.data()) % (uintptr_t{2} << 20), 0u);
  EXPECT_EQ(small[9], 7u);
  EXPECT_EQ(big.back(), 9u);
  EXPECT_GE(usable_processors(), 1u);
}

#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
// Run in a process of its own, as the program calls it first thing: blocks that earlier tests freed would lie in the
// heap before the room and take the next allocations.
void check_the_room_and_exit() {
  const size_t bytes = size_t{8} << 20;
  const HeapRoom room = prepare_interface_heap(bytes);
  const auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::_Exit(1);
  };
  if (room.begin >= room.end) fail("no room was made");
  // The room is accepted between three quarters of the request and the full request: 6 MiB to 8
  // MiB here.
  if (room.end - room.begin < bytes * 3 / 4 || room.end - room.begin > bytes) fail("the room has another size");

  // mincore fills one byte per page, and a set lowest bit means the page is resident.
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> pages((room.end - room.begin) / page);
  if (::mincore(reinterpret_cast<void*>(room.begin), room.end - room.begin, pages.data()) != 0) fail("mincore failed");
  if (!std::all_of(pages.begin(), pages.end(), [](unsigned char state) { return (state & 1) != 0; }))
    fail("pages of the room are not in memory");

  std::vector<void*> taken;
  size_t inside = 0;
  // 64 blocks of 32 KiB make 2 MiB, which fits inside the room; at least 60 of them must start
  // there.
  for (int i = 0; i < 64; ++i) {
    taken.push_back(std::malloc(size_t{32} << 10));
    const auto at = reinterpret_cast<uintptr_t>(taken.back());
    if (at >= room.begin && at < room.end) ++inside;
  }
  for (void* block : taken) std::free(block);
  if (inside < 60) fail("the next allocations are not cut from the room");
  // _Exit skips destructors and exit handlers, so only this exit code reaches EXPECT_EXIT.
  std::_Exit(0);
}
#endif

TEST(InterfaceHeap, TheRoomIsInMemoryAndTheNextAllocationsAreCutFromIt) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE) && !defined(__SANITIZE_ADDRESS__)
  // The threadsafe style runs the child as a fresh run of the test program, so earlier tests leave
  // no freed blocks in its heap.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(check_the_room_and_exit(), ::testing::ExitedWithCode(0), "");
#else
  // The sanitizer's allocator, or another C library: nothing is known of its heap, so nothing is done.
  const HeapRoom room = prepare_interface_heap(size_t{8} << 20);
  // An empty room is reported as begin equal to end.
  EXPECT_EQ(room.begin, room.end);
#endif
}

TEST(HeapSetting, TheUsersOwnWinAndOnlyWhatWasAddedIsTakenBackOut) {
  const std::string own = "glibc.malloc.hugetlb=1";
  struct Case {
    const char* name;
    std::string current;
    std::string added;
  };
  // The setting is added only when the user has no large-page setting of their own; it is joined
  // with ':' when other settings are already there.
  const Case cases[] = {
      {"none", "", own},
      {"another setting", "glibc.malloc.check=3", ":" + own},
      {"two others", "glibc.malloc.arena_max=4:x=1", ":" + own},
      {"the user's large pages", "glibc.malloc.hugetlb=0", ""},
      {"the user's, among others", "x=1:glibc.malloc.hugetlb=2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(heap_setting_to_add(c.current), c.added);
    if (!c.added.empty()) {
      // Taking the added text back off must give exactly the user's original value.
      EXPECT_EQ(without_added_heap_setting(c.current + c.added, c.added), c.current);
    }
  }
  // If the value no longer ends with what was added, or nothing was added, nothing is taken out
  // and nullopt comes back.
  EXPECT_EQ(without_added_heap_setting("glibc.malloc.arena_max=2", ":glibc.malloc.hugetlb=1"), std::nullopt)
      << "changed since the start: left alone";
  EXPECT_EQ(without_added_heap_setting("x=1", ""), std::nullopt);
}

TEST(HeapSetting, ProgramsStartedLaterGetTheUsersSettings) {
  testing::ScopedEnvironment settings(kHeapSettingVariable, "glibc.malloc.check=3:glibc.malloc.hugetlb=1");
  testing::ScopedEnvironment added(kAddedHeapSettingVariable, ":glibc.malloc.hugetlb=1");
  // The note variable names what was added; the added text is cut from the settings and the note
  // is removed.
  forget_own_heap_setting();
  ASSERT_NE(std::getenv(kHeapSettingVariable), nullptr);
  EXPECT_STREQ(std::getenv(kHeapSettingVariable), "glibc.malloc.check=3");
  EXPECT_EQ(std::getenv(kAddedHeapSettingVariable), nullptr);

  ::setenv(kHeapSettingVariable, "glibc.malloc.hugetlb=1", 1);
  ::setenv(kAddedHeapSettingVariable, "glibc.malloc.hugetlb=1", 1);
  forget_own_heap_setting();
  EXPECT_EQ(std::getenv(kHeapSettingVariable), nullptr) << "the user had none";

  // Without the note nothing was added: the settings are the user's.
  ::setenv(kHeapSettingVariable, "glibc.malloc.hugetlb=1", 1);
  forget_own_heap_setting();
  EXPECT_STREQ(std::getenv(kHeapSettingVariable), "glibc.malloc.hugetlb=1");
}

}  // namespace
}  // namespace kerno::platform
