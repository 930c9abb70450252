#pragma once

#include <QIcon>
#include <QString>

// Icons drawn by the program itself, so that no image file has to travel with it.
namespace widgets {

// The program's icon: the same shapes as the desktop's tesorin.svg.
QIcon programIcon();

// The icon of a main-window button by its objectName ("PrintGroupBox" for the printing frame);
// a null icon for any other name.
QIcon buttonIcon(const QString &name);

} // namespace widgets
