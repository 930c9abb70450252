#include "widgets/tesorinicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace widgets {
namespace {

// Every drawing works on a 64 x 64 square.
using Drawing = std::function<void(QPainter &)>;

QIcon render(const Drawing &draw)
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.scale(size / 64.0, size / 64.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void helmet(QPainter &p, QPointF centre, qreal radius)
{
    QPainterPath dome;
    dome.moveTo(centre.x() - radius, centre.y());
    dome.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180, -180);
    dome.closeSubpath();
    p.setBrush(QColor(0xf39c12));
    p.drawPath(dome);
    p.setBrush(QColor(0xd9820b));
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
    p.drawPie(QRectF(11, 34, 42, 44), 0, 180 * 16);
}

void check(QPainter &p)
{
    QPen pen(QColor(0x27ae60), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{30, 50}, {40, 59}, {58, 38}}));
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
