#pragma once
// Work handed from other threads to the main thread. Any thread may Post; the main thread runs
// everything posted so far with Drain, in posting order, outside the lock (a task may post again;
// that task runs at the next Drain).
#include <functional>
#include <mutex>
#include <vector>

namespace tb {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  void Post(Task task);
  // Runs the tasks posted before the call; returns how many ran.
  size_t Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> tasks_;
  std::vector<Task> running_;  // kept to reuse its storage
};

}  // namespace tb
