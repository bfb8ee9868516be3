#pragma once
// Whether this build can start threads. The browser build without WebAssembly threads (a page
// that is not cross-origin isolated) cannot: work that the desktop hands to a thread runs on the
// main thread there, in the same order.
namespace tb {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHaveWorkerThreads = false;
#else
inline constexpr bool kHaveWorkerThreads = true;
#endif

}  // namespace tb
