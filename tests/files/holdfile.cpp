// Holds a file open the way a program that reads it does without letting others delete or
// rename it (no FILE_SHARE_DELETE), then lets go:
//   holdfile FILE MILLISECONDS
//   holdfile FILE until-closed     (until its standard input ends)
// Prints "held" once the file is open, so that the caller knows when to start.
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include <windows.h>

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 3)
        return 2;
    const HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("error %lu\n", ::GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    if (std::wcscmp(argv[2], L"until-closed") == 0) {
        while (std::getchar() != EOF) { }
    } else {
        ::Sleep(DWORD(std::wcstoul(argv[2], nullptr, 10)));
    }
    ::CloseHandle(file);
    return 0;
}
