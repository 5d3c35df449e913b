# Helpers shared by every folder's CMakeLists.txt.

# orvo_add_library(NAME [NO_QT] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose headers are included by path from the source root
# ("common/frame-reader.h"). NO_QT: a library that must build without Qt (no moc).
function(orvo_add_library name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_NO_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# orvo_add_test(NAME SOURCES ... LIBS ... [LABEL unit|privileged|e2e|fuzz] [TIMEOUT s])
# One Qt Test program registered with CTest. Labels: `unit` needs nothing;
# `privileged` needs root and a network namespace of its own and skips itself
# elsewhere; `e2e` runs real peers in namespaces; `fuzz` marks the fuzz targets,
# each run for a bounded time (they are registered by hand, not through here).
function(orvo_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test orvo-test-support)
  target_compile_definitions(${name} PRIVATE
    ORVO_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    ORVO_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Every target below `dir`, depth first.
function(orvo_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    orvo_collect_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orvo_write_target_graph(FILE)
# Writes each library and program of the build with its folder, its direct
# links and its sources (paths from the source root), as a CMake script that
# the layering test reads. Call once, after every folder was added.
function(orvo_write_target_graph file)
  orvo_collect_targets(${PROJECT_SOURCE_DIR} targets)
  set(text "# Written by orvo_write_target_graph at configure time.\n")
  set(listed "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${t} ${property})
      if(items)
        list(APPEND links ${items})
      endif()
    endforeach()
    # $<LINK_ONLY:x> and similar wrappers name a link all the same.
    list(TRANSFORM links REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1")
    list(FILTER links EXCLUDE REGEX "^\\$<|^-")
    list(REMOVE_DUPLICATES links)
    set(sources "")
    get_target_property(items ${t} SOURCES)
    if(items)
      foreach(s ${items})
        if(NOT IS_ABSOLUTE ${s})
          set(s ${dir}/${s})
        else()
          file(RELATIVE_PATH s ${PROJECT_SOURCE_DIR} ${s})
        endif()
        list(APPEND sources ${s})
      endforeach()
    endif()
    string(APPEND text "set(ORVO_TARGET_${t}_TYPE \"${type}\")\n"
      "set(ORVO_TARGET_${t}_DIR \"${dir}\")\n"
      "set(ORVO_TARGET_${t}_LINKS \"${links}\")\n"
      "set(ORVO_TARGET_${t}_SOURCES \"${sources}\")\n")
    list(APPEND listed ${t})
  endforeach()
  string(APPEND text "set(ORVO_TARGETS \"${listed}\")\n")
  file(WRITE ${file} "${text}")
endfunction()
