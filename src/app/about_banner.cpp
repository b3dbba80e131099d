/*
 * Paints the banner back to front into one pixmap: the background gradient, a disc with a hole,
 * then two lines of text. Positions scale with the width and height passed in, while the font
 * sizes are fixed.
 */
#include "app/about_banner.h"

#include "common/app_info.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace korvala {

QPixmap MakeAboutBanner(int width, int height) {
    QPixmap banner(width, height);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor(28, 48, 86));
    sky.setColorAt(1, QColor(74, 128, 170));
    painter.fillRect(banner.rect(), sky);

    // At height 120 the radius is 48 and the centre's x is 70, so the disc ends at 118, left of
    // the title, which starts at 140.
    const int radius = height * 2 / 5;
    const QPointF centre(height / 2.0 + 10, height / 2.0);
    QRadialGradient disc(centre, radius);
    disc.setColorAt(0.0, QColor(235, 235, 240));
    disc.setColorAt(0.55, QColor(190, 205, 225));
    disc.setColorAt(0.8, QColor(220, 200, 235));
    disc.setColorAt(1.0, QColor(170, 190, 215));
    painter.setPen(QPen(QColor(240, 240, 245), 1.5));
    painter.setBrush(disc);
    painter.drawEllipse(centre, radius, radius);
    // The gradient is laid out in banner coordinates, not relative to the ellipse, so the hole
    // shows the same colours as the background around it.
    painter.setBrush(sky);
    painter.drawEllipse(centre, radius / 5.0, radius / 5.0);

    QFont title = painter.font();
    title.setPointSize(26);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    const QRect textArea(height + 20, 0, width - height - 30, height * 2 / 3);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignBottom, kAppTitle);

    QFont subtitle = painter.font();
    subtitle.setPointSize(10);
    subtitle.setBold(false);
    painter.setFont(subtitle);
    painter.setPen(QColor(220, 230, 240));
    painter.drawText(QRect(height + 22, height * 2 / 3, width - height - 30, height / 3),
                     Qt::AlignLeft | Qt::AlignTop,
                     QCoreApplication::translate("AboutBanner", "Audio CD to WAV and MP3"));
    return banner;
}

} // namespace korvala
