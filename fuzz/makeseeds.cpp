// Writes the fuzzers' seed corpus: files as the program's own writers produce them.
// usage: fuzz_seeds LEVELFILE-FOLDER LEVELLIST-FOLDER
#include "levelfile.h"
#include "levellistfile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Closing before the test flushes the buffer, so a write error that appears only then is still
// noticed. The folder is not created: if it is missing, the result is false.
bool write(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds LEVELFILE-FOLDER LEVELLIST-FOLDER\n");
        return 2;
    }
    const std::filesystem::path levels = argv[1];
    const std::filesystem::path lists = argv[2];

    model::LevelGrid grid;
    bool ok = write(levels / "empty.KVR", model::WriteLevel(grid));
    grid.FillAll();
    ok &= write(levels / "full.KVR", model::WriteLevel(grid));
    // The grid still has every wall from the full level, so it is emptied before the scattered
    // ones are set.
    grid.ClearAll();
    for (model::CellNumber n : {2, 4, 21, 77, 200, 399, 400})
        grid.setWall(n, true);
    ok &= write(levels / "some.KVR", model::WriteLevel(grid));

    ok &= write(lists / "factory.DAT", model::factoryBytes());
    ok &= write(lists / "recreated.DAT", model::recreateBytes({"A.KVR", "b.kvr"}));
    // Mixes CR, CRLF and comma as record ends and puts records after "ENDE", which a rewrite needs
    // to find. If WriteRewrite fails, no seed file is written and the exit code becomes 1.
    std::istringstream old("NoName\rA.KVR\rENDE\r---LEER---0\r\nx,y\r\n\r\n");
    std::ostringstream rewritten;
    ok &= model::WriteRewrite(old, {"RAUM1.KVR"}, rewritten)
            && write(lists / "rewritten.DAT", rewritten.str());
    return ok ? 0 : 1;
}
