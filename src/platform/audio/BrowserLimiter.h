#pragma once
// The browser build's master-bus limiter. The browser's OpenAL mixes on WebAudio and ends in one
// gain node wired to the speakers, with no loopback device whose mix MasterLimiter could take;
// this puts a limiter between that gain and the speakers instead: a compressor whose threshold
// sits just under the ceiling (quiet passages pass at unity), then a clipper at the ceiling for
// what the compressor's attack lets through, so no sample reaches full scale.
#ifdef __EMSCRIPTEN__

namespace tb::audio_internal {

// Wires the limiter into the current OpenAL context's output at the linear peak `ceiling`
// (below 1). The page reaches its ends as Module.masterBus {context, input, output, ceiling}.
// False when there is no current context or the browser lacks the nodes.
bool InstallBrowserLimiter(float ceiling);

}  // namespace tb::audio_internal

#endif
