#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/** The bytes as the system's own Windows-1252 decoder reads them; nothing where it has none. */
std::optional<QString> systemWindows1252(const QByteArray &bytes);
