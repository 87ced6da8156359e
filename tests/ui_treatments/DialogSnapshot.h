#pragma once
// Grabs a dialog as an image: it must render; with QV_DIALOG_SNAPSHOT_DIR set the image is saved
// there as <name>.png for a look by eye.
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::test {

inline void Snapshot(QWidget& widget, const char* name) {
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    if (const char* dir = std::getenv("QV_DIALOG_SNAPSHOT_DIR"))
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + ".png"));
}

}  // namespace qv::test
