# The Windows program, cross-compiled with mingw-w64 (see mingw-w64-x86_64.cmake): marrowen.exe,
# linked statically so that it needs only the system's own DLLs. Its tests run under wine when
# a GoogleTest for Windows can be had (one installed for the cross compiler, or Debian's
# googletest sources built here); without one only the program is built.

file(GLOB MARROWEN_WINDOWS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/windows/*.cpp)
list(FILTER MARROWEN_WINDOWS_SOURCES EXCLUDE REGEX "/main\\.cpp$")

add_library(marrowen_windows STATIC ${MARROWEN_WINDOWS_SOURCES})
target_link_libraries(marrowen_windows PUBLIC marrowen_core)
# Windows 10's console is the oldest that takes ANSI escapes.
target_compile_definitions(marrowen_windows PUBLIC _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN
                                                   NOMINMAX UNICODE _UNICODE)

add_executable(marrowen ${CMAKE_SOURCE_DIR}/src/windows/main.cpp)
target_link_libraries(marrowen PRIVATE marrowen_windows)
target_link_options(marrowen PRIVATE -static)
set_target_properties(marrowen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(NOT MARROWEN_TESTS)
  return()
endif()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(MARROWEN_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH
      "GoogleTest sources to build for the Windows tests")
  if(EXISTS ${MARROWEN_GOOGLETEST_SOURCES}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${MARROWEN_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest
                     EXCLUDE_FROM_ALL SYSTEM)
    # Warnings in GoogleTest's own code are not this project's to fix.
    foreach(library gtest gtest_main gmock gmock_main)
      target_compile_options(${library} PRIVATE -w)
    endforeach()
  endif()
endif()
if(NOT TARGET GTest::gtest)
  message(STATUS "No GoogleTest for Windows: the Windows tests are not built")
  return()
endif()

# The tests that need no POSIX process, terminal or system call, with the Windows process runner
# in place of the POSIX one, and the tests of the Windows front end. A test file that includes a
# header of POSIX or of the POSIX front end is left out unless it guards those parts itself (it
# names _WIN32), so that no list of files is kept here.
file(GLOB_RECURSE marrowen_candidates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
list(JOIN MARROWEN_FRONT_ENDS "|" marrowen_front_end_folders)
list(FILTER marrowen_candidates EXCLUDE REGEX "/tests/(${marrowen_front_end_folders}|install)/")
file(GLOB MARROWEN_WINDOWS_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(FILTER MARROWEN_WINDOWS_TEST_SOURCES EXCLUDE REGEX "/run_program\\.cpp$")
foreach(source ${marrowen_candidates})
  file(STRINGS ${source} posix_includes
       REGEX "^#include (<(unistd|poll|pty|termios|signal|fcntl|spawn|getopt|dirent|sys/)|\"posix/)")
  # A file that names _WIN32 keeps its POSIX parts out of the Windows build itself.
  file(STRINGS ${source} windows_guards REGEX "_WIN32")
  if(NOT posix_includes OR windows_guards)
    list(APPEND MARROWEN_WINDOWS_TEST_SOURCES ${source})
  endif()
endforeach()
file(GLOB MARROWEN_WINE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)

add_executable(marrowen_tests ${MARROWEN_WINDOWS_TEST_SOURCES} ${MARROWEN_WINE_TEST_SOURCES})
target_include_directories(marrowen_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(marrowen_tests PRIVATE marrowen_windows GTest::gtest GTest::gtest_main
                                             GTest::gmock)
target_link_options(marrowen_tests PRIVATE -static)
# g++ 12 at -O2 and above warns falsely of overlapping copies in std::string appends (GCC bug
# 105329); the tests append strings freely.
target_compile_options(marrowen_tests PRIVATE -Wno-restrict)
# The tests run under wine, which sees this machine's files on drive Z:.
string(REPLACE "/" "\\\\" marrowen_exe "Z:${CMAKE_BINARY_DIR}/marrowen.exe")
string(REPLACE "/" "\\\\" marrowen_source "Z:${CMAKE_SOURCE_DIR}")
target_compile_definitions(marrowen_tests PRIVATE MARROWEN_BINARY="${marrowen_exe}"
                                                  MARROWEN_SOURCE_DIR="${marrowen_source}")
add_dependencies(marrowen_tests marrowen)
set_target_properties(marrowen_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

enable_testing()
set(MARROWEN_WINE_RUN ${CMAKE_SOURCE_DIR}/tests/windows/wine-run)
# One run of wine for every unit test: a start of wine for each would cost minutes.
add_test(NAME windows.unit COMMAND ${MARROWEN_WINE_RUN} $<TARGET_FILE:marrowen_tests>)
set_tests_properties(windows.unit PROPERTIES TIMEOUT 600)

find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(STATUS "No python3: the golden games are not replayed under wine")
  return()
endif()
file(GLOB MARROWEN_GOLDEN_GAMES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/golden/*.in)
foreach(game ${MARROWEN_GOLDEN_GAMES})
  get_filename_component(name ${game} NAME_WE)
  add_test(NAME windows.golden.${name}
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/golden/replay.py
                   --wrapper ${MARROWEN_WINE_RUN} --binary $<TARGET_FILE:marrowen> ${name})
endforeach()
# The recorded agent session through the Windows program's --agent.
add_test(NAME windows.golden.agent.session
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/golden/replay.py
                 --wrapper ${MARROWEN_WINE_RUN} --binary $<TARGET_FILE:marrowen> agent/session)
