#include <gtest/gtest.h>

#include "model/json_form.hpp"

namespace kerno {
namespace {

TEST(JsonForm, CompactLiveItemHasTwelveMembersAndNoWhiteSpace) {
  Item item{.key = "live:1", .kind = ItemKind::Live, .name = "BBC One", .number = 7};
  std::string out;
  write_item_compact(out, item);
  EXPECT_EQ(out,
            R"({"key":"live:1","kind":"Live","name":"BBC One","logo":"","group":"","url":"","stream_id":null,)"
            R"("series_id":null,"rating":"","year":"","plot":"","number":7})");
}

}  // namespace
}  // namespace kerno
