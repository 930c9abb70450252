#pragma once

class QCoreApplication;

namespace widgets {

// Loads Qt's own Japanese texts (the buttons of message boxes, the file dialog) from Qt's
// translations or translations/ beside the executable, kept for the application's life. Returns false when they are not
// installed: the toolkit's dialogs then speak English.
bool installQtTranslations(QCoreApplication &application);

} // namespace widgets
