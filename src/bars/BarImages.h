#pragma once
// Image lists of the bar managers: the program's pictures by index, each named by its image key
// (the Qt layer draws the key's picture from the program's icon set). A manager watches the
// lists it uses (Images, HotImages, LargeImages) through BarImageListWatcher: a change refreshes
// the glyphs of its items, a list going away is dropped from the manager.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TuxBarImageList;

// Who watches an image list (a bar manager).
class BarImageListWatcher {
public:
    virtual ~BarImageListWatcher() = default;
    // The list's pictures changed.
    virtual void ImageListChanged(TuxBarImageList& List) = 0;
    // The list goes away: the watcher drops it and stops watching (RemoveWatcher).
    virtual void ImageListGoing(TuxBarImageList& List) = 0;
};

class TuxBarImageList {
public:
    explicit TuxBarImageList(int Width = 16, int Height = 16) : width_(Width), height_(Height) {}
    ~TuxBarImageList();
    TuxBarImageList(const TuxBarImageList&) = delete;
    TuxBarImageList& operator=(const TuxBarImageList&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(keys_.size()); }
    // The image key at Index; empty outside 0..Count-1.
    const std::string& Key(int Index) const;
    // The first index of Key; -1 when the list does not hold it.
    int IndexOf(std::string_view Key) const;
    // Appends Key and answers its index.
    int Add(std::string Key);
    void Replace(int Index, std::string Key);
    void Clear();

    // The managers told of changes.
    void AddWatcher(BarImageListWatcher& Watcher);
    void RemoveWatcher(BarImageListWatcher& Watcher);
    // Other listeners (the combos that draw from the list): told of every change, and with
    // Going set once when the list goes. Answers an id for RemoveListener.
    int AddListener(std::function<void(bool Going)> Listener);
    void RemoveListener(int Id);

private:
    void Changed();

    int width_, height_;
    std::vector<std::string> keys_;
    std::vector<BarImageListWatcher*> watchers_;
    std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
    int lastListener_ = 0;
};

}  // namespace qv
