/*
 * Looks up the pictures of bar items by turning an image list index into a key and the key into an
 * icon or pixmap.
 */
#include "ui/bars/QtBarImages.h"

#include "bars/BarImages.h"
#include "bars/BarManager.h"
#include "ui/common/CommandIcons.h"

namespace qv {

QIcon BarImageIcon(const TuxBarImageList& List, int Index) { return CommandIcon(List.Key(Index)); }

QPixmap BarImagePixmap(const TuxBarImageList& List, int Index, qreal Ratio, QIcon::Mode Mode) {
    const std::string& key = List.Key(Index);
    if (key.empty()) return {};
    return CommandPixmap(key, List.Width(), Ratio, Mode);
}

QIcon ItemImageIcon(const TuxBarItem& Item, bool Large, bool Hot) {
    const TuxBarManager& m = Item.Manager();
    const TuxBarImageList* list = m.Images();
    // Large is tested first, so a large highlighted item uses LargeImages. Without such a list it
    // still gets HotImages before falling back to Images.
    if (Large && m.LargeImages() != nullptr) list = m.LargeImages();
    else if (Hot && m.HotImages() != nullptr) list = m.HotImages();
    if (list == nullptr) return {};
    return BarImageIcon(*list, Item.ImageIndex());
}

}  // namespace qv
