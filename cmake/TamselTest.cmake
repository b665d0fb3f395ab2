# SPDX-License-Identifier: MIT
# tamsel_add_test(<area> <name> [X11 | DUALHEAD | WAYLAND | OWN_X11] [LIBS ...])
# Builds tests/<area>/tst_<name>.cpp against the light test support (tamsel_testsupport: Qt
# Test and the Qt-only helpers) and the libraries named after LIBS, and nothing else: name the
# folders' libraries the test uses (tamsel_pet, tamsel_platform_fake, ...; what they link
# publicly comes along) and, for the heavier helpers, tamsel_fakeapp, tamsel_testsupport_x11 or
# tamsel_testsupport_e2e (tests/support/CMakeLists.txt). Registers it with CTest in a
# private HOME and XDG folders, an English locale and the offscreen platform. X11 tests run
# on the real xcb platform, under the Xvfb session that scripts/run-tests starts; DUALHEAD
# tests on an X server of their own with two monitors (scripts/with-dualhead); WAYLAND tests
# start a headless compositor of their own (tests/support/waylandsession.h); OWN_X11 tests
# start X servers of their own and share nothing with the session's display, so they are
# labelled x11 but run beside the others.
function(tamsel_add_test area name)
  cmake_parse_arguments(ARG "X11;DUALHEAD;WAYLAND;OWN_X11" "" "LIBS" ${ARGN})
  set(wrapper)
  if(ARG_DUALHEAD)
    set(ARG_X11 ON)
    set(wrapper ${CMAKE_SOURCE_DIR}/scripts/with-dualhead)
  endif()
  set(target tst_${area}_${name})
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/tst_${name}.cpp)
  target_link_libraries(${target} PRIVATE tamsel_testsupport Qt6::Test tamsel_warnings
    ${ARG_LIBS})
  add_dependencies(${target} tamsel_assets)
  set(home ${CMAKE_BINARY_DIR}/test-home/${target})
  add_test(NAME ${area}/${name} COMMAND ${CMAKE_COMMAND} -E env
    HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
    XDG_CACHE_HOME=${home}/.cache XDG_STATE_HOME=${home}/.local/state
    XDG_RUNTIME_DIR=${home}/run CODEX_HOME=${home}/.codex
    LANG=en_US.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
    TAMSEL_RESOURCES=${TAMSEL_BUILD_RESOURCES_DIR}
    $<IF:$<BOOL:${ARG_X11}>,QT_QPA_PLATFORM=xcb,QT_QPA_PLATFORM=offscreen>
    ${CMAKE_SOURCE_DIR}/cmake/fresh-home ${home} ${wrapper} $<TARGET_FILE:${target}>)
  if(ARG_WAYLAND)
    set_tests_properties(${area}/${name} PROPERTIES LABELS "wayland")
  elseif(ARG_OWN_X11)
    set_tests_properties(${area}/${name} PROPERTIES LABELS "x11")
  elseif(ARG_X11)
    set_tests_properties(${area}/${name} PROPERTIES LABELS "x11" RESOURCE_LOCK xdisplay)
  else()
    set_tests_properties(${area}/${name} PROPERTIES LABELS "unit")
  endif()
  set_tests_properties(${area}/${name} PROPERTIES TIMEOUT 300)
endfunction()
