# The program for 64-bit Windows against the static Qt that scripts/windows.sh builds; pass its
# prefix as ZIZORAVIR_WINDOWS_QT. Debian's own Qt provides the host tools (moc, rcc, uic).
include(${CMAKE_CURRENT_LIST_DIR}/mingw64-toolchain.cmake)
if(NOT ZIZORAVIR_WINDOWS_QT)
    set(ZIZORAVIR_WINDOWS_QT "$ENV{ZIZORAVIR_WINDOWS_QT}")
endif()
if(NOT ZIZORAVIR_WINDOWS_QT)
    message(FATAL_ERROR "Set ZIZORAVIR_WINDOWS_QT to the static Qt's prefix")
endif()
# Passed on to the try_compile projects, which read this file again.
set(ENV{ZIZORAVIR_WINDOWS_QT} "${ZIZORAVIR_WINDOWS_QT}")
list(APPEND CMAKE_FIND_ROOT_PATH ${ZIZORAVIR_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${ZIZORAVIR_WINDOWS_QT})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
# One program file that needs no DLL beside it: the C and C++ runtimes linked in. Its headers
# keep no time of the link (SOURCE_DATE_EPOCH at most, which ld takes where it is set), so that
# the same source gives the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
