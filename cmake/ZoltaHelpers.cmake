# zolta_stamp_version(target): writes the project's four-part version into an ELF
# note (".note.zolta.version", owner "Zolta", type 1, four 32-bit numbers) of the executable.
function(zolta_stamp_version target)
  string(REPLACE "." ";" parts "${ZOLTA_VERSION}")
  list(GET parts 0 V1)
  list(GET parts 1 V2)
  list(GET parts 2 V3)
  list(GET parts 3 V4)
  set(src ${CMAKE_BINARY_DIR}/version_note_${target}.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/version_note.c.in ${src} @ONLY)
  target_sources(${target} PRIVATE ${src})
endfunction()

# zolta_add_gtest(name label SOURCES ... LIBS ... [OWN_MAIN]): one GoogleTest program under
# CTest, labelled by its folder. OWN_MAIN: the sources bring main() (a Qt application, say).
function(zolta_add_gtest name label)
  cmake_parse_arguments(T "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT T_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Listed when ctest runs, so programs that open a Qt application list under its headless setup.
  gtest_discover_tests(${name} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()
