#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace testsupport {

/** The game's DATEN.DAT as it ships. */
inline const QByteArray Factory = "NoName\r\n"
                                  "raum1.kvr\r\nraum2.kvr\r\nraum3.kvr\r\nraum4.kvr\r\n"
                                  "raum5.kvr\r\nraum6.kvr\r\nraum7.kvr\r\nraum8.kvr\r\n"
                                  "raum9.kvr\r\nraum10.kvr\r\nraum11.kvr\r\nraum12.kvr\r\n"
                                  "raum13.kvr\r\nraum14.kvr\r\nraum15.kvr\r\nraum16.kvr\r\n"
                                  "ENDE\r\n"
                                  "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
                                  "---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n---LEER---0\r\n"
                                  "---LEER---0\r\n---LEER---0\r\n";

/** Makes `bytes` the whole contents of the file; a failure fails the running test. */
inline void WriteFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    out.close();
    QVERIFY2(out.good(), path.c_str());
}

inline void WriteFile(const QString &name, const QByteArray &bytes)
{
    WriteFile(std::filesystem::path(name.toStdString()), bytes);
}

inline void WriteFile(const char *name, const QByteArray &bytes)
{
    WriteFile(std::filesystem::path(name), bytes);
}

/**
 * Writes a file `filler` larger than the small file system it lies on, so that no byte is
 * left free there; that this write fails is the point.
 */
inline void FillFileSystem(const std::filesystem::path &filler)
{
    std::ofstream out(filler, std::ios::binary | std::ios::trunc);
    const QByteArray bytes(1 << 20, 'f');
    out.write(bytes.constData(), bytes.size());
}

/** The file's bytes; empty when it cannot be read. */
inline QByteArray ContentsOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return QByteArray::fromStdString(bytes.str());
}

inline QByteArray ContentsOf(const QString &name)
{
    return ContentsOf(std::filesystem::path(name.toStdString()));
}

inline QByteArray ContentsOf(const char *name)
{
    return ContentsOf(std::filesystem::path(name));
}

/** A fresh empty folder that is the current one while it lives. */
class CurrentFolder
{
public:
    CurrentFolder()
        : mPrevious(QDir::currentPath())
    {
        mEntered = mDir.isValid() && QDir::setCurrent(mDir.path());
    }
    ~CurrentFolder() { QDir::setCurrent(mPrevious); }
    bool isValid() const { return mEntered; }
    QString path() const { return mDir.path(); }

private:
    QString mPrevious;
    QTemporaryDir mDir;
    bool mEntered = false;
};

} // namespace testsupport
