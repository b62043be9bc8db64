#pragma once

#include <QString>
#include <QtGlobal>

#include <dlfcn.h>

namespace testsupport {

/**
 * Keys pressed on the X server itself, through its XTEST extension, as a user types them: the
 * server sends them to the window that has its input focus, so they show where the focus really
 * is, which Qt's own key events cannot. libX11 and libXtst are opened at run time (libXtst comes
 * with at-spi2-core), so the build needs neither's headers.
 */
class XTestKeyboard
{
public:
    XTestKeyboard()
    {
        mX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        mXtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!mX11 || !mXtst) {
            mError = QStringLiteral("libX11.so.6 or libXtst.so.6 cannot be opened (libxtst6)");
            return;
        }
        if (!bind(mX11, "XOpenDisplay", mOpenDisplay) || !bind(mX11, "XCloseDisplay", mCloseDisplay)
            || !bind(mX11, "XKeysymToKeycode", mKeysymToKeycode) || !bind(mX11, "XSync", mSync)
            || !bind(mXtst, "XTestQueryExtension", mQueryExtension)
            || !bind(mXtst, "XTestFakeKeyEvent", mFakeKey)
            || !bind(mXtst, "XTestFakeMotionEvent", mFakeMotion)) {
            mError = QStringLiteral("libX11 or libXtst lacks a function");
            return;
        }
        mDisplay = mOpenDisplay(nullptr);
        if (!mDisplay) {
            mError = QStringLiteral("no X display to send keys to");
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!mQueryExtension(mDisplay, &event, &error, &major, &minor))
            mError = QStringLiteral("the X server has no XTEST extension");
    }

    ~XTestKeyboard()
    {
        if (mDisplay)
            mCloseDisplay(mDisplay);
        if (mXtst)
            dlclose(mXtst);
        if (mX11)
            dlclose(mX11);
    }

    XTestKeyboard(const XTestKeyboard &) = delete;
    XTestKeyboard &operator=(const XTestKeyboard &) = delete;

    /** Why keys cannot be sent, or nothing when they can. */
    QString error() const { return mError; }

    /** Moves the pointer to a place of the screen, out of the way of windows. */
    void movePointer(int x, int y)
    {
        mFakeMotion(mDisplay, -1, x, y, 0);
        mSync(mDisplay, 0);
    }

    /** Presses and releases the key with the X keysym `key`, with Ctrl held if asked. */
    void type(unsigned long key, bool control = false)
    {
        if (control)
            press(ControlL, true);
        press(key, true);
        press(key, false);
        if (control)
            press(ControlL, false);
        mSync(mDisplay, 0);
    }

    // X keysyms of the keys the tests type.
    static constexpr unsigned long Return = 0xff0d;
    static constexpr unsigned long Escape = 0xff1b;
    static constexpr unsigned long Tab = 0xff09;
    static constexpr unsigned long ControlL = 0xffe3;
    static constexpr unsigned long letter(char c) { return static_cast<unsigned char>(c); }

private:
    struct Display;

    template<typename Function>
    static bool bind(void *library, const char *name, Function &function)
    {
        function = reinterpret_cast<Function>(dlsym(library, name));
        return function != nullptr;
    }

    void press(unsigned long key, bool down)
    {
        mFakeKey(mDisplay, mKeysymToKeycode(mDisplay, key), down ? 1 : 0, 0);
    }

    void *mX11 = nullptr;
    void *mXtst = nullptr;
    Display *mDisplay = nullptr;
    QString mError;
    Display *(*mOpenDisplay)(const char *) = nullptr;
    int (*mCloseDisplay)(Display *) = nullptr;
    unsigned char (*mKeysymToKeycode)(Display *, unsigned long) = nullptr;
    int (*mSync)(Display *, int) = nullptr;
    int (*mQueryExtension)(Display *, int *, int *, int *, int *) = nullptr;
    int (*mFakeKey)(Display *, unsigned int, int, unsigned long) = nullptr;
    int (*mFakeMotion)(Display *, int, int, int, unsigned long) = nullptr;
};

} // namespace testsupport
