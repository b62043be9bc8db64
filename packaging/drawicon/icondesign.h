#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

namespace icondesign {

/** Edge of the program's icon in pixels. */
constexpr int IconSize = 32;

/**
 * The program's icon, drawn pixel by pixel in entries of the classic 16-colour palette: a cyan
 * frame around a white field with a green bent line and five red dots.
 */
QImage drawIcon();

/** The icon enlarged to size × size with every pixel repeated, so that it stays crisp. */
QImage scaleIcon(const QImage &icon, int size);

/** The same design as SVG, for the scalable icon. */
QByteArray iconSvg();

/** Edges of the PNG icons installed into the hicolor theme besides the scalable one. */
QList<int> installedSizes();

} // namespace icondesign
