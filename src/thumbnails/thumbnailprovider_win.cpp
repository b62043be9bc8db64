// Explorer's thumbnails of level files: a thumbnail provider (IThumbnailProvider), initialised
// with the file's stream (IInitializeWithStream), so that Explorer may run it in a process of
// its own. It reads the level as the thumbnailer and the tooltips do, within the same bound, and
// draws it with the same pixels (pixels::thumbnailPixels).

#include "levelfile.h"
#include "levelpixels.h"

#include <windows.h>

#include <objidl.h>
#include <propsys.h>
#include <thumbcache.h>
#include <unknwn.h>

#include <atomic>
#include <cstring>
#include <new>
#include <optional>

namespace {

/** The provider's class, which the installer registers: {09A73E7C-1F1F-4535-927F-9F5AAE1F0BEA}. */
constexpr CLSID ProviderClass = {
        0x09a73e7c, 0x1f1f, 0x4535, {0x92, 0x7f, 0x9f, 0x5a, 0xae, 0x1f, 0x0b, 0xea}};

/** Objects alive and LockServer's locks: while either is above zero the DLL stays loaded. */
std::atomic<long> gObjects {0};
std::atomic<long> gLocks {0};

/** The level in `stream`, read by ReadLevel's rules; nothing when it cannot be read or is too long.
 */
std::optional<model::LevelGrid> readLevel(IStream *stream)
{
    const model::ReadSome read = [stream](char *buffer, std::int64_t capacity) -> std::int64_t {
        ULONG got = 0;
        const HRESULT result = stream->Read(buffer, static_cast<ULONG>(capacity), &got);
        if (FAILED(result) || got > capacity)
            return -1;
        return got;
    };
    return model::ReadLevelThrough(read, pixels::MaxPictureFileSize);
}

/** A 32-bit top-down bitmap of the picture's pixels. */
HBITMAP toBitmap(const pixels::Picture &picture)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.side;
    info.bmiHeader.biHeight = -picture.side; // top row first, as the pixels are
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        return nullptr;
    }
    // A 32-bit DIB's pixels are B, G, R and a byte left over in memory: 0xAARRGGBB as it is.
    std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(pixels::Argb));
    return bitmap;
}

/**
 * A COM object of the interfaces `Interfaces`: counts its references, deletes itself after the
 * last, and keeps the DLL loaded while it lives.
 */
template<typename... Interfaces>
class ComObject : public Interfaces...
{
public:
    ComObject() { ++gObjects; }
    ComObject(const ComObject &) = delete;
    ComObject &operator=(const ComObject &) = delete;

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++mReferences); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const long left = --mReferences;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

protected:
    virtual ~ComObject() { --gObjects; }

private:
    std::atomic<long> mReferences {1};
};

/** A new `Object`, as the interface `iid` in `object`; the object goes again when it has none. */
template<typename Object>
HRESULT createObject(REFIID iid, void **object)
{
    auto *made = new (std::nothrow) Object;
    if (!made)
        return E_OUTOFMEMORY;
    const HRESULT result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

class ThumbnailProvider final : public ComObject<IThumbnailProvider, IInitializeWithStream>
{
public:
    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IThumbnailProvider)))
            *object = static_cast<IThumbnailProvider *>(this);
        else if (IsEqualIID(iid, __uuidof(IInitializeWithStream)))
            *object = static_cast<IInitializeWithStream *>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // IInitializeWithStream: Explorer gives the file once, read only.
    HRESULT STDMETHODCALLTYPE Initialize(IStream *stream, DWORD) override
    {
        if (!stream)
            return E_INVALIDARG;
        if (mStream)
            return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
        stream->AddRef();
        mStream = stream;
        return S_OK;
    }

    // IThumbnailProvider
    HRESULT STDMETHODCALLTYPE GetThumbnail(UINT size, HBITMAP *bitmap,
                                           WTS_ALPHATYPE *alpha) override
    {
        if (!bitmap || !alpha)
            return E_POINTER;
        *bitmap = nullptr;
        *alpha = WTSAT_UNKNOWN;
        if (!mStream)
            return E_UNEXPECTED;
        if (size < 1)
            return E_INVALIDARG;
        // The stream is read once: Explorer may ask for several sizes.
        if (!mRead) {
            try {
                mGrid = readLevel(mStream);
            } catch (...) { // no memory: no picture
                return E_OUTOFMEMORY;
            }
            mRead = true;
        }
        const std::optional<model::LevelGrid> &grid = mGrid;
        if (!grid)
            return E_FAIL;
        HBITMAP made = nullptr;
        try {
            made = toBitmap(pixels::thumbnailPixels(
                    *grid, static_cast<int>(std::min<UINT>(size, pixels::LargestThumbnailSide))));
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (!made)
            return E_OUTOFMEMORY;
        *bitmap = made;
        *alpha = WTSAT_RGB;
        return S_OK;
    }

private:
    ~ThumbnailProvider() override
    {
        if (mStream)
            mStream->Release();
    }

    IStream *mStream = nullptr;
    bool mRead = false;
    std::optional<model::LevelGrid> mGrid;
};

class ProviderFactory final : public ComObject<IClassFactory>
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (!IsEqualIID(iid, __uuidof(IUnknown)) && !IsEqualIID(iid, __uuidof(IClassFactory))) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory *>(this);
        AddRef();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return createObject<ThumbnailProvider>(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            ++gLocks;
        else
            --gLocks;
        return S_OK;
    }
};

} // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID classId, REFIID iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(classId, ProviderClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    return createObject<ProviderFactory>(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}
