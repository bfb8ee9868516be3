#pragma once
// The controls page of the options: one row per action of the desktop bindings (ControlBindings)
// with its name, its key and its gamepad button. Tapping a key (or gamepad) cell waits for the
// next key (or gamepad button or trigger) and binds it to the action at once, for every control
// of the running scene and, through the key-value store, for the next start; Escape, or a second
// tap on the waiting cell, cancels. A key or button that another action (or the game itself)
// already uses is refused, and the message line names who has it. Bind the reset button's click
// to "Reset_Bindings".
//
// Texts come from the language table: each action's name under its label key
// ("controls.button_fire"), and "controls.press_key", "controls.press_button" ("{0}": the action),
// "controls.taken" ("{0}": the key or button, "{1}": the action using it), "controls.reserved",
// "controls.bound" ("{0}": the action, "{1}": the key or button), "controls.cancelled",
// "controls.reset_done", "controls.not_saved", "controls.mouse_left|right|middle", "controls.none".
#include <string>
#include <string_view>
#include <vector>

#include "battle/ControlBindings.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphic.h"

namespace tb {

class Image;
class InputSystem;
class Text;

class ControlsOptions : public Component {
  TB_COMPONENT(ControlsOptions, Component)
 public:
  // Per-scene values. rowPrefab: one action's row, with the children "Label" (a Text), "Key"
  // and "Pad" (Buttons with an Image, each with a child "Text"). The rows are named
  // "Row_<action>" and placed below list.
  Prefab rowPrefab;
  Ref<Transform> list;
  Ref<Text> messageText;
  Color cellColor{0.3f, 0.34f, 0.4f, 0.95f};
  Color waitingColor{0.85f, 0.6f, 0.15f, 1.0f};

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  // Puts every stored choice away and the asset's bindings back in force.
  void Reset_Bindings();

 private:
  struct Row {
    Ref<Text> keyText, padText;
    Ref<Image> keyImage, padImage;
  };
  InputSystem* Input() const;
  void BuildRows();
  void Refresh();
  void Begin(size_t action, BindingColumn column);
  void StopWaiting();
  void Take(const InputBinding& source);
  std::string Label(size_t action) const;
  std::string Shown(size_t action, BindingColumn column) const;
  void Say(std::string text);

  std::vector<BindingAction> actions_;
  std::vector<Row> rows_;
  int cellFont_ = 16;  // the row template's cell text size
  bool built_ = false;
  bool waiting_ = false;
  size_t waitAction_ = 0;
  BindingColumn waitColumn_ = BindingColumn::Key;
};

}  // namespace tb
