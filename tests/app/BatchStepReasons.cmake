# Runs the built program headless with user batches whose steps cannot run, each on a fresh
# settings folder of its own, and checks that the run fails and the error output says why, once.
#   cmake -DPROGRAM=<quorvanta> -DSCANS=<folder of instrument files> -DWORK=<scratch folder> -P this
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# run(<name> <expected code> <arguments...>): a fresh settings folder (also the working and the
# temporary folder) holding CORUNDUM.RD, the stored user batches and parameter sets below, and
# whatever files_<name> names; the program runs in it.
#   Calibrate: the systematic-error correction with the factory set "Default";
#   Uncalibrated: the same with a set whose calibration set is not stored;
#   NoSubset, BadSubset: search-match restricted to a subset file that does not exist, or that
#   says it holds more codes than it does;
#   Analyse: the README's example (background, peaks, ADS to FDS, save);
#   SmoothIt: the Fourier smoothing with a stored set whose degree (-5000) no dialog allows.
function(run name expected)
  set(config "${WORK}/${name}")
  file(REMOVE_RECURSE "${config}")
  file(MAKE_DIRECTORY "${config}")
  set(subset_set "39448.5;tester;1;1;2;1;1;;2")
  set(subset_tail "1;0.00000000;1;5;50;60;10;5;0.10000000;")
  file(WRITE "${config}/Settings.ini"
       "[TColPSUserBatch]\r\n"
       "Calibrate=39448.5;tester;Calibrate;actCorrectSystematicErrors;Default;\r\n"
       "Uncalibrated=39448.5;tester;Uncalibrated;actCorrectSystematicErrors;Nowhere;actSearchPeaks;Default;\r\n"
       "NoSubset=39448.5;tester;Subset missing;actSearchMatch;NoSubset;\r\n"
       "BadSubset=39448.5;tester;Subset damaged;actSearchMatch;BadSubset;\r\n"
       "Analyse=45000;me;Peaks and save;actCorrectBackground;Default;actSearchPeaks;Default;"
       "actConvertADSToFDS;Default;actSaveDoc;Default;\r\n"
       "SmoothIt=39448.5;tester;Smooth it;actSmoothing;S;\r\n"
       "[TColPSCorrectSystematicError]\r\nNowhere=39448.5;tester;Nowhere (Nw);1;\r\n"
       "[TColPSSmoothing]\r\nS=39448.5;tester;0;5;-5000;1;\r\n"
       "[TColPSSearchMatch]\r\n"
       "NoSubset=${subset_set};${config}/missing.SUB;${subset_tail}\r\n"
       "BadSubset=${subset_set};${config}/short.SEA;${subset_tail}\r\n")
  file(WRITE "${config}/short.SEA" "         3\r\n00-005-0586\r\n")
  file(WRITE "${config}/garbage.udf" "this is no scan\r\n")
  file(COPY "${SCANS}/CORUNDUM.RD" DESTINATION "${config}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "QUORVANTA_CONFIG_DIR=${config}"
            "TMPDIR=${config}" XDG_RUNTIME_DIR= "${PROGRAM}" ${ARGN}
    WORKING_DIRECTORY "${config}"
    RESULT_VARIABLE status
    ERROR_VARIABLE errors
    OUTPUT_QUIET
    TIMEOUT 120)
  math(EXPR low "${expected} % 256")
  if(NOT status STREQUAL "${low}")
    message(SEND_ERROR "${name}: exit status '${status}', expected ${low} (code ${expected})\n${errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
  set(last_errors "${errors}" PARENT_SCOPE)
endfunction()

# expect(<name> <regular expression>): the error output of the last run matches it.
function(expect name pattern)
  if(NOT last_errors MATCHES "${pattern}")
    message(SEND_ERROR "${name}: the error output lacks \"${pattern}\":\n${last_errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
endfunction()

# expect_not(<name> <regular expression> <what it would mean>): the error output of the last run
# does not match it.
function(expect_not name pattern meaning)
  if(last_errors MATCHES "${pattern}")
    message(SEND_ERROR "${name}: ${meaning}:\n${last_errors}")
    set(failures 1 PARENT_SCOPE)
  endif()
endfunction()

# The factory "Default" set of the systematic-error correction runs on a fresh installation: the
# calibration set it names is there from the first start, before its dialog was ever shown.
run(factory_calibration 0 /Q CORUNDUM.RD /B=Calibrate)
expect_not(factory_calibration "not executed" "the step was not executed")

# A treatment step that raises a refusal names its reason; the later steps still run.
run(treatment_reason 1006 /Q CORUNDUM.RD /B=Uncalibrated)
expect(treatment_reason "Warning: Batch step not executed\\.\n  Correct Systematic Error \\(The calibration set named by the parameter set does not exist: Nowhere \\(Nw\\)\\)\n")
expect_not(treatment_reason "Search Peaks" "the step after the failed one failed too")

# A search-match restricted to a subset file that does not exist, or that cannot be read, has
# searched nothing: the step fails with its reason, and nothing is shown besides.
run(missing_subset 1006 /Q CORUNDUM.RD /B=NoSubset)
expect(missing_subset "Warning: Batch step not executed\\.\n  Search-Match \\(Subset file does not exist\\. [^\n]*/missing_subset/missing\\.SUB\\)\n")
run(damaged_subset 1006 /Q CORUNDUM.RD /B=BadSubset)
expect(damaged_subset "Warning: Batch step not executed\\.\n  Search-Match \\(Number of Reference codes found in SEA file not correct\\.\\)\n")
expect_not(damaged_subset "Error:" "the reason was shown as well as named")

# A stored set with a value outside the range its dialog allows is refused as it is read, with the
# set and the field named; the step with it is not executed, and the run goes on to its end.
run(stored_value_out_of_range 1006 /Q CORUNDUM.RD /B=SmoothIt)
expect(stored_value_out_of_range "Parameter set \"S\": Degree of smoothing -5000 is outside the range 1 \\.\\. 50\\.")
expect(stored_value_out_of_range "Warning: Batch step not executed\\.\n  Smooth \\(parameter set could not be read\\)\n")

# A batch with no document to run on says so once, whether the file was named as the document or
# inserted: the read error, and no step fails for want of a scan.
foreach(line "garbage.udf" "/I=garbage.udf")
  string(MAKE_C_IDENTIFIER "no_document_${line}" name)
  run(${name} 1006 /Q /B=Analyse "${line}")
  string(REGEX MATCHALL "(Warning|Error|Information): " told "${last_errors}")
  list(LENGTH told times)
  if(NOT times EQUAL 1 OR NOT last_errors MATCHES "Warning: No data points found in the file\\."
     OR last_errors MATCHES "Batch step not executed")
    message(SEND_ERROR "${name}: the run does not say once that it had no document:\n${last_errors}")
    set(failures 1)
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "batch step reasons failed")
endif()
