#pragma once
// The pictures of bar items: an image list's index names an image key, and the key's picture
// comes from the program's icon set (CommandIcons), the one lookup from key to icon.
#include <QIcon>
#include <QPixmap>

namespace qv {

class TuxBarImageList;
class TuxBarItem;

// The icon of image Index of List; a null icon outside the list or for a key without a picture.
QIcon BarImageIcon(const TuxBarImageList& List, int Index);
// Its picture at the list's size and the device pixel ratio; Disabled gives the greyed look.
QPixmap BarImagePixmap(const TuxBarImageList& List, int Index, qreal Ratio, QIcon::Mode Mode = QIcon::Normal);

// The picture of an item from its manager's lists: LargeImages for a large button (Images when
// there are none), HotImages for a highlighted item (Images when there are none), else Images;
// a null icon when the item has no image there.
QIcon ItemImageIcon(const TuxBarItem& Item, bool Large = false, bool Hot = false);

}  // namespace qv
