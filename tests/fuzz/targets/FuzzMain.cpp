// The libFuzzer entry of one target: TB_FUZZ_ENTRY names the function of Targets.h.
#include "Targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return tb::fuzz::TB_FUZZ_ENTRY(data, size); }
