/*
 * Defines the component class of the desktop gun camera input, nothing more.
 */
#include "core/GunCamera_Control_Input_01_Desktop_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(GunCamera_Control_Input_01_Desktop_CS)

}  // namespace tb
