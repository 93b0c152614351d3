# Compiler flags shared by every target.
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# Exact, reproducible floating point: pixel tests, masks and number text rely on it.
add_compile_options(-Wall -Wextra -ffp-contract=off -fno-fast-math)
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-invalid-offsetof>)
if(ZB_WERROR)
  add_compile_options(-Werror)
endif()

# The sanitizer build: every target is checked except those marked ZB_PLAIN (build-time tools that
# only make data, such as the game-data builder, which then runs optimised; the benchmarks, which it
# only compiles). Line tables only (-g1) keep objects and links small while stack traces keep their
# file and line; the runner's code is built -O1 so the tests run fast, test code (marked ZB_TEST_CODE,
# benchmarks included) -O0 since it compiles faster. A target's ZB_SANITIZE_OPT property sets its level
# instead (the game's code: -O0, see game/CMakeLists.txt).
if(ZB_SANITIZE)
  set(_zb_plain "$<BOOL:$<TARGET_PROPERTY:ZB_PLAIN>>")
  set(_zb_checked "$<NOT:${_zb_plain}>")
  foreach(opt -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_compile_options("$<${_zb_checked}:${opt}>")
  endforeach()
  add_link_options("$<${_zb_checked}:-fsanitize=address,undefined>")
  # Programs not position-independent: the sanitizers' data holds millions of pointers that a PIE
  # program relocates at every start, and each test is a process of its own.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
  add_compile_definitions("$<${_zb_checked}:ZB_SANITIZE=1>" ZB_VALIDATE=1)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(CMAKE_C_FLAGS_DEBUG "-g1")
    set(CMAKE_CXX_FLAGS_DEBUG "-g1")
    set(_zb_opt "$<TARGET_PROPERTY:ZB_SANITIZE_OPT>")
    add_compile_options("$<IF:$<BOOL:${_zb_opt}>,${_zb_opt},$<IF:$<BOOL:$<TARGET_PROPERTY:ZB_TEST_CODE>>,-O0,$<IF:${_zb_plain},-O2,-O1>>>")
  endif()
endif()

# lld where it is installed: it links these programs in a third of the time of the default linker.
find_program(ZB_LLD ld.lld)
if(ZB_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# ccache keyed on paths below the source root, so a clone in another folder reuses the cache built
# from the same sources. Set here rather than in a user's ccache configuration. The sloppiness lets
# it cache the files compiled with a precompiled header (it hashes the header's compiled form).
# Depend mode: a hit needs every included file unchanged, byte for byte. The preprocessor mode's
# hits ignore comments, but a precompiled header holds a checksum of each header it read, and one
# taken from the cache after a comment changed no longer matches the header: a later #pragma once
# of that header then fails to see it, and its definitions are read twice. Such a hit also left a
# manifest entry mapping the header's new text to the old compiled header; the namespace keeps this
# project's entries apart from those made before.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(ZB_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_DEPEND=1 CCACHE_NAMESPACE=zb-depend CCACHE_SLOPPINESS=pch_defines,time_macros ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${ZB_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ZB_CCACHE_LAUNCHER})
endif()
