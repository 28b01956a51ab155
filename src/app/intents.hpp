#pragma once
// Drawing only records what was asked; the App carries it out once the whole
// frame is drawn, in order, so nothing the frame draws from changes under it.

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/app.hpp"
#include "app/page_intents.hpp"
#include "app/player_intents.hpp"

namespace kerno {

using Intent = std::variant<PageIntent, PlayerIntent>;

namespace detail {
template <class Asked, class Variant>
struct is_alternative_of;
template <class Asked, class... Alternatives>
struct is_alternative_of<Asked, std::variant<Alternatives...>>
    : std::bool_constant<(std::is_same_v<Asked, Alternatives> || ...)> {};
}  // namespace detail

class Intents {
 public:
  template <class Asked>
  void push(Asked asked) {
    if constexpr (detail::is_alternative_of<Asked, PlayerIntent>::value) {
      list_.emplace_back(PlayerIntent{std::move(asked)});
    } else {
      list_.emplace_back(PageIntent{std::move(asked)});
    }
  }
  bool empty() const { return list_.empty(); }
  const std::vector<Intent>& asked() const { return list_; }
  // The list keeps its room for the next frame.
  void apply_to(App& app);

 private:
  std::vector<Intent> list_;
  std::vector<Intent> applying_;
};

}  // namespace kerno
