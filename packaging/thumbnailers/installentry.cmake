# Installs the thumbnailer entry naming the thumbnailer by its full installed path, so that a
# file manager runs it whatever PATH it has. Runs at install time, where CMAKE_INSTALL_PREFIX is
# the prefix the install uses (cmake --install --prefix, or /usr below DESTDIR as the Debian
# package installs), not the configured one.
# Set by the install(CODE) calling it: entry_template, entry_scratch, program_dir (relative to the
# prefix, or absolute), entry_dir (relative to the prefix).
if(IS_ABSOLUTE "${program_dir}")
    set(program "${program_dir}/zizoravir-thumbnailer")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${program_dir}/zizoravir-thumbnailer")
endif()
# Exec is a command line: a path with a blank or another reserved character is quoted, with ",
# `, $ and \ escaped inside the quotes, and % is doubled. Both keys are strings, in which each \
# is written twice.
string(REPLACE "%" "%%" command "${program}")
if(command MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" command "${command}")
    set(command "\"${command}\"")
endif()
string(REPLACE "\\" "\\\\" ZIZORAVIR_THUMBNAILER_PATH "${program}")
string(REPLACE "\\" "\\\\" ZIZORAVIR_THUMBNAILER_COMMAND "${command}")
configure_file("${entry_template}" "${entry_scratch}/zizoravir.thumbnailer" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${entry_dir}" TYPE FILE
    FILES "${entry_scratch}/zizoravir.thumbnailer")
