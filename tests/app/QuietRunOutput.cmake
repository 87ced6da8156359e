# Runs the built program as scripts run it, each run on a fresh settings and temporary folder of
# its own, and checks what it leaves: a quiet run's error output holds the program's own messages
# only (the toolkit's warnings, such as the missing runtime folder, go to the trace log), and
# neither a quiet run nor a run ended by SIGTERM, SIGINT or SIGHUP leaves a trace log of nothing
# but the toolkit's lines or an empty folder of its own behind. Headless by default; with
# -DON_DISPLAY=1 on the X display the caller set up (under_window_manager.sh).
#   cmake -DPROGRAM=<quorvanta> -DSCANS=<folder of instrument files> -DWORK=<scratch folder> [-DON_DISPLAY=1] -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(ON_DISPLAY)
  set(platform QT_QPA_PLATFORM=xcb)
else()
  set(platform QT_QPA_PLATFORM=offscreen)
endif()
# What the toolkit writes on its own (none of it is the program's).
set(toolkit_noise "QStandardPaths|propagateSizeHints|This plugin|qt\\.[a-z]|QXcb|XDG_RUNTIME_DIR")

# fresh(<name>): a fresh settings folder, also the working and the temporary folder.
function(fresh name)
  set(config "${WORK}/${name}")
  file(REMOVE_RECURSE "${config}")
  file(MAKE_DIRECTORY "${config}")
  file(COPY "${SCANS}/CORUNDUM.RD" DESTINATION "${config}")
endfunction()

# left_behind(<name> <variable>): what the runs left in the user's folder of the temporary folder.
function(left_behind name variable)
  file(GLOB entries LIST_DIRECTORIES true "${WORK}/${name}/quorvanta-${uid}/*")
  set(${variable} "${entries}" PARENT_SCOPE)
endfunction()

# quiet(<name> <expected status> <arguments...>): a quiet run without a runtime folder (the toolkit
# warns about it); its error output in last_errors.
function(quiet name expected)
  fresh(${name})
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${platform} "QUORVANTA_CONFIG_DIR=${WORK}/${name}" "TMPDIR=${WORK}/${name}"
            --unset=XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS=disabled: "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${WORK}/${name}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    OUTPUT_QUIET
    TIMEOUT 120)
  if(NOT status STREQUAL "${expected}")
    message(SEND_ERROR "${name}: exit status '${status}', expected ${expected}\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
  if(errors MATCHES "${toolkit_noise}")
    message(SEND_ERROR "${name}: the toolkit's messages are on the error output:\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
  left_behind(${name} entries)
  if(entries)
    message(SEND_ERROR "${name}: the quiet run left ${entries}")
    set(failures 1 PARENT_SCOPE)
  endif()
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

# A quiet job that succeeds says nothing at all; one that is refused says only why.
quiet(quiet_job 0 /Q CORUNDUM.RD)
if(NOT last_errors STREQUAL "")
  message(SEND_ERROR "quiet_job: the error output is not empty:\n${last_errors}")
  set(failures 1)
endif()
quiet(quiet_refusal 233 /Q /I=missing.rd)
string(REGEX REPLACE "(Info: )?File: [^\n]*/quiet_refusal/missing.rd does not exist.[^\n]*\n" "" rest "${last_errors}")
string(REGEX REPLACE "Exit code 1001\n" "" rest "${rest}")
string(STRIP "${rest}" rest)
if(NOT rest STREQUAL "" OR last_errors STREQUAL "")
  message(SEND_ERROR "quiet_refusal: the error output holds more than the refusal:\n${last_errors}")
  set(failures 1)
endif()

# A window run ended by a signal (started as a job of its own, so that SIGINT is not ignored as
# in a background command of a script): while it runs, the trace log holds the toolkit's lines and the
# error output none of them; once the signal has ended it, neither its log nor its folder is left.
foreach(signal TERM INT HUP)
  set(name "ended_by_${signal}")
  fresh(${name})
  set(config "${WORK}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${platform} "QUORVANTA_CONFIG_DIR=${config}" "TMPDIR=${config}"
            --unset=XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS=disabled: QT_LOGGING_RULES=quorvanta.startup.info=true
            bash -c "set -m; \"$0\" CORUNDUM.RD >window.log 2>&1 & echo $!" "${PROGRAM}"
    WORKING_DIRECTORY "${config}"
    OUTPUT_VARIABLE window OUTPUT_STRIP_TRAILING_WHITESPACE)
  # No bound of its own: CTest's timeout ends a start that never comes.
  set(log "")
  while(NOT log MATCHES "Main window exposed")
    execute_process(COMMAND kill -0 ${window} RESULT_VARIABLE gone ERROR_QUIET)
    if(NOT gone EQUAL 0)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
    if(EXISTS "${config}/window.log")
      file(READ "${config}/window.log" log)
    endif()
  endwhile()
  if(NOT log MATCHES "Main window exposed")
    message(SEND_ERROR "${name}: the window did not come up:\n${log}")
    set(failures 1)
    continue()
  endif()
  file(GLOB trace_logs "${config}/quorvanta-${uid}/LOG*.TMP")
  set(lines "")
  foreach(trace_log ${trace_logs})
    file(READ "${trace_log}" content)
    string(APPEND lines "${content}")
  endforeach()
  if(NOT ON_DISPLAY AND NOT lines MATCHES "propagateSizeHints")
    message(SEND_ERROR "${name}: the toolkit's warnings are not in the trace log: '${lines}'")
    set(failures 1)
  endif()
  execute_process(COMMAND kill -${signal} ${window})
  while(TRUE)
    execute_process(COMMAND kill -0 ${window} RESULT_VARIABLE gone ERROR_QUIET)
    if(NOT gone EQUAL 0)
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endwhile()
  file(READ "${config}/window.log" log)
  if(log MATCHES "${toolkit_noise}")
    message(SEND_ERROR "${name}: the toolkit's messages are on the error output:\n${log}")
    set(failures 1)
  endif()
  left_behind(${name} entries)
  if(entries)
    message(SEND_ERROR "${name}: the run ended by SIG${signal} left ${entries}")
    set(failures 1)
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "quiet run output failed")
endif()
