# The layering check must catch what it is there for: it runs over a small tree
# of bad includes (with the build's real target graph) and over a bad target
# graph, and each must fail with the expected lines and nothing about the
# files that are fine.
#   cmake -DCHECK=<check-layering.cmake> -DFIXTURE=<tests/data/layering>
#         -DGRAPH=<build graph> -DWORK=<scratch folder> -P check-layering-fixture.cmake
cmake_minimum_required(VERSION 3.25)

function(expect_failure source_dir graph)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${source_dir} -DGRAPH=${graph} -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(rc EQUAL 0)
    message(FATAL_ERROR "the layering check passed ${source_dir} with ${graph}")
  endif()
  foreach(expected ${ARGN})
    if(expected MATCHES "^NOT ")
      string(SUBSTRING "${expected}" 4 -1 unwanted)
      if(text MATCHES "${unwanted}")
        message(FATAL_ERROR "the layering check flagged what is fine (${unwanted}):\n${text}")
      endif()
    elseif(NOT text MATCHES "${expected}")
      message(FATAL_ERROR "the layering check missed \"${expected}\":\n${text}")
    endif()
  endforeach()
endfunction()

expect_failure(${FIXTURE}/tree ${GRAPH}
  "service/core/uses-net.cpp: \"service/net/route-manager.h\" belongs to orvo-service-net"
  "gui/base/uses-service.cpp: \"service/core/vpn-backend.h\" crosses the layers"
  "gui/shell/status-page.cpp: \"gui/app/mainwindow.h\": only gui/app"
  "common/uses-os.cpp: <csignal> is an operating-system header"
  "common/uses-os.cpp: <sys/socket.h> is an operating-system header"
  "common/uses-os.cpp: <unistd.h> is an operating-system header"
  "common/uses-os.cpp: \"service/core/ipc-server.h\" crosses the layers"
  "service/wg/engine/uses-qt.cpp: <QString>: this code builds without Qt"
  "NOT gui/base/fine.cpp"
  "NOT main-window-bridge.cpp")

file(MAKE_DIRECTORY ${WORK}/empty)
expect_failure(${WORK}/empty ${FIXTURE}/bad-graph.cmake
  "target orvo-service-core links orvo-service-net"
  "target orvo-gui-widgets links orvo-service-core"
  "target orvo-gui-base reaches Qt6::Widgets"
  "target orvo-wg-engine links orvo-platform"
  "target orvo-wg-engine reaches Qt6::Core"
  "target bench-sample reaches orvo-test-support"
  "target orvo-mystery \\(service/mystery\\) has no row"
  "NOT target orvo-common")

# The build's own graph with one mutation each: every one must fail the check,
# and only where the mutation is.
function(expect_mutation name mutation)
  file(READ ${GRAPH} graph)
  file(WRITE ${WORK}/${name}.cmake "${graph}\n${mutation}\n")
  expect_failure(${WORK}/empty ${WORK}/${name}.cmake ${ARGN})
endfunction()

expect_mutation(profiles-connection-cycle
  "list(APPEND ORVO_TARGET_orvo-gui-profiles_LINKS orvo-gui-connection)"
  "target orvo-gui-profiles links orvo-gui-connection, which is not below it"
  "target orvo-gui-profiles is in a cycle"
  "target orvo-gui-connection is in a cycle"
  "NOT target orvo-gui-base"
  "NOT target orvo-gui-widgets")
expect_mutation(widgets-in-settings
  "list(APPEND ORVO_TARGET_orvo-gui-settings_LINKS Qt6::Widgets)"
  "target orvo-gui-settings reaches Qt6::Widgets"
  "NOT target orvo-gui-monitoring"
  "NOT cycle")
expect_mutation(toolkit-in-monitoring
  "list(APPEND ORVO_TARGET_orvo-gui-monitoring_LINKS orvo-gui-widgets)"
  "target orvo-gui-monitoring reaches orvo-gui-widgets"
  "target orvo-gui-monitoring reaches Qt6::Widgets"
  "NOT target orvo-gui-settings"
  "NOT cycle")
