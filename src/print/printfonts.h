#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

// The faces the printed forms name, and the installed fonts that stand in for them. The IPA
// fonts keep the widths of the faces the forms were drawn with, so text fits the boxes as
// designed; they also give the text back exactly from a PDF (copy and search work).
namespace PrintFonts {

enum class Face {
    PMincho,  // ＭＳ Ｐ明朝 → IPAPMincho
    Gothic,   // ＭＳ ゴシック → IPAGothic
    PGothic,  // ＭＳ Ｐゴシック → IPAPGothic
};

// The family a face is printed with and, when that is not the wanted one, what to tell the
// user (in Japanese); empty when all is well.
struct Resolution
{
    QString family;
    QString notice;
};

// The wanted family of a face and its stand-ins, best first.
QString WantedFamily(Face face);
QStringList FallbackFamilies(Face face);

// Pure choice among the installed families (case ignored).
Resolution Resolve(Face face, const QStringList &installed);

// Adds the IPA fonts shipped in `folder` (fonts/ beside the executables) whose family is not
// among the installed ones, for this run of the program. Returns the families added.
QStringList LoadBundledFonts(const QString &folder, const QStringList &installed);
QStringList LoadBundledFonts(const QString &folder);

// The font of a face at a size in points, on the installed families. The first time a face
// has to fall back, the notice handler is told once per run.
QFont Font(Face face, double pointSize);

// Chooses the family of every face now, so that the notices are told here and not on a
// thread that draws a document.
void ResolveAll();

// Where the notice of a missing font goes; by default qWarning. Returns the previous handler.
using NoticeHandler = std::function<void(const QString &)>;
NoticeHandler SetNoticeHandler(NoticeHandler handler);

// Sends the notices to a handler while it lives.
class NoticeScope
{
public:
    explicit NoticeScope(NoticeHandler handler)
        : m_previous(SetNoticeHandler(std::move(handler)))
    {
    }
    ~NoticeScope() { SetNoticeHandler(std::move(m_previous)); }
    NoticeScope(const NoticeScope &) = delete;
    NoticeScope &operator=(const NoticeScope &) = delete;

private:
    NoticeHandler m_previous;
};

} // namespace PrintFonts
