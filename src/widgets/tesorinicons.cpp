/*
 * Builds icons whose pictures are code: each drawing paints a 64 by 64 square, starting with no
 * pen, and render wraps it in a DrawnIconEngine that scales it only when a pixmap is asked for and
 * keeps each result. buttonIcon picks the drawing by a widget's object name, some placing helmet,
 * alone or with check, at other sizes. Drawings that set a pen put NoPen back before returning.
 */
#include "widgets/tesorinicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <utility>

namespace widgets {
namespace {

// Every drawing works on a 64 x 64 square.
using Drawing = std::function<void(QPainter &)>;

// Draws a picture of 64 x 64 units at the size asked for, when it is asked for: a window
// shows one or two sizes of an icon, and drawing them all up front held up the start.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(const Drawing &draw)
        : m_draw(draw)
    {
    }

    QIconEngine *clone() const override { return new DrawnIconEngine(*this); }

    // Example: a request of 200 by 100 gives 100 by 100, and one of 256 by 256 gives 128 by 128.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // Square, and no larger than the largest size offered.
        const int edge = std::min({size.width(), size.height(), kSizes.back()});
        return QSize(edge, edge);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int size : kSizes)
            sizes << QSize(size, size);
        return sizes;
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const int edge = actualSize(size, mode, state).width();
        if (edge <= 0)
            return {};
        // Keyed on edge and mode only; the state is not part of the key, so on and off share one
        // picture.
        const auto key = std::make_pair(edge, int(mode));
        if (const auto it = m_cache.find(key); it != m_cache.end())
            return it->second;
        QPixmap drawn;
        if (mode == QIcon::Normal || mode == QIcon::Active) {
            drawn = QPixmap(edge, edge);
            drawn.fill(Qt::transparent);
            QPainter painter(&drawn);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            // Example: at edge 32 the scale is 0.5, so the drawing's 64 units fill the 32 pixels.
            painter.scale(edge / 64.0, edge / 64.0);
            m_draw(painter);
        } else {
            // Disabled and selected looks as the style makes them from the plain picture.
            drawn = pixmap(size, QIcon::Normal, state);
            QStyleOption option;
            option.palette = QApplication::palette();
            if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
                drawn = app->style()->generatedIconPixmap(mode, drawn, &option);
        }
        m_cache.emplace(key, drawn);
        return drawn;
    }

    // The pixmap is square and at most 128 pixels, and drawPixmap stretches it to the rect, so a
    // wider or larger rect distorts or enlarges it.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    static constexpr std::array<int, 6> kSizes{16, 24, 32, 48, 64, 128};
    Drawing m_draw;
    std::map<std::pair<int, int>, QPixmap> m_cache;
};

QIcon render(const Drawing &draw)
{
    return QIcon(new DrawnIconEngine(draw));
}

void helmet(QPainter &p, QPointF centre, qreal radius)
{
    QPainterPath dome;
    dome.moveTo(centre.x() - radius, centre.y());
    // The arc starts at the left (180 degrees) and sweeps 180 clockwise over the top, so closing
    // the path gives the upper half disc resting on the centre's height.
    dome.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180, -180);
    dome.closeSubpath();
    p.setBrush(QColor(0xf39c12));
    p.drawPath(dome);
    p.setBrush(QColor(0xd9820b));
    // Stripe and brim scale by thirteenths of the radius: at radius 13 and centre 42, as in the
    // program icon, the stripe is 4 units wide and the brim runs from x 25 to 59, 5 units high.
    p.drawRect(QRectF(centre.x() - radius * 2 / 13, centre.y() - radius, radius * 4 / 13, radius));
    p.setBrush(QColor(0xf39c12));
    p.drawRoundedRect(QRectF(centre.x() - radius * 17 / 13, centre.y() - 1, radius * 34 / 13, 5), 2, 2);
}

void program(QPainter &p)
{
    p.setBrush(QColor(0x1d4f7c));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{14, 10}, {38, 10}, {46, 18}, {46, 50}, {14, 50}}));
    p.setBrush(QColor(0xc9d6e3));
    p.drawPolygon(QPolygonF({{38, 10}, {38, 18}, {46, 18}}));
    p.setBrush(QColor(0x7f9bb5));
    p.drawRect(QRectF(19, 22, 20, 3));
    p.drawRect(QRectF(19, 29, 22, 3));
    p.drawRect(QRectF(19, 36, 14, 3));
    helmet(p, {42, 46}, 13);
}

void building(QPainter &p)
{
    p.setBrush(QColor(0x5b7fa6));
    p.drawRect(QRectF(14, 8, 36, 50));
    p.setBrush(Qt::white);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(19 + col * 10, 13 + row * 9, 6, 5));
    p.setBrush(QColor(0x2c3e50));
    p.drawRect(QRectF(28, 48, 8, 10));
}

void person(QPainter &p)
{
    p.setBrush(QColor(0x3a7bd5));
    p.drawEllipse(QPointF(32, 19), 11, 11);
    // Pie angles are in sixteenths of a degree: 0 to 180 degrees is the upper half of an ellipse
    // centred at y 56, so the shoulders span y 34 to 56.
    p.drawPie(QRectF(11, 34, 42, 44), 0, 180 * 16);
}

void check(QPainter &p)
{
    QPen pen(QColor(0x27ae60), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{30, 50}, {40, 59}, {58, 38}}));
    // Pen back to none, the state the engine hands to a drawing, so anything painted after this on
    // the same painter fills without an outline.
    p.setPen(Qt::NoPen);
}

void printer(QPainter &p)
{
    p.setBrush(Qt::white);
    QPen edge(QColor(0x455a64), 2);
    p.setPen(edge);
    p.drawRect(QRectF(18, 8, 28, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x607d8b));
    p.drawRoundedRect(QRectF(6, 24, 52, 24), 5, 5);
    p.setPen(edge);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(18, 38, 28, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x90a4ae));
    p.drawRect(QRectF(22, 44, 20, 2));
    p.drawRect(QRectF(22, 50, 14, 2));
    p.setBrush(QColor(0x8bc34a));
    p.drawEllipse(QPointF(51, 31), 2.5, 2.5);
}

void gear(QPainter &p)
{
    p.setBrush(QColor(0x7f8c8d));
    p.save();
    p.translate(32, 32);
    // Eight teeth, each turned 45 degrees further about the centre, reach from radius 15 to 27;
    // restore undoes the turns before the round body, radius 18, covers their inner ends.
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(-5, -27, 10, 12));
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QPointF(32, 32), 18, 18);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 32), 7, 7);
}

void question(QPainter &p)
{
    p.setBrush(QColor(0x2e86de));
    p.drawEllipse(QPointF(32, 32), 27, 27);
    QPen pen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(22, 24);
    hook.cubicTo(22, 10, 44, 10, 43, 24);
    hook.cubicTo(42, 32, 32, 31, 32, 39);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 49), 4.5, 4.5);
}

void power(QPainter &p)
{
    QPen pen(QColor(0xc0392b), 7, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(10, 12, 44, 44), 125 * 16, -250 * 16);
    p.drawLine(QPointF(32, 6), QPointF(32, 30));
    p.setPen(Qt::NoPen);
}

} // namespace

QIcon programIcon()
{
    return render(program);
}

// Each call builds a new engine with an empty cache; three names share the printer picture.
QIcon buttonIcon(const QString &name)
{
    if (name == QLatin1String("CompanyButton"))
        return render(building);
    if (name == QLatin1String("UserButton"))
        return render(person);
    if (name == QLatin1String("MikanKoujiButton"))
        return render([](QPainter &p) { helmet(p, {32, 38}, 22); });
    if (name == QLatin1String("KanryouKoujiButton"))
        return render([](QPainter &p) {
            // The helmet is smaller and moved up and left to leave room for the check in the lower
            // right, drawn last so it lies on top.
            helmet(p, {26, 34}, 20);
            check(p);
        });
    if (name == QLatin1String("PrintKaishiButton") || name == QLatin1String("PrintHoukokuButton")
        || name == QLatin1String("PrintGroupBox"))
        return render(printer);
    if (name == QLatin1String("SettingButton"))
        return render(gear);
    if (name == QLatin1String("Help_Button"))
        return render(question);
    if (name == QLatin1String("CloseButton"))
        return render(power);
    return {};
}

} // namespace widgets
