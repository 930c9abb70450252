/*
 * Maps each face to a font family using a fixed list of candidates, a pure choice among the
 * installed families, and a cache that makes the choice once per face per run. The cache sends any
 * notice to a replaceable handler, and Font builds the QFont from the cached family.
 * LoadBundledFonts adds the shipped IPA files for this run. For them to count, it has to run
 * before the first Font or ResolveAll, because a cached choice is never made again.
 */
#include "print/printfonts.h"

#include <QFontDatabase>
#include <QtDebug>

#include <array>
#include <mutex>
#include <optional>

namespace PrintFonts {

namespace {

// The first IPA family is the face's twin; the rest are Japanese fonts that at least keep
// every character readable, in the order of how close their widths come.
QStringList familiesOf(Face face)
{
    switch (face) {
    case Face::PMincho:
        return {QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho"),
                QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Noto Sans CJK JP")};
    case Face::Gothic:
        return {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("IPAexGothic"),
                QStringLiteral("Noto Sans CJK JP")};
    case Face::PGothic:
        return {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"), QStringLiteral("Noto Sans CJK JP"),
                QStringLiteral("IPAGothic")};
    }
    return {};
}

QString faceName(Face face)
{
    switch (face) {
    case Face::PMincho: return QStringLiteral("ＭＳ Ｐ明朝");
    case Face::Gothic: return QStringLiteral("ＭＳ ゴシック");
    case Face::PGothic: return QStringLiteral("ＭＳ Ｐゴシック");
    }
    return {};
}

// The fonts travel with the program; missing, they were lost from its folder.
QString remedy()
{
    return QStringLiteral("IPAフォント（IPAPMincho・IPAGothic・IPAPGothic）をインストールするか、プログラムを入れ直してください。");
}

// The bundled font files and the family each holds.
struct BundledFont {
    const char *file;
    const char *family;
};
constexpr BundledFont kBundled[] = {
    {"ipamp.ttf", "IPAPMincho"},
    {"ipag.ttf", "IPAGothic"},
    {"ipagp.ttf", "IPAPGothic"},
};

NoticeHandler &handler()
{
    // The default writes the notice through qWarning; SetNoticeHandler swaps it, and NoticeScope
    // puts the old one back.
    static NoticeHandler h = [](const QString &text) { qWarning().noquote() << text; };
    return h;
}

} // namespace

QString WantedFamily(Face face)
{
    return familiesOf(face).first();
}

QStringList FallbackFamilies(Face face)
{
    return familiesOf(face).mid(1);
}

Resolution Resolve(Face face, const QStringList &installed)
{
    const QStringList candidates = familiesOf(face);
    for (const QString &family : candidates) {
        // Candidates are walked best first, so the first installed one wins and only the face's
        // own family comes without a notice. Gothic with only "noto sans cjk jp" installed returns
        // the candidate spelling "Noto Sans CJK JP", with a notice.
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        if (family == candidates.first())
            return {family, {}};
        return {family,
                QStringLiteral("印刷用のフォント %1（%2 の代わり）が見つからないため、%3 で印刷します。"
                               "文字の幅が変わり、枠に収まらないことがあります。%4")
                    .arg(candidates.first(), faceName(face), family, remedy())};
    }
    // With no candidate installed, the wanted family is still returned, and substitution is left
    // to Qt.
    return {candidates.first(),
            QStringLiteral("印刷用のフォント %1（%2 の代わり）も、代わりに使える日本語のフォントも見つかりません。"
                           "日本語の文字が正しく印刷されません。%3")
                .arg(candidates.first(), faceName(face), remedy())};
}

namespace {

// The family of a face, chosen once per run; documents are drawn on several threads.
QString familyOf(Face face)
{
    static std::mutex guard;
    // One slot per face, indexed by the enum's value. The lock covers the lookup, Resolve and the
    // handler call, so two threads never resolve the same face twice.
    static std::array<std::optional<QString>, 3> resolved;
    const std::lock_guard<std::mutex> lock(guard);
    std::optional<QString> &family = resolved[std::size_t(face)];
    if (!family) {
        const Resolution r = Resolve(face, QFontDatabase::families());
        family = r.family;
        // An empty handler is skipped. The notice goes out only on the call that fills the slot,
        // so once per face per run.
        if (!r.notice.isEmpty() && handler())
            handler()(r.notice);
    }
    return *family;
}

} // namespace

void ResolveAll()
{
    for (Face face : {Face::PMincho, Face::Gothic, Face::PGothic})
        familyOf(face);
}

QFont Font(Face face, double pointSize)
{
    QFont font(familyOf(face));
    font.setPointSizeF(pointSize);
    // Unhinted outlines measure the same on paper, in the PDF and on screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QStringList LoadBundledFonts(const QString &folder, const QStringList &installed)
{
    QStringList loaded;
    for (const BundledFont &font : kBundled) {
        const QString family = QString::fromLatin1(font.family);
        // A family that is already installed is left alone, and its file is not added.
        if (installed.contains(family, Qt::CaseInsensitive))
            continue;
        const int id = QFontDatabase::addApplicationFont(folder + QLatin1Char('/') + QString::fromLatin1(font.file));
        // A file that fails to load, or holds another family, is not reported as loaded.
        if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family, Qt::CaseInsensitive))
            loaded << family;
    }
    return loaded;
}

QStringList LoadBundledFonts(const QString &folder)
{
    return LoadBundledFonts(folder, QFontDatabase::families());
}

NoticeHandler SetNoticeHandler(NoticeHandler h)
{
    // The current handler is moved out before the new one goes in, so the caller gets it back
    // whole.
    NoticeHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace PrintFonts
