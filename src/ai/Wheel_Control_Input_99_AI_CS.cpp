/*
 * Passes the AI's turn and speed orders to the wheel drive, or a zero axis without an AI, so old
 * orders do not linger.
 */
#include "ai/Wheel_Control_Input_99_AI_CS.h"

#include "ai/AI_Control_CS.h"
#include "mobility/Wheel_Control_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Wheel_Control_Input_99_AI_CS)

void Wheel_Control_Input_99_AI_CS::Get_Input() {
  Wheel_Control_CS* drive = wheelControlScript.get();
  if (!drive) return;
  const AI_Control_CS* ai = drive->aiScript.get();
  drive->moveAxis = ai ? Vector2(ai->turnOrder, ai->speedOrder) : Vector2(0, 0);
}

}  // namespace tb
