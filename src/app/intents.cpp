#include "app/intents.hpp"

namespace kerno {

void Intents::apply_to(App& app) {
  // Swapped out first: what is applied may not add to the list it is read from.
  applying_.clear();
  std::swap(applying_, list_);
  for (const Intent& intent : applying_) std::visit([&app](const auto& asked) { app.apply(asked); }, intent);
  applying_.clear();
}

}  // namespace kerno
