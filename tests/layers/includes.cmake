# layers_forbidden_includes: cmake -Dchecks=FILE -Dwork=FOLDER -P includes.cmake
# FILE, which tests/layers/CMakeLists.txt writes, lists the checks: for each, the include folders
# and definitions that a target's code sees, the headers it may include and the libraries it may
# not include. The first must compile, all in one source; each header of the others, alone in a
# source, must not be found.
include(${checks})
# The compiler's messages in English, which the checks read.
set(ENV{LC_ALL} C)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

set(failures "")
if(missing)
    list(APPEND failures "no row in the layer table (tests/layers/CMakeLists.txt): ${missing}")
endif()

# compiler_command(CHECK SOURCE HEADER...): in `command`, the compiler's command line for the
# source SOURCE in the work folder, which includes each HEADER, with CHECK's folders and definitions.
function(compiler_command check source)
    set(text "")
    foreach(header IN LISTS ARGN)
        string(APPEND text "#include \"${header}\"\n")
    endforeach()
    file(WRITE ${work}/${source} "${text}")
    set(arguments ${compiler} ${flags})
    # A definition for other build types only (QT_NO_DEBUG but in Debug) leaves an empty entry.
    foreach(folder IN LISTS ${check}_includes)
        if(NOT folder STREQUAL "")
            list(APPEND arguments "-I${folder}")
        endif()
    endforeach()
    foreach(definition IN LISTS ${check}_definitions)
        if(NOT definition STREQUAL "")
            list(APPEND arguments "-D${definition}")
        endif()
    endforeach()
    list(APPEND arguments -fsyntax-only ${work}/${source})
    set(command ${arguments} PARENT_SCOPE)
endfunction()

# The controls first: what each row allows compiles, so that a failure below means a header not
# found. They are the slow part (Qt's headers), so they run at once: execute_process runs its
# commands in parallel (each one's empty output is piped to the next, which reads nothing).
set(controls "")
foreach(check IN LISTS checks)
    compiler_command(${check} ${check}.cpp ${${check}_allowed})
    list(APPEND controls COMMAND ${command})
endforeach()
execute_process(${controls} RESULTS_VARIABLE results OUTPUT_QUIET ERROR_QUIET)
foreach(check result IN ZIP_LISTS checks results)
    if(NOT result EQUAL 0)
        # Once more alone, for its own messages.
        compiler_command(${check} ${check}.cpp ${${check}_allowed})
        execute_process(COMMAND ${command} OUTPUT_VARIABLE output ERROR_VARIABLE output)
        list(APPEND failures "${${check}_name} cannot include what its row allows:\n${output}")
    endif()
endforeach()
list(LENGTH checks tried)

# Then each header a row does not allow: not found, quickly, one after the other.
foreach(check IN LISTS checks)
    foreach(library IN LISTS ${check}_forbidden)
        foreach(header IN LISTS headers_${library})
            compiler_command(${check} forbidden.cpp ${header})
            execute_process(COMMAND ${command} RESULT_VARIABLE result
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
            math(EXPR tried "${tried} + 1")
            string(FIND "${output}" "error: ${header}: No such file" gcc_not_found)
            string(FIND "${output}" "error: '${header}' file not found" clang_not_found)
            if(result EQUAL 0)
                string(CONCAT failure "${${check}_name} includes ${header} of ${library}, "
                    "which its row does not allow")
                list(APPEND failures "${failure}")
            elseif(gcc_not_found EQUAL -1 AND clang_not_found EQUAL -1)
                string(CONCAT failure "${${check}_name}: ${header} of ${library} fails "
                    "otherwise than not found:\n${output}")
                list(APPEND failures "${failure}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(LENGTH failures count)
    list(JOIN failures "\n" report)
    message(NOTICE "${report}")
    message(FATAL_ERROR "${count} of ${tried} sources not as the layer table says")
endif()
message(STATUS "${tried} sources tried, each as the layer table says")
