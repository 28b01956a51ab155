#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "util/deep_const.hpp"

namespace kerno {
namespace {

struct Counter {
  int value = 0;
};

using Holder = SharedDeepConst<Counter>;

// Through a const holder only the const side is reachable, and no copy may
// lead back to the rest.
static_assert(!std::is_constructible_v<Holder, const Holder&>);
static_assert(!std::is_assignable_v<Holder&, const Holder&>);
static_assert(std::is_constructible_v<Holder, Holder&>);
static_assert(std::is_assignable_v<Holder&, Holder&>);
static_assert(std::is_same_v<decltype(std::declval<const Holder&>().get()), const Counter*>);
static_assert(std::is_same_v<decltype(*std::declval<const Holder&>()), const Counter&>);
static_assert(std::is_same_v<decltype(std::declval<Holder&>().get()), Counter*>);

TEST(UtilDeepConst, CopiesFromAMutableHolderShareTheObject) {
  Holder first = std::make_shared<Counter>();
  Holder second = first;
  second->value = 3;
  const Holder& seen = first;
  EXPECT_EQ(seen->value, 3);
  EXPECT_EQ(first.get(), second.get());
  second.reset();
  EXPECT_TRUE(second == nullptr);
  EXPECT_TRUE(first);
}

}  // namespace
}  // namespace kerno
