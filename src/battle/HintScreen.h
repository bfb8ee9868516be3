#pragma once
// A card that explains the controls (touch, keyboard, gamepad). It shows itself on the first start
// of the game, that is while the persistent int storeKey is 0, and stays until its close button
// calls Close, which sets storeKey to 1 for good. A click on the button named helpButton opens it
// again at any time. The card does not cover the whole screen and takes pointers only on its own
// rectangle, so the screen below stays usable; while one of the windows named in hideWhileOpen is
// open (active) the card steps aside and comes back when that window closes.
#include <string>
#include <vector>

#include "platform/object/Component.h"

namespace tb {

class Button;

class HintScreen : public Component {
  TB_COMPONENT(HintScreen, Component)
 public:
  // Per-scene values.
  // The object shown and hidden: a child of this one, so that this component keeps watching while
  // the card is away (when empty, this object itself, which then comes back only through Open).
  Ref<GameObject> card;
  std::string storeKey = "hintScreenShown";  // persistent int: 1 once the card was dismissed
  std::string helpButton;                    // name or path of a Button that opens the card; may be empty
  std::vector<std::string> hideWhileOpen;    // names or paths of windows the card gives way to

  void VisitFields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Shows the card (until Close).
  void Open();
  // Hides the card and records that the player has seen it.
  void Close();
  // The card is wanted on screen (it may still be stepping aside for another window).
  bool isOpen() const { return wanted_; }

 private:
  GameObject& CardObject() const;
  void Apply();

  bool wanted_ = false;
  int helpListener_ = 0;
  Ref<Button> helpButton_;
};

}  // namespace tb
