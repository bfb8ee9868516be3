#include "platform/audio/BrowserLimiter.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// AL is the browser OpenAL's state; AL.currentCtx.gain is its output gain, wired to the
// destination when the context was made.
EM_JS(int, tb_install_browser_limiter, (float ceiling), {
  if (typeof AL === 'undefined' || !AL.currentCtx || !AL.currentCtx.gain) return 0;
  var ac = AL.currentCtx.audioCtx;
  if (!ac.createDynamicsCompressor || !ac.createWaveShaper) return 0;
  var ratio = 20;
  var thresholdDb = 20 * Math.log10(ceiling) - 3;
  // The compressor raises its whole output by a makeup gain of its own (the reciprocal of its
  // curve at full scale, to the power 0.6); the gain in front takes it back out, so what stays
  // under the threshold leaves as loud as it came.
  var fullScaleDb = thresholdDb - thresholdDb / ratio;
  var trim = ac.createGain();
  trim.gain.value = Math.pow(10, 0.6 * fullScaleDb / 20);
  var compressor = ac.createDynamicsCompressor();
  compressor.threshold.value = thresholdDb;
  compressor.knee.value = 0;
  compressor.ratio.value = ratio;
  compressor.attack.value = 0.001;
  compressor.release.value = 0.08;
  // Input beyond -1..1 takes the curve's end values: the output never passes the ceiling.
  var clipper = ac.createWaveShaper();
  var points = 1025;
  var curve = new Float32Array(points);
  for (var i = 0; i < points; i++) curve[i] = Math.max(-ceiling, Math.min(ceiling, 2 * i / (points - 1) - 1));
  clipper.curve = curve;
  var gain = AL.currentCtx.gain;
  gain.disconnect();
  gain.connect(trim);
  trim.connect(compressor);
  compressor.connect(clipper);
  clipper.connect(ac.destination);
  Module['masterBus'] = {context: ac, input: trim, output: clipper, ceiling: ceiling};
  return 1;
});

namespace tb::audio_internal {

bool InstallBrowserLimiter(float ceiling) { return tb_install_browser_limiter(ceiling) != 0; }

}  // namespace tb::audio_internal

#endif
