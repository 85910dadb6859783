# Runs startshell-luapack over a small script folder: the assets' order and
# kind, a known ciphertext for a known key, the default key, and the calls it
# refuses (a bad key, two modules of one name, a wrong usage), which leave
# the output as it was.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/lua/main.lua "print('hi')")
file(WRITE ${WORK}/lua/ui/login.lua "return {}")
file(WRITE ${WORK}/lua/readme.txt "not a module")
set(out ${WORK}/out/luasrc.orbel)

function(check what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: expected \"${expected}\", got \"${actual}\"")
  endif()
endfunction()

execute_process(COMMAND ${TOOL} ${out} ${WORK}/lua --key St4rtSh1 RESULT_VARIABLE rc)
check("exit code" "${rc}" 0)
file(ARCHIVE_EXTRACT INPUT ${out} DESTINATION ${WORK}/extracted)
file(READ ${WORK}/extracted/bundle.json index)
string(JSON count LENGTH "${index}" assets)
string(JSON first GET "${index}" assets 0 name)
string(JSON second GET "${index}" assets 1 name)
string(JSON kind GET "${index}" assets 0 kind)
check("assets" "${count}" 2)
check("first asset" "${first}" main.lua)
check("second asset" "${second}" login.lua)
check("kind" "${kind}" text)
# openssl enc -des-cbc -K 5374347274536831 -iv 5374347274536831 -a <<< "print('hi')" (no newline)
file(READ ${WORK}/extracted/assets/main.lua text)
check("main.lua's text" "${text}" "igxiX1U1A+YrbD3v+cTVqQ==")

execute_process(COMMAND ${TOOL} ${out} ${WORK}/lua RESULT_VARIABLE rc)
check("exit code with the default key" "${rc}" 0)
file(MD5 ${out} packed)

execute_process(COMMAND ${TOOL} ${out} ${WORK}/lua --key short RESULT_VARIABLE rc ERROR_VARIABLE error)
check("exit code with a 5-character key" "${rc}" 1)
file(MD5 ${out} after)
check("output after a refused key" "${after}" "${packed}")

file(WRITE ${WORK}/lua/more/main.lua "print('again')")
execute_process(COMMAND ${TOOL} ${out} ${WORK}/lua RESULT_VARIABLE rc ERROR_VARIABLE error)
check("exit code with two main.lua" "${rc}" 1)
file(MD5 ${out} after)
check("output after two main.lua" "${after}" "${packed}")

execute_process(COMMAND ${TOOL} ${out} RESULT_VARIABLE rc ERROR_VARIABLE usage)
check("exit code without a folder" "${rc}" 2)
execute_process(COMMAND ${TOOL} ${out} ${WORK}/lua --key RESULT_VARIABLE rc ERROR_VARIABLE usage)
check("exit code with --key and no key" "${rc}" 2)
