#pragma once
// A plain scene switch for buttons: the scene binds NextLevelButton with a build index (int) or
// a scene name (string) as the argument of its click.
#include <string>

#include "platform/object/Component.h"

namespace tb {

class ButtonNextLevel : public Component {
  TB_COMPONENT(ButtonNextLevel, Component)
 public:
  // Loads the scene with that build index, replacing the current one (at the frame boundary).
  void NextLevelButton(int index);
  // Loads the scene of that name.
  void NextLevelButton(const std::string& test);
};

}  // namespace tb
