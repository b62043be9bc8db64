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

inline void WriteFile(const QString &name, const QByteArray &bytes)
{
    std::ofstream out(std::filesystem::path(name.toStdString()), std::ios::binary);
    out.write(bytes.constData(), bytes.size());
}

inline QByteArray ContentsOf(const QString &name)
{
    std::ifstream in(std::filesystem::path(name.toStdString()), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return QByteArray::fromStdString(bytes.str());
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
