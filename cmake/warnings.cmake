# Warnings for our own targets only; third-party code is compiled without them.
function(kerno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
  if(KERNO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
