# The layers of the code, checked twice: over the build's target graph (what
# links what, written at configure time by orvo_write_target_graph) and over
# the includes of the source tree. Fails with one line per broken rule.
#   cmake -DSOURCE_DIR=<tree> -DGRAPH=<build>/orvo-target-graph.cmake -P check-layering.cmake
cmake_minimum_required(VERSION 3.25)

# --- the arrows ---
# Every library and program of the product has a row: "target regex : the
# targets it may link directly". A new target needs a row here.
set(arrows
  "orvo-platform-base :"
  "orvo-platform-sockets :"
  "orvo-platform : orvo-platform-base orvo-platform-sockets"
  "orvo-platform-desktop : orvo-platform"
  "orvo-platform-dns : orvo-platform"
  "orvo-platform-models : orvo-platform-dns orvo-platform"
  "orvo-scm : orvo-platform-models orvo-platform"
  "orvo-common : orvo-platform"
  "orvo-wg-engine : orvo-platform-base"
  "orvo-wg-offloads : orvo-platform-sockets"
  "orvo-service-core : orvo-common orvo-platform"
  "orvo-service-net : orvo-common orvo-platform-models orvo-platform"
  "orvo-service-wg : orvo-wg-engine orvo-wg-offloads orvo-service-core orvo-service-net orvo-common orvo-platform"
  "orvo-service-xray : orvo-service-core orvo-service-net orvo-common orvo-platform-models orvo-platform"
  "orvo-service-backends : orvo-service-xray orvo-service-wg orvo-service-core orvo-service-net orvo-common orvo-platform-models orvo-platform"
  "orvo-tun2socks-core : orvo-platform-sockets"
  "orvo-tun2socks : orvo-tun2socks-core orvo-platform-sockets"
  # The server for users' own servers: the engine, the offloads and the Qt-free
  # sockets only, since its source is carried to servers and built there.
  "orvo-owg-server-core : orvo-wg-engine orvo-wg-offloads orvo-platform-sockets"
  "orvo-owg-server : orvo-owg-server-core"
  "orvo-xrayhost-core : orvo-common orvo-platform"
  "orvo-xrayhost : orvo-xrayhost-core orvo-service-xray orvo-service-core orvo-common orvo-platform"
  "orvo-service : orvo-service-backends orvo-service-xray orvo-service-wg orvo-service-net orvo-service-core orvo-common orvo-platform-models orvo-platform"
  "orvo-gui|orvo-gui-window : orvo-gui-.* orvo-common orvo-platform-desktop orvo-platform"
)

# The interface's order, lowest first: a library links only libraries of lower
# levels (and the outside ones below); a subsystem's pages library links its
# own library too. Equal levels never link each other, so no cycle can form.
set(gui_levels "base" "widgets" "profiles|shell" "connection|monitoring|provisioning" "settings" "bridge")
set(gui_outside "orvo-common orvo-platform-desktop orvo-platform")
set(gui_below "")
foreach(level ${gui_levels})
  string(REPLACE "|" ";" names "${level}")
  foreach(name ${names})
    set(outside "${gui_outside}")
    if(name STREQUAL "shell")
      string(APPEND outside " orvo-platform-models") # asks the service manager about the service
    endif()
    set(below "")
    if(gui_below)
      set(below "orvo-gui-(${gui_below})(-pages)?")
    endif()
    list(APPEND arrows "orvo-gui-${name} : ${below} ${outside}")
    list(APPEND arrows "orvo-gui-${name}-pages : orvo-gui-${name} ${below} ${outside}")
    # A section: its subsystem's glue, on its own library and pages; other
    # sections only through the ports it is given.
    list(APPEND arrows "orvo-gui-${name}-section : orvo-gui-${name}-pages orvo-gui-${name} ${below} ${outside}")
  endforeach()
  if(gui_below)
    string(APPEND gui_below "|${level}")
  else()
    set(gui_below "${level}")
  endif()
endforeach()

# What a target never reaches, however indirectly (other targets or outside
# libraries): "target regex : forbidden regexes".
set(never
  "orvo-platform-base|orvo-platform-sockets|orvo-wg-engine|orvo-wg-offloads|orvo-tun2socks.*|orvo-owg-server|orvo-owg-server-core : Qt6::.*"
  "orvo-common : Qt6::Gui Qt6::Widgets"
  # Widgets only in widgets, the pages libraries and the app.
  "orvo-gui-(base|profiles|shell|connection|monitoring|provisioning|settings|bridge) : Qt6::Widgets orvo-gui-widgets orvo-gui-.*-pages"
  "orvo-gui.* : orvo-service.* orvo-scm"
  "orvo-platform-models|orvo-platform-dns|orvo-scm|orvo-service.*|orvo-tun2socks.*|orvo-xrayhost.* : Qt6::Gui Qt6::Widgets Qt6::DBus orvo-gui.*"
  "bench-.* : orvo-test-support Qt6::Test"
)
# Folders of tests and benchmarks, free to link the product (benchmarks within `never`).
set(free_folders "^(tests|bench)(/|$)")

# --- the includes ---
# Operating-system headers (networking, services, security, process control):
# only platform/ includes them. Tests and benchmarks may too (namespaces,
# reference libraries), so tests/ and bench/ are not scanned for these.
set(os_headers
  "unistd\\.h" "fcntl\\.h" "sys/.*" "csignal" "signal\\.h" "poll\\.h" "pwd\\.h" "grp\\.h"
  "dlfcn\\.h" "execinfo\\.h" "ucontext\\.h" "sched\\.h" "pthread\\.h" "spawn\\.h" "syslog\\.h"
  "termios\\.h" "dirent\\.h" "semaphore\\.h" "mqueue\\.h" "link\\.h" "elf\\.h" "netdb\\.h"
  "ifaddrs\\.h" "netinet/.*" "arpa/.*" "net/.*" "linux/.*" "asm/.*" "libmnl/.*" "nftables/.*"
  "acl/.*" "sodium.*" "openssl/.*" "systemd/.*" "dbus/.*")
list(JOIN os_headers "|" os_pattern)
set(os_pattern "^(${os_pattern})$")
# Folder rules: "includer regex : include regexes it never uses" (quoted includes).
set(folder_rules
  "^common/ : ^service/ ^gui/"
  "^platform/ : ^common/ ^service/ ^gui/"
  "^service/ : ^gui/"
  "^service/core/ : ^service/(net|wg|backends|app)/"
  "^service/owg-server/ : ^service/(core|net|backends|app|xrayhost|tun2socks)/ ^service/wg/[^/]+$"
  "^gui/ : ^service/"
)
# Targets that build without Qt: their files include no Qt header.
set(qt_free_targets orvo-platform-base orvo-platform-sockets orvo-wg-engine orvo-wg-offloads orvo-tun2socks-core orvo-tun2socks
  orvo-owg-server-core orvo-owg-server)
set(qt_free_folders "^service/wg/engine/|^service/wg/offloads/|^service/owg-server/")
# The interface's main window: only gui/app and the glue files main-window-*.cpp include it.
set(main_window_header "(^|/)mainwindow\\.h$")
set(main_window_glue "^gui/app/|^gui/.*/main-window-[a-z0-9-]+\\.cpp$")

# ---------------------------------------------------------------------------

if(NOT SOURCE_DIR OR NOT GRAPH)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<tree> -DGRAPH=<target graph> -P check-layering.cmake")
endif()
include(${GRAPH})
set(bad "")

# "a : b c" -> left regex in ${prefix}_left, right list in ${prefix}_right.
macro(split_row row prefix)
  string(FIND "${row}" ":" colon)
  string(SUBSTRING "${row}" 0 ${colon} ${prefix}_left)
  math(EXPR colon "${colon} + 1")
  string(SUBSTRING "${row}" ${colon} -1 ${prefix}_right)
  string(STRIP "${${prefix}_left}" ${prefix}_left)
  string(STRIP "${${prefix}_right}" ${prefix}_right)
  separate_arguments(${prefix}_right UNIX_COMMAND "${${prefix}_right}")
endmacro()

function(matches_any value regexes out)
  set(hit FALSE)
  foreach(r ${regexes})
    if(value MATCHES "^(${r})$")
      set(hit TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${hit} PARENT_SCOPE)
endfunction()

# Every target and outside library that `target` links, directly or not.
function(reach target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    foreach(l ${ORVO_TARGET_${t}_LINKS})
      if(NOT l IN_LIST seen)
        list(APPEND seen ${l})
        if(l IN_LIST ORVO_TARGETS)
          list(APPEND queue ${l})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# --- the target graph ---
set(product_targets "")
foreach(t ${ORVO_TARGETS})
  if(NOT ORVO_TARGET_${t}_DIR MATCHES "${free_folders}")
    list(APPEND product_targets ${t})
  endif()
endforeach()

foreach(t ${product_targets})
  set(row_found FALSE)
  foreach(row ${arrows})
    split_row("${row}" a)
    if(t MATCHES "^(${a_left})$")
      set(row_found TRUE)
      foreach(l ${ORVO_TARGET_${t}_LINKS})
        if(l IN_LIST ORVO_TARGETS)
          matches_any(${l} "${a_right}" ok)
          if(NOT ok)
            list(APPEND bad "target ${t} links ${l}, which is not below it")
          endif()
        endif()
      endforeach()
      break()
    endif()
  endforeach()
  if(NOT row_found)
    list(APPEND bad "target ${t} (${ORVO_TARGET_${t}_DIR}) has no row in the layering table of tests/check-layering.cmake")
  endif()
endforeach()

foreach(t ${product_targets})
  reach(${t} reached)
  if(t IN_LIST reached)
    list(APPEND bad "target ${t} is in a cycle of links")
  endif()
endforeach()

foreach(t ${ORVO_TARGETS})
  foreach(row ${never})
    split_row("${row}" n)
    if(t MATCHES "^(${n_left})$")
      reach(${t} reached)
      foreach(l ${reached})
        matches_any(${l} "${n_right}" hit)
        if(hit)
          list(APPEND bad "target ${t} reaches ${l}")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

# --- who owns a file: the target listing it, else the one listing its .cpp,
# else the product target with the most sources in its folder ---
foreach(t ${product_targets})
  foreach(s ${ORVO_TARGET_${t}_SOURCES})
    set(owner_${s} ${t})
    get_filename_component(d ${s} DIRECTORY)
    if(NOT DEFINED count_${d}_${t})
      set(count_${d}_${t} 0)
    endif()
    math(EXPR count_${d}_${t} "${count_${d}_${t}} + 1")
    if(NOT DEFINED best_count_${d})
      set(best_count_${d} 0)
    endif()
    if(count_${d}_${t} GREATER best_count_${d})
      set(best_${d} ${t})
      set(best_count_${d} ${count_${d}_${t}})
    endif()
  endforeach()
endforeach()

function(owner_of file out)
  string(REGEX REPLACE "\\.h$" ".cpp" stem_cpp "${file}")
  get_filename_component(d "${file}" DIRECTORY)
  if(DEFINED owner_${file})
    set(${out} ${owner_${file}} PARENT_SCOPE)
  elseif(DEFINED owner_${stem_cpp})
    set(${out} ${owner_${stem_cpp}} PARENT_SCOPE)
  elseif(DEFINED best_${d})
    set(${out} ${best_${d}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# --- the includes of every product folder ---
file(GLOB top RELATIVE ${SOURCE_DIR} LIST_DIRECTORIES true ${SOURCE_DIR}/*)
set(files "")
foreach(d ${top})
  if(IS_DIRECTORY ${SOURCE_DIR}/${d} AND NOT d MATCHES "^(tests|bench|build.*|\\..*)$")
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${d}/*.cpp ${SOURCE_DIR}/${d}/*.h)
    list(APPEND files ${found})
  endif()
endforeach()
list(SORT files)

foreach(f ${files})
  owner_of(${f} f_owner)
  set(f_reach "")
  if(f_owner)
    reach(${f_owner} f_reach)
  endif()
  set(qt_free FALSE)
  if(f MATCHES "${qt_free_folders}" OR (f_owner AND f_owner IN_LIST qt_free_targets))
    set(qt_free TRUE)
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "<([^>]+)>")
      set(header ${CMAKE_MATCH_1})
      if(header MATCHES "${os_pattern}" AND NOT f MATCHES "^platform/")
        list(APPEND bad "${f}: <${header}> is an operating-system header: only platform/ includes it")
      endif()
      if(qt_free AND header MATCHES "^Q")
        list(APPEND bad "${f}: <${header}>: this code builds without Qt")
      endif()
      continue()
    endif()
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    foreach(rule ${folder_rules})
      split_row("${rule}" r)
      if(f MATCHES "${r_left}")
        foreach(forbidden ${r_right})
          if(header MATCHES "${forbidden}")
            list(APPEND bad "${f}: \"${header}\" crosses the layers (${r_left} never includes ${forbidden})")
          endif()
        endforeach()
      endif()
    endforeach()
    if(header MATCHES "${main_window_header}" AND f MATCHES "^gui/" AND NOT f MATCHES "${main_window_glue}")
      list(APPEND bad "${f}: \"${header}\": only gui/app and main-window-*.cpp glue include the main window")
    endif()
    owner_of(${header} h_owner)
    if(f_owner AND h_owner AND NOT h_owner STREQUAL f_owner AND NOT h_owner IN_LIST f_reach)
      list(APPEND bad "${f}: \"${header}\" belongs to ${h_owner}, which ${f_owner} does not link")
    endif()
  endforeach()
endforeach()

if(bad)
  list(REMOVE_DUPLICATES bad)
  list(LENGTH bad count)
  foreach(line ${bad})
    message("${line}") # one unwrapped line each, for people and for the fixture test
  endforeach()
  message(FATAL_ERROR "${count} layering rules broken")
endif()
