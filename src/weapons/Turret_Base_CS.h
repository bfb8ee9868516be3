#pragma once
// Build data of a tank's turret part, kept with the part for the tank builder (see PartBuildData).
#include "weapons/PartBuildData.h"

namespace tb {

class Turret_Base_CS : public PartBuildData {
  TB_COMPONENT(Turret_Base_CS, PartBuildData)
};

}  // namespace tb
