# The libraries the built program loads at its start: those that only some commands need are
# loaded when first used (the zip library with its cryptography and bzip2 libraries for
# word-processor documents, unixODBC for relational sources, Qt Help with Qt SQL for the help
# window), so the program must not need them to start.
#   cmake -DPROGRAM=<quorvanta> -P this
cmake_minimum_required(VERSION 3.25)

find_program(LDD ldd REQUIRED)
execute_process(COMMAND "${LDD}" "${PROGRAM}" OUTPUT_VARIABLE loaded RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status})")
endif()
set(failures 0)
foreach(name libzip libodbc libQt6Help libQt6Sql)
  if(loaded MATCHES "(^|[\n\t /])${name}\\.so")
    message(SEND_ERROR "The program loads ${name} at its start")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures EQUAL 0)
  message(STATUS "The program starts without the libraries loaded on first use")
endif()
