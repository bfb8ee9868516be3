/*
 * Lets a button click load a scene by number or by name. Messages are looked up by name alone, so
 * one hand-written invoker stands in for both overloads and forwards to the one that fits the
 * argument.
 */
#include "economy/ButtonNextLevel.h"

#include "platform/log/Log.h"
#include "platform/scenes/SceneManager.h"

namespace tb {
namespace {
// One message name for both forms: the argument's kind picks the overload.
bool InvokeNextLevelButton(Component& target, const MessageArg& arg) {
  // The cast is unchecked; it relies on this function being registered for ButtonNextLevel alone.
  auto& self = static_cast<ButtonNextLevel&>(target);
  if (const int* index = arg.get_if<int>()) {
    self.NextLevelButton(*index);
    return true;
  }
  if (const std::string* name = arg.get_if<std::string>()) {
    self.NextLevelButton(*name);
    return true;
  }
  // Any other kind of argument, or none, loads nothing and is reported as not handled.
  return false;
}
}  // namespace

TB_DEFINE_COMPONENT(ButtonNextLevel, .messages = {MessageEntry{"NextLevelButton", &InvokeNextLevelButton}})

void ButtonNextLevel::NextLevelButton(int index) {
  if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(index);
  else log::Error("ButtonNextLevel on {}: no scene manager", gameObject().path());
}

void ButtonNextLevel::NextLevelButton(const std::string& test) {
  if (SceneManager* scenes = SceneManager::Instance()) scenes->LoadScene(test);
  else log::Error("ButtonNextLevel on {}: no scene manager", gameObject().path());
}

}  // namespace tb
