#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QString>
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

/**
 * Makes `bytes` the whole contents of the file; false, with a warning naming the file, if it
 * cannot. The caller checks: QVERIFY(writeFile(...)).
 */
[[nodiscard]] inline bool writeFile(const std::filesystem::path &path, const QByteArray &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    out.close();
    if (!out.good())
        qWarning("cannot write %s", qPrintable(QString::fromStdU16String(path.u16string())));
    return out.good();
}

/** The name as the system's file functions take it, whatever its characters. */
inline std::filesystem::path pathOf(const QString &name)
{
    return std::filesystem::path(name.toStdU16String());
}

[[nodiscard]] inline bool writeFile(const QString &name, const QByteArray &bytes)
{
    return writeFile(pathOf(name), bytes);
}

/** `name` in UTF-8, as the tests' sources write it. */
[[nodiscard]] inline bool writeFile(const char *name, const QByteArray &bytes)
{
    return writeFile(pathOf(QString::fromUtf8(name)), bytes);
}

/** The file's bytes; empty when it cannot be read. */
inline QByteArray contentsOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return QByteArray::fromStdString(bytes.str());
}

inline QByteArray contentsOf(const QString &name)
{
    return contentsOf(pathOf(name));
}

inline QByteArray contentsOf(const char *name)
{
    return contentsOf(pathOf(QString::fromUtf8(name)));
}

/** An existing folder that is the current one while it lives; then the one before is again. */
class EnteredFolder
{
public:
    explicit EnteredFolder(const QString &folder)
        : mPrevious(QDir::currentPath())
    {
        mEntered = !folder.isEmpty() && QDir::setCurrent(folder);
    }
    ~EnteredFolder()
    {
        if (mEntered)
            QDir::setCurrent(mPrevious);
    }
    EnteredFolder(const EnteredFolder &) = delete;
    EnteredFolder &operator=(const EnteredFolder &) = delete;

    bool isValid() const { return mEntered; }

private:
    QString mPrevious;
    bool mEntered = false;
};

/** A fresh empty folder that is the current one while it lives. */
class CurrentFolder
{
public:
    bool isValid() const { return mDir.isValid() && mEntered.isValid(); }
    QString path() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
    EnteredFolder mEntered {mDir.isValid() ? mDir.path() : QString()};
};

/**
 * The names of everything below `folder`, hidden entries included, relative to it, sorted; a
 * folder's name ends in '/'. A link is listed, not followed.
 */
inline QStringList namesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString name = QDir(folder).relativeFilePath(entry.filePath());
        names << (entry.isDir() && !entry.isSymLink() ? name + '/' : name);
    }
    names.sort();
    return names;
}

} // namespace testsupport
