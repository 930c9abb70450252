#pragma once

class QApplication;

namespace app {
// Japanese fonts chosen by family name, never left to the locale.
void applyJapaneseFonts(QApplication &application);
}
