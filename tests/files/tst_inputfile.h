#pragma once

#include "inputfile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <istream>
#include <string>

/** Everything the stream hands over, read as a reader of level files reads. */
std::string readAll(std::istream &in);

Q_DECLARE_METATYPE(files::InputFile::State)

class tst_InputFile : public QObject
{
    Q_OBJECT

    using State = files::InputFile::State;

private slots:
    void opens_data();
    void opens();
    void readsUpToItsLimit_data();
    void readsUpToItsLimit();
#ifdef Q_OS_UNIX
    // In tst_inputfile_unix.cpp: links, pipes, devices, sockets and permission bits, files that
    // never end or would make a reader wait, and names that are no text.
    void opensUnixFiles_data();
    void opensUnixFiles();
    void neverWaits_data();
    void neverWaits();
    void opensNativeNames_data();
    void opensNativeNames();
    void opensOnlyWhatWasChecked();
#endif

private:
    /** Opens `name`, where `situation` was made, and checks its state and what it reads. */
    static void checkOpen(const QString &name, const QString &situation, State state,
                          const QByteArray &bytes);
};
