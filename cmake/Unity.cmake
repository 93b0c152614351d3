# Batched translation units for the sanitizer build (ZB_UNITY): see zb_unity_build.

# Sources compiled alone, each named from the source root: their file-local names (helpers in an
# anonymous namespace, statics) clash with those of a file before them in the same batch, or the
# headers of a file before them break them. A new clash shows as a redefinition error in a
# <target>_unity/unity_N.cpp of the build folder: add the file named in the error here. A quieter
# one: a helper in a file's anonymous namespace hides a shared helper of the same name from the
# files after it in the batch (tests that pass file by file fail batched).
set(ZB_UNITY_ALONE
  # Defines HashString, as runner/assets/Script_Main.cpp does: alone, it stays an archive member of its
  # own that a program links only when nothing else defines the function.
  runner/core/Platform/Hash.cpp
  # Clashes with a file before them.
  bench/function/ActionBench.cpp
  bench/function/WorldBench.cpp
  platform/gfx/SoftTriangles.cpp
  platform/window/DialogWindow.cpp
  platform/window/Gamepads.cpp
  platform/window/Window.cpp
  runner/assets/Code_Constant.cpp
  runner/assets/Object_Main.cpp
  runner/assets/Room_Table.cpp
  runner/assets/Script_Main.cpp
  runner/assets/Sprite_Main.cpp
  runner/assets/TimeLine_Main.cpp
  runner/core/Code/Code_Function.cpp
  runner/core/Code/Code_Main.cpp
  runner/core/Code/RValue.cpp
  runner/core/Code/VM_CodeDepth.cpp
  runner/core/javascript/JS_ArrayPrototype.cpp
  runner/core/javascript/JS_JSON.cpp
  runner/core/javascript/JS_NumberLib.cpp
  runner/core/javascript/JS_Object.cpp
  runner/core/javascript/JS_ObjectLib.cpp
  runner/core/javascript/JS_Operators.cpp
  runner/core/javascript/JS_Startup.cpp
  runner/core/javascript/JS_String.cpp
  runner/core/javascript/JS_StringRegExp.cpp
  runner/function/Action/Action_Instance.cpp
  runner/function/Buffer/Buffer_Async.cpp
  runner/function/Buffer/Function_Buffer_Graphics.cpp
  runner/function/DS/DS_Grid.cpp
  runner/function/File/Function_File_Binary.cpp
  runner/function/File/Function_File_Program.cpp
  runner/function/File/Function_File_System.cpp
  runner/function/File/Function_File_Text.cpp
  runner/function/Function_GPUState.cpp
  runner/function/General/Function_Maths.cpp
  runner/function/General/Function_Strings.cpp
  runner/function/General/Function_Types.cpp
  runner/function/Http/Function_Http.cpp
  runner/function/Input/Function_Gamepad.cpp
  runner/function/Input/Function_Gesture.cpp
  runner/function/Input/Function_Joystick.cpp
  runner/function/Input/Gamepad_DInput.cpp
  runner/function/Input/Gamepad_Devices.cpp
  runner/function/Resource/Function_Sprite.cpp
  runner/function/System/System_HighScore.cpp
  runner/function/System/System_Maker.cpp
  runner/function/System/System_Queries.cpp
  runner/function/World/Function_Grid.cpp
  runner/function/World/Function_Input.cpp
  runner/function/World/Function_Instance.cpp
  runner/function/World/Function_Motion.cpp
  runner/function/World/Function_Planning.cpp
  runner/graphics/Function/Function_D3D.cpp
  runner/graphics/Function/Function_Display.cpp
  runner/graphics/Function/Function_Font.cpp
  runner/graphics/Function/Function_GPU.cpp
  runner/graphics/Function/Function_Matrix.cpp
  runner/graphics/Function/Function_Model.cpp
  runner/graphics/Function/Function_Particle.cpp
  runner/graphics/Function/Function_Shader.cpp
  runner/graphics/Function/Function_Shape.cpp
  runner/graphics/Function/Function_Sprite_Draw.cpp
  runner/graphics/Function/Function_Surface.cpp
  runner/graphics/Function/Function_Texture.cpp
  runner/graphics/Function/Function_Tile.cpp
  runner/graphics/Function/Function_VertexBuffer.cpp
  runner/graphics/Particles/Particle_Effects.cpp
  runner/graphics/Particles/Particle_Types.cpp
  runner/graphics/Skeleton/Skeleton_Bounds.cpp
  runner/graphics/Vector/Vector_Load.cpp
  runner/graphics_api/TBitmap.cpp
  runner/graphics_api/TexturesM.cpp
  runner/graphics_api/Transforms.cpp
  runner/networking/Steam/Function_Steam.cpp
  runner/networking/Steam/Steam_Leaderboards.cpp
  runner/networking/Steam/Steam_RemoteStorage.cpp
  runner/networking/Steam/Steam_UGC.cpp
  runner/networking/Steam/Steam_User.cpp
  runner/physics/Function_Physics.cpp
  runner/physics/Function_Physics_Joint.cpp
  runner/physics/Function_Physics_Particle.cpp
  runner/physics/Physics_Joint.cpp
  runner/room/Room_Main.cpp
  runner/room/Variable_BuiltIn_Global.cpp
  runner/shell/Game/Game_GestureKinds.cpp
  runner/shell/Game/Game_Input.cpp
  runner/shell/Game/Wiring.cpp
  runner/sound/Audio_Emitter.cpp
  runner/sound/Audio_Group.cpp
  runner/sound/Audio_Sync.cpp
  runner/sound/Audio_Voice.cpp
  runner/sound/Builtins/Sound_Builtins.cpp
  runner/sound/Builtins/Sound_Resource_Builtins.cpp
  tests/platform/gfx/SoftDeviceTest.cpp
  tests/platform/gfx/SoftProgramTest.cpp
  tests/platform/gfx/SoftTrianglesTest.cpp
  tests/runner/assets/ObjectEventTest.cpp
  tests/runner/assets/PrepareTest.cpp
  tests/runner/core/ArgGetterTest.cpp
  tests/runner/core/ArithTest.cpp
  tests/runner/core/ArrayTest.cpp
  tests/runner/core/InstanceTest.cpp
  tests/runner/core/MotionTest.cpp
  tests/runner/core/VM/VMLoadTest.cpp
  tests/runner/core/VM/VMScriptModelTest.cpp
  tests/runner/core/VM/VMStackTest.cpp
  tests/runner/core/ValueConvertTest.cpp
  tests/runner/core/ValueDepthTest.cpp
  tests/runner/core/ValueGrowthTest.cpp
  tests/runner/core/ValueTest.cpp
  tests/runner/core/ValueTextTest.cpp
  tests/runner/function/Buffer/BufferCoreTest.cpp
  tests/runner/function/Buffer/BufferFunctionTest.cpp
  tests/runner/function/Input/DInputTest.cpp
  tests/runner/function/Input/GamepadTest.cpp
  tests/runner/graphics/FontBuiltinsTest.cpp
  tests/runner/graphics/FrameTest.cpp
  tests/runner/graphics/Particles/ParticleBuiltinsTest.cpp
  tests/runner/graphics/Particles/ParticleDrawTest.cpp
  tests/runner/graphics/Particles/ParticleEffectsTest.cpp
  tests/runner/graphics/TextureTest.cpp
  tests/runner/networking/DebugLinkTest.cpp
  tests/runner/physics/BodyTest.cpp
  tests/runner/physics/FixtureTest.cpp
  tests/runner/physics/JointTest.cpp
  tests/runner/physics/ParticleDrawTest.cpp
  tests/runner/physics/ParticleTest.cpp
  tests/runner/physics/RegistrationTest.cpp
  tests/runner/physics/WorldTest.cpp
  tests/runner/shell/StartUpTest.cpp
  tests/runner/sound/BufferSoundTest.cpp
  tests/runner/sound/OggTest.cpp
  tests/runner/sound/builtins/ResourceBuiltinsTest.cpp
  tests/tools/builder/EffectSynthTest.cpp
  tests/tools/builder/ShaderSourceTest.cpp
  tests/tools/builder/TuneScoreTest.cpp
  tools/builder/Assembler.cpp
  tools/builder/SourceReader.cpp
  tools/builder/synth/TuneScore.cpp
)

# zb_unity_build(target)
# Compiles the target's C++ sources in batches of ZB_UNITY_BATCH files, each batch one translation
# unit, so that the headers are read and their inline code compiled once a batch. CMake's own unity
# build includes the sources by absolute path, which would miss ccache in a clone elsewhere; these
# batch files include them by a path relative to the batch file. A source that cannot share a unit
# (its file-local names clash with an earlier file's, or another file's headers break it) is listed
# in ZB_UNITY_ALONE or marked SKIP_UNITY_BUILD_INCLUSION; the batches are cut before such files are
# taken out, so taking one out puts no other files together.
function(zb_unity_build target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  set(candidates "")
  set(kept "")
  foreach(src IN LISTS sources)
    if(src MATCHES "\\$<")
      list(APPEND kept ${src})
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${srcdir} NORMALIZE OUTPUT_VARIABLE abs)
    get_source_file_property(generated ${abs} DIRECTORY ${srcdir} GENERATED)
    if(abs MATCHES "\\.(cpp|cc|cxx)$" AND NOT generated)
      list(APPEND candidates ${abs})
    else()
      list(APPEND kept ${src})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES candidates)
  list(SORT candidates)
  set(dir ${bindir}/${target}_unity)
  set(units "")
  set(index 0)
  set(batch "")
  list(LENGTH candidates left)
  foreach(src IN LISTS candidates)
    get_source_file_property(skip ${src} DIRECTORY ${srcdir} SKIP_UNITY_BUILD_INCLUSION)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(skip OR rel IN_LIST ZB_UNITY_ALONE)
      list(APPEND kept ${src})
    else()
      list(APPEND batch ${src})
    endif()
    math(EXPR index "${index} + 1")
    math(EXPR left "${left} - 1")
    math(EXPR place "${index} % ${ZB_UNITY_BATCH}")
    if(place EQUAL 0 OR left EQUAL 0)
      list(LENGTH batch n)
      if(n EQUAL 1)
        list(APPEND kept ${batch})
      elseif(n GREATER 1)
        math(EXPR unit "(${index} - 1) / ${ZB_UNITY_BATCH}")
        set(content "// Generated by the build; do not edit.\n")
        # Each source is included once, like a main file, so GCC's header warning below is false here.
        string(APPEND content "#pragma GCC diagnostic ignored \"-Wsubobject-linkage\"\n")
        foreach(b IN LISTS batch)
          file(RELATIVE_PATH rel ${dir} ${b})
          string(APPEND content "#include \"${rel}\"\n")
        endforeach()
        file(CONFIGURE OUTPUT ${dir}/unity_${unit}.cpp CONTENT "${content}")
        list(APPEND units ${dir}/unity_${unit}.cpp)
      endif()
      set(batch "")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES SOURCES "${kept};${units}")
endfunction()

# zb_unity_build_all([DIR dir]): zb_unity_build on every target made in dir (default: the source root)
# and below.
function(zb_unity_build_all)
  cmake_parse_arguments(U "" "DIR" "" ${ARGN})
  if(NOT U_DIR)
    set(U_DIR ${CMAKE_SOURCE_DIR})
  endif()
  get_property(targets DIRECTORY ${U_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    zb_unity_build(${t})
  endforeach()
  get_property(subdirs DIRECTORY ${U_DIR} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    zb_unity_build_all(DIR ${d})
  endforeach()
endfunction()
