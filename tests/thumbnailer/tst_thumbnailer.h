#pragma once

#include <QObject>
#include <QTemporaryDir>

class tst_Thumbnailer : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheLevel_data();
    void drawsTheLevel();
    void tinySize();
    void fails_data();
    void fails();
#ifdef Q_OS_UNIX
    // In tst_thumbnailer_unix.cpp: the MIME type that leads file managers to the thumbnailer.
    void mimeType_data();
    void mimeType();

private:
    QTemporaryDir mInstalled;
#endif
};
