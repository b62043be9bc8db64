#pragma once

#include "files/inputfile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

Q_DECLARE_METATYPE(files::InputFile::State)

class tst_InputFile : public QObject
{
    Q_OBJECT

    using State = files::InputFile::State;

private slots:
    void opens_data();
    void opens();
#ifdef Q_OS_UNIX
    // In tst_inputfile_unix.cpp: links, pipes, devices, sockets and permission bits.
    void opensUnixFiles_data();
    void opensUnixFiles();
#endif

private:
    /** Opens `name`, where `situation` was made, and checks its state and what it reads. */
    static void checkOpen(const QString &name, const QString &situation, State state,
                          const QByteArray &bytes);
};
