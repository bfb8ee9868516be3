/*
 * Registers PadProbe and lists the methods that can be called on it by name; a new recording
 * method needs its own TB_MESSAGE entry here.
 */
#include "UiFixture.h"

namespace tb::test {

TB_DEFINE_COMPONENT(PadProbe, .messages = {TB_MESSAGE(PadProbe, ForwardButtonDown), TB_MESSAGE(PadProbe, ForwardButtonUp),
                                           TB_MESSAGE(PadProbe, FireButtonDown), TB_MESSAGE(PadProbe, FireButtonUp),
                                           TB_MESSAGE(PadProbe, Clicked), TB_MESSAGE(PadProbe, SetAmount),
                                           TB_MESSAGE(PadProbe, OnValue), TB_MESSAGE(PadProbe, OnVector)})

}  // namespace tb::test
