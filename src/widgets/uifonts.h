#pragma once

class QApplication;

namespace widgets {
// Japanese fonts chosen by family name, never left to the locale.
void applyJapaneseFonts(QApplication &application);
}
