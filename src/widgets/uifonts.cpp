/*
 * Sets the application's font to a list of Japanese gothic families at 10 points. Qt tries the
 * families in list order, so the first one the system has is used and later ones are fallbacks.
 */
#include "widgets/uifonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace widgets {

void applyJapaneseFonts(QApplication &application)
{
    const QStringList gothic = {QStringLiteral("IPAexGothic"), QStringLiteral("IPAex Gothic"),
                                QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Yu Gothic UI"),
                                QStringLiteral("Meiryo UI"), QStringLiteral("IPAPGothic")};
    QFont font = application.font();
    font.setFamilies(gothic);
    font.setPointSize(10);
    application.setFont(font);
}

} // namespace widgets
