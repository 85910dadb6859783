# Runs startshell-manifest over a small release folder and checks the server
# copy it writes; then checks that a call without both versions is refused.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/release/a.orbel "aa")
file(WRITE ${WORK}/release/lua/main.lua "print(1)")
file(WRITE ${WORK}/release/lua/main.lua.meta "skipped")

function(check what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: expected \"${expected}\", got \"${actual}\"")
  endif()
endfunction()

execute_process(COMMAND ${TOOL} ${WORK}/release --ver-num 7 --launcher-ver-num 3001
                RESULT_VARIABLE rc)
check("exit code" "${rc}" 0)
file(READ ${WORK}/release/files.ini text)
string(JSON ver GET "${text}" VerNum)
string(JSON launcher GET "${text}" LauncherVerNum)
string(JSON size GET "${text}" Size)
string(JSON count LENGTH "${text}" Files)
string(JSON hole TYPE "${text}" Files 2)
string(JSON subdir GET "${text}" Files 1 SD)
string(JSON sign GET "${text}" Files 1 SI)
string(MD5 expected_sign "print(1)")
check("VerNum" "${ver}" 7)
check("LauncherVerNum" "${launcher}" 3001)
check("Size" "${size}" 10)
check("slots" "${count}" 3)
check("the skipped file's hole" "${hole}" NULL)
check("SD" "${subdir}" "/lua/")
check("SI" "${sign}" "${expected_sign}")

execute_process(COMMAND ${TOOL} ${WORK}/release --ver-num 7 RESULT_VARIABLE rc
                ERROR_VARIABLE usage)
check("exit code without LauncherVerNum" "${rc}" 2)
