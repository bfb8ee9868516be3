#include "platform/ads/MainThreadQueue.h"

#include <exception>

#include "platform/log/Log.h"

namespace tb {

void MainThreadQueue::Post(Task task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

size_t MainThreadQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return 0;
    running_.swap(tasks_);
  }
  const size_t count = running_.size();
  for (Task& task : running_) {
    // A failing task must not take the frame (or the tasks after it) down.
    try {
      task();
    } catch (const std::exception& e) {
      log::Error("main-thread task failed: {}", e.what());
    } catch (...) {
      log::Error("main-thread task failed");
    }
  }
  running_.clear();
  return count;
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace tb
