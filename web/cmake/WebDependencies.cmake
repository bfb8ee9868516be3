# The libraries of the browser build, as the targets the desktop build finds with find_package
# and pkg-config. scripts/setup-web-deps.sh builds them for WebAssembly into TB_WEB_DEPS.
set(TB_WEB_DEPS "$ENV{HOME}/.cache/tank-battle-web" CACHE PATH "Libraries built for the browser build")
set(web_prefix ${TB_WEB_DEPS}/prefix)
if(NOT EXISTS ${web_prefix}/lib/libBulletDynamics.a)
  message(FATAL_ERROR "${web_prefix} holds no libraries for the browser build: run scripts/setup-web-deps.sh")
endif()

# tb_web_library(<target> [LIBS names...] [INCLUDE dir] [LINK flags...])
function(tb_web_library target)
  cmake_parse_arguments(ARG "" "INCLUDE" "LIBS;LINK" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(include ${web_prefix}/include)
  if(ARG_INCLUDE)
    list(APPEND include ${ARG_INCLUDE})
  endif()
  set(libs)
  foreach(lib ${ARG_LIBS})
    list(APPEND libs ${web_prefix}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${include}"
                        INTERFACE_LINK_LIBRARIES "${libs};${ARG_LINK}")
endfunction()

tb_web_library(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDE ${web_prefix}/include/bullet)
tb_web_library(Recast LIBS Recast INCLUDE ${web_prefix}/include/recastnavigation)
tb_web_library(Detour LIBS Detour INCLUDE ${web_prefix}/include/recastnavigation)
tb_web_library(DetourCrowd LIBS DetourCrowd INCLUDE ${web_prefix}/include/recastnavigation)
tb_web_library(DetourTileCache LIBS DetourTileCache INCLUDE ${web_prefix}/include/recastnavigation)
tb_web_library(SDL2::SDL2 LIBS SDL2 INCLUDE ${web_prefix}/include/SDL2)
tb_web_library(SQLite::SQLite3 LIBS sqlite3)
tb_web_library(fmt::fmt LIBS fmt)
tb_web_library(ZLIB::ZLIB LIBS z)
# WebGL 2 stands in for the desktop's GL loader; OpenAL is Emscripten's own, on WebAudio.
tb_web_library(PkgConfig::EPOXY LINK -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
tb_web_library(PkgConfig::OPENAL LINK -lopenal)
tb_web_library(glm::glm)
tb_web_library(nlohmann_json::nlohmann_json)
tb_web_library(CLI11::CLI11)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# libc++ 13 of Debian's Emscripten lacks <coroutine> and floating-point std::from_chars.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-isystem ${CMAKE_SOURCE_DIR}/web/compat>"
                    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_SOURCE_DIR}/web/compat/Libcxx13Compat.h>"
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
# The game catches exceptions of the JSON reader and of components (Emscripten ignores them by default).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
