/*
 * Defines the component class of the desktop zoom input, nothing more.
 */
#include "core/Camera_Zoom_Input_01_Desktop_CS.h"

namespace tb {

TB_DEFINE_COMPONENT(Camera_Zoom_Input_01_Desktop_CS)

}  // namespace tb
