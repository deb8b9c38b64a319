# The Windows build's settings and dependencies: header-only fmt and nlohmann-json, GoogleTest from source.

# Windows 7 is the oldest system the host still runs on (the NLS *Ex functions need Vista).
# Lean headers keep windows.h's macros away from names like ERROR or min/max in our code.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE NOMINMAX
                        WIN32_LEAN_AND_MEAN)
# A smaller DLL for the package: every function and datum in a section of its own, so that the
# linker drops what nothing reaches, and no symbols; they stay in the Linux build for debugging.
# Optimised for size: the work that takes time (hashing, TLS, HTTP) is done by the system's own
# libraries, and the plugin's code (dialogs, reading answers) does not need -O3's larger code.
string(REGEX REPLACE "-O[0-9s]" "-Os" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
string(REGEX REPLACE "-O[0-9s]" "-Os" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(APPEND CMAKE_C_FLAGS_RELEASE " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_CXX_FLAGS_RELEASE " -ffunction-sections -fdata-sections")
string(APPEND CMAKE_MODULE_LINKER_FLAGS_RELEASE " -s -Wl,--gc-sections")
string(APPEND CMAKE_SHARED_LINKER_FLAGS_RELEASE " -s -Wl,--gc-sections")
string(APPEND CMAKE_EXE_LINKER_FLAGS_RELEASE " -s -Wl,--gc-sections")

# The cross compiler must not see the Linux include tree (its libc headers would win over
# mingw's), so a folder in the build tree links to just these two packages' headers.
set(VT_WIN_INCLUDE_DIR ${CMAKE_BINARY_DIR}/win-include)
file(MAKE_DIRECTORY ${VT_WIN_INCLUDE_DIR})
foreach(package fmt nlohmann)
  if(NOT EXISTS /usr/include/${package})
    message(FATAL_ERROR "/usr/include/${package} is missing: install libfmt-dev and nlohmann-json3-dev")
  endif()
  file(CREATE_LINK /usr/include/${package} ${VT_WIN_INCLUDE_DIR}/${package} SYMBOLIC)
endforeach()

# The formats never ask for the locale's digit grouping, so fmt is kept from std::locale, which
# would bring the static C++ library's locale and stream facets into the DLL.
add_library(fmt::fmt-header-only INTERFACE IMPORTED)
set_target_properties(fmt::fmt-header-only PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VT_WIN_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS "FMT_HEADER_ONLY=1;FMT_STATIC_THOUSANDS_SEPARATOR=','")
add_library(fmt::fmt ALIAS fmt::fmt-header-only)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${VT_WIN_INCLUDE_DIR})

# GoogleTest for the test programs that run under Wine, built from Debian's sources.
set(VT_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(EXISTS ${VT_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Its CMakeLists defines the GTest:: names as the Linux package does.
  add_subdirectory(${VT_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  message(WARNING "GoogleTest sources not found at ${VT_GTEST_SOURCE_DIR}: no Windows tests")
endif()
