// Explorer's thumbnails as Explorer makes them, after the installer has registered them: the
// provider's class found through .KVR in the registry, created through COM, given the file's
// stream and asked for pictures. test_installer.py runs this after a silent install, with
// ZIZORAVIR_THUMBNAIL_LEVELS naming a folder of level files.

#include "levelfile.h"
#include "levelpixels.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <windows.h>

#include <objidl.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

// Looked up among the modules loaded in this process, to tell whether COM has loaded or freed the
// server.
constexpr wchar_t DllName[] = L"zizoravir-thumbnails.dll";
// Appended to a type's key; the default value there is the handler's class ID as text.
constexpr wchar_t ThumbnailHandler[] = L"ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

// Reads the default value of a key. A missing key, a value that is not a string and one too long
// for the buffer all come back empty, so callers cannot tell them apart. The size goes in as
// bytes, not characters.
std::wstring registryString(const std::wstring &key)
{
    wchar_t value[512];
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return {};
    return value;
}

/** The thumbnail handler of .KVR files as the shell looks for it: kind, extension, then system. */
std::optional<CLSID> registeredProvider()
{
    // The default value of the extension's key names the kind of file, whose own key is searched
    // first.
    const std::wstring kind = registryString(L".KVR");
    // The first key with a readable class ID wins. Without a kind the first entry is left empty
    // and skipped, as it would otherwise begin with a backslash and name no key of a kind.
    for (const std::wstring &key :
         {kind.empty() ? std::wstring() : kind + L"\\" + ThumbnailHandler,
          std::wstring(L".KVR\\") + ThumbnailHandler,
          std::wstring(L"SystemFileAssociations\\.KVR\\") + ThumbnailHandler}) {
        if (key.empty())
            continue;
        const std::wstring text = registryString(key);
        CLSID found;
        // Text that is no class ID counts like a missing key, and the search goes on.
        if (!text.empty() && SUCCEEDED(CLSIDFromString(text.c_str(), &found)))
            return found;
    }
    return std::nullopt;
}

// Owns one COM reference and releases it at the end of the scope, also when a failed check returns
// early. It cannot be copied, because two holders of one reference would release it twice.
template<typename T>
struct Held
{
    T *p = nullptr;
    Held() = default;
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held() { reset(); }
    void reset()
    {
        if (p)
            p->Release();
        // Cleared so that the destructor does not release again after an explicit reset().
        p = nullptr;
    }
    // For calls that hand back a new reference. It does not release what is held, so the holder
    // must be empty.
    T **out() { return &p; }
    T *operator->() const { return p; }
};

// Makes the object inside this process, which is what lets the tests look for the DLL among the
// loaded modules. With no handler registered it returns an error of its own, and the caller's
// comparison with S_OK fails.
HRESULT createProvider(Held<IThumbnailProvider> &provider)
{
    const std::optional<CLSID> provided = registeredProvider();
    if (!provided)
        return REGDB_E_CLASSNOTREG;
    return CoCreateInstance(*provided, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IThumbnailProvider),
                            reinterpret_cast<void **>(provider.out()));
}

/** A stream that gives endless bytes, or fails at once, counting what it gave. */
class TestStream final : public IStream
{
public:
    explicit TestStream(bool fails)
        : mFails(fails)
    { }
    // Total of the bytes handed out, from which the test sees how far the provider read.
    long long given = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        // The three interfaces form one line of inheritance, so a single pointer serves for each.
        // The caller gets a reference of its own.
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(ISequentialStream))
            || IsEqualIID(iid, __uuidof(IStream))) {
            *object = static_cast<IStream *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++mReferences; }
    // Reaching zero deletes nothing, so whoever holds the stream must let go before it leaves its
    // scope.
    ULONG STDMETHODCALLTYPE Release() override { return --mReferences; } // lives on the stack
    HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG count, ULONG *got) override
    {
        // The caller may pass null here. The count is set before the failure, so that a failed
        // read reports no bytes.
        if (got)
            *got = 0;
        if (mFails)
            return STG_E_READFAULT;
        // Fills the whole request each time and so never signals an end: the reader has to stop by
        // itself.
        std::memset(buffer, '7', count);
        given += count;
        if (got)
            *got = count;
        return S_OK;
    }
    // This and the calls below refuse. As Stat and Seek are among them, a reader cannot learn the
    // length beforehand.
    HRESULT STDMETHODCALLTYPE Write(const void *, ULONG, ULONG *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *,
                                     ULARGE_INTEGER *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream **) override { return E_NOTIMPL; }

private:
    bool mFails;
    // Starts at one for the variable on the stack.
    ULONG mReferences = 1;
};

/** The bitmap's pixels, top row first, as 0xAARRGGBB with the alpha byte cleared. */
std::optional<pixels::Picture> pixelsOf(HBITMAP bitmap)
{
    BITMAP shape {};
    // A picture has a single side length, so a bitmap that is not square cannot be described by
    // it.
    if (!GetObjectW(bitmap, sizeof shape, &shape) || shape.bmWidth != shape.bmHeight)
        return std::nullopt;
    pixels::Picture picture;
    picture.side = shape.bmWidth;
    picture.pixels.resize(std::size_t(picture.side) * picture.side);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.side;
    // A negative height asks for the rows from the top down; a positive one would give the bottom
    // row first.
    info.bmiHeader.biHeight = -picture.side;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits each pixel fills one element of the vector, and rows need no padding.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The screen's device context only serves the conversion and is released before the result is
    // judged, so the early return leaks nothing.
    HDC screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, bitmap, 0, UINT(picture.side), picture.pixels.data(), &info,
                                DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (lines != picture.side)
        return std::nullopt;
    // The fourth byte means nothing in this format. The expected pictures are masked the same way
    // before they are compared.
    for (pixels::Argb &pixel : picture.pixels)
        pixel &= 0xffffff;
    return picture;
}

QString levelFolder()
{
    return qEnvironmentVariable("ZIZORAVIR_THUMBNAIL_LEVELS");
}

} // namespace

class tst_ThumbnailProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void thumbnail_data();
    void thumbnail();
    void failingStreams_data();
    void failingStreams();
    void unloadsWithTheLastObject();
};

void tst_ThumbnailProvider::initTestCase()
{
    // The other tests rely on this apartment. If a check here fails, Qt Test runs none of them, so
    // a missing folder or registration is reported once.
    QVERIFY(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    QVERIFY2(!levelFolder().isEmpty(), "ZIZORAVIR_THUMBNAIL_LEVELS names no folder");
    QVERIFY2(registeredProvider(), ".KVR has no thumbnail handler in the registry");
}

void tst_ThumbnailProvider::cleanupTestCase()
{
    CoUninitialize();
}

void tst_ThumbnailProvider::thumbnail_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    const QStringList files = QDir(levelFolder()).entryList(QDir::Files, QDir::Name);
    // Keeps a wrong or nearly empty folder from passing with hardly anything tested.
    QVERIFY(files.size() >= 5);
    for (const QString &name : files) {
        // Each file gets three rows, so five files make fifteen.
        for (int size : {32, 96, 256})
            QTest::addRow("%s-%d", qPrintable(name), size)
                    << QDir(levelFolder()).filePath(name) << size;
    }
}

void tst_ThumbnailProvider::thumbnail()
{
    QFETCH(QString, file);
    QFETCH(int, size);
    QFile level(file);
    QVERIFY(level.open(QIODevice::ReadOnly));
    // What the picture must show: the tolerant reader's level, or nothing for a long file.
    std::optional<model::LevelGrid> grid;
    // A file of exactly the bound already counts as too long: grid stays empty, and the provider
    // is expected to fail.
    if (level.size() < pixels::MaxPictureFileSize) {
        std::istringstream in(level.readAll().toStdString());
        grid.emplace();
        model::ReadLevel(in, *grid);
    }
    level.close();

    Held<IThumbnailProvider> provider;
    QCOMPARE(createProvider(provider), S_OK);
    Held<IInitializeWithStream> initialize;
    QCOMPARE(provider->QueryInterface(__uuidof(IInitializeWithStream),
                                      reinterpret_cast<void **>(initialize.out())),
             S_OK);
    Held<IStream> stream;
    QCOMPARE(SHCreateStreamOnFileEx(reinterpret_cast<const wchar_t *>(file.utf16()),
                                    STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                    nullptr, stream.out()),
             S_OK);
    QCOMPARE(initialize->Initialize(stream.p, STGM_READ), S_OK);
    // An object takes one stream in its life; a second Initialize must be refused, even with the
    // same stream.
    QCOMPARE(initialize->Initialize(stream.p, STGM_READ),
             HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));

    // Both start with values the provider must overwrite: a failure has to set the bitmap to null,
    // a success the alpha type to RGB. The handle is never used as one.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha = WTSAT_ARGB;
    const HRESULT result = provider->GetThumbnail(UINT(size), &bitmap, &alpha);
    if (!grid) {
        QCOMPARE(result, E_FAIL);
        QCOMPARE(bitmap, HBITMAP(nullptr));
        return;
    }
    QCOMPARE(result, S_OK);
    QVERIFY(bitmap);
    QCOMPARE(alpha, WTSAT_RGB);
    const std::optional<pixels::Picture> shown = pixelsOf(bitmap);
    // The caller owns the bitmap, and its pixels have been copied by now.
    DeleteObject(bitmap);
    QVERIFY(shown);
    // Asked again, at another size, it has read the stream already and draws the same level.
    HBITMAP again = nullptr;
    // Twice the size, so a request for 32 is followed by one for 64.
    QCOMPARE(provider->GetThumbnail(UINT(size) * 2, &again, &alpha), S_OK);
    const std::optional<pixels::Picture> larger = pixelsOf(again);
    DeleteObject(again);
    QVERIFY(larger);
    pixels::Picture expectedLarger = pixels::thumbnailPixels(*grid, size * 2);
    for (pixels::Argb &pixel : expectedLarger.pixels)
        pixel &= 0xffffff;
    QCOMPARE(larger->side, expectedLarger.side);
    QVERIFY(larger->pixels == expectedLarger.pixels);

    // The very pixels the Linux thumbnailer writes for this request (tst_thumbnailer checks
    // that it writes these), and where the cells keep their outlines, each cell's colour.
    const pixels::Picture expected = pixels::thumbnailPixels(*grid, size);
    QCOMPARE(shown->side, expected.side);
    // The picture may be smaller than asked for, as the field's side follows from a whole number
    // of pixels per cell.
    QVERIFY(shown->side <= size);
    for (int y = 0; y < expected.side; ++y) {
        for (int x = 0; x < expected.side; ++x) {
            if (shown->at(x, y) != (expected.at(x, y) & 0xffffff))
                QFAIL(qPrintable(
                        QStringLiteral("pixel (%1, %2) is %3, not %4")
                                .arg(x)
                                .arg(y)
                                .arg(shown->at(x, y), 6, 16, QLatin1Char('0'))
                                .arg(expected.at(x, y) & 0xffffff, 6, 16, QLatin1Char('0'))));
        }
    }
    const int cellSize = pixels::cellSizeFor(size);
    // Cells this small are not checked one by one; the picture then has exactly the side asked
    // for.
    if (cellSize < pixels::SmallestCellSize) {
        QCOMPARE(shown->side, size);
        return;
    }
    QCOMPARE(shown->side, pixels::fieldSide(cellSize));
    for (model::CellNumber n = 1; n <= model::CellCount; ++n) {
        const int middle = cellSize / 2;
        // Neighbouring cells share their outline, so they lie cellSize - 1 apart, and columns and
        // rows count from 1. With cells of 9 pixels the middle is 4, and column 3 has its middle
        // at 8 * 2 + 4 = 20 and its left outline at 16, which is also the right one of column 2.
        const int x = (cellSize - 1) * (model::ColumnOf(n) - 1) + middle;
        const int y = (cellSize - 1) * (model::RowOf(n) - 1) + middle;
        // The start cell is asked about first, so it must be green whatever the grid says of a
        // wall there.
        const pixels::Argb colour = model::isStartCell(n) ? 0x00ff00
                : grid->isWall(n)                         ? 0x000000
                                                          : 0xc0c0c0;
        QCOMPARE(shown->at(x, y), colour);
        QCOMPARE(shown->at(x - middle, y), 0x000000u); // the outline
    }
}

void tst_ThumbnailProvider::failingStreams_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("read-fails") << true;
    QTest::newRow("never-ends") << false;
}

void tst_ThumbnailProvider::failingStreams()
{
    QFETCH(bool, fails);
    Held<IThumbnailProvider> provider;
    QCOMPARE(createProvider(provider), S_OK);
    Held<IInitializeWithStream> initialize;
    QCOMPARE(provider->QueryInterface(__uuidof(IInitializeWithStream),
                                      reinterpret_cast<void **>(initialize.out())),
             S_OK);
    TestStream stream(fails);
    // Taking the stream succeeds even if reading it will fail; the error is expected from
    // GetThumbnail.
    QCOMPARE(initialize->Initialize(&stream, STGM_READ), S_OK);
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha;
    QCOMPARE(provider->GetThumbnail(96, &bitmap, &alpha), E_FAIL);
    QCOMPARE(bitmap, HBITMAP(nullptr));
    // It reads up to the bound and no further: no more than one chunk beyond it.
    QVERIFY2(stream.given <= pixels::MaxPictureFileSize + 16 * 1024,
             qPrintable(QString::number(stream.given)));
    // The endless stream must have been read up to the bound, which shows that its length was the
    // reason and not an early stop.
    if (!fails)
        QVERIFY(stream.given >= pixels::MaxPictureFileSize);
    // The stream was declared last and would be destroyed first, so both interfaces are released
    // while it still exists.
    initialize.reset();
    provider.reset();
}

void tst_ThumbnailProvider::unloadsWithTheLastObject()
{
    // Earlier tests may have left the DLL loaded. A delay of 0 frees unused servers at once, which
    // gives a known start.
    CoFreeUnusedLibrariesEx(0, 0);
    QVERIFY(!GetModuleHandleW(DllName));
    {
        Held<IThumbnailProvider> provider;
        QCOMPARE(createProvider(provider), S_OK);
        // This lookup adds no reference to the module, so the handle and the function found
        // through it are good only while COM keeps the DLL loaded.
        const HMODULE dll = GetModuleHandleW(DllName);
        QVERIFY(dll);
        using CanUnload = HRESULT(STDAPICALLTYPE *)();
        const auto canUnload = reinterpret_cast<CanUnload>(
                reinterpret_cast<void *>(GetProcAddress(dll, "DllCanUnloadNow")));
        QVERIFY(canUnload);
        QCOMPARE(canUnload(), S_FALSE);
        CoFreeUnusedLibrariesEx(0, 0);
        QVERIFY(GetModuleHandleW(DllName)); // an object lives: the DLL stays
        Held<IInitializeWithStream> second;
        QCOMPARE(provider->QueryInterface(__uuidof(IInitializeWithStream),
                                          reinterpret_cast<void **>(second.out())),
                 S_OK);
        // Given up one at a time, to show that the object counts as alive until its last interface
        // is released.
        provider.reset();
        QCOMPARE(canUnload(), S_FALSE); // one interface of it is still held
        second.reset();
        // Still callable, because COM unloads the DLL only when asked to, which happens after this
        // block.
        QCOMPARE(canUnload(), S_OK);
    }
    CoFreeUnusedLibrariesEx(0, 0);
    QVERIFY(!GetModuleHandleW(DllName));

    // A lock on the server keeps it too, as long as it is held.
    {
        const std::optional<CLSID> provided = registeredProvider();
        QVERIFY(provided);
        Held<IClassFactory> factory;
        QCOMPARE(CoGetClassObject(*provided, CLSCTX_INPROC_SERVER, nullptr, __uuidof(IClassFactory),
                                  reinterpret_cast<void **>(factory.out())),
                 S_OK);
        const HMODULE dll = GetModuleHandleW(DllName);
        QVERIFY(dll);
        using CanUnload = HRESULT(STDAPICALLTYPE *)();
        const auto canUnload = reinterpret_cast<CanUnload>(
                reinterpret_cast<void *>(GetProcAddress(dll, "DllCanUnloadNow")));
        QCOMPARE(factory->LockServer(TRUE), S_OK);
        // No object and no factory is held from here on, so the lock alone must keep the DLL.
        factory.reset();
        QCOMPARE(canUnload(), S_FALSE);
        CoFreeUnusedLibrariesEx(0, 0);
        QVERIFY(GetModuleHandleW(DllName));
        // The lock belongs to the server and not to the factory that set it, so a newly fetched
        // factory can undo it. Locks are counted: without this matching call the DLL would stay
        // loaded and the last check would fail.
        QCOMPARE(CoGetClassObject(*provided, CLSCTX_INPROC_SERVER, nullptr, __uuidof(IClassFactory),
                                  reinterpret_cast<void **>(factory.out())),
                 S_OK);
        QCOMPARE(factory->LockServer(FALSE), S_OK);
        factory.reset();
        QCOMPARE(canUnload(), S_OK);
    }
    CoFreeUnusedLibrariesEx(0, 0);
    QVERIFY(!GetModuleHandleW(DllName));
}

// No application object is made; the tests need neither widgets nor Qt's event loop, and COM is
// set up in initTestCase.
QTEST_APPLESS_MAIN(tst_ThumbnailProvider)
#include "tst_thumbnailprovider.moc"
