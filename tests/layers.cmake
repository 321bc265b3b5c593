# Keeps the layers sealed: for each layer, a one-line source that includes a header from a layer
# above it (or a library kept behind the engine), compiled with that layer's include folders. Each
# is a test that passes only when the compiler cannot find the header. The same goes for app/'s four
# libraries: shell over harness over replay over protocol. The probes are built on
# demand by the test, never by the normal build; they share one lock since they drive one build tree.
set(_probes
  "tovren_core|engine/render/renderer.h"
  "tovren_engine|vehicle/vehicle.h"
  "tovren_engine|sdk/primary_ads.h"
  "tovren_engine|game/register.h"
  "tovren_engine|app/shell/program.h"
  "tovren_vehicle|sdk/primary_ads.h"
  "tovren_vehicle|game/register.h"
  "tovren_vehicle|app/shell/program.h"
  "tovren_vehicle|btBulletDynamicsCommon.h"
  "tovren_sdk|vehicle/vehicle.h"
  "tovren_sdk|game/register.h"
  "tovren_sdk|app/shell/program.h"
  "tovren_game|app/shell/program.h"
  "tovren_game|app/protocol/automation.h"
  "tovren_protocol|app/replay/recording.h"
  "tovren_protocol|app/harness/session.h"
  "tovren_protocol|app/shell/program.h"
  "tovren_replay|app/harness/session.h"
  "tovren_replay|app/shell/program.h"
  "tovren_harness|app/shell/program.h"
  "tovren_protocol|btBulletDynamicsCommon.h"
  "tovren_harness|btBulletDynamicsCommon.h")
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
