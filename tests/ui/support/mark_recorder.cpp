#include "support/mark_recorder.hpp"

#include <gtest/gtest.h>

#include "widgets/test_marks.hpp"

namespace kerno::testing {
namespace {

const MarkRecorder* recording = nullptr;

}  // namespace

MarkRecorder::MarkRecorder() {
  // A second recorder would take the marks from the first and, once gone, leave it deaf.
  EXPECT_EQ(recording, nullptr) << "another MarkRecorder is recording";
  recording = this;
  set_mark_observer([this](std::string_view name, ImVec2 min, ImVec2 max) { seen_[std::string(name)] = ImRect(min, max); });
}

MarkRecorder::~MarkRecorder() {
  set_mark_observer({});
  if (recording == this) recording = nullptr;
}

ImRect MarkRecorder::rect(const std::string& name) const {
  const auto found = seen_.find(name);
  EXPECT_NE(found, seen_.end()) << "nothing marked " << name;
  return found == seen_.end() ? ImRect(-1, -1, -1, -1) : found->second;
}

}  // namespace kerno::testing
