/*
 * Builds the lookup tables of a class and keeps a map from class names to their descriptions. The
 * constructor copies the base's tables and then lays the class's own entries over them, so finding
 * a name is a single hash lookup with no walk up the bases. The map holds bare pointers, so a
 * registered ClassInfo must outlive its use.
 */
#include "platform/object/ClassInfo.h"

#include <map>

#include "platform/log/Log.h"

namespace tb {
namespace {
// The map is built on first call, so registrars that run during static initialisation can use it
// whatever order the source files start in.
std::map<std::string, const ClassInfo*, std::less<>>& Registry() {
  static std::map<std::string, const ClassInfo*, std::less<>> registry;
  return registry;
}
}  // namespace

ClassInfo::ClassInfo(std::string_view name, const ClassInfo* base, Factory factory, Hooks hooks, ClassOptions options)
    : name_(name), base_(base), factory_(factory), hooks_(hooks), executionOrder_(options.executionOrder) {
  if (base_) {
    messages_ = base_->messages_;
    routines_ = base_->routines_;
  }
  // Assignment replaces an inherited entry of the same name. The keys are views, so the characters
  // of each name must outlive the table; the macros pass string literals.
  for (const MessageEntry& m : options.messages) messages_[m.name] = m.invoke;
  for (const RoutineEntry& r : options.routines) routines_[r.name] = r.start;
}

bool ClassInfo::IsA(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base_)
    if (c == &other) return true;
  return false;
}

MessageInvoker ClassInfo::FindMessage(std::string_view name) const {
  auto it = messages_.find(name);
  return it == messages_.end() ? nullptr : it->second;
}

RoutineStarter ClassInfo::FindRoutine(std::string_view name) const {
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : it->second;
}

const ClassInfo* ClassInfo::Find(std::string_view name) {
  auto& r = Registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassInfo::All() {
  std::vector<const ClassInfo*> out;
  for (auto& [name, info] : Registry()) out.push_back(info);
  return out;
}

void ClassInfo::Register(const ClassInfo& info) {
  // emplace keeps the first entry, so on a name clash Find still returns the class registered
  // earlier.
  auto [it, inserted] = Registry().emplace(std::string(info.name()), &info);
  if (!inserted && it->second != &info) log::Error("two component classes share the name {}", info.name());
}

}  // namespace tb
