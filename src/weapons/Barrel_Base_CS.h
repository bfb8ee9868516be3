#pragma once
// Build data of a tank's barrel part, kept with the part for the tank builder (see PartBuildData).
#include "weapons/PartBuildData.h"

namespace tb {

class Barrel_Base_CS : public PartBuildData {
  TB_COMPONENT(Barrel_Base_CS, PartBuildData)
};

}  // namespace tb
