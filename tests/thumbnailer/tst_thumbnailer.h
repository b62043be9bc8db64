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
    // In tst_thumbnailer_unix.cpp: the MIME type that leads file managers to the thumbnailer;
    // names that are bytes, not text; what it refuses to write to and what it never waits on.
    void mimeType_data();
    void mimeType();
    void nativeNames_data();
    void nativeNames();
    void refusesOutput_data();
    void refusesOutput();
    void neverWaits_data();
    void neverWaits();
    void writesWithoutSyncing();

private:
    QTemporaryDir mInstalled;
#endif
};
