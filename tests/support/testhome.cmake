# Empties a test's home and makes the folders its environment names: HOME itself, the XDG base
# folders and a runtime folder that only the user may enter, as the XDG rules require.
# usage: cmake -Dhome=FOLDER -P testhome.cmake
if(NOT home)
    message(FATAL_ERROR "usage: cmake -Dhome=FOLDER -P testhome.cmake")
endif()
file(REMOVE_RECURSE ${home})
file(MAKE_DIRECTORY ${home}/.config ${home}/.local/share ${home}/.local/state ${home}/.cache
    ${home}/runtime)
file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
