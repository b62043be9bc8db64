// savefile NAME BYTES [TIMES]: replaces the file NAME with BYTES as the program saves a level,
// once or TIMES times; the exit status says whether every save worked, and a failed save prints
// its reason. The tests run it to kill a save at a chosen point, and as another copy of the
// program saving the same file.
#include "replacefile.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

#include <string_view>

int main(int argc, char *argv[])
{
    if (argc != 3 && argc != 4)
        return 2;
    const int times = argc == 4 ? std::atoi(argv[3]) : 1;
    int failed = 0;
    for (int save = 0; save < times; ++save) {
        const files::WriteResult result =
                files::replaceFile(QFile::decodeName(argv[1]), std::string_view(argv[2]));
        if (!result) {
            ++failed;
            std::fprintf(stderr, "%s\n", qPrintable(files::reasonText(result.failure())));
        }
    }
    return failed == 0 ? 0 : 1;
}
