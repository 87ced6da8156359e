// Writes a sheet of all the program's pictures to a PNG file for looking at them: one row per
// key with its device pixels at 16 px ratio 1, 16 px greyed, 32 px ratio 1, 16 px ratio 2 and
// 32 px ratio 2, over a light and a dark face.
//   quorvanta_make_icon_sheet <out.png>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "ui/common/CommandIcons.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvanta_make_icon_sheet <out.png>\n");
        return 2;
    }
    QStringList keys = QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (QString& k : keys) k.chop(4);
    constexpr int kRow = 70, kColumns = 3, kCell = 520;
    const int rows = (static_cast<int>(keys.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCell, rows * kRow, QImage::Format_RGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    struct Variant {
        int size;
        qreal ratio;
        QIcon::Mode mode;
    };
    const Variant variants[] = {{16, 1, QIcon::Normal}, {16, 1, QIcon::Disabled}, {32, 1, QIcon::Normal},
                                {16, 2, QIcon::Normal}, {32, 2, QIcon::Normal}};
    for (int i = 0; i < keys.size(); ++i) {
        const int x0 = (i / rows) * kCell, y0 = (i % rows) * kRow;
        p.setPen(Qt::black);
        p.drawText(QRect(x0 + 4, y0, 110, kRow), Qt::AlignVCenter, keys[i]);
        int x = x0 + 115;
        for (bool dark : {false, true}) {
            p.fillRect(QRect(x - 3, y0 + 2, dark ? 170 : 200, kRow - 4), dark ? QColor(60, 63, 68) : Qt::white);
            for (const Variant& v : variants) {
                if (dark && v.mode == QIcon::Disabled) continue;
                QPixmap pm = qv::CommandPixmap(keys[i].toStdString(), v.size, v.ratio, v.mode);
                pm.setDevicePixelRatio(1);  // its device pixels, one to one
                p.drawPixmap(x, y0 + (kRow - pm.height()) / 2, pm);
                x += pm.width() + 6;
            }
            x += 8;
        }
    }
    p.end();
    return sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
