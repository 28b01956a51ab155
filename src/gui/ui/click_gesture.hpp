#pragma once
// A click that changes what lies under the pointer (another page, a window
// opening or closing) ends its gesture there: the second click of a double
// click belongs to what the first was on, not to what the new page shows there.

#include <optional>

#include "app/app.hpp"
#include "app/intents.hpp"

namespace kerno {

class ClickGesture {
 public:
  // Each frame, before anything is drawn.
  void begin_frame(const App& app, Intents& intents);

 private:
  struct Shown {
    Screen screen;
    bool dialog = false;
    bool operator==(const Shown&) const = default;
  };

  std::optional<Shown> shown_;     // at the start of the last frame
  bool released_ = false;          // the left button went up in the last frame
  std::optional<double> armed_at_;  // the page changed on a release, at this time
  bool swallowing_ = false;        // the second press is held away from the page
};

}  // namespace kerno
