# Warnings for our own targets only; third-party code is compiled without them.
function(kerno_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wno-missing-field-initializers)
  if(KERNO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
