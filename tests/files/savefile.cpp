// savefile NAME BYTES: replaces the file NAME with BYTES as the program saves a level; the exit
// status says whether it worked. The tests run it to kill a save at a chosen point.
#include "replacefile.h"

#include <QFile>

#include <string_view>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    return files::replaceFile(QFile::decodeName(argv[1]), std::string_view(argv[2])) ? 0 : 1;
}
