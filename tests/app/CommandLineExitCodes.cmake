# Runs the built program headless with command lines that end it, each on a fresh settings
# folder of its own, and checks how it ends: the exit status (the system keeps the low 8 bits of
# the codes 1001 to 1008) and the whole code on the error output.
#   cmake -DPROGRAM=<quorvanta> -DSCANS=<folder of instrument files> -DWORK=<scratch folder> -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)

# prepare(<name>): a fresh settings folder (also the working and the temporary folder).
function(prepare name)
  set(config "${WORK}/${name}")
  file(REMOVE_RECURSE "${config}")
  file(MAKE_DIRECTORY "${config}")
  # Stored user batches: "Demo" searches the peaks, "Save" saves the document beside its scan,
  # "Job" determines the background, searches the peaks, identifies the phases with the
  # search-match set "Identify" and saves the document; "Broken" names a search-match set that
  # does not exist; "Nowhere" saves with the save set "Nowhere", whose folder does not exist;
  # "Analyse" is the README's example (background, peaks, ADS to FDS, save).
  # Nothing names a database folder: the program finds its example database.
  file(WRITE "${config}/Settings.ini"
       "[TColPSUserBatch]\r\nDemo=39448.5;tester;Demo batch;actSearchPeaks;Default;\r\n"
       "Analyse=45000;me;Peaks and save;actCorrectBackground;Default;actSearchPeaks;Default;"
       "actConvertADSToFDS;Default;actSaveDoc;Default;\r\n"
       "Save=39448.5;tester;Save batch;actSaveDoc;Default;\r\n"
       "Job=39448.5;tester;Identification;actCorrectBackground;Default;actSearchPeaks;Default;"
       "actSearchMatch;Identify;actSaveDoc;Default;\r\n"
       "Broken=39448.5;tester;Broken batch;actSearchMatch;No such set;actSaveDoc;Default;\r\n"
       "Nowhere=39448.5;tester;Save nowhere;actSaveDoc;Nowhere;\r\n"
       "[TColPSSaveDocAs]\r\nNowhere=39448.5;tester;;0;0;${config}/no such folder/;0;\r\n"
       "[TColPSSearchMatch]\r\n"
       "Identify=39448.5;tester;1;1;2;1;1;;0;;1;0.00000000;1;5;50;60;10;5;0.10000000;\r\n")
  file(COPY "${SCANS}/CORUNDUM.RD" DESTINATION "${config}")
  file(WRITE "${config}/doc.CAF" "")
endfunction()

# run_again(<name> <expected code> <arguments...>): runs in the folder as an earlier run left it.
# The temporary folder is the settings folder, or temp_folder_<name> where that is set.
function(run_again name expected)
  set(config "${WORK}/${name}")
  set(temp "${config}")
  if(DEFINED temp_folder_${name})
    set(temp "${temp_folder_${name}}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "QUORVANTA_CONFIG_DIR=${config}"
            "TMPDIR=${temp}" XDG_RUNTIME_DIR= "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${config}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    OUTPUT_QUIET
    TIMEOUT 120)
  math(EXPR low "${expected} % 256")
  if(NOT status STREQUAL "${low}")
    message(SEND_ERROR "${name}: exit status '${status}', expected ${low} (code ${expected})\n${errors}")
    set(failures 1 PARENT_SCOPE)
  elseif(expected GREATER 255 AND NOT errors MATCHES "Exit code ${expected}")
    message(SEND_ERROR "${name}: the error output does not name exit code ${expected}\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

# run(<name> <expected code> <arguments...>): on a fresh settings folder of its own.
macro(run name expected)
  prepare(${name})
  run_again(${name} ${expected} ${ARGN})
endmacro()

# expect_saved(<name> <message> <patterns...>): the run saved CORUNDUM.CAF in its folder, and the
# document matches every pattern.
function(expect_saved name message)
  set(saved "${WORK}/${name}/CORUNDUM.CAF")
  if(NOT EXISTS "${saved}")
    message(SEND_ERROR "${name}: the batch did not save the document\n${last_errors}")
    set(failures 1 PARENT_SCOPE)
    return()
  endif()
  file(READ "${saved}" document)
  foreach(pattern ${ARGN})
    if(NOT document MATCHES "${pattern}")
      message(SEND_ERROR "${name}: ${message} (no \"${pattern}\")\n${last_errors}")
      set(failures 1 PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# expect_said(<name> <pattern>): the error output of the last run matches the pattern.
function(expect_said name pattern)
  if(NOT last_errors MATCHES "${pattern}")
    message(SEND_ERROR "${name}: the error output does not say what was refused (\"${pattern}\"):\n${last_errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
endfunction()

# expect_no_copy_folder(<name>): the run left no folder of its own (16 hex digits, with
# "-<process id>" beside a window) in the user's folder inside the temporary folder.
function(expect_no_copy_folder name)
  file(GLOB entries LIST_DIRECTORIES true "${WORK}/${name}/quorvanta-${uid}/*")
  list(FILTER entries INCLUDE REGEX "/[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f](-[0-9]+)?$")
  if(entries)
    message(SEND_ERROR "${name}: the run left its folder: ${entries}")
    set(failures 1 PARENT_SCOPE)
  endif()
endfunction()

# A quiet line shows no box; its error output names what was refused, and it leaves no empty
# folder of its own behind.
run(missing_insert 1001 /Q /I=missing.rd)
if(last_errors MATCHES "Warning:|Error:|Information:")
  message(SEND_ERROR "missing_insert: a quiet line showed a message:\n${last_errors}")
  set(failures 1)
endif()
expect_said(missing_insert "File: [^\n]*/missing_insert/missing.rd does not exist.")
expect_no_copy_folder(missing_insert)
run(two_documents 1002 /Q "${SCANS}/CORUNDUM.RD" "${SCANS}/BT86.raw")
expect_said(two_documents "Duplicate documents not allowed: [^\n]*/BT86.raw")
expect_no_copy_folder(two_documents)
run(insert_document 1003 /q /i=doc.CAF)
expect_said(insert_document "Can not insert document [^\n]*doc.CAF into a document.")
run(missing_batch 1004 /Q /B=NoSuch)
expect_said(missing_batch "Batch: NoSuch does not exist.")
expect_no_copy_folder(missing_batch)
# The usage asked for is written out on a quiet line too, /R among the switches.
run(usage 1005 /? /Q)
if(NOT last_errors MATCHES "\n/\\?\tCommand line help\n" OR NOT last_errors MATCHES "\n/R\t")
  message(SEND_ERROR "usage: the quiet line does not write the usage:\n${last_errors}")
  set(failures 1)
endif()
run(lower_case_usage 1005 /q /?)
# Without /Q the usage is shown, and the run ends with the same code; headless it goes to the
# error output, its lines ended by line feeds (a carriage return alone would overwrite the line on
# a terminal).
run(usage_shown 1005 /?)
string(FIND "${last_errors}" "\r" carriage_return)
if(NOT carriage_return EQUAL -1 OR NOT last_errors MATCHES "\n/\\?\tCommand line help\n")
  message(SEND_ERROR "usage_shown: the usage is not written line by line:\n${last_errors}")
  set(failures 1)
endif()
# A quiet line whose document does not exist fails the parse: no box, the missing-file code.
run(missing_document 1001 /Q missing.rd)
if(last_errors MATCHES "Warning:|Error:|Information:")
  message(SEND_ERROR "missing_document: a quiet line showed a message box:\n${last_errors}")
  set(failures 1)
endif()
if(NOT last_errors MATCHES "Command line parameter not correct")
  message(SEND_ERROR "missing_document: no parse-failure message:\n${last_errors}")
  set(failures 1)
endif()
expect_said(missing_document "File: [^\n]*/missing_document/missing.rd does not exist.")
# An unknown switch is reported; a quiet line then ends the program with the code of a line that
# is not correct instead of leaving it running.
run(unknown_switch 1007 /Q /X=BATCH)
if(NOT last_errors MATCHES "Unknown switch: X")
  message(SEND_ERROR "unknown_switch: the error was not reported:\n${last_errors}")
  set(failures 1)
endif()
# A Cu scan inserted into a Co document whose scan has a step of 0.0005 cannot be converted onto
# that step: the refusal is told in plain words (no source file, no line), and the quiet run ends
# with the code of a file that was not inserted.
prepare(refused_insert)
string(CONCAT fine "SampleIdent,Fine ,/\r\nAnode, Co,/\r\nLabdaAlpha1, 1.78901,/\r\nLabdaAlpha2, 1.79290,/\r\n"
                   "RatioAlpha21, 0.50000,/\r\nDivergenceSlit,Fixed,1,/\r\nMonochromatorUsed,NO  ,/\r\n"
                   "DataAngleRange,  20.0000,  20.0995,/\r\nScanStepSize,  0.0005,/\r\nScanType,STEP,/\r\n"
                   "ScanStepTime,    1.00,/\r\nRawScan\r\n")
foreach(i RANGE 1 25)  # 200 counts, eight a line, the last one closed by "/"
  string(APPEND fine "     100,     100,     100,     100,     100,     100,     100,     100")
  if(i EQUAL 25)
    string(APPEND fine "/\r\n")
  else()
    string(APPEND fine "\r\n")
  endif()
endforeach()
file(WRITE "${WORK}/refused_insert/fine.udf" "${fine}")
run_again(refused_insert 1008 /Q fine.udf /I=CORUNDUM.RD)
if(NOT last_errors MATCHES "Stepsize to small to interpolate." OR last_errors MATCHES "line [0-9]|\\.cpp")
  message(SEND_ERROR "refused_insert: the refusal is not told in plain words:\n${last_errors}")
  set(failures 1)
endif()

# The headless job: the file opens, a second scan is inserted (the document is modified), the
# batch runs, and the program ends without a save question.
run(headless_job 0 /Q "${SCANS}/CORUNDUM.RD" "/I=${SCANS}/BT86.raw" /b=Demo)
if(last_errors MATCHES "save the changes")
  message(SEND_ERROR "headless_job: a save question was asked:\n${last_errors}")
  set(failures 1)
endif()
expect_no_copy_folder(headless_job)

# The batch runs on the opened document: its save step writes the document with the batch's log.
run(batch_runs 0 /Q CORUNDUM.RD /B=Save)
set(saved "${WORK}/batch_runs/CORUNDUM.CAF")
expect_saved(batch_runs "the saved document has no batch log" "--- Start batch: Save ---")

# The headless identification on a fresh installation: no step fails, and the saved document
# holds corundum (its reference code 90-000-0001 in the example database) and the search-match
# line of the batch's log. (The document tests check that corundum alone is accepted.)
run(identify_job 0 /Q CORUNDUM.RD /B=Job)
expect_saved(identify_job "the saved document holds no identified corundum" "Search-Match;" "90-?000-?0001")
if(last_errors MATCHES "Error in|not executed")
  message(SEND_ERROR "identify_job: a step failed:\n${last_errors}")
  set(failures 1)
endif()

# A batch step that is not executed fails the quiet run with its own code, and the notice names
# the step; the later steps still run.
run(failed_batch 1006 /Q CORUNDUM.RD /B=Broken)
if(NOT last_errors MATCHES "Warning: Batch step not executed\\.\n  Search-Match \\(")
  message(SEND_ERROR "failed_batch: the warning does not name the step:\n${last_errors}")
  set(failures 1)
endif()
if(NOT EXISTS "${WORK}/failed_batch/CORUNDUM.CAF")
  message(SEND_ERROR "failed_batch: the step after the failed one did not run")
  set(failures 1)
endif()

# A save step whose folder does not exist is a step not executed: the run fails with its code.
run(failed_save 1006 /Q CORUNDUM.RD /B=Nowhere)
if(NOT last_errors MATCHES "Warning: Batch step not executed\\.\n  Save Document \\(Path = [^\n]*/no such folder/ not found")
  message(SEND_ERROR "failed_save: the warning does not name the save step, its folder and reason:\n${last_errors}")
  set(failures 1)
endif()

# The README's example, the factory "Default" batch (background, peaks, Convert ADS to FDS), on
# every shipped scan: on a scan of the fixed slit the conversion does not apply, which is logged
# and named with its reason, and the run succeeds.
foreach(scan BT86.raw CORUNDUM.RD Sample2.rd sample2.raw XRD-918-16_10.xrdml)
  string(MAKE_C_IDENTIFIER "readme_${scan}" name)
  run(${name} 0 /Q /B=Default "${SCANS}/${scan}")
  if(last_errors MATCHES "Exit code")
    message(SEND_ERROR "${name}: the README's example failed:\n${last_errors}")
    set(failures 1)
  endif()
endforeach()
if(NOT last_errors MATCHES "Batch step not executed. Convert ADS To FDS \\(not executed, Fixed Divergence Slit was used\\)")
  message(SEND_ERROR "readme: the step that does not apply is not named with its reason:\n${last_errors}")
  set(failures 1)
endif()

# The README's batch that ends with a save: the document is written beside the scan with the
# batch's log, also the line of the step that did not apply.
run(readme_save 0 /Q /B=Analyse CORUNDUM.RD)
expect_saved(readme_save "the saved document lacks the batch's log" "--- Start batch: Analyse ---"
             "Convert ADS To FDS;not executed, Fixed Divergence Slit was used;")

# A batch with no document to run on (the named file is not a scan) has not run: the quiet run
# fails with the batch code, not 0.
prepare(unreadable_document)
file(WRITE "${WORK}/unreadable_document/notes.txt" "not a scan\n")
run_again(unreadable_document 1006 /Q notes.txt /B=Demo)
if(NOT last_errors MATCHES "File format not supported.")
  message(SEND_ERROR "unreadable_document: the refusal was not reported:\n${last_errors}")
  set(failures 1)
endif()

# A run that ended abnormally left an autosaved document. A quiet run neither asks about it nor
# recovers it, and its end keeps the record; the next normal start asks (answered headless with
# the default Yes) and recovers it.
# prepare_recovery(<name>): a fresh settings folder with that document and its record.
# The autosaved documents lie in the user's own folder inside the temporary folder (TMPDIR is the
# settings folder here), which only its owner may open.
function(prepare_recovery name)
  prepare(${name})
  set(own "${WORK}/${name}/quorvanta-${uid}")
  file(MAKE_DIRECTORY "${own}")
  file(CHMOD "${own}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  file(COPY_FILE "${saved}" "${own}/CLTempFile#1.CAF")
  file(APPEND "${WORK}/${name}/Settings.ini" "[AutoSave]\r\nNumber Temp Files=1\r\nCLTempFile#1=CORUNDUM\r\n")
endfunction()
prepare_recovery(recovery)
set(config "${WORK}/recovery")
set(autosaved "${config}/quorvanta-${uid}/CLTempFile#1.CAF")
set(recovered "${config}/quorvanta-${uid}/CLTempFile#1Recovered.CAF")
file(SHA256 "${autosaved}" before)
run_again(recovery 0 /Q CORUNDUM.RD)
# (file(READ) gives the line ends as line feeds.)
file(READ "${config}/Settings.ini" ini)
if(EXISTS "${autosaved}")
  file(SHA256 "${autosaved}" after)
else()
  set(after "")
endif()
if(NOT after STREQUAL before OR EXISTS "${recovered}" OR last_errors MATCHES "temporary data files"
   OR NOT ini MATCHES "\\[AutoSave\\]\r?\nNumber Temp Files=1\r?\nCLTempFile#1=CORUNDUM\r?\n")
  message(SEND_ERROR "recovery: the quiet run took the autosaved document:\n${ini}\n${last_errors}")
  set(failures 1)
endif()
run_again(recovery 1005 /?)
file(READ "${config}/Settings.ini" ini)
if(NOT last_errors MATCHES "has detected temporary data files" OR NOT EXISTS "${recovered}"
   OR EXISTS "${autosaved}" OR ini MATCHES "AutoSave")
  message(SEND_ERROR "recovery: the normal start did not recover the document:\n${ini}\n${last_errors}")
  set(failures 1)
endif()

# A line that does not parse is never quiet, whatever its switches: it recovers as usual.
prepare_recovery(recovery_unparsable)
run_again(recovery_unparsable 1001 /Q missing.rd)
if(NOT last_errors MATCHES "has detected temporary data files"
   OR NOT EXISTS "${WORK}/recovery_unparsable/quorvanta-${uid}/CLTempFile#1Recovered.CAF")
  message(SEND_ERROR "recovery_unparsable: the document was not recovered:\n${last_errors}")
  set(failures 1)
endif()

# A quiet line beside a window of the program open on the same settings folder runs in its own
# process and ends with its own code; the window is not handed the line, does not run its batch,
# and keeps running; the quiet run leaves the window's settings file alone and no folder of its
# own behind. The temporary folder has a long name (150 characters, longer than the name of a
# socket file may be), and the runs still meet, wherever the project lies.
prepare(beside_window)
set(config "${WORK}/beside_window")
set(temp_folder_beside_window "${config}/temp")
string(LENGTH "${temp_folder_beside_window}" length)
while(length LESS 150)
  string(APPEND temp_folder_beside_window "/deeper")
  string(LENGTH "${temp_folder_beside_window}" length)
endwhile()
file(MAKE_DIRECTORY "${temp_folder_beside_window}")
set(own "${temp_folder_beside_window}/quorvanta-${uid}")
set(environment QT_QPA_PLATFORM=offscreen "QUORVANTA_CONFIG_DIR=${config}" "TMPDIR=${temp_folder_beside_window}"
                XDG_RUNTIME_DIR= "QT_LOGGING_RULES=quorvanta.*.info=true")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env ${environment} sh -c "\"$0\" >window.log 2>&1 & echo $!" "${PROGRAM}"
  WORKING_DIRECTORY "${config}"
  OUTPUT_VARIABLE window OUTPUT_STRIP_TRAILING_WHITESPACE)
# The window says when it listens (before any window is made); a window that cannot listen says
# that instead.
set(listening FALSE)
foreach(attempt RANGE 600)
  if(EXISTS "${config}/window.log")
    file(READ "${config}/window.log" log)
    if(log MATCHES "Listening as")
      set(listening TRUE)
      break()
    elseif(log MATCHES "Cannot listen")
      break()
    endif()
  endif()
  execute_process(COMMAND sleep 0.1)
endforeach()
if(NOT listening)
  message(SEND_ERROR "beside_window: the window never listened:\n${log}")
  set(failures 1)
else()
  # The window's own start writes its settings file before the window is shown.
  foreach(attempt RANGE 600)
    file(READ "${config}/window.log" log)
    if(log MATCHES "Main window exposed")
      break()
    endif()
    execute_process(COMMAND sleep 0.1)
  endforeach()
  file(SHA256 "${config}/Settings.ini" settings_before)
  run_again(beside_window 1006 /Q CORUNDUM.RD /B=Broken)
  if(NOT last_errors MATCHES "Batch step not executed\\.\n  Search-Match")
    message(SEND_ERROR "beside_window: the quiet line did not run in its own process:\n${last_errors}")
    set(failures 1)
  endif()
  run_again(beside_window 1004 /Q CORUNDUM.RD /B=NoSuch)
  run_again(beside_window 0 /Q CORUNDUM.RD /B=Save)
  if(NOT EXISTS "${config}/CORUNDUM.CAF")
    message(SEND_ERROR "beside_window: the quiet batch beside the window did not save")
    set(failures 1)
  endif()
  file(SHA256 "${config}/Settings.ini" settings_after)
  if(NOT settings_after STREQUAL settings_before)
    message(SEND_ERROR "beside_window: the quiet runs wrote the window's settings file")
    set(failures 1)
  endif()
  # A quiet run's folder is the window's private folder (16 hex digits) with "-<process id>"
  # after it.
  file(GLOB entries LIST_DIRECTORIES true "${own}/*")
  set(leftovers "")
  foreach(entry ${entries})
    if(entry MATCHES "/[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]-[0-9]+$")
      list(APPEND leftovers "${entry}")
    endif()
  endforeach()
  if(leftovers)
    message(SEND_ERROR "beside_window: a quiet run left its folder: ${leftovers}")
    set(failures 1)
  endif()
  execute_process(COMMAND kill -0 ${window} RESULT_VARIABLE gone)
  if(NOT gone EQUAL 0)
    file(READ "${config}/window.log" log)
    message(SEND_ERROR "beside_window: the window ended with the quiet lines:\n${log}")
    set(failures 1)
  endif()
endif()
execute_process(COMMAND kill ${window})
file(READ "${config}/window.log" log)
if(log MATCHES "Batch|Executing")
  message(SEND_ERROR "beside_window: the window ran a quiet line:\n${log}")
  set(failures 1)
endif()

# What runs killed before they could clean up left in the temporary folder goes at the next start:
# their trace logs and locks, and in the copies' folders nobody uses their half-written hidden
# files, undo and redo snapshots and recovered documents, and the whole folder of a run beside a
# window. Defect copies, autosaved documents a recovery may offer and files of other names stay.
# (4194399 is beyond the largest process number of the system: no run of it is alive.)
prepare(ended_runs)
set(shared "${WORK}/ended_runs/quorvanta-${uid}")
set(unused "${shared}/0123456789abcdef")
set(beside "${shared}/0123456789abcdef-4194399")
file(MAKE_DIRECTORY "${unused}" "${beside}")
foreach(folder "${shared}" "${unused}" "${beside}")
  file(CHMOD "${folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
file(WRITE "${shared}/.run-4194399.lock" "${beside}")
file(WRITE "${shared}/LOG4194399-a1b2c3.TMP" "Warning\tqt.qpa\tleft by a killed run\r\n")
set(gone "${shared}/.run-4194399.lock" "${shared}/LOG4194399-a1b2c3.TMP" "${beside}")
foreach(file "C1CLUndo1.TMP" "C1CLRedo2.TMP" "CLTempFile#1Recovered.CAF" ".CLTempFile#2.CAF.a1b2c3")
  file(WRITE "${unused}/${file}" "left")
  list(APPEND gone "${unused}/${file}")
endforeach()
set(kept "")
foreach(file "CLTempFile#2.CAF" "CORUNDUM_Defect.CAF" "notes.txt")
  file(WRITE "${unused}/${file}" "kept")
  list(APPEND kept "${unused}/${file}")
endforeach()
file(WRITE "${beside}/C1CLUndo1.TMP" "left")
file(WRITE "${beside}/CLTempFile#1.CAF" "left")
run_again(ended_runs 1005 /Q /?)
foreach(file ${gone})
  if(EXISTS "${file}")
    message(SEND_ERROR "ended_runs: the start left ${file}\n${last_errors}")
    set(failures 1)
  endif()
endforeach()
foreach(file ${kept})
  if(NOT EXISTS "${file}")
    message(SEND_ERROR "ended_runs: the start removed ${file}\n${last_errors}")
    set(failures 1)
  endif()
endforeach()

# A quiet run with a temporary folder of its own leaves nothing of the program's folder in it.
run(own_temporary_folder 0 /Q CORUNDUM.RD)
if(EXISTS "${WORK}/own_temporary_folder/quorvanta-${uid}")
  file(GLOB_RECURSE left LIST_DIRECTORIES true "${WORK}/own_temporary_folder/quorvanta-${uid}/*")
  message(SEND_ERROR "own_temporary_folder: the run left its temporary folder: ${left}\n${last_errors}")
  set(failures 1)
endif()
# Nor the runtime folder the toolkit makes there without XDG_RUNTIME_DIR.
file(GLOB runtime_left LIST_DIRECTORIES true "${WORK}/own_temporary_folder/runtime-*")
if(runtime_left)
  message(SEND_ERROR "own_temporary_folder: the run left the toolkit's runtime folder: ${runtime_left}\n${last_errors}")
  set(failures 1)
endif()

if(failures)
  message(FATAL_ERROR "command-line exit codes failed")
endif()
