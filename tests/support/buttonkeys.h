#pragma once

#include <Qt>

namespace testsupport {

/** A key that presses the push button that has the focus, named for a test's data rows. */
struct ButtonKey
{
    const char *name;
    int key;
    int modifiers;
};

inline constexpr ButtonKey ButtonKeys[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
};

} // namespace testsupport
