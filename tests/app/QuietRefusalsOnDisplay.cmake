# Runs the built program with quiet command lines that it refuses, on the X display the caller
# set up (under_window_manager.sh), each on a fresh settings folder of its own, and checks that
# the error output says why as well as the exit code: on a desktop a window with the reason
# would vanish with the program.
#   cmake -DPROGRAM=<quorvanta> -DWORK=<scratch folder> -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# refused(<name> <expected code> <reason pattern> <arguments...>)
function(refused name expected reason)
  set(config "${WORK}/${name}")
  file(REMOVE_RECURSE "${config}")
  file(MAKE_DIRECTORY "${config}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "QUORVANTA_CONFIG_DIR=${config}" "TMPDIR=${config}" XDG_RUNTIME_DIR=
            DBUS_SESSION_BUS_ADDRESS=disabled:
            "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${config}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    OUTPUT_QUIET
    TIMEOUT 120)
  math(EXPR low "${expected} % 256")
  if(NOT status STREQUAL "${low}" OR NOT errors MATCHES "Exit code ${expected}")
    message(SEND_ERROR "${name}: exit status '${status}', expected ${low} (code ${expected})\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
  if(NOT errors MATCHES "${reason}")
    message(SEND_ERROR "${name}: the error output does not say why (\"${reason}\"):\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
endfunction()

refused(missing_document 1001 "Command line parameter not correct.*File: [^\n]*/missing_document/missing.rd does not exist."
        /Q missing.rd)
refused(unparsable 1007 "Command line parameter not correct" /Q /Z)
refused(missing_insert 1001 "File: [^\n]*/missing_insert/missing.rd does not exist." /Q /I=missing.rd)
refused(missing_batch 1004 "Batch: NoSuch does not exist." /Q /B=NoSuch)

if(failures)
  message(FATAL_ERROR "quiet refusals on a display failed")
endif()
