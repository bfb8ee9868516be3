#pragma once
// A button that quits the application: every component hears OnApplicationQuit (the wallet saves)
// and the program ends after the frame.
#include "platform/object/Component.h"
#include "platform/ui/Button.h"

namespace tb {

class ExitScript : public Component {
  TB_COMPONENT(ExitScript, Component)
 public:
  void Start() override;
  void OnDestroy() override;
  void Exit();

 private:
  Ref<Button> button_;
  int clickListener_ = 0;
};

}  // namespace tb
