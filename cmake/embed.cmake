# kerno_embed_file(<target> <function> <file>): compiles the bytes of <file>
# into <target>, readable as kerno::assets::<function>() (declared in
# src/gui/theme/assets.hpp). The source is generated at build time, so a file made
# by the build (the rasterised brand images) works like an installed one.
#
# The bytes go into string literals of 32 bytes a line: compilers read those far
# faster than a brace list of numbers (a 3 MB font: under a second).
set(KERNO_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(kerno_embed_file target function file)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${function}.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DEMBED_INPUT=${file} -DEMBED_OUTPUT=${output} -DEMBED_FUNCTION=${function}
            -P "${KERNO_EMBED_SCRIPT}"
    DEPENDS "${file}" "${KERNO_EMBED_SCRIPT}"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED EMBED_INPUT)
  file(READ "${EMBED_INPUT}" hex HEX)
  file(SIZE "${EMBED_INPUT}" size)
  string(REPEAT "[0-9a-f][0-9a-f]" 32 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" hex "${hex}")
  string(REPLACE "\n" "\"\n\"" hex "${hex}")
  file(WRITE "${EMBED_OUTPUT}.tmp"
    "// Generated from ${EMBED_INPUT}; do not edit.\n"
    "#include \"theme/assets.hpp\"\n\n"
    "namespace kerno::assets {\n"
    "namespace {\n"
    "alignas(16) const char bytes[] =\n\"${hex}\";\n"
    "}\n\n"
    "std::span<const unsigned char> ${EMBED_FUNCTION}() {\n"
    "  static_assert(sizeof(bytes) == ${size} + 1);\n"
    "  return {reinterpret_cast<const unsigned char*>(bytes), ${size}};\n"
    "}\n"
    "}  // namespace kerno::assets\n")
  file(RENAME "${EMBED_OUTPUT}.tmp" "${EMBED_OUTPUT}")
endif()
