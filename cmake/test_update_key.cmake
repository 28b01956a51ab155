# Test trees (KERNO_TEST_REPORT) given no update key trust a key pair made for
# this build tree alone: the end-to-end tests sign their installers with its
# private half, which never leaves the build folder. Release trees never get
# here, and no key is kept in the sources.
if(KERNO_TEST_REPORT AND KERNO_UPDATE_PUBLIC_KEY STREQUAL "")
  find_program(KERNO_OPENSSL openssl REQUIRED)
  set(KERNO_TEST_UPDATE_KEY_FILE ${CMAKE_BINARY_DIR}/update-test-key.pem)
  set(key_der ${CMAKE_BINARY_DIR}/update-test-key.pub.der)
  if(NOT EXISTS ${KERNO_TEST_UPDATE_KEY_FILE})
    execute_process(COMMAND ${KERNO_OPENSSL} genpkey -algorithm ed25519 -out ${KERNO_TEST_UPDATE_KEY_FILE}
                    RESULT_VARIABLE key_made ERROR_QUIET)
    if(NOT key_made EQUAL 0)
      message(FATAL_ERROR "openssl could not make the test update key")
    endif()
  endif()
  execute_process(COMMAND ${KERNO_OPENSSL} pkey -in ${KERNO_TEST_UPDATE_KEY_FILE} -pubout -outform DER
                  OUTPUT_FILE ${key_der} RESULT_VARIABLE key_read ERROR_QUIET)
  if(NOT key_read EQUAL 0)
    message(FATAL_ERROR "openssl could not read the test update key")
  endif()
  # The raw 32-byte key closes the 44-byte DER form.
  file(READ ${key_der} KERNO_UPDATE_PUBLIC_KEY OFFSET 12 LIMIT 32 HEX)
endif()
