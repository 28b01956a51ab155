#pragma once
// A background job whose whole result is one message to the interface thread.

#include <memory>
#include <utility>

#include "app/environment.hpp"
#include "app/messages.hpp"

namespace kerno {

// Starts `work`, which builds one message; the job's failure sends `failed`.
// Either way the window is asked for a frame to take it.
template <class Work>
void start_job(const AppEnv& env, const AppSender& tx, JobKind kind, Work work, AppMsg failed) {
  auto repaint = env.repaint;
  auto fallback = std::make_shared<AppMsg>(std::move(failed));
  env.jobs->start(
      kind,
      [tx, repaint, work = std::move(work)] {
        tx.send(work());
        repaint();
      },
      [tx, repaint, fallback] {
        tx.send(*fallback);
        repaint();
      });
}

}  // namespace kerno
