# Keeps the layers sealed: for each layer, a one-line source that includes a header from a layer
# above it (or a library kept behind the engine), compiled with that layer's include folders. Each
# is a test that passes only when the compiler cannot find the header. The probes are built on
# demand by the test, never by the normal build; they share one lock since they drive one build tree.
set(_probes
  "tovren_core|engine/render/renderer.h"
  "tovren_engine|vehicle/vehicle.h"
  "tovren_engine|sdk/primary_ads.h"
  "tovren_engine|game/register.h"
  "tovren_engine|app/program.h"
  "tovren_vehicle|sdk/primary_ads.h"
  "tovren_vehicle|game/register.h"
  "tovren_vehicle|app/program.h"
  "tovren_vehicle|btBulletDynamicsCommon.h"
  "tovren_sdk|vehicle/vehicle.h"
  "tovren_sdk|game/register.h"
  "tovren_sdk|app/program.h"
  "tovren_game|app/program.h")
foreach(_p ${_probes})
  string(REPLACE "|" ";" _p "${_p}")
  list(GET _p 0 _target)
  list(GET _p 1 _header)
  string(MAKE_C_IDENTIFIER "${_target}_${_header}" _id)
  set(_src ${CMAKE_BINARY_DIR}/layer_probes/${_id}.cpp)
  file(WRITE ${_src} "#include \"${_header}\"\n")
  add_library(probe_${_id} OBJECT EXCLUDE_FROM_ALL ${_src})
  target_link_libraries(probe_${_id} PRIVATE ${_target})
  add_test(NAME Layers.${_id}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${_id})
  string(REPLACE "." "\\." _pattern "${_header}: No such file or directory")
  set_tests_properties(Layers.${_id} PROPERTIES PASS_REGULAR_EXPRESSION "${_pattern}"
                       RESOURCE_LOCK tovren_build_tree TIMEOUT 120)
endforeach()
