# Dear ImGui 1.90.1, unpacked into .deps/ by scripts/install.d/imgui.sh (run by
# scripts/install-deps). Third-party code: built without our warning flags.
set(KERNO_IMGUI_DIR "${PROJECT_SOURCE_DIR}/.deps/imgui-1.90.1" CACHE PATH "Dear ImGui 1.90.1 source folder")

if(NOT EXISTS "${KERNO_IMGUI_DIR}/imgui.cpp")
  message(STATUS "Dear ImGui missing: fetching it with scripts/install.d/imgui.sh")
  execute_process(COMMAND bash "${PROJECT_SOURCE_DIR}/scripts/install.d/imgui.sh" RESULT_VARIABLE imgui_fetch_result)
  if(NOT imgui_fetch_result EQUAL 0 OR NOT EXISTS "${KERNO_IMGUI_DIR}/imgui.cpp")
    message(FATAL_ERROR "Dear ImGui 1.90.1 not found in ${KERNO_IMGUI_DIR}: run scripts/install-deps")
  endif()
endif()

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
target_link_libraries(imgui PUBLIC PkgConfig::FREETYPE PkgConfig::GLFW ${CMAKE_DL_LIBS})
