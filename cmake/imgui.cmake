# Dear ImGui 1.92.x, unpacked into .deps/imgui-<version>/ by
# scripts/install.d/imgui.sh (run by scripts/install-deps, or from here when
# missing). Which 1.92.x that is depends on what Debian offered: take the
# newest folder there. Third-party code: built without our warning flags.

function(kerno_find_imgui result)
  file(GLOB candidates LIST_DIRECTORIES true "${PROJECT_SOURCE_DIR}/.deps/imgui-1.92*")
  set(found "")
  foreach(candidate IN LISTS candidates)
    if(EXISTS "${candidate}/.unpacked" AND EXISTS "${candidate}/imgui.cpp")
      list(APPEND found "${candidate}")
    endif()
  endforeach()
  list(SORT found COMPARE NATURAL ORDER DESCENDING)
  list(GET found 0 newest)
  set(${result} "${newest}" PARENT_SCOPE)
endfunction()

unset(KERNO_IMGUI_DIR CACHE)  # older trees cached the 1.90 folder here
file(GLOB kerno_imgui_candidates "${PROJECT_SOURCE_DIR}/.deps/imgui-1.92*/.unpacked")
if(NOT kerno_imgui_candidates)
  message(STATUS "Dear ImGui 1.92 missing: fetching it with scripts/install.d/imgui.sh")
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/install.d/imgui.sh" RESULT_VARIABLE imgui_fetch_result)
  file(GLOB kerno_imgui_candidates "${PROJECT_SOURCE_DIR}/.deps/imgui-1.92*/.unpacked")
  if(NOT imgui_fetch_result EQUAL 0 OR NOT kerno_imgui_candidates)
    message(FATAL_ERROR "Dear ImGui 1.92 is not in ${PROJECT_SOURCE_DIR}/.deps and could not be fetched: run scripts/install-deps")
  endif()
endif()
kerno_find_imgui(KERNO_IMGUI_DIR)
# Re-run this step when the install script unpacks another version.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KERNO_IMGUI_DIR}/.unpacked")

file(STRINGS "${KERNO_IMGUI_DIR}/imgui.h" kerno_imgui_version_line REGEX "^#define IMGUI_VERSION_NUM ")
string(REGEX MATCH "[0-9]+" KERNO_IMGUI_VERSION_NUM "${kerno_imgui_version_line}")
if(KERNO_IMGUI_VERSION_NUM LESS 19200 OR KERNO_IMGUI_VERSION_NUM GREATER_EQUAL 19300)
  message(FATAL_ERROR "${KERNO_IMGUI_DIR} holds Dear ImGui ${KERNO_IMGUI_VERSION_NUM}, not 1.92: remove it and run scripts/install-deps")
endif()
message(STATUS "Dear ImGui ${KERNO_IMGUI_VERSION_NUM} from ${KERNO_IMGUI_DIR}")

pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)

add_library(imgui STATIC
  ${KERNO_IMGUI_DIR}/imgui.cpp
  ${KERNO_IMGUI_DIR}/imgui_draw.cpp
  ${KERNO_IMGUI_DIR}/imgui_tables.cpp
  ${KERNO_IMGUI_DIR}/imgui_widgets.cpp
  ${KERNO_IMGUI_DIR}/misc/freetype/imgui_freetype.cpp
  ${KERNO_IMGUI_DIR}/backends/imgui_impl_glfw.cpp
  ${KERNO_IMGUI_DIR}/backends/imgui_impl_opengl3.cpp
)
target_include_directories(imgui SYSTEM PUBLIC
  ${KERNO_IMGUI_DIR}
  ${KERNO_IMGUI_DIR}/backends
  ${KERNO_IMGUI_DIR}/misc/freetype
  ${PROJECT_SOURCE_DIR}/cmake/imgui
)
target_compile_definitions(imgui PUBLIC IMGUI_USER_CONFIG="kerno_imconfig.h")
if(KERNO_TESTS)
  target_compile_definitions(imgui PUBLIC KERNO_IMGUI_CHECKS)
endif()
target_link_libraries(imgui PUBLIC PkgConfig::FREETYPE PkgConfig::GLFW ${CMAKE_DL_LIBS})
